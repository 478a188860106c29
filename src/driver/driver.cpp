#include "driver/driver.hpp"

#include <csignal>
#include <deque>
#include <exception>
#include <memory>
#include <set>

#include "bootstrap/bootst.hpp"
#include "bootstrap/lanes.hpp"
#include "console/console.hpp"
#include "console/records.hpp"
#include "console/signals.hpp"
#include "console/term.hpp"
#include "driver/clockseeds.hpp"
#include "driver/face.hpp"
#include "driver/summary.hpp"
#include "files/session.hpp"
#include "input/rdlocs.hpp"
#include "input/warnings.hpp"
#include "parallel/threads.hpp"
#include "random/random.hpp"
#include "report/report.hpp"
#include "run/types.hpp"
#include "settings/setup.hpp"

namespace rb {

namespace {

// An animal whose locations are not consecutive in the file: each run of them is a set of
// its own, and each would be reported as a home range of the animal without a word.
std::vector<std::string> comesBack(int id, int after, long long line) {
  return {"0WARNING: ANIMAL ID " + std::to_string(id) + " COMES BACK AT LINE " +
              std::to_string(line) + ", AFTER ID " + std::to_string(after) + ":",
          " ITS LOCATIONS ARE NOT CONSECUTIVE IN THE FILE, SO THIS IS ANOTHER SET OF IT;",
          " SORT THE FILE BY ANIMAL TO ANALYSE ALL ITS LOCATIONS TOGETHER."};
}

// The records a second signal writes to the report before it ends the process: those an
// interrupted run closes its report with, stamped with the time of the last whole set.
void armEnding(Session& s) {
  const int fd = s.LUPRT.appendFd();
  if (fd < 0) {
    disarmSecondSignalEnding();
    return;
  }
  std::string d, t;
  DATTIM(systemLocalTime, d, t);
  std::string text[3];
  const int sigs[3] = {SIGINT, SIGTERM, SIGHUP};
  for (int k = 0; k < 3; ++k) {
    const std::string name = signalName(sigs[k]);
    for (const auto& r : freeFormat(
             {"RUN INTERRUPTED BY " + name + ": THE FILES HOLD THE SETS COMPLETED BEFORE IT."}))
      text[k] += r + "\n";
    text[k] += "0INTERRUPTED BY " + name + ".  " + d + t + "\n";
  }
  armSecondSignalEnding(fd, text[0], text[1], text[2]);
}

// A set read ahead of its turn, with what the reader wrote to the console (held until the
// set's turn, so that the console shows everything in the sets' order) and where it began
// in the file.
struct ReadSet : SetLanes::Ahead {
  RecordBuffer con;
  std::exception_ptr failed;  // the reader ended the run here
  long long firstLine = 0;
};

// The set loop: every set gets its page and animal line; a set too small is skipped with a
// console message, any other is bootstrapped. Each set reaches the files only when it is
// complete. Ends through NMTERM after the last set.
//
// Sets that can go side by side (lanes.hpp) are read ahead and started on lanes of their
// own, as many as the lanes take, while the sets before them are handed to the face in
// turn; any other set is read only at its turn and bootstrapped here on every thread, as
// the input would be read one set at a time.
[[noreturn]] void animalLoop(Session& s, RUNSET& rs, LOCSET& set, Workspace& w, ReportFace& face,
                             const SessionHooks& opt) {
  // The run header and the settings page are the first piece of the report.
  s.LUPRT.flush();
  s.LUOUT.flush();
  armEnding(s);
  std::set<int> seen;  // the IDs of the sets so far
  int lastId = -999;
  std::unique_ptr<SetLanes> lanes;  // started at the first set that could use them
  std::deque<ReadSet> ahead;
  auto readOne = [&] {
    ReadSet& r = ahead.emplace_back();
    // A set after the first begins with the record read ahead at the end of the one before.
    r.firstLine = set.HAVNXT ? s.LUIN.lineNo() : s.LUIN.lineNo() + 1;
    try {
      RDLOCS(r.con, s.LUIN, rs.FMTTXT, MAXPTS, rs.PERIOD, rs.BYDATE, set, rs.REPEATS);
    } catch (...) {
      r.failed = std::current_exception();
      r.stops = true;
      return;
    }
    r.set = set.copy();
    r.skipped = set.NPTS < rs.MINPTS;
    if (!lanes && w.threads >= 2 && !r.skipped && SetLanes::fits(r.set, rs))
      lanes = std::make_unique<SetLanes>(w.threads);
  };
  for (;;) {
    face.checkpoint();
    if (ahead.empty()) readOne();
    while (lanes && lanes->readsOn(ahead.back(), ahead.size(), rs)) readOne();
    if (lanes) lanes->startHeld(ahead, rs, &face);

    ReadSet r = std::move(ahead.front());
    ahead.pop_front();
    rptSetTitle(face.report(), s.DATTXT, s.TIMTXT, s.INFILE, s.OUTFILE);
    r.con.replay(s.con);
    if (r.failed) std::rethrow_exception(r.failed);
    rptAnimal(face.report(), r.set.ID);
    // Numbers that a wrong column layout would give: said once per set, on the console and
    // in the report, before anything is computed from them.
    face.warn(setWarnings(r.set, rs.BYDATE));
    if (r.set.ID != lastId && !seen.insert(r.set.ID).second)
      face.warn(comesBack(r.set.ID, lastId, r.firstLine));
    lastId = r.set.ID;
    if (r.skipped) {
      s.con.put(Record("0IGNORING ID ")
                    .I(2, r.set.ID)
                    .A(", ")
                    .A(r.set.PERTXT)
                    .A(", SINCE THERE ARE ")
                    .A("ONLY ")
                    .I(3, r.set.NPTS)
                    .A(" POINTS")
                    .str());
      s.con.put(" ");
      face.skipped(r.set);
    } else {
      if (!r.lane) {
        if (lanes) lanes->settle(rs);
        BOOTST(r.set, rs, w, face);
      } else if (!lanes->finish(r.lane, face, rs, [&] { face.checkpoint(); })) {
        // Its draws could not be made ahead: bootstrapped here, from its own seeds.
        BOOTST(r.set, rs, w, face);
        lanes->resume(rs);
      }
      const SetSummary& now = face.current();
      if (now.areaAll && *now.areaAll == 0.0) face.warn({std::string(WARN_SAME_PLACE)});
    }
    face.commit();
    armEnding(s);
    if (opt.onSet) opt.onSet(face.summary().back());
    if (r.set.ENDFLG) break;
  }
  if (lanes) lanes->settle(rs);  // the seeds after the last set
  disarmSecondSignalEnding();    // the report's own closing follows
  if (opt.summary) writeSummary(s.con, face.summary(), s.LUPRT.name(), s.LUOUT.name(), rs.UNIT);
  DATTIM(s.clock, s.DATTXT, s.TIMTXT);
  rptClosing(s.LUPRT, s.DATTXT, s.TIMTXT);
  s.LUPRT.flush();
  s.LUOUT.flush();
  NMTERM(s.con);
}

// After an abnormal end the report says why and how the run ended, after the last set
// that is whole in both files. A report that itself failed is closed already.
void closeReport(Session& s, const std::vector<std::string>& reason, std::string_view ending) {
  disarmSecondSignalEnding();  // these records end the report instead
  if (!s.LUPRT.isOpen()) return;
  s.LUPRT.drop();
  DATTIM(s.clock, s.DATTXT, s.TIMTXT);
  for (const auto& r : reason) s.LUPRT.put(r);
  s.LUPRT.put(Record(ending).A(s.DATTXT).A(s.TIMTXT).str());
  int err = 0;
  (void)s.LUPRT.write(err);  // the run is ending abnormally already
}

}  // namespace

int runSession(Session& s, const RunOptions& run, const SessionHooks& opt,
               const std::function<void(Session&, RUNSET&, LOCSET&)>& setup) {
  // All run-long data, allocated once for the whole run.
  auto rs = std::make_unique<RUNSET>();
  auto set = std::make_unique<LOCSET>();
  auto w = std::make_unique<Workspace>();
  w->threads = usefulThreads(run.threads);
  ReportFace face(s, *w, *rs);
  if (opt.onFace) opt.onFace(face);
  int status = 0;
  bool interrupted = false;
  bool closed = false;  // the console shows its closing records already
  int sig = 0;
  try {
    setup(s, *rs, *set);
    animalLoop(s, *rs, *set, *w, face, opt);
  } catch (const Termination& t) {
    status = t.status;
    face.discard();
    if (pendingSignal() != 0 && t.kind != Termination::Kind::Normal) {
      interrupted = true;
      closed = true;
      sig = pendingSignal();
    } else if (t.kind == Termination::Kind::Abnormal || t.kind == Termination::Kind::Stop) {
      if (opt.onAbnormal) opt.onAbnormal(t.reason);
      closeReport(s, t.reason, "0ABNORMAL TERMINATION.  ");
    }
  } catch (const Interrupted& i) {
    face.discard();
    interrupted = true;
    sig = i.sig;
  }
  if (interrupted) {
    const std::string why = std::string("RUN INTERRUPTED BY ") + signalName(sig) +
                            ": THE FILES HOLD THE SETS COMPLETED BEFORE IT.";
    const std::vector<std::string> text = freeFormat({why});
    if (opt.onAbnormal) opt.onAbnormal(text);
    for (const auto& r : text) s.con.put(r);
    if (!closed) {
      for (int i = 0; i < 3; ++i) s.con.put(" ");
      s.con.put(" ABNORMAL TERMINATION.");
    }
    closeReport(s, text, std::string("0INTERRUPTED BY ") + signalName(sig) + ".  ");
    status = 128 + sig;
  }
  // The report is closed below: a second signal from here on has nothing to add.
  disarmSecondSignalEnding();
  // An output file made by this run that never received a row (no set, or every set too
  // small) is not left behind to be taken for a result (or to raise the overwrite question
  // of the next run).
  s.LUOUT.removeIfUnused();
  s.LUIN.close();
  bool okOut = s.LUOUT.close();
  bool okPrt = s.LUPRT.close();
  if (status == 0 && !(okOut && okPrt)) {
    const std::vector<std::string> text =
        freeFormat({"THE OUTPUT FILE OR THE PRINTED OUTPUT COULD NOT BE COMPLETED."});
    if (opt.onAbnormal) opt.onAbnormal(text);
    for (const auto& r : text) s.con.put(r);
    status = EXIT_ABNORMAL;
  }
  s.con.finalLine("Stop - Program terminated.");
  return status;
}

int runProgram(std::istream& in, std::ostream& out, bool echo, Clock clock, int threads,
               RepeatMove repeats) {
  Console con(in, out, echo);
  Session s(con, std::move(clock));
  RunOptions run;
  run.threads = threads;
  SessionHooks opt;
  opt.summary = true;
  return runSession(s, run, opt, [repeats](Session& ss, RUNSET& rs, LOCSET& set) {
    SETUP(ss, rs, set);
    rs.REPEATS = repeats;
    // Seeds kept from the clock are the same for every run started in the same second: a
    // run that finds another, still going, holding them says so before it draws.
    std::int16_t clock1 = 0, clock2 = 0;
    CLKSED(ss.DATTXT, ss.TIMTXT, clock1, clock2);
    if (rs.SEED1 == clock1 && rs.SEED2 == clock2 && seedsTakenElsewhere(rs.SEED1, rs.SEED2)) {
      ss.con.put(Record("0WARNING: SEEDS ")
                     .A(std::to_string(rs.SEED1))
                     .A(" ")
                     .A(std::to_string(rs.SEED2))
                     .A(" FROM THE CLOCK ARE HELD BY ANOTHER RUN, STILL GOING:")
                     .str());
      ss.con.put(" BOTH DRAW THE SAME SAMPLES; MENU ITEM 5 GIVES A RUN SEEDS OF ITS OWN");
    }
  });
}

}  // namespace rb
