#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "prep/locfile.hpp"
#include "prep/prep.hpp"
#include "run/files.hpp"
#include "run/term.hpp"
#include "settings/defaults.hpp"

namespace rb::prep {

namespace {

namespace fs = std::filesystem;

bool readAll(const std::string& path, std::string& text, std::string& why) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    why = "cannot read " + path + ": it is a folder";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    why = "cannot read " + path;
    return false;
  }
  text = ss.str();
  return true;
}

// Writes the records; false with the reason, and a file begun is removed again. A failed
// write of a record file ends in a Termination when no console is attached.
template <class Fill>
bool writeFile(const std::string& path, Fill fill, std::string& why) {
  RecordFile f;
  if (!f.create(path)) {
    why = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = true;
  try {
    fill(f);
  } catch (const Termination&) {
    ok = false;
  }
  ok = f.close() && ok;
  if (!ok) {
    why = "writing " + path + " failed";
    std::error_code ec;
    fs::remove(path, ec);
  }
  return ok;
}

bool same(const std::string& a, const std::string& b) {
  std::error_code ec;
  return a == b || fs::equivalent(a, b, ec);
}

}  // namespace

int prepMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options opt;
  std::string why;
  if (!parseOptions(args, opt, why)) {
    err << "rangeprep: " << why << "\n"
        << "try 'rangeprep --help'\n";
    return 2;
  }
  if (opt.help) {
    out << usageText();
    return 0;
  }
  if (same(opt.locations, opt.input) || same(opt.defaults, opt.input) ||
      same(opt.locations, opt.defaults)) {
    err << "rangeprep: the input, the location file and the defaults file must be three "
           "different files\n";
    return 2;
  }
  // Nothing is written before it is sure that nothing will be overwritten unasked.
  for (const std::string* p : {&opt.locations, &opt.defaults}) {
    std::error_code ec;
    if (!opt.force && fs::exists(*p, ec)) {
      err << "rangeprep: " << *p << " exists; give --force to replace it\n";
      return 1;
    }
  }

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

  const std::vector<std::string> records = locationRecords(c);
  const RUNSET rs = savedDefaults(opt.seeds);
  auto fillLocations = [&records](RecordFile& f) {
    for (const auto& r : records) f.put(r);
  };
  auto fillDefaults = [&rs](RecordFile& f) { WRTDEF(f, rs); };
  if (!writeFile(opt.locations, fillLocations, why)) {
    err << "rangeprep: " << why << "\n";
    return 1;
  }
  if (!writeFile(opt.defaults, fillDefaults, why)) {
    // A location file without its defaults is of no use: the columns are described nowhere.
    std::error_code ec;
    fs::remove(opt.locations, ec);
    err << "rangeprep: " << why << "\n";
    return 1;
  }
  writeSummary(out, opt, c);
  writeWarnings(err, c);
  return 0;
}

}  // namespace rb::prep
