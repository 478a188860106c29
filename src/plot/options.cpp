/*
 * Turns the command line into a PlotArgs and holds the usage, help and version texts. One pass
 * over the arguments stores the option values and gathers the other words as file names; only then
 * is the form of the call settled, as study, tables or run files, because options may come before
 * or after the files. The number of files and their meaning depend on that form. A mistake writes
 * a message with the usage to the error stream and returns 2; no file is opened here.
 */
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

// The parser also uses this list to tell known options from unknown ones. An option added here
// needs its own branch in parsePlotArgs too, or it falls into the last one and is stored as the
// unit.
bool takesValue(std::string_view opt) {
  return opt == "--names" || opt == "--unit" || opt == "--csv" || opt == "--fits" ||
         opt == "--study" || opt == "--columns" || opt == "--width" || opt == "--title" ||
         opt == "--only" || opt == "--order" || opt == "--days";
}

// A whole number lo..hi, or false.
bool wholeIn(std::string_view v, int lo, int hi, int& n) {
  // At most six digits keep n below 1000000, so the sum cannot overflow an int. Signs, blanks and
  // decimal points fail as non-digits, while leading zeros pass: "0012" is 12. n may be changed
  // even when the result is false.
  if (v.empty() || v.size() > 6) return false;
  n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return false;
    n = 10 * n + (c - '0');
  }
  return n >= lo && n <= hi;
}

// Splits at commas and trims blanks around each item, keeping those inside a name: " 3, red
// fox,,7" gives "3", "red fox" and "7". Empty items are dropped, so a value of commas alone gives
// an empty list, which --only refuses.
std::vector<std::string> listOf(std::string_view v) {
  std::vector<std::string> items;
  std::size_t at = 0;
  // When no comma is left, the item runs to the end and at becomes size + 1, which ends the loop.
  // Equality is still let in for a text that ends in a comma, whose last item is empty.
  while (at <= v.size()) {
    std::size_t comma = v.find(',', at);
    if (comma == std::string_view::npos) comma = v.size();
    std::string_view t = v.substr(at, comma - at);
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (!t.empty()) items.emplace_back(t);
    at = comma + 1;
  }
  return items;
}

}  // namespace

// One line for each form that parsePlotArgs accepts; it follows every error message there.
const char* const kPlotUsage =
    "usage: rangeplot [OPTIONS] OUTPUT-FILE REPORT-FILE PICTURE\n"
    "       rangeplot [OPTIONS] --csv ENTRIES --fits FITS PICTURE\n"
    "       rangeplot [OPTIONS] --study PICTURE FITS...\n";

// The ranges of --columns and --width are written out here and again in parsePlotArgs, in both the
// check and its message, so a change must reach all of them.
const char* const kPlotHelp =
    "draws the area curve of every location set of one rangeboot run as one picture, or\n"
    "the study figure of many runs\n"
    "\n"
    "  OUTPUT-FILE  the output file the run wrote (one row per sample size and set)\n"
    "  REPORT-FILE  the report the run wrote (the printed output saved to a file)\n"
    "  PICTURE      the picture to write: .svg, .pdf or .png by its extension (SVG for any\n"
    "               other); an existing file is refused unless --replace is given, and a\n"
    "               name of one of the files read is refused always\n"
    "\n"
    "options (before or after the files):\n"
    "  --csv ENTRIES --fits FITS  draw from the full-precision tables rangeboot's --csv and\n"
    "                --fits write (or R's or Python's steps and fits written as CSV): every\n"
    "                sample size, the fit's own values, a figure for a paper\n"
    "  --study PICTURE  the study figure of the FITS tables named after the options: one\n"
    "                row per set, its index with the interval and the area of all fixes\n"
    "  --order index  the study's rows by index, smallest first (default: as given)\n"
    "  --days FILE   with --csv and --fits: each set's panel of the area of consecutive\n"
    "                days, from the table rangeboot's --days writes\n"
    "  --columns N   panels side by side, N of them a row (1 to 12)\n"
    "  --width PX    the picture's width in pixels (300 to 20000)\n"
    "  --title TEXT  the figure's title\n"
    "  --only LIST   only these sets: ids or names, separated by commas\n"
    "  --names FILE  panel titles show each animal's name from FILE, the CSV map\n"
    "                number,name,fixes that rangeprep writes beside the location file\n"
    "  --unit TEXT   the unit of the areas for the axis labels, e.g. --unit ha; without it\n"
    "                the unit column of the names map (--names, else the map rangeprep\n"
    "                wrote beside the location file the report names); without either\n"
    "                the label says SQUARE COORDINATE UNITS\n"
    "  --replace     replace an existing PICTURE once the new picture is complete\n"
    "  --help        this text\n"
    "  --version     the version\n"
    "\n"
    "see README.md for running on own data and reading the picture\n";

