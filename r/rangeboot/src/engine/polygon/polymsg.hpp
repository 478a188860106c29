// The texts the polygon entries return in MSG, shared so that every entry says the same.
#pragma once

#include <string_view>

#include "polygon/poly.hpp"

namespace rb::polymsg {

inline constexpr std::string_view kTooFew = "POLY - YOU MUST SUPPLY AT LEAST 3 UNIQUE POINTS.";
inline constexpr std::string_view kWorkTooSmall = "WORK ARRAY SIZE TOO SMALL";

// The text, blank-filled to the message's 80 characters.
inline void set(PolyMsg& msg, std::string_view text) {
  msg.fill(' ');
  for (std::size_t i = 0; i < text.size() && i < msg.size(); ++i) msg[i] = text[i];
}

}  // namespace rb::polymsg
