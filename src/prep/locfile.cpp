#include "prep/locfile.hpp"

#include "input/fmttxt.hpp"
#include "run/records.hpp"

namespace rb::prep {

std::string locationRecord(int id, int month, int day, int year, long north, long east) {
  const auto& L = LOCLAYOUT;
  return Record()
      .T(L[0])
      .I(L[1] - L[0] + 1, id)
      .T(L[2])
      .I(2, month)
      .T(L[4])
      .I(2, day)
      .T(L[6])
      .I(2, year)
      .T(L[8])
      .I(L[9] - L[8] + 1, north)
      .T(L[11])
      .I(L[12] - L[11] + 1, east)
      .str();
}

RUNSET savedDefaults(const std::array<int, 2>& seeds) {
  RUNSET rs;  // every other setting at the program's default
  rs.SEED1 = static_cast<std::int16_t>(seeds[0]);
  rs.SEED2 = static_cast<std::int16_t>(seeds[1]);
  rs.LAYOUT = LOCLAYOUT;
  rs.FMTTXT = buildFmttxt(LOCLAYOUT);
  return rs;
}

}  // namespace rb::prep
