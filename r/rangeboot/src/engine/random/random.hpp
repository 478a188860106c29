// The program's own random number generator. The sequence is part of the results: the
// same seeds reproduce the same samples on every machine.
#pragma once

#include <cstdint>
#include <string_view>

namespace rb {

void RBYTE(std::int16_t& seed, std::uint8_t& byte);
// A single-precision deviate strictly between 0 and 1, built byte by byte.
float URAND(std::int16_t& SEED1, std::int16_t& SEED2);
// Default seeds from the date and time texts of the run.
void CLKSED(std::string_view DATTXT, std::string_view TIMTXT, std::int16_t& SEED1,
            std::int16_t& SEED2);

}  // namespace rb
