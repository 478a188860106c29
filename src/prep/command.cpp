#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "console/sink.hpp"
#include "files/linefile.hpp"
#include "files/outfile.hpp"
#include "files/visible.hpp"
#include "prep/locfile.hpp"
#include "prep/prep.hpp"
#include "settings/defaults.hpp"

namespace rb::prep {

namespace {

namespace fs = std::filesystem;

// The whole input. A regular file, or a pipe given on purpose (`<(...)`); a device such as
// a zero device would never end, and a folder holds no rows.
bool readAll(const std::string& path, std::string& text, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
    why = "cannot read " + path +
          (S_ISDIR(st.st_mode) ? ": it is a folder" : ": it is not a regular file");
    ::close(fd);
    return false;
  }
  // Opened without waiting for a writer; read with waiting.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  text.clear();
  long long line = 1;
  std::size_t length = 0;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "read error on " + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    // No row of an export comes near this; a longer line is not CSV text, and reading stops
    // at the bound so that a huge file without line ends fails at once.
    for (ssize_t k = 0; k < n; ++k) {
      if (buf[k] == '\n') {
        ++line;
        length = 0;
      } else if (++length > LineFile::kMaxLine) {
        why = path + ": line " + std::to_string(line) + " is longer than " +
              std::to_string(LineFile::kMaxLine) + " characters: not a CSV export";
        ::close(fd);
        return false;
      }
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

// The saved-defaults records as the program writes them.
std::string defaultsText(const RUNSET& rs) {
  RecordBuffer records;
  WRTDEF(records, rs);
  std::string text;
  for (const auto& r : records.records()) text += r + "\n";
  return text;
}

bool same(const std::string& a, const std::string& b) {
  std::error_code ec;
  return a == b || fs::equivalent(a, b, ec);
}

std::string joined(const std::vector<std::string>& records) {
  std::string t;
  for (const auto& r : records) t += r + "\n";
  return t;
}

}  // namespace

int prepMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options opt;
  std::string why;
  if (!parseOptions(args, opt, why)) {
    // Arguments echoed with their control characters escaped (a CR hides what precedes it).
    err << "rangeprep: " << visible(why) << "\n"
        << "try 'rangeprep --help'\n";
    return 2;
  }
  if (opt.help) {
    out << usageText();
    return 0;
  }
  if (opt.version) {
    out << versionText();
    return 0;
  }
  const std::string names = namesPath(opt.locations);
  if (same(opt.locations, opt.input) || same(opt.defaults, opt.input) ||
      same(opt.locations, opt.defaults)) {
    err << "rangeprep: the input, the location file and the defaults file must be three "
           "different files\n";
    return 2;
  }
  if (same(names, opt.input) || same(names, opt.defaults)) {
    err << "rangeprep: the names map " << names
        << " would be the input or the defaults file; name the location file otherwise\n";
    return 2;
  }

  // Every output is opened before anything is read or written: a file that must not be
  // touched is refused before any work is done.
  const std::vector<std::string> inputs{opt.input};
  OutFile loc, def, map;
  auto refused = [&](const std::string& path, const std::string& reason) {
    err << "rangeprep: " << reason
        << (reason == path + " exists" ? "; give --force to replace it" : "") << "\n";
    return 1;
  };
  if (!loc.open(opt.locations, opt.force, inputs, why)) return refused(opt.locations, why);
  // A FIFO or a device as the location file has no folder the map belongs in.
  const bool withNames = !loc.direct();
  if (!def.open(opt.defaults, opt.force, inputs, why)) return refused(opt.defaults, why);
  if (withNames && !map.open(names, opt.force, inputs, why)) return refused(names, why);

  std::string text;
  if (!readAll(opt.input, text, why)) {
    err << "rangeprep: " << why << "\n";
    return 1;
  }
  Conversion c;
  if (!convert(text, opt, c, why)) {
    err << "rangeprep: " << opt.input << ": " << why << "\n";
    if (c.animals.empty() && c.rows > 0) writeSkips(err, c);
    return 1;
  }
  const std::string defaults = defaultsText(savedDefaults(opt.seeds, c.unit));

  // All complete before any takes its name: a location file without its defaults is of no
  // use, and a failure of one must leave the old files of the others in place.
  std::vector<OutFile*> files{&loc, &def};
  if (withNames) files.push_back(&map);
  const bool written = loc.write(joined(locationRecords(c))) && def.write(defaults) &&
                       (!withNames || map.write(namesMap(c)));
  for (OutFile* f : files) {
    if (!written || !f->finish()) {
      for (OutFile* g : files)
        if (!g->why().empty()) err << "rangeprep: " << g->why() << "\n";
      return 1;  // the destructors remove the temporary files
    }
  }
  for (OutFile* f : files) {
    if (!f->commit()) {
      err << "rangeprep: " << f->why() << "\n";
      return 1;
    }
  }
  writeSummary(out, opt, c, withNames ? names : std::string());
  writeWarnings(err, c);
  return 0;
}

}  // namespace rb::prep
