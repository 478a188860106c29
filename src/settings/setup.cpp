#include "settings/setup.hpp"

#include <array>

#include "console/console.hpp"
#include "console/records.hpp"
#include "files/session.hpp"
#include "random/random.hpp"
#include "report/report.hpp"
#include "run/types.hpp"
#include "settings/dialogs.hpp"
#include "settings/menu.hpp"

namespace rb {

namespace {

// The defaults in effect before the menu. PERIOD and START keep what they hold.
void putDefaults(const Session& s, RUNSET& rs) {
  rs.MINPTS = 10;
  rs.INITSZ = 3;
  rs.INCR = 1;
  rs.NBOOT = 1000;
  rs.BYDATE = false;
  // From the start-up stamp, so that the default seeds do not depend on how long the
  // dialogue took.
  CLKSED(s.DATTXT, s.TIMTXT, rs.SEED1, rs.SEED2);
  rs.FMTTXT = std::string(DEFAULT_FMTTXT) + std::string(18, ' ');
  rs.LAYOUT = {11, 12, 15, 16, 18, 19, 21, 22, 28, 33, 1, 40, 44, 1};
  rs.CRIT = 2.0;
  rs.MAXIT = 100;
  rs.USERST = false;
}

}  // namespace

void SETUP(Session& s, RUNSET& rs, LOCSET& set) {
  Console& con = s.con;
  set.NEXTID = -999;
  set.HAVNXT = false;
  set.ENDFLG = false;

  DATTIM(s.clock, s.DATTXT, s.TIMTXT);
  con.put(Record("1ESTIMATE OF HOME RANGE AREA ").A(10, s.DATTXT).A(10, s.TIMTXT).str());
  con.put("");

  // The files in use are compared by their whole names, which the 80-character fields
  // may not hold.
  OPNIN(con, s.INFILE, s.LUIN);
  const std::array<OpenFile, 1> forOut{{{s.LUIN.name(), "THE INPUT FILE"}}};
  OPNOUT(con, s.OUTFILE, s.LUOUT, forOut);
  std::string PRTFILE;
  const std::array<OpenFile, 2> forPrt{
      {{s.LUIN.name(), "THE INPUT FILE"}, {s.LUOUT.name(), "THE OUTPUT FILE"}}};
  OPNPRT(con, PRTFILE, s.LUPRT, s.printCommands, forPrt);

  rptRunHeader(s.LUPRT, s.DATTXT, s.TIMTXT, s.INFILE, s.OUTFILE);
  // The header is the report's first piece: a run that ends in the menu (the console input
  // ends, say) leaves a report that names its run and says how it ended.
  s.LUPRT.flush();
  con.put("0THE FOLLOWING DEFAULTS ARE IN EFFECT:");
  putDefaults(s, rs);

  MENU(con, rs, s.DEFFILE);
  const std::vector<std::string> page = settingsList(rs);
  rptSettingsPage(s.LUPRT, page);

  // (a blank PRTFILE: the report goes to a print command, which is no file)
  const std::string printed = trimRight(PRTFILE).empty() ? std::string() : s.LUPRT.name();
  const std::array<OpenFile, 3> forSav{{{s.LUIN.name(), "THE INPUT FILE"},
                                        {s.LUOUT.name(), "THE OUTPUT FILE"},
                                        {printed, "THE PRINTED OUTPUT"}}};
  saveQuestion(con, rs, s.DEFFILE, forSav);
}

}  // namespace rb
