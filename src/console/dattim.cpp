#include "console/dattim.hpp"

#include <ctime>

#include "console/records.hpp"

namespace rb {

LocalTime systemLocalTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return t;
}

void DATTIM(const Clock& clock, std::string& DATTXT, std::string& TIMTXT) {
  // One reading of the clock gives both the time and the date, so a call at midnight
  // cannot pair the new date with the old day's time.
  const LocalTime t = clock();
  TIMTXT = Record().I(2, t.hour, 2).A(":").I(2, t.minute, 2).A(":").I(2, t.second, 2).A("  ").str();
  DATTXT = Record()
               .I(2, t.month, 2)
               .A("-")
               .I(2, t.day, 2)
               .A("-")
               .I(2, ((t.year % 100) + 100) % 100, 2)
               .A("  ")
               .str();
}

}  // namespace rb
