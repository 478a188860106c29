// A format text (first line) and location records (the other lines): parsing refuses or
// accepts the text whole, and decoding never reads outside the record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/fmttxt.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  auto nl = all.find('\n');
  std::string_view text = all.substr(0, nl);
  rb::Format fmt;
  std::string why;
  if (!rb::parseFormat(text, fmt, &why)) return 0;
  std::string_view rest = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);
  while (!rest.empty()) {
    auto e = rest.find('\n');
    std::string_view line = rest.substr(0, e);
    int id = 0;
    std::array<int, 3> date{};
    std::array<double, 2> xy{};
    rb::decodeRecord(fmt, line, id, date, xy);
    if (e == std::string_view::npos) break;
    rest.remove_prefix(e + 1);
  }
  return 0;
}
