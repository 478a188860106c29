// Saved-defaults files of any content: the loader converts or refuses them whole; a refused
// file leaves the settings as they were, an accepted one holds only usable values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/files.hpp"
#include "input/fmttxt.hpp"
#include "run/types.hpp"
#include "settings/defaults.hpp"
#include "settings/values.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/rb_fuzz_defaults_" + std::to_string(getpid());
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  rb::LineFile in;
  if (!in.open(path)) return 0;
  rb::RUNSET rs;
  rb::LoadFault fault;
  if (rb::LODDEF(in, rs, fault)) {
    rb::Format fmt;
    if (rs.NBOOT < 1 || rs.NBOOT > rb::MAXBOOT || rs.MINPTS < 3 || rs.MINPTS > rb::MAXMIN ||
        rs.INITSZ < 3 || rs.INCR < 1 || !(rs.CRIT > 0) || rs.MAXIT < 2 || rs.FMTTXT.size() != 60 ||
        !rb::parseFormat(rs.FMTTXT, fmt))
      __builtin_trap();
    if (rs.BYDATE)
      for (int p : rs.PERIOD)
        if (p < 1 || p > 12) __builtin_trap();
    // what was loaded can be shown and saved again as it is
    std::string crit;
    if (!rb::critText(rs.CRIT, crit)) __builtin_trap();
    if (rs.USERST && !rb::startFault(rs.START[0], rs.START[1]).empty()) __builtin_trap();
    for (int k = 0; k < 6; ++k) {
      const int b = rs.LAYOUT[k < 4 ? 2 * k : 8 + 3 * (k - 4)];
      const int e = rs.LAYOUT[k < 4 ? 2 * k + 1 : 9 + 3 * (k - 4)];
      const int d = k < 4 ? 0 : rs.LAYOUT[10 + 3 * (k - 4)];
      if (!rb::columnsUsable(b, e, d) || !rb::columnsMatch(fmt, k, b, e, d)) __builtin_trap();
    }
  }
  return 0;
}
