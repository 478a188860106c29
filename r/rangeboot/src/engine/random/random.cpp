#include "random/random.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace rb {

void RBYTE(std::int16_t& seed, std::uint8_t& byte) {
  // Unsigned 16-bit wrap-around so that the step is the same for every seed, negative
  // ones typed by the user included, and on every compiler (no signed overflow).
  const std::uint32_t s = static_cast<std::uint16_t>(seed);
  const std::uint16_t t = static_cast<std::uint16_t>(2837u * s + 1u);
  // The byte comes from the 16-bit value, before the top bit is dropped from the seed.
  byte = static_cast<std::uint8_t>(t >> 8);
  seed = static_cast<std::int16_t>(t & 0x7FFFu);
}

float URAND(std::int16_t& SEED1, std::int16_t& SEED2) {
  std::uint8_t b1 = 0, b2 = 0, b0 = 0;
  RBYTE(SEED1, b1);
  RBYTE(SEED1, b2);
  RBYTE(SEED1, b0);

  std::uint8_t b3 = 63;  // with the top bit of byte 2 clear: exponent 126, [0.5, 1)
  if (b2 >= 128) {
    // The exponent is drawn from the second seed: each zero byte lowers it by 8 (4 in
    // byte 3), and the leading zero bits of the first non-zero byte lower it further,
    // one bit at a time through the top bit of byte 2. A seed never gives three zero
    // bytes in a row, so the loop ends after at most three draws.
    int e = 66;
    std::uint8_t b = 0;
    do {
      RBYTE(SEED2, b);
      e -= 4;
    } while (b == 0);
    const int w = std::countl_zero(b);  // leading zero bits within 8 bits, 0 to 7
    e -= w / 2;
    if (w % 2 == 1) b2 = static_cast<std::uint8_t>(b2 & 0x7Fu);
    b3 = static_cast<std::uint8_t>(e);
  }

  const std::uint32_t bits = (static_cast<std::uint32_t>(b3) << 24) |
                             (static_cast<std::uint32_t>(b2) << 16) |
                             (static_cast<std::uint32_t>(b1) << 8) | b0;
  return std::bit_cast<float>(bits);
}

namespace {

// An F2.0 field: blanks do not count, an empty field is 0; an optional sign and a
// decimal point are taken as the edit allows. Positions past the end of the text read
// as blanks.
double readF20(std::string_view text, std::size_t pos) {
  const std::string_view f = pos < text.size() ? text.substr(pos, 2) : std::string_view{};
  double v = 0.0, scale = 1.0, sign = 1.0;
  bool frac = false;
  for (const char c : f) {
    if (c == ' ') continue;
    if (c == '-') {
      sign = -1.0;
    } else if (c == '.') {
      frac = true;
    } else if (c >= '0' && c <= '9') {
      if (frac) {
        scale /= 10.0;
        v += (c - '0') * scale;
      } else {
        v = v * 10.0 + (c - '0');
      }
    }
  }
  return sign * v;
}

}  // namespace

void CLKSED(std::string_view DATTXT, std::string_view TIMTXT, std::int16_t& SEED1,
            std::int16_t& SEED2) {
  const double month = readF20(DATTXT, 0);
  const double day = readF20(DATTXT, 3);
  double hour = readF20(TIMTXT, 0);
  double minute = readF20(TIMTXT, 3);
  double second = readF20(TIMTXT, 6);
  // A zero would make a seed 0 at midnight or on the full minute.
  if (hour == 0.0) hour = 25.0;
  if (minute == 0.0) minute = 61.0;
  if (second == 0.0) second = 61.0;
  // The products are whole numbers below 2^24, so the real arithmetic is exact.
  SEED1 = static_cast<std::int16_t>(std::trunc(std::fmod(month * hour * minute, 32767.0)));
  SEED2 = static_cast<std::int16_t>(std::trunc(std::fmod(day * minute * second, 32767.0)));
}

}  // namespace rb
