/*
 * Writes and reads the CSV map from set numbers to names, and compares such a map with the run it
 * is used for. Reading goes in stages: readFile loads the file under a size limit, CsvReader
 * splits it into rows, and readNames checks them and builds a local map that reaches the caller
 * only on success. csvField and unguarded are inverses and both ask guarded, so that they cannot
 * drift apart. Problems come back as text, either in why or as a non-empty return value.
 */
#include "files/names.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "files/csv.hpp"
#include "files/visible.hpp"

namespace rb {

namespace {

// A map has a row per animal: far below this. A larger file is not a map, and reading it
// whole would only take memory.
constexpr off_t kMaxBytes = 16 << 20;

// Strips spaces and tabs only, so a CR or another control byte stays and makes the text differ. "
// Number\t" becomes "number". The cast to unsigned char is needed because tolower is undefined for
// negative values, which bytes above 127 are where char is signed.
std::string lowerTrimmed(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  std::string t = s.substr(a, b - a);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// On failure text may already hold part of the file, so it is to be used only after true.
bool readFile(const std::string& path, std::string& text, std::string& why) {
  // Not blocking in open: a FIFO without a writer is refused below, not waited for.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Asked of the descriptor and not of the path, so the file judged here is the very one read
  // below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = path + ": is not a regular file";
    return false;
  }
  // A first, cheap refusal. The size may still grow afterwards, so the read loop checks what it
  // has really collected as well.
  if (st.st_size > kMaxBytes) {
    ::close(fd);
    why = path + ": is too large for a names map (" + std::to_string(st.st_size) + " bytes)";
    return false;
  }
  text.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close, which may set errno itself.
      const int e = errno;
      ::close(fd);
      why = path + ": read error: " + std::strerror(e);
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (static_cast<off_t>(text.size()) > kMaxBytes) {
      ::close(fd);
      why = path + ": is too large for a names map";
      return false;
    }
  }
  ::close(fd);
  return true;
}

// A line of spaces is one field and counts as blank; a line holding just a comma is two empty
// fields and does not.
bool blankRow(const std::vector<std::string>& f) {
  return f.size() == 1 && lowerTrimmed(f[0]).empty();
}

}  // namespace

