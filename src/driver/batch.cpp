#include "driver/batch.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <streambuf>

#include "bootstrap/sizes.hpp"
#include "console/console.hpp"
#include "console/records.hpp"
#include "console/term.hpp"
#include "driver/clockseeds.hpp"
#include "driver/daysface.hpp"
#include "driver/driver.hpp"
#include "driver/face.hpp"
#include "driver/namesface.hpp"
#include "driver/summary.hpp"
#include "driver/tables.hpp"
#include "files/linefile.hpp"
#include "files/names.hpp"
#include "files/session.hpp"
#include "parallel/threads.hpp"
#include "random/random.hpp"
#include "report/report.hpp"
#include "run/limits.hpp"
#include "run/types.hpp"
#include "settings/defaults.hpp"
#include "settings/menu.hpp"

namespace rb {

namespace {

// The report's header holds the input and output file names in 80 columns.
constexpr std::size_t kNameLen = 80;

// The console of the dialogue has nobody to talk to on the command line.
class NullBuf : public std::streambuf {
 protected:
  int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A record without its carriage control.
std::string_view plain(std::string_view rec) {
  if (!rec.empty()) rec.remove_prefix(1);
  return trimRight(rec);
}

// Records sent to a stream as plain lines (warnings and errors on standard error).
class LineSink : public RecordSink {
 public:
  explicit LineSink(std::ostream& os) : os_(os) {}
  void put(std::string_view rec) override {
    if (before_) before_();
    os_ << plain(rec) << '\n' << std::flush;
  }
  std::function<void()> before_;

 private:
  std::ostream& os_;
};

// What each record of the saved-defaults file may hold (the dialogue's limits), for the
// one-line reason of a refused file.
std::string limitOf(std::string_view what) {
  const auto range = [](limits::Whole w) {
    return std::to_string(w.lo) + " to " + std::to_string(w.hi);
  };
  const auto from = [](limits::Whole w) { return std::to_string(w.lo) + " or more"; };
  static const std::map<std::string_view, std::string> table{
      {"MINIMUM SAMPLE SIZE", range(limits::MINPTS)},
      {"SAMPLE SIZES",
       "an initial size of " + from(limits::INITSZ) + " and an increment of " + from(limits::INCR)},
      {"BOOTSTRAP SAMPLES", range(limits::NBOOT)},
      {"SEEDS", "two seeds from " + range(limits::SEED)},
      {"INPUT FORMAT TEXT", "a format the location reader can use"},
      {"CRITICAL VALUE", "more than 0 and less than 9999.95"},
      {"ITERATIONS", from(limits::MAXIT)},
      {"START VALUES", "values from which the curve fit can start (menu item 9 says why not)"}};
  static_assert(limits::CRIT_BELOW == 9999.95, "the text above states the bound");
  if (what.starts_with("PERIOD FOR")) return range(limits::PERIOD);
  const auto it = table.find(what);
  return it == table.end() ? std::string() : it->second;
}

std::string loadFaultText(const std::string& file, const LoadFault& f) {
  std::string r = file + ": record " + std::to_string(f.record) + " (" + std::string(f.what) + ")";
  switch (f.kind) {
    case LoadFault::Kind::Missing:
      return file + ": the file ends before record " + std::to_string(f.record) + " (" +
             std::string(f.what) + ")";
    case LoadFault::Kind::Unconvertible:
      return r + " cannot be converted";
    case LoadFault::Kind::Disagrees:
      return r + " does not match the input format text";
    case LoadFault::Kind::Misfit:
      return r + ": " + f.detail;
    case LoadFault::Kind::Extra:
      return file + ": record " + std::to_string(f.record) + " " + f.detail;
    case LoadFault::Kind::Unusable:
      break;
  }
  r += " holds a value the run cannot use";
  const std::string lim = limitOf(f.what);
  if (!lim.empty()) r += std::string(": it must be ") + std::string(lim);
  return r;
}

// A file named by an option, in the order the roles are checked.
struct Role {
  const char* option;
  std::string path;
  bool output;
};

// True when both names lead to one file: the same device and inode when both exist, the
// same absolute path with . and .. resolved otherwise.
bool sameTarget(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  const bool ea = stat(a.c_str(), &sa) == 0, eb = stat(b.c_str(), &sb) == 0;
  if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (ea != eb) return false;
  std::error_code ec[4];
  const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec[0]), ec[1]);
  const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec[2]), ec[3]);
  for (const auto& e : ec)
    if (e) return false;
  return ca == cb;
}

