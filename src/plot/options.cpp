#include <ostream>
#include <string>
#include <string_view>

#include "plot/plot.hpp"

#ifndef RB_VERSION
#error "RB_VERSION comes from the build: the project's version in CMakeLists.txt"
#endif

namespace rb {

namespace {

// An axis label holds the unit after "AREA (": a long text would run over the plot.
constexpr std::size_t kMaxUnit = 24;

bool takesValue(std::string_view opt) {
  return opt == "--names" || opt == "--unit";
}

}  // namespace

const char* const kPlotUsage = "usage: rangeplot [OPTIONS] OUTPUT-FILE REPORT-FILE SVG-FILE\n";

const char* const kPlotHelp =
    "draws the area curve of every location set of one rangeboot run as one SVG picture\n"
    "\n"
    "  OUTPUT-FILE  the output file the run wrote (one row per sample size and set)\n"
    "  REPORT-FILE  the report the run wrote (the printed output saved to a file)\n"
    "  SVG-FILE     the picture to write; an existing file is refused unless --replace is\n"
    "               given, and a name of one of the files read is refused always\n"
    "\n"
    "options (before or after the files):\n"
    "  --names FILE  panel titles show each animal's name from FILE, the CSV map\n"
    "                number,name,fixes that rangeprep writes beside the location file\n"
    "  --unit TEXT   the unit of the areas for the axis labels, e.g. --unit ha; without it\n"
    "                the unit column of the names map (--names, else the map rangeprep\n"
    "                wrote beside the location file the report names); without either\n"
    "                the label says SQUARE COORDINATE UNITS\n"
    "  --replace     replace an existing SVG-FILE once the new picture is complete\n"
    "  --help        this text\n"
    "  --version     the version\n"
    "\n"
    "see README.md for running on own data and reading the picture\n";

int parsePlotArgs(int argc, const char* const argv[], PlotArgs& a, std::ostream& err) {
  std::vector<std::string> files;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view s = argv[i];
    if (optionsEnd || s.size() < 2 || s[0] != '-') {
      files.emplace_back(s);
      continue;
    }
    if (s == "--") {
      optionsEnd = true;
    } else if (s == "--help" || s == "-h") {
      a.help = true;
    } else if (s == "--version") {
      a.version = true;
    } else if (s == "--replace") {
      a.replace = true;
    } else {
      std::string_view opt = s, value;
      bool haveValue = false;
      if (const auto eq = s.find('='); eq != std::string_view::npos && s.rfind("--", 0) == 0) {
        opt = s.substr(0, eq);
        value = s.substr(eq + 1);
        haveValue = true;
      }
      if (!takesValue(opt)) {
        err << "rangeplot: unknown option " << s << "\n" << kPlotUsage;
        return 2;
      }
      if (!haveValue) {
        if (i + 1 >= argc) {
          err << "rangeplot: " << opt << " needs a value\n" << kPlotUsage;
          return 2;
        }
        value = argv[++i];
      }
      if (opt == "--names") {
        if (value.empty()) {
          err << "rangeplot: --names needs a file name\n" << kPlotUsage;
          return 2;
        }
        a.names = value;
      } else {
        if (value.empty() || value.size() > kMaxUnit) {
          err << "rangeplot: --unit needs a text of 1 to " << kMaxUnit << " characters\n"
              << kPlotUsage;
          return 2;
        }
        a.unit = value;
      }
    }
  }
  if (a.help || a.version) return 0;
  if (files.size() != 3) {
    err << "rangeplot: expected 3 file arguments, got " << files.size() << "\n"
        << kPlotUsage << "(rangeplot --help tells more)\n";
    return 2;
  }
  a.out = files[0];
  a.rpt = files[1];
  a.svg = files[2];
  for (const std::string* f : {&a.out, &a.rpt, &a.svg})
    if (f->empty()) {
      err << "rangeplot: an empty file name\n" << kPlotUsage;
      return 2;
    }
  return 0;
}

const char* plotVersion() {
  return RB_VERSION;
}

}  // namespace rb
