// Console answers of any bytes: the free-format readers must end every read with values or
// with the end-of-input termination, never hang, crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "console/console.hpp"
#include "console/term.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  rb::Console con(in, out, true);
  try {
    for (int round = 0;; ++round) {
      switch (round % 4) {
        case 0: {
          int v[2];
          con.ints(v);
          break;
        }
        case 1:
          con.real1();
          break;
        case 2:
          con.answer();
          break;
        default: {
          double d[2];
          con.reals(d);
        }
      }
    }
  } catch (const rb::Termination& t) {
    if (t.kind != rb::Termination::Kind::Abnormal) __builtin_trap();
  }
  return 0;
}
