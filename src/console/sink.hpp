// Where records go. The console, the result files and in-memory buffers all take whole
// records (carriage control in position 1 where the layout has one); the computing parts
// of the program write to a RecordSink and never know which of them it is.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rb {

// One item of a free-format record: a text (unchanged), an integer (right-aligned in
// 11 characters) or a real (in a G24.15 form, enough for every digit of a double).
struct Free {
  Free(std::string_view s) : v(s) {}
  Free(const char* s) : v(std::string_view(s)) {}
  Free(const std::string& s) : v(std::string_view(s)) {}
  Free(int i) : v(static_cast<long long>(i)) {}
  Free(long i) : v(static_cast<long long>(i)) {}
  Free(long long i) : v(i) {}
  Free(double d) : v(d) {}
  std::variant<std::string_view, long long, double> v;
};

// Builds the records of one free-format write: a blank carriage control, then the items,
// at most 79 characters after the blank. A number that does not fit goes to a new record;
// a text that does not fit is split.
std::vector<std::string> freeFormat(std::initializer_list<Free> items);

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void put(std::string_view record) = 0;
  // A free-format write (see freeFormat).
  void free(std::initializer_list<Free> items) {
    for (const auto& r : freeFormat(items)) put(r);
  }
};

// Records kept in memory, in order, to be handed on later or looked at.
class RecordBuffer : public RecordSink {
 public:
  void put(std::string_view record) override { recs_.emplace_back(record); }
  const std::vector<std::string>& records() const { return recs_; }
  void replay(RecordSink& to) const {
    for (const auto& r : recs_) to.put(r);
  }
  void clear() { recs_.clear(); }
  bool empty() const { return recs_.empty(); }
  std::size_t size() const { return recs_.size(); }
  // Forgets every record after the first n.
  void truncate(std::size_t n) {
    if (n < recs_.size()) recs_.resize(n);
  }

 private:
  std::vector<std::string> recs_;
};

// Records thrown away.
class NullSink : public RecordSink {
 public:
  void put(std::string_view) override {}
};

}  // namespace rb
