#include "driver/driver.hpp"

#include <memory>

#include "bootstrap/bootst.hpp"
#include "input/rdlocs.hpp"
#include "report/report.hpp"
#include "run/console.hpp"
#include "run/records.hpp"
#include "run/session.hpp"
#include "run/term.hpp"
#include "run/types.hpp"
#include "settings/setup.hpp"

namespace rb {

namespace {

// The set loop: every set gets its page and animal line; a set too small is skipped with a
// console message, any other is bootstrapped. Ends through NMTERM after the last set.
[[noreturn]] void animalLoop(Session& s, RUNSET& rs, LOCSET& set, Workspace& w) {
  for (;;) {
    rptSetTitle(s.LUPRT, s.DATTXT, s.TIMTXT, s.INFILE, s.OUTFILE);
    RDLOCS(s.con, s.LUIN, rs.FMTTXT, MAXPTS, rs.PERIOD, rs.BYDATE, set);
    rptAnimal(s.LUPRT, set.ID);
    if (set.NPTS < rs.MINPTS) {
      s.con.put(Record("0IGNORING ID ")
                    .I(2, set.ID)
                    .A(", ")
                    .A(set.PERTXT)
                    .A(", SINCE THERE ARE ")
                    .A("ONLY ")
                    .I(3, set.NPTS)
                    .A(" POINTS")
                    .str());
      s.con.put(" ");
    } else {
      BOOTST(s, set, rs, w);
    }
    // Whatever happens later, every finished set is already in the files.
    s.LUPRT.flush();
    s.LUOUT.flush();
    if (set.ENDFLG) break;
  }
  DATTIM(s.clock, s.DATTXT, s.TIMTXT);
  rptClosing(s.LUPRT, s.DATTXT, s.TIMTXT);
  s.LUPRT.flush();
  s.LUOUT.flush();
  NMTERM(s.con);
}

}  // namespace

int runProgram(std::istream& in, std::ostream& out, bool echo, Clock clock, int threads) {
  Console con(in, out, echo);
  Session s(con, std::move(clock));
  // All run-long data, allocated once for the whole run.
  auto rs = std::make_unique<RUNSET>();
  auto set = std::make_unique<LOCSET>();
  auto w = std::make_unique<Workspace>();
  w->threads = threads;
  int status = 0;
  try {
    SETUP(s, *rs, *set);
    animalLoop(s, *rs, *set, *w);
  } catch (const Termination& t) {
    status = t.status;
  }
  s.LUIN.close();
  bool okOut = s.LUOUT.close();
  bool okPrt = s.LUPRT.close();
  if (status == 0 && !(okOut && okPrt)) {
    con.free({"THE OUTPUT FILE OR THE PRINTED OUTPUT COULD NOT BE COMPLETED."});
    status = EXIT_ABNORMAL;
  }
  con.finalLine("Stop - Program terminated.");
  return status;
}

}  // namespace rb