namespace {

// What a spreadsheet takes as the start of a formula.
bool formulaStart(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// Whether csvField puts an apostrophe before the text.
bool guarded(const std::string& text) {
  if (text.empty()) return false;
  if (formulaStart(text[0])) return true;
  // Without this case a name that really is '=x would be written unchanged, and reading it back
  // would strip its own apostrophe. It is written as ''=x instead. A lone apostrophe or 'abc needs
  // no guard.
  return text[0] == '\'' && text.size() > 1 && (formulaStart(text[1]) || text[1] == '\'');
}

}  // namespace

std::string csvField(const std::string& raw) {
  // The guard goes on before the quoting, so it ends up inside the quotes: -a,b is written as
  // "'-a,b".
  const std::string text = guarded(raw) ? "'" + raw : raw;
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

std::string unguarded(const std::string& field) {
  // Drops the apostrophe only where csvField would have added it to the rest: '=x gives =x, while
  // 'abc stays whole.
  if (field.size() > 1 && field[0] == '\'' && guarded(field.substr(1))) return field.substr(1);
  return field;
}

std::string namesText(const std::vector<NamedSet>& sets) {
  std::string t = "number,name,fixes,unit\n";
  for (const NamedSet& s : sets)
    t += std::to_string(s.number) + "," + csvField(s.name) + "," + std::to_string(s.fixes) + "," +
         csvField(s.unit) + "\n";
  return t;
}

std::string unmatchedNames(const std::string& path, const std::map<int, std::string>& names,
                           const std::set<int>& seen) {
  std::vector<int> lost;
  // The map iterates in ascending order, so the numbers are listed sorted.
  for (const auto& [n, name] : names)
    if (seen.count(n) == 0) lost.push_back(n);
  if (lost.empty()) return "";
  constexpr std::size_t kListed = 10;
  std::string list;
  const std::size_t shown = std::min(lost.size(), kListed);
  for (std::size_t k = 0; k < shown; ++k) {
    // " and " joins the last number only when the list is complete: 4, 7 and 9. With 12 lost
    // numbers, ten are joined by commas and the line after the loop adds " and 2 more".
    if (k > 0) list += k + 1 == shown && lost.size() <= kListed ? " and " : ", ";
    list += std::to_string(lost[k]);
  }
  if (lost.size() > kListed) list += " and " + std::to_string(lost.size() - kListed) + " more";
  return path + (lost.size() == 1 ? ": number " : ": numbers ") + list +
         (lost.size() == 1 ? " matches" : " match") + " no animal of the input";
}

bool readNames(const std::string& path, std::map<int, std::string>& names, std::string& why,
               std::string* unit) {
  std::map<int, NamedSet> sets;
  // Returns before names or unit is touched, so both keep their old values on failure.
  if (!readNames(path, sets, why)) return false;
  names.clear();
  std::string theUnit;
  for (auto& [n, set] : sets) {
    names.emplace(n, std::move(set.name));
    // The other readNames refuses differing units and fills in the empty ones, so the first unit
    // found holds for the whole map.
    if (theUnit.empty()) theUnit = set.unit;
  }
  if (unit != nullptr) *unit = theUnit;
  return true;
}

bool readNames(const std::string& path, std::map<int, NamedSet>& sets, std::string& why) {
  std::string text;
  if (!readFile(path, text, why)) return false;
  CsvReader csv(text);
  std::vector<std::string> f;
  auto at = [&path](int line) { return path + ": line " + std::to_string(line) + ": "; };
  if (!csv.next(f)) {
    // next gives false for malformed text as well as for no row at all; failed tells the two
    // apart.
    why = csv.failed() ? path + ": " + csv.error()
                       : path +
                             ": is empty; a names map begins with "
                             "the header number,name";
    return false;
  }
  // Kept now because f is reused for every later row.
  const std::size_t header = f.size();
  std::size_t numberCol = 0, nameCol = 0, unitCol = 0, fixesCol = 0;
  // How often each column name occurs, in the order number, name, unit, fixes. A repeated name
  // overwrites its column index, which does no harm since a count above 1 is refused below.
  int seen[4] = {0, 0, 0, 0};
  for (std::size_t k = 0; k < f.size(); ++k) {
    const std::string h = lowerTrimmed(f[k]);
    if (h == "number") numberCol = k, ++seen[0];
    if (h == "name") nameCol = k, ++seen[1];
    if (h == "unit") unitCol = k, ++seen[2];
    if (h == "fixes") fixesCol = k, ++seen[3];
  }
  // These two columns are optional, so only a repetition is refused; number and name must each
  // occur exactly once.
  for (int k : {2, 3})
    if (seen[k] > 1) {
      why = at(csv.line()) + "two columns are named '" + (k == 2 ? "unit" : "fixes") + "'";
      return false;
    }
  for (int k = 0; k < 2; ++k) {
    const char* col = k == 0 ? "number" : "name";
    if (seen[k] != 1) {
      why = at(csv.line()) + (seen[k] == 0 ? "no column is named '" + std::string(col) + "'"
                                           : "two columns are named '" + std::string(col) + "'");
      return false;
    }
  }
  std::map<int, NamedSet> got;
  std::string theUnit;
  int unitLine = 0;
  while (csv.next(f)) {
    if (blankRow(f)) continue;
    const int line = csv.line();
    // A map cut short while it was written or copied stops inside its last row: a field
    // missing, or the unit (the last column rangeprep writes) cut to a part of itself.
    if (!csv.ended() && f.size() < header) {
      why = at(line) + "the map ends inside this row (no line end, " + std::to_string(f.size()) +
            " of " + std::to_string(header) + " fields): it looks cut short";
      return false;
    }
    // More fields than the header names: most likely a name with a comma that was not
    // quoted, which would be cut at the comma.
    if (f.size() > header) {
      why = at(line) + "the row has " + std::to_string(f.size()) +
            " fields, but the header names " + std::to_string(header) +
            "; a name holding a comma must be quoted";
      return false;
    }
    // A complete line may leave out trailing fields: under number,name,fixes,unit the row 3,Ann
    // passes, but a row with just 3 stops here, before f is indexed.
    if (f.size() <= std::max(numberCol, nameCol)) {
      why = at(line) + "the row has " + std::to_string(f.size()) +
            (f.size() == 1 ? " field" : " fields") + ", too few for the number and the name";
      return false;
    }
    std::string num = lowerTrimmed(f[numberCol]);
    int n = 0;
    const auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), n);
    // from_chars stops at the first character that does not fit, so the end pointer must be
    // compared too: 12a would otherwise pass as 12. A leading plus and a value too large for int
    // are refused through ec.
    if (num.empty() || ec != std::errc() || p != num.data() + num.size() || n < 1) {
      why = at(line) + "the number '" + f[numberCol] + "' is not a whole number from 1 up";
      return false;
    }
    // Fixes of 0 stand for not given, which is why a written 0 is refused below. The name keeps
    // its outer spaces.
    NamedSet entry{n, unguarded(f[nameCol]), 0, ""};
    // A NUL ends a name in every C text and hides what follows: such a name is no name.
    if (entry.name.find('\0') != std::string::npos) {
      why = at(line) + "the name of number " + std::to_string(n) +
            " holds a NUL byte (is the map UTF-16 text?)";
      return false;
    }
    if (seen[3] == 1 && fixesCol < f.size() && !lowerTrimmed(f[fixesCol]).empty()) {
      const std::string fx = lowerTrimmed(f[fixesCol]);
      const auto [q, e] = std::from_chars(fx.data(), fx.data() + fx.size(), entry.fixes);
      if (e != std::errc() || q != fx.data() + fx.size() || entry.fixes < 1) {
        why = at(line) + "the fixes '" + f[fixesCol] + "' are not a whole number from 1 up";
        return false;
      }
    }
    if (seen[2] == 1 && unitCol < f.size()) {
      // The trimmed form serves only to detect a blank; otherwise the field is kept as written, so
      // "ha" and "ha " count as different units.
      const std::string u = lowerTrimmed(f[unitCol]) == "" ? "" : f[unitCol];
      // Comes before the general unit comparison so that a cut row gets the fitting reason. After
      // rows in km2, a last row ending in km is refused here; when no unit is known yet, only a
      // complete ha, km2 or m2 is accepted.
      if (!csv.ended() && unitCol + 1 == header &&
          (u.empty() || (!theUnit.empty() && u != theUnit) ||
           (theUnit.empty() && u != "ha" && u != "km2" && u != "m2"))) {
        why = at(line) + "the map ends inside this row (no line end, the unit '" + u +
              "'): it looks cut short";
        return false;
      }
      entry.unit = u;
      if (!u.empty() && !theUnit.empty() && u != theUnit) {
        why = at(line) + "the unit '" + u + "' is not the unit '" + theUnit + "' of line " +
              std::to_string(unitLine);
        return false;
      }
      if (!u.empty() && theUnit.empty()) theUnit = u, unitLine = line;
    }
    // emplace leaves an existing entry alone and reports it, so a repeated number is refused and
    // not silently merged.
    if (!got.emplace(n, std::move(entry)).second) {
      why = at(line) + "number " + std::to_string(n) + " is given a second time";
      return false;
    }
  }
  // The loop also ends on malformed text, so rows gathered up to that point must not be taken for
  // the whole map.
  if (csv.failed()) {
    why = path + ": " + csv.error();
    return false;
  }
  // Rows that leave the unit empty take the map's.
  for (auto& [n, entry] : got)
    if (entry.unit.empty()) entry.unit = theUnit;
  sets = std::move(got);
  return true;
}

}  // namespace rb

