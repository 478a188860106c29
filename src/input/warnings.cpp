#include "input/warnings.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "console/records.hpp"
#include "run/types.hpp"

namespace rb {

std::vector<std::string> setWarnings(const LOCSET& set, bool BYDATE) {
  std::vector<std::string> r;
  int undated = 0;
  for (int k = 0; k < set.NPTS; ++k) {
    const int m = set.IDATES[static_cast<std::size_t>(3 * k)];
    const int d = set.IDATES[static_cast<std::size_t>(3 * k + 1)];
    undated += m < 1 || m > 12 || d < 1 || d > 31;
  }
  if (undated > 0) {
    std::string head = "0WARNING: " + std::to_string(undated) + " OF " + std::to_string(set.NPTS) +
                       " LOCATIONS HAVE NO CALENDAR DATE";
    const std::string_view why = " (MONTH 1-12, DAY 1-31);";
    // Two six-digit counts (a set of 100 000) would take the record past 80 columns.
    if (head.size() + why.size() <= 80) {
      r.push_back(head.append(why));
    } else {
      r.push_back(std::move(head));
      r.push_back(std::string(why));
    }
    // Without the estimate by date the dates only label the set; with it, every month was
    // checked when read, so only days can be wrong.
    r.push_back(BYDATE
                    ? " CHECK THE DAY COLUMNS OF THE INPUT FORMAT (MENU ITEM 6)."
                    : " THE COLUMNS MAY NOT FIT THE FILE: CHECK THE INPUT FORMAT (MENU ITEM 6).");
  }
  // Days a month does not have (30 February, 31 April): a calendar date read wrong. A
  // year of two digits leaves its century open, so 29 February always passes.
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int pastMonth = 0;
  for (int k = 0; k < set.NPTS; ++k) {
    const int m = set.IDATES[static_cast<std::size_t>(3 * k)];
    const int d = set.IDATES[static_cast<std::size_t>(3 * k + 1)];
    pastMonth += m >= 1 && m <= 12 && d <= 31 && d > kDays[m - 1];
  }
  if (pastMonth > 0) {
    r.push_back("0WARNING: " + std::to_string(pastMonth) + " OF " + std::to_string(set.NPTS) +
                " LOCATIONS HAVE A DAY PAST THEIR MONTH'S END,");
    r.push_back(" AS 30 FEBRUARY: CHECK THE DATES OR THE DAY AND MONTH COLUMNS (MENU ITEM 6).");
  }
  // The report and the output file show the ID in two columns (I2): -9 to 99.
  if (editI(2, set.ID).find('*') != std::string::npos) {
    r.push_back("0WARNING: ANIMAL ID " + std::to_string(set.ID) +
                " DOES NOT FIT ITS TWO COLUMNS AND IS SHOWN AS **;");
    r.push_back(" CHECK THE ID COLUMNS (MENU ITEM 6), OR NUMBER THE ANIMALS FROM 1 TO 99.");
  }
  return r;
}

}  // namespace rb
