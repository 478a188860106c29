// Warnings about a location set that was read without error but whose numbers suggest
// that the columns of the input format do not fit the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rb {

struct LOCSET;

// The warning records for one set (carriage control in position 1), none when nothing is
// amiss: locations without a calendar date (month outside 1 to 12 or day outside 1 to 31),
// and an ID that the two columns of the ID field cannot show.
std::vector<std::string> setWarnings(const LOCSET& set, bool BYDATE);

// For a set whose locations all coincide: its polygon of all locations has area 0.
inline constexpr std::string_view WARN_SAME_PLACE =
    "0WARNING: ALL LOCATIONS COINCIDE (AREA 0): CHECK THE COORDINATE COLUMNS, ITEM 6.";

}  // namespace rb