bool exists(const std::string& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0;
}

// A FIFO or a character device (a null device, a terminal, a pipe to another program),
// through links: written in place, never replaced, so it needs no --replace.
bool inPlace(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

// The checks made before anything is opened for writing. False with the reason.
bool checkRoles(const std::vector<Role>& roles, bool replace, std::string& why) {
  for (std::size_t i = 0; i < roles.size(); ++i) {
    const Role& r = roles[i];
    if (r.path.empty() || !r.output) continue;
    for (std::size_t j = 0; j < i; ++j) {
      if (roles[j].path.empty() || !sameTarget(r.path, roles[j].path)) continue;
      why = std::string(r.option) + " " + r.path + " is the same file as " + roles[j].option + " " +
            roles[j].path;
      return false;
    }
    struct stat st {};
    if (stat(r.path.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
      why = std::string(r.option) + " " + r.path +
            " is a block device (a disk): results go to files, FIFOs or character devices";
      return false;
    }
    if (!replace && exists(r.path) && !inPlace(r.path)) {
      why = std::string(r.option) + " " + r.path +
            " exists already (--replace replaces it); nothing is written";
      return false;
    }
  }
  return true;
}

// The progress line, rewritten in place on a terminal.
class Progress {
 public:
  Progress(std::ostream& err, bool on) : err_(err), on_(on) {}
  void show(int setNo, const LOCSET& set, int size) {
    if (!on_) return;
    const auto s =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_)
            .count();
    char buf[160];
    std::snprintf(buf, sizeof buf, "\r set %d (ID %d): sample size %d of %d  %lld:%02lld\033[K",
                  setNo, set.ID, size, set.NPTS, static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
    err_ << buf << std::flush;
    shown_ = true;
  }
  // Clears the line before other text is written.
  void clear() {
    if (!shown_) return;
    err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool on_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

int runBatch(const CliOptions& opt, std::ostream& out, std::ostream& err, bool progressOn,
             Clock clock) {
  const auto refuse = [&](const std::string& why, int status) {
    err << "rangeboot: " << why << '\n' << std::flush;
    return status;
  };
  // More threads than help are not started: each would only hold its own workspace.
  if (const int asked = opt.run.threads > 0 ? opt.run.threads : defaultThreads();
      asked > threadCap() && !opt.quiet)
    err << "rangeboot: warning: " << (opt.threadsOption ? "--threads " : "RANGEBOOT_THREADS=")
        << asked << ": this process may use " << processorsAvailable() << " processor"
        << (processorsAvailable() == 1 ? "" : "s") << ", and threads beyond them add no speed, "
        << "only memory; " << threadCap() << " are used\n";

  std::map<int, std::string> names;
  std::map<int, NamedSet> namedSets;
  if (!opt.names.empty()) {
    std::string why;
    if (!readNames(opt.names, namedSets, why)) return refuse(why, 2);
    for (const auto& [n, set] : namedSets) names.emplace(n, set.name);
  }

  std::istringstream noInput;
  NullBuf nullBuf;
  std::ostream nullOut(&nullBuf);
  Console con(noInput, nullOut, false);
  Session s(con, std::move(clock));
  DATTIM(s.clock, s.DATTXT, s.TIMTXT);

  // The built-in defaults, seeds from the start-up stamp as in the dialogue; then the
  // saved defaults, which replace every setting, and the seeds of the command line.
  RUNSET settings;
  CLKSED(s.DATTXT, s.TIMTXT, settings.SEED1, settings.SEED2);
  if (!opt.settings.empty()) {
    LineFile def;
    if (!def.open(opt.settings))
      return refuse("--settings " + opt.settings +
                        ": cannot be read (missing, unreadable or not a regular file)",
                    2);
    RUNSET loaded = settings;
    LoadFault fault;
    if (!LODDEF(def, loaded, fault)) return refuse(loadFaultText(opt.settings, fault), 2);
    settings = loaded;
  }
  if (const std::string w = unitMismatch(opt.names, namedSets, settings.UNIT); !w.empty())
    return refuse(w, 2);
  opt.run.applyTo(settings);
  // Said when the first set is done: a run that stops before drawing anything shares nothing.
  const bool seedsShared =
      !opt.run.seeds && opt.settings.empty() && seedsTakenElsewhere(settings.SEED1, settings.SEED2);

  const std::vector<Role> roles{
      {"the input file", opt.input, false}, {"--settings", opt.settings, false},
      {"--names", opt.names, false},        {"--output", opt.output, true},
      {"--report", opt.report, true},       {"--csv", opt.csv, true},
      {"--fits", opt.fits, true},           {"--days", opt.days, true}};
  std::string why;
  if (!checkRoles(roles, opt.replace, why)) return refuse(why, 2);
  if (!s.LUIN.open(opt.input))
    return refuse(opt.input + ": cannot be read (missing, unreadable or not a regular file)", 2);

  // Opened last, after every check: a file that cannot be made ends the run as in the
  // dialogue, and the files made before it are removed again. A file replaced keeps its
  // earlier content until the run has its first set to write: a run that fails before that
  // leaves every earlier result as it was.
  RecordFile csv, fits, days;
  csv.attach(con);
  fits.attach(con);
  days.attach(con);
  const std::array<std::pair<const Role*, RecordFile*>, 5> outs{{{&roles[3], &s.LUOUT},
                                                                 {&roles[4], &s.LUPRT},
                                                                 {&roles[5], &csv},
                                                                 {&roles[6], &fits},
                                                                 {&roles[7], &days}}};
  for (const auto& [role, file] : outs) {
    if (role->path.empty()) continue;
    if (!file->create(role->path, opt.replace || inPlace(role->path), true)) {
      const int e = errno;
      const bool busy = file->busy();
      for (const auto& [r2, f2] : outs) f2->removeIfUnused();
      return refuse(std::string(role->option) + " " + role->path +
                        (busy ? ": another run is writing it (it is locked); nothing is written"
                              : ": cannot be written: " + std::string(std::strerror(e))),
                    1);
    }
  }
  s.INFILE = fixed(opt.input, kNameLen);
  s.OUTFILE = fixed(opt.output, kNameLen);

  SessionHooks ro;
  Progress progress(err, progressOn && !opt.quiet);
  LineSink notices(err);
  notices.before_ = [&] { progress.clear(); };
  NullSink quiet;
  TablesFace tables(csv, fits, names, settings, opt.input);
  // The curves of tracking time: before the tables, whose fits rows end with its columns.
  DaysFace timeFace(days, names, settings, opt.input, !opt.days.empty(), !opt.fits.empty());
  tables.setTime(&timeFace);
  NamesFace namesCheck(opt.names, namedSets, settings, [&](const std::string& w) {
    progress.clear();
    if (!opt.quiet) err << "rangeboot: warning: " << w << '\n' << std::flush;
  });
  int setNo = 0;
  ro.onFace = [&](ReportFace& face) {
    if (!namedSets.empty()) face.addFace(namesCheck);
    face.addFace(timeFace);
    face.addFace(tables);
    face.setNotices(opt.quiet ? static_cast<RecordSink&>(quiet) : notices);
    face.setProgress([&](const LOCSET& set, int size) { progress.show(setNo + 1, set, size); });
  };
  // With a names map the console's lines name the animals too.
  const std::size_t nameWidth = opt.names.empty() ? 0 : nameColumnWidth(names);
  std::set<int> seen;  // the animal numbers of the sets read, for the names map
  bool toldDropped = false;
  ro.onSet = [&](const SetSummary& sum) {
    seen.insert(sum.ID);
    // Listed sizes a set cannot draw are said once a run, at the first set that leaves
    // some out.
    int dropped = 0;
    if (!toldDropped && !sum.skipped) {
      static_cast<void>(sampleSizes(settings, sum.NPTS, &dropped));
      if (dropped > 0) {
        progress.clear();
        err << "rangeboot: warning: --sizes: " << dropped << " of the sizes listed "
            << (dropped == 1 ? "is" : "are") << " not from 3 to " << sum.NPTS - 1
            << " and left out for ID " << sum.ID << " (" << sum.NPTS
            << " locations); every set leaves out those outside 3 to its locations - 1\n"
            << std::flush;
        toldDropped = true;
      }
    }
    // The first whole set: the files replaced give up their earlier content now, the output
    // file first and the report last, as every set is written.
    if (setNo == 0) RecordFile::releaseAll({&s.LUOUT, &csv, &fits, &days, &s.LUPRT});
    if (setNo++ == 0 && !opt.quiet) {
      progress.clear();
      if (seedsShared)
        err << "rangeboot: warning: another run, still going, took the same seeds from the "
               "clock ("
            << settings.SEED1 << " " << settings.SEED2
            << "): both draw the same samples; give --seeds to make runs differ\n";
      out << plain(summaryHeading(nameWidth, sum.dates.size())[1]) << '\n';
    }
    if (opt.quiet) return;
    progress.clear();
    const auto name = names.find(sum.ID);
    out << plain(summaryRecord(sum, name == names.end() ? std::string_view() : name->second,
                               nameWidth))
        << '\n';
    // With --days, the set's verdicts on tracking time in words below its line.
    for (const auto& v : timeFace.consoleLines()) out << "      " << v << '\n';
    out << std::flush;
  };
  bool told = false;
  ro.onAbnormal = [&](const std::vector<std::string>& reason) {
    progress.clear();
    for (const auto& r : reason) err << plain(r) << '\n';
    err << std::flush;
    told = told || !reason.empty();
  };
  int status = runSession(s, opt.run, ro, [&](Session& ss, RUNSET& rs, LOCSET& set) {
    set.NEXTID = -999;
    set.HAVNXT = false;
    set.ENDFLG = false;
    rs = settings;
    rptRunHeader(ss.LUPRT, ss.DATTXT, ss.TIMTXT, ss.INFILE, ss.OUTFILE);
    rptSettingsPage(ss.LUPRT, settingsList(rs));
  });
  progress.clear();
  // Tables that never took a set are not left behind, like the output file.
  if (!tables.used()) {
    csv.removeIfUnused();
    fits.removeIfUnused();
    days.removeIfUnused();
  }
  const bool okCsv = csv.close();
  const bool okFits = fits.close();
  const bool okDays = days.close();
  const bool okTables = okCsv && okFits && okDays;
  if (status == 0 && !okTables) {
    err << "THE TABLES COULD NOT BE COMPLETED.\n";
    for (const auto& [role, ok] :
         {std::pair{&roles[5], okCsv}, std::pair{&roles[6], okFits}, std::pair{&roles[7], okDays}})
      if (!ok)
        err << "rangeboot: " << role->option << " " << role->path
            << " could not be completed (the report and the output file are whole)\n";
    status = EXIT_ABNORMAL;
    told = true;
  }
  // Only a run that read the whole input knows every animal number.
  if (status == 0 && !names.empty() && !opt.quiet) {
    const std::string w = unmatchedNames(opt.names, names, seen);
    if (!w.empty()) err << "rangeboot: warning: " << w << '\n';
  }
  std::string kept;
  for (const auto& [role, file] : outs)
    if (file->keepingOld()) kept += std::string(kept.empty() ? "" : ", ") + role->path;
  if (!kept.empty())
    err << "rangeboot: no set was finished, so " << kept << " keep"
        << (kept.find(", ") == std::string::npos ? "s" : "") << " the content of the earlier run\n";
  else if (status != 0 && !told)
    err << "rangeboot: the run ended abnormally (status " << status
        << "); the report says how far it came\n";
  out << std::flush;
  err << std::flush;
  return status;
}

}  // namespace rb
