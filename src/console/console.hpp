// The console: records with carriage control out, typed lines and free-format numbers in.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <istream>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/sink.hpp"

namespace rb {

class Console : public RecordSink {
 public:
  // echo: write each line read after its prompt (for scripted, non-terminal input).
  Console(std::istream& in, std::ostream& out, bool echo);

  // A record whose position 1 is carriage control: "1" new page (shown as a blank line),
  // "0" a blank line before, anything else a plain line. The record ends its line.
  void put(std::string_view record) override;
  // The same, but the line stays open after the text: the answer is typed behind it.
  void prompt(std::string_view record);

  // Characters of a typed line that are kept; the rest of a longer line is read past.
  static constexpr std::size_t kAnswerKeep = 4096;

  // The next typed line (a final carriage return removed), at most kAnswerKeep characters
  // of it. Reading past the end of the console input ends the run abnormally with "END OF
  // CONSOLE INPUT".
  std::string line();
  // The answer character: the first character of the next line, a blank for an empty one.
  char answer();
  // Free-format numbers: values separated by blanks or commas, taken in order from as
  // many lines as needed; lines without a value are passed over; what is left on the last
  // line is dropped. An answer that is not a number of the wanted type is never stored:
  // "INVALID NUMBER, PLEASE REENTER" and the whole read starts again.
  void ints(std::span<int> v);
  int int1();
  void reals(std::span<double> v);
  double real1();

  // The program's very last line, written at line start whatever was shown before.
  void finalLine(std::string_view text);
  std::ostream& out() { return out_; }

 private:
  void begin(char cc);
  std::istream& in_;
  std::ostream& out_;
  bool echo_;
  bool open_line_ = false;  // the cursor stands behind a prompt
  std::mutex mu_;
};

// Parses one free-format token as an integer that fits 32 bits / as a real. Exposed for
// the fuzzer and tests.
bool parseFreeInt(std::string_view tok, int& v);
bool parseFreeReal(std::string_view tok, double& v);

}  // namespace rb
