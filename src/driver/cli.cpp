/*
 * Turns the argument list into a CliOptions in one pass from left to right, then checks the result
 * as a whole, and holds the help and version texts. Each option's branch takes its own values and
 * moves the index past them, and whatever is not an option is gathered as a possible input file.
 * The first thing wrong ends the parse with a reason in why, and opt then keeps what was stored
 * before it. The environment's thread count belongs after the parse, because it fills in only a
 * count that is still 0.
 */
#include "driver/cli.hpp"

#include <charconv>
#include <set>

#include "bootstrap/sizes.hpp"
#include "console/records.hpp"
#include "parallel/threads.hpp"
#include "run/limits.hpp"

namespace rb {

namespace {

#ifndef RB_VERSION
#error "RB_VERSION comes from the build: the project's version in CMakeLists.txt"
#endif

// The whole text has to be the number: "12x" stops at the x and is refused, as are a leading
// space, a plus sign and a value too large for long long. A minus sign is read, so callers check
// the range themselves. v means something only when the result is true, since "12x" leaves 12 in
// it.
bool wholeNumber(const std::string& text, long long& v) {
  const char* b = text.data();
  const char* e = b + text.size();
  const auto res = std::from_chars(b, e, v);
  return !text.empty() && res.ec == std::errc() && res.ptr == e;
}

// A name with a control character (a line end, a tab, ESC, DEL) would break the report's
// header line and the console's messages, and is never what a user meant to type.
bool hasControl(const std::string& name) {
  // The cast matters where char is signed: the bytes of an accented UTF-8 letter would be negative
  // there, fall below 0x20 and get the name refused.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// The report's header holds the input and output file names in 80 columns.
constexpr std::size_t kNameLen = 80;

static_assert(limits::THREADS.lo == 1 && limits::THREADS.hi == kMaxThreads,
              "parseThreads takes the counts of the limits table");

}  // namespace

// A count of 0 stands for none given, so --threads wins and the variable is then not even read:
// --threads 4 runs despite RANGEBOOT_THREADS=x. A variable that is set but empty is not null and
// still goes through parseThreads.
bool threadsFromEnvironment(const char* env, RunOptions& run, std::string& why) {
  if (env == nullptr || run.threads != 0) return true;
  const auto n = parseThreads(env);
  if (!n) {
    why = threadsRefused(std::string("RANGEBOOT_THREADS=") + env);
    return false;
  }
  run.threads = *n;
  return true;
}

// The caller puts both the source and the value in what, so the option and the environment
// variable are refused in the same words.
std::string threadsRefused(const std::string& what) {
  return what + " is not a whole number from 1 to " + std::to_string(kMaxThreads);
}

bool parseCli(const std::vector<std::string>& args, CliOptions& opt, std::string& why) {
  std::vector<std::string> positional;
  // A value that is itself an option means the value was forgotten: "--settings --output
  // x" must not take "--output" as the settings file. A file whose name begins with a
  // minus sign is named as ./-name.
  const auto isOption = [](const std::string& t) { return t.size() > 1 && t[0] == '-'; };
  // On success i rests on the value, and the loop's own ++i then steps past it: with --csv at 2
  // the name is taken from 3 and the parse goes on at 4.
  const auto value = [&](std::size_t& i, std::string& to) {
    if (i + 1 >= args.size()) {
      why = args[i] + " needs a file name";
      return false;
    }
    // A lone "-" is too short to count as an option here, so it is taken as a file name.
    if (isOption(args[i + 1])) {
      why = args[i] + " needs a file name, not the option " + args[i + 1] +
            " (a file whose name begins with - is named as ./" + args[i + 1] + ")";
      return false;
    }
    to = args[++i];
    // An empty string in opt stands for an option not given, so an empty name must not get
    // through. i has already moved on, hence args[i - 1] for the option's own name.
    if (to.empty()) {
      why = args[i - 1] + " needs a file name, not an empty one";
      return false;
    }
    return true;
  };
  // Each option once: a second --output or --seeds would otherwise silently win over the
  // first, and a template that repeats one by mistake would run with settings nobody chose.
  std::set<std::string> seen;
  bool optionsEnd = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // After "--" everything is positional, which lets an input file's name begin with a minus sign
    // without the ./ in front.
    if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
      positional.push_back(a);
      continue;
    }
    // -h is entered as --help, so giving both is a repeat. "--" stays out of seen because the size
    // of seen is used below to tell whether --repeat-move was the only option.
    if (a != "--" && !seen.insert(a == "-h" ? "--help" : a).second) {
      why = a + " is given twice (each option may be given once)";
      return false;
    }
    if (a == "--") {
      optionsEnd = true;
    } else if (a == "--help" || a == "-h") {
      opt.help = true;
    } else if (a == "--version") {
      opt.version = true;
    } else if (a == "--settings") {
      if (!value(i, opt.settings)) return false;
    } else if (a == "--output") {
      if (!value(i, opt.output)) return false;
    } else if (a == "--report") {
      if (!value(i, opt.report)) return false;
    } else if (a == "--csv") {
      if (!value(i, opt.csv)) return false;
    } else if (a == "--fits") {
      if (!value(i, opt.fits)) return false;
    } else if (a == "--days") {
      if (!value(i, opt.days)) return false;
    } else if (a == "--names") {
      if (!value(i, opt.names)) return false;
    } else if (a == "--replace") {
      opt.replace = true;
    } else if (a == "--quiet") {
      opt.quiet = true;
    } else if (a == "--seeds") {
      // Both values must exist: with --seeds at 3 the second seed is args[5], so at least 6
      // arguments are needed.
      if (i + 2 >= args.size()) {
        why = "--seeds needs two seeds";
        return false;
      }
      long long s[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        // No test for a forgotten value is needed here: an option's name is no whole number, and
        // -5 is read as one but falls outside the seeds' range.
        const std::string& t = args[i + 1 + static_cast<std::size_t>(k)];
        // The generator's seeds, as in the dialogue.
        if (!wholeNumber(t, s[k]) || !limits::SEED.holds(s[k])) {
          why = "--seeds: " + t + " is not a seed from " + std::to_string(limits::SEED.lo) +
                " to " + std::to_string(limits::SEED.hi);
          return false;
        }
      }
      // Stored only after both seeds have passed, so a bad second one leaves no half pair behind.
      // The range ends at 32767, so the casts to int lose nothing.
      opt.run.seeds = std::pair<int, int>(static_cast<int>(s[0]), static_cast<int>(s[1]));
      i += 2;
    } else if (a == "--sizes") {
      if (i + 1 >= args.size()) {
        why = "--sizes needs log:M or a list of sample sizes";
        return false;
      }
      std::string bad;
      // An empty result means the list was refused, with the reason in bad.
      opt.run.sizes = parseSizes(args[++i], bad);
      if (!opt.run.sizes) {
        why = "--sizes: " + bad;
        return false;
      }
    } else if (a == "--draw") {
      if (i + 1 >= args.size()) {
        why = "--draw needs urand or streams";
        return false;
      }
      // The names are matched exactly, so "Streams" is refused.
      const std::string& v = args[++i];
      if (v == "urand") {
        opt.run.draw = DrawKind::Urand;
      } else if (v == "streams") {
        opt.run.draw = DrawKind::Streams;
      } else {
        why = "--draw: " + v + " is not urand or streams";
        return false;
      }
    } else if (a == "--repeat-move") {
      // At the end of the command line the missing value becomes an empty name, so one test serves
      // both cases; the message then leaves out its ", not ..." part.
      const std::string v = i + 1 < args.size() ? args[++i] : std::string();
      RepeatMove move{};
      if (!repeatMoveNamed(v, move)) {
        why = "--repeat-move needs smallest or 0.01" + (v.empty() ? "" : ", not " + v);
        return false;
      }
      opt.run.repeats = move;
    } else if (a == "--threads") {
      if (i + 1 >= args.size()) {
        why = "--threads needs a number";
        return false;
      }
      // i moves here, so args[i] in the refusal below is already the value and not the option.
      const auto n = parseThreads(args[++i]);
      if (!n) {
        why = threadsRefused("--threads: " + args[i]);
        return false;
      }
      opt.run.threads = *n;
      opt.threadsOption = true;
    } else {
      why = "unknown option " + a + " (rangeboot --help lists the options)";
      return false;
    }
  }
  // Help and version need no files, so the checks below are passed over. The loop has run to its
  // end by now, so an unknown option beside --help is still refused.
  if (opt.help || opt.version) return true;
  // The dialogue takes its settings from the console; only the move of repeated locations,
  // which no menu item holds, can be given to it.
  if (positional.empty() && seen.size() == 1 && opt.run.repeats) {
    // One option seen and a move stored can only mean --repeat-move by itself. With --replace
    // added, seen holds two and the call is refused below for want of an input file, as is an
    // empty argument list.
    opt.dialogue = true;
    return true;
  }
  if (positional.empty()) {
    why = "no input file given (rangeboot --help shows the usage)";
    return false;
  }
  // A name with a space that was not quoted ends here: my file.txt arrives as two arguments, and
  // file.txt is reported as the second one.
  if (positional.size() > 1) {
    why = "one input file at a time: " + positional[1] + " is a second one";
    return false;
  }
  opt.input = positional[0];
  // The value reader refuses empty names, so empty here means that the option was not given.
  if (opt.output.empty()) {
    why = "--output FILE is required";
    return false;
  }
  if (opt.report.empty()) {
    why = "--report FILE is required";
    return false;
  }
  // Pointers into opt, so the names are checked where they lie. Options not given are empty and
  // pass. A new option that takes a file has to be added to this list to get the check.
  const std::pair<const char*, const std::string*> named[] = {
      {"the input file", &opt.input}, {"--settings", &opt.settings}, {"--output", &opt.output},
      {"--report", &opt.report},      {"--csv", &opt.csv},           {"--fits", &opt.fits},
      {"--names", &opt.names},        {"--days", &opt.days}};
  for (const auto& [role, name] : named) {
    if (hasControl(*name)) {
      // The role is printed and not the name itself, which would carry the control character onto
      // the console.
      why = std::string(role) +
            ": the file name holds a control character (a line end, tab or other); "
            "rename the file";
      return false;
    }
  }
  // Counted in characters, as the header shows them: 41 accented letters are 41 columns.
  if (charCount(opt.input) > kNameLen) {
    why = "the input file's name passes 80 characters";
    return false;
  }
  // Only the input and output names are measured, as these two stand in the report's header; the
  // report's and the tables' names may be longer.
  if (charCount(opt.output) > kNameLen) {
    why = "the output file's name passes 80 characters";
    return false;
  }
  return true;
}