// Returns 0 when the arguments make a complete call or ask for help or the version, else 2. Values
// are stored as they are met, so after a 2 the PlotArgs is partly filled. When an option is
// repeated, its last value holds.
int parsePlotArgs(int argc, const char* const argv[], PlotArgs& a, std::ostream& err) {
  std::vector<std::string> files;
  bool optionsEnd = false, studyForm = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view s = argv[i];
    // A lone "-" and an empty argument count as file names; the empty one is refused later, once
    // the form is known. After "--" everything is a file, which lets a name begin with a dash.
    if (optionsEnd || s.size() < 2 || s[0] != '-') {
      files.emplace_back(s);
      continue;
    }
    if (s == "--") {
      optionsEnd = true;
    } else if (s == "--help" || s == "-h") {
      // The pass goes on after this, so a wrong option later on the line still returns 2.
      a.help = true;
    } else if (s == "--version") {
      a.version = true;
    } else if (s == "--replace") {
      a.replace = true;
    } else {
      std::string_view opt = s, value;
      bool haveValue = false;
      // Only the first equals sign splits, so "--title=a=b" gives the title "a=b". haveValue tells
      // "--title=", an empty value, from "--title", which takes the next argument.
      if (const auto eq = s.find('='); eq != std::string_view::npos && s.rfind("--", 0) == 0) {
        opt = s.substr(0, eq);
        value = s.substr(eq + 1);
        haveValue = true;
      }
      // Tested before a value is fetched, so that an unknown option is reported as such even when
      // it is the last argument.
      if (!takesValue(opt)) {
        err << "rangeplot: unknown option " << s << "\n" << kPlotUsage;
        return 2;
      }
      if (!haveValue) {
        if (i + 1 >= argc) {
          err << "rangeplot: " << opt << " needs a value\n" << kPlotUsage;
          return 2;
        }
        // The next argument is taken whatever it looks like, even with a leading dash, and the
        // step of i keeps it from being read again as a file or option.
        value = argv[++i];
      }
      // These four share the test for an empty name. The value of --study is the picture to write,
      // so it goes to svg, where the other forms put their last file argument.
      if (opt == "--csv" || opt == "--fits" || opt == "--study" || opt == "--days") {
        if (value.empty()) {
          err << "rangeplot: " << opt << " needs a file name\n" << kPlotUsage;
          return 2;
        }
        (opt == "--csv"    ? a.csv
         : opt == "--fits" ? a.fits
         : opt == "--days" ? a.days
                           : a.svg) = value;
        if (opt == "--study") studyForm = true;
      } else if (opt == "--columns") {
        if (!wholeIn(value, 1, 12, a.columns)) {
          err << "rangeplot: --columns needs a whole number from 1 to 12\n" << kPlotUsage;
          return 2;
        }
      } else if (opt == "--width") {
        int w = 0;
        if (!wholeIn(value, 300, 20000, w)) {
          err << "rangeplot: --width needs a whole number of pixels from 300 to 20000\n"
              << kPlotUsage;
          return 2;
        }
        a.width = w;
      } else if (opt == "--title") {
        a.title = value;
      } else if (opt == "--only") {
        a.only = listOf(value);
        if (a.only.empty()) {
          err << "rangeplot: --only needs ids or names, separated by commas\n" << kPlotUsage;
          return 2;
        }
      } else if (opt == "--order") {
        if (value != "index" && value != "given") {
          err << "rangeplot: --order takes index or given\n" << kPlotUsage;
          return 2;
        }
        a.byIndex = value == "index";
      } else if (opt == "--names") {
        if (value.empty()) {
          err << "rangeplot: --names needs a file name\n" << kPlotUsage;
          return 2;
        }
        a.names = value;
      } else {
        // The branch left for --unit. The length is counted in bytes, so a letter outside ASCII
        // takes more than one in UTF-8.
        if (value.empty() || value.size() > kMaxUnit) {
          err << "rangeplot: --unit needs a text of 1 to " << kMaxUnit << " characters\n"
              << kPlotUsage;
          return 2;
        }
        a.unit = value;
      }
    }
  }
  // Must come before the checks of the form: "rangeplot --help" names no files and would fail
  // them.
  if (a.help || a.version) return 0;
  if (studyForm) {
    if (!a.csv.empty() || !a.fits.empty()) {
      err << "rangeplot: --study takes the fits tables after the options, not --csv or --fits\n"
          << kPlotUsage;
      return 2;
    }
    if (files.empty()) {
      err << "rangeplot: --study needs one or more fits tables\n" << kPlotUsage;
      return 2;
    }
    for (const std::string& f : files)
      if (f.empty()) {
        err << "rangeplot: an empty file name\n" << kPlotUsage;
        return 2;
      }
    a.study = files;
    return 0;
  }
  // Has to stand before the branch for the tables: with neither table given, that branch is passed
  // over and the call would go on as the three-file form with --days unheeded.
  if (!a.days.empty() && (a.csv.empty() || a.fits.empty())) {
    err << "rangeplot: --days draws beside the tables: give --csv ENTRIES and --fits FITS too\n"
        << kPlotUsage;
    return 2;
  }
  // Either table alone enters here, so that the message names the missing partner instead of a
  // wrong number of files.
  if (!a.csv.empty() || !a.fits.empty()) {
    if (a.csv.empty() || a.fits.empty()) {
      err << "rangeplot: the tables need both --csv ENTRIES and --fits FITS\n" << kPlotUsage;
      return 2;
    }
    if (files.size() != 1) {
      err << "rangeplot: with --csv and --fits, expected 1 file argument (the picture), got "
          << files.size() << "\n"
          << kPlotUsage;
      return 2;
    }
    a.svg = files[0];
    if (a.svg.empty()) {
      err << "rangeplot: an empty file name\n" << kPlotUsage;
      return 2;
    }
    return 0;
  }
  // A call without arguments ends here as well, with "got 0".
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
