// The nine-item settings menu: the list, the item dialogues, loading saved defaults, and
// the save question after acceptance.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "settings/dialogs.hpp"

namespace rb {

class Console;
struct RUNSET;

// The settings list, record by record (carriage control in position 1), as shown on the
// console and written to the report after acceptance.
std::vector<std::string> settingsList(const RUNSET& rs);

// Shows the list and runs the chosen item dialogues until the user accepts (ENTER). R or r
// loads a saved-defaults file named through DEFFILE.
void MENU(Console& con, RUNSET& rs, std::string& DEFFILE);

// One item dialogue, 1 to 9.
void menuItem(Console& con, RUNSET& rs, int item);

// R: asks for a saved-defaults file and loads it; a file that cannot be used leaves the
// settings as they were.
void loadDefaults(Console& con, RUNSET& rs, std::string& DEFFILE);

// The save question; on yes the settings are written to the file named through DEFFILE.
// `inUse` lists the files the run has open, which are never written over.
void saveQuestion(Console& con, const RUNSET& rs, std::string& DEFFILE,
                  std::span<const OpenFile> inUse);

}  // namespace rb
