// The set-up dialogue: files, the settings menu, saved defaults.
#pragma once

#include <string>

namespace rb {

struct Session;
struct RUNSET;
struct LOCSET;

// Stamps the run, opens the three files, writes the run header, puts the defaults into
// effect, runs the menu, writes the settings page and offers to save them.
void SETUP(Session& s, RUNSET& rs, LOCSET& set);

}  // namespace rb
