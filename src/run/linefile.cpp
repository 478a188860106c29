#include "run/linefile.hpp"

#include <sys/stat.h>

namespace rb {

bool LineFile::open(const std::string& path) {
  close();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  fp_ = std::fopen(path.c_str(), "r");
  return fp_ != nullptr;
}

namespace {
constexpr std::size_t kKeep = 4096;
}

bool LineFile::next(std::string& line, bool& bad) {
  bad = false;
  line.clear();
  if (fp_ == nullptr) return false;
  int c;
  bool any = false;
  while ((c = std::getc(fp_)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c == '\0') bad = true;
    // Only the first columns of a record are ever used; the rest of an overlong line is
    // read past rather than held.
    if (line.size() < kKeep) line.push_back(static_cast<char>(c));
  }
  if (std::ferror(fp_)) {
    bad = true;
    return true;
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool LineFile::atEnd() {
  if (fp_ == nullptr) return true;
  int c = std::getc(fp_);
  if (c == EOF) return !std::ferror(fp_);
  std::ungetc(c, fp_);
  return false;
}

void LineFile::close() {
  if (fp_ != nullptr) std::fclose(fp_);
  fp_ = nullptr;
}

}  // namespace rb