namespace rb {

// To be called once per set, since each call adds to the running total of its number. A number
// that the map lacks, or gives no fixes for, passes unchecked. sets_ is a reference, so the
// caller's map must outlive this object.
std::string NamesCheck::check(int number, int fixes) {
  const auto it = sets_.find(number);
  if (it == sets_.end() || it->second.fixes == 0) return "";
  const int want = it->second.fixes;
  int& total = seen_[number];
  total += fixes;
  const std::string who = "number " + std::to_string(number) + " (" + visible(it->second.name) +
                          ") with " + std::to_string(want) + " fixes";
  if (!byDate_) {
    if (fixes == want) return "";
    return path_ + " names " + who + ", but the set of animal " + std::to_string(number) + " has " +
           std::to_string(fixes) + ": the map is of another location file";
  }
  // With 100 fixes in the map, sets of 40 and 60 pass, while 40 and 70 are refused at the second
  // call with a total of 110.
  if (total > want)
    return path_ + " names " + who + ", but the sets of animal " + std::to_string(number) +
           " by date hold " + std::to_string(total) +
           " so far: the map is of another location file";
  // Stays set even if later sets bring the total up to the map's number.
  if (total < want) split_ = true;
  return "";
}

std::string NamesCheck::warning() {
  // An early call, before any split was seen, does not use up the one warning.
  if (!split_ || told_) return "";
  told_ = true;
  return path_ +
         ": the run splits animals by date, so their fixes are checked against the map only "
         "as totals";
}

// Compares the texts exactly, letter case included, and reports the lowest number whose unit
// differs.
std::string unitMismatch(const std::string& path, const std::map<int, NamedSet>& sets,
                         const std::string& runUnit) {
  if (runUnit.empty()) return "";
  for (const auto& [n, s] : sets)
    if (!s.unit.empty() && s.unit != runUnit)
      return path + " gives number " + std::to_string(n) + " the unit '" + visible(s.unit) +
             "', but the run's areas are in " + runUnit + ": the map is of another location file";
  return "";
}

}  // namespace rb
