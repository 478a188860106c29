/*
 * Runs the command's option parsing and conversion on text already in memory and returns the fixes
 * as parallel columns, with the summary and warnings as strings.
 */
#include "prep/frame.hpp"

#include <sstream>

#include "prep/options.hpp"
#include "prep/prep.hpp"

namespace rb::prep {

bool convertFrame(const std::string& text, std::vector<std::string> options, FrameColumns& out,
                  std::string& why) {
  // These names fill the places of the command's file arguments; the rows come from text.
  options.insert(options.end(), {"data", "locations.dat", "locations.def"});
  Options opt;
  if (!parseOptions(options, opt, why)) return false;
  Conversion c;
  if (!convert(text, opt, c, why)) return false;
  // Cleared after the conversion succeeds, so a failure leaves the caller's columns untouched.
  out = FrameColumns{};
  int id = 0;
  for (const auto& a : c.animals) {
    // Numbers start at 1, so an animal's name and projection are at index id - 1.
    ++id;
    out.names.push_back(a.name);
    out.projections.push_back(c.projected ? a.proj.name() : std::string());
    for (const auto& f : a.fixes) {
      out.animal.push_back(id);
      out.year.push_back(f.year);
      out.month.push_back(f.month);
      out.day.push_back(f.day);
      // The centimetres the location file holds, as metres: one correctly rounded division.
      out.north.push_back(static_cast<double>(f.north) / 100.0);
      out.east.push_back(static_cast<double>(f.east) / 100.0);
    }
  }
  out.unit = c.unit;
  std::ostringstream summary, warnings;
  opt.input = "data";
  writeSummary(summary, opt, c, "");
  writeWarnings(warnings, c);
  out.summary = summary.str();
  out.warnings = warnings.str();
  return true;
}

}  // namespace rb::prep