// The help states the bounds of --seeds and --threads in words.
static_assert(limits::SEED.lo == 1 && limits::SEED.hi == 32767 && limits::THREADS.hi == 256,
              "helpText states the limits of the seeds and the threads");

// A raw string: line ends and spacing are printed as they stand here, and a closing parenthesis
// followed directly by a double quote would end the text early. Nothing ties the list to parseCli,
// so a new option must be entered in both.
std::string helpText() {
  return R"(Usage: rangeboot                        the set-up dialogue on the console
       rangeboot [OPTIONS] INPUT-FILE    the same run without the dialogue

Estimates home range areas from the location sets of INPUT-FILE by bootstrapping convex
polygons, and writes the report and the output file exactly as the dialogue does.

Options:
  --settings FILE   saved defaults to run with (as written by the dialogue or rangeprep);
                    without it the built-in defaults, seeds from the clock
  --output FILE     the output file of result rows (required)
  --report FILE     the report (required)
  --seeds S1 S2     the two random number seeds, 1 to 32767 (instead of the file's). The
                    report's settings page shows the seeds a run started from: give them
                    again to repeat the run. Runs meant to differ (repetitions, the tasks
                    of one job) need seeds of their own: from the clock, runs started in
                    the same second take the same (a run that sees another holding them
                    says so)
  --sizes log:M     M sample sizes spaced evenly on a log scale from the initial sample
                    size to one less than the set's locations (rounded, all different)
  --sizes A,B,...   these sample sizes (3 or more); a set draws those below its number of
                    locations (a warning says when some are left out)
                    Without --sizes: every INCREMENT-th size from the INITIAL SAMPLE SIZE
                    (the settings' sample sizes)
  --draw streams    draw sets of up to 500 locations as larger ones are drawn, each sample
                    from a stream of its own (even chances for every location); without
                    it, or with --draw urand, they are drawn by the program's generator
  --csv FILE        a table of every results-table entry, comma-separated, full precision
  --fits FILE       a table of one row per location set: the fitted curve and its status
  --days FILE       a table of the area of consecutive days: one row per set and window
                    length w, the mean, sd, least and greatest area of the windows of w
                    calendar days; the report and the console then give the verdicts on
                    tracking time (docs/days.md)
  --names FILE      the names map (number,name) that rangeprep writes: fills the name column
  --replace         replace existing output, report and table files (without it an
                    existing one is an error and nothing is written)
  --repeat-move smallest|0.01
                    how a location that repeats one before it in its set is moved until
                    it differs from every location of the set: to the next double east
                    (smallest, the default: areas are those of the positions), or east by
                    0.01 coordinate units as earlier versions did, for reproducing their
                    results. Given alone, it starts the dialogue with that move
  --threads N       threads that compute the polygons, 1 to 256 (without it every processor
                    this process may use, or RANGEBOOT_THREADS=N, which serves the dialogue
                    too)
  --quiet           show only errors (otherwise a line per location set as it finishes)
  --help            this text
  --version         the version

Exit status: 0 after a normal end, 1 after an abnormal one (the report says why), 2 for
bad arguments or settings (nothing is written), 128 + the signal after an interruption.
The README (sections "Runs without the dialogue" and "Running it on your own data")
explains the settings; docs/command-line.md gives every option and the tables, and
docs/cluster.md how to run many files with GNU parallel.
)";
}

// The std::string comes first so that + joins text; two plain literals cannot be added.
std::string versionText() {
  return std::string("rangeboot ") + RB_VERSION + "\n";
}

}  // namespace rb
