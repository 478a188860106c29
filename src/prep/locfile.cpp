/*
 * Turns one fix into a line of the location file and builds the run settings that describe such
 * lines. Both start from LOCLAYOUT: locationRecord takes its columns from it, and savedDefaults
 * stores a copy with the unit's implied decimals.
 */
#include "prep/locfile.hpp"

#include "console/records.hpp"
#include "input/fmttxt.hpp"
#include "run/units.hpp"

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
      .I(L[7] - L[6] + 1, year)
      .T(L[8])
      .I(L[9] - L[8] + 1, north)
      .T(L[11])
      .I(L[12] - L[11] + 1, east)
      .str();
}

std::array<int, 14> layoutFor(const std::string& unit) {
  std::array<int, 14> L = LOCLAYOUT;
  // Centimetres: two decimals more than the metres' own.
  const int d = unitDecimals(unit);
  // A unit for which unitDecimals gives a negative count is laid out as hectares, 2 + 2 = 4
  // decimals.
  L[10] = L[13] = (d < 0 ? unitDecimals("ha") : d) + 2;
  return L;
}

RUNSET savedDefaults(const std::array<int, 2>& seeds, const std::string& unit) {
  RUNSET rs;  // every other setting at the program's default
  rs.SEED1 = static_cast<std::int16_t>(seeds[0]);
  rs.SEED2 = static_cast<std::int16_t>(seeds[1]);
  rs.LAYOUT = layoutFor(unit);
  rs.FMTTXT = buildFmttxt(rs.LAYOUT);
  rs.UNIT = unit;
  return rs;
}

}  // namespace rb::prep
