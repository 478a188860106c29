// Date and time stamps of the run.
#pragma once

#include <functional>
#include <string>

namespace rb {

struct LocalTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The clock is injectable so that whole sessions can run with a fixed time in tests.
using Clock = std::function<LocalTime()>;
LocalTime systemLocalTime();

// DATTXT "mm-dd-yy  " and TIMTXT "hh:mm:ss  ", 10 characters each. The time is read
// before the date.
void DATTIM(const Clock& clock, std::string& DATTXT, std::string& TIMTXT);

}  // namespace rb
