// What the driver owns for the whole run and lends down: the console, the clock, the
// four files and the run texts.
#pragma once

#include <string>

#include "console/console.hpp"
#include "console/dattim.hpp"
#include "files/files.hpp"

namespace rb {

struct Session {
  Session(Console& c, Clock k) : con(c), clock(std::move(k)) {
    LUPRT.attach(con);
    LUOUT.attach(con);
  }
  Console& con;
  Clock clock;
  LineFile LUIN;     // location input
  RecordFile LUPRT;  // report (printed output)
  RecordFile LUOUT;  // output file
  std::string INFILE = std::string(80, ' ');
  std::string OUTFILE = std::string(80, ' ');
  std::string DEFFILE = std::string(80, ' ');
  std::string DATTXT = std::string(10, ' ');
  std::string TIMTXT = std::string(10, ' ');
  // Print commands tried in turn when the report goes to the printer.
  const char* printCommands[2] = {"lp", "lpr"};
};

}  // namespace rb
