/*
 * Runs the console dialogue through which a user reviews and changes the run's settings, all held
 * in one RUNSET passed by reference. MENU prints the list built by settingsList, reads a
 * one-character answer and hands a digit to menuItem, which runs the matching item dialogue on the
 * same RUNSET. The dialogues here store a typed number only after it has passed its check, and ask
 * again otherwise. SETUP puts the defaults into effect before calling MENU, since the first list
 * shows whatever RUNSET holds, and calls saveQuestion only after MENU has returned.
 */
#include "settings/menu.hpp"

#include <array>
#include <string_view>

#include "console/console.hpp"
#include "console/records.hpp"
#include "console/term.hpp"
#include "files/files.hpp"
#include "input/fmttxt.hpp"
#include "run/limits.hpp"
#include "run/types.hpp"
#include "settings/defaults.hpp"
#include "settings/values.hpp"

namespace rb {

namespace {

constexpr std::string_view kMonths = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

// m counts from 0: month(2) takes three characters at offset 6, "MAR". An m of 12 gives an empty
// view, and a larger or negative one makes substr throw, so callers keep to 0 to 11.
std::string_view month(int m) {
  return kMonths.substr(static_cast<std::size_t>(3 * m), 3);
}

// " <value> IS NOT A VALID ENTRY."
void notValidLine(Console& con, int w, int v) {
  con.put(Record(" ").I(w, v).A(" IS NOT A VALID ENTRY.").str());
}

// The empty record comes first to set the message off from the prompt. itemSeeds calls
// notValidLine directly instead, so that two bad seeds share one such record.
void notValid(Console& con, int w, int v) {
  con.put("");
  notValidLine(con, w, v);
}

void itemMinimum(Console& con, RUNSET& rs) {
  for (;;) {
    con.put("0ENTER THE MINIMUM NUMBER OF LOCATIONS FOR INCLUSION,");
    con.prompt(Record(" ")
                   .I(2, limits::MINPTS.lo)
                   .A(" <= MINIMUM <= ")
                   .I(3, limits::MINPTS.hi)
                   .A(" >")
                   .str());
    const int v = con.int1();
    if (limits::MINPTS.holds(v)) {
      rs.MINPTS = v;
      return;
    }
    notValid(con, 5, v);
  }
}

// The two values are asked in separate loops, and INITSZ is already stored when the increment is
// asked. A bad increment therefore repeats only the second question.
void itemSizes(Console& con, RUNSET& rs) {
  for (;;) {
    con.prompt("0ENTER THE INITIAL SAMPLE SIZE TO DRAW >");
    const int v = con.int1();
    if (v < limits::INITSZ.lo) {
      con.put("");
      con.put(" THE INITIAL SAMPLE SIZE MUST BE " + std::to_string(limits::INITSZ.lo) + " OR MORE");
    } else if (v > limits::INITSZ.hi) {
      notValid(con, 5, v);
    } else {
      rs.INITSZ = v;
      break;
    }
  }
  for (;;) {
    con.prompt("0ENTER THE INCREMENT OF SAMPLE SIZE BETWEEN DRAWS >");
    const int v = con.int1();
    if (limits::INCR.holds(v)) {
      rs.INCR = v;
      return;
    }
    notValid(con, 5, v);
  }
}

void itemSamples(Console& con, RUNSET& rs) {
  for (;;) {
    con.prompt("0ENTER THE NUMBER OF BOOTSTRAP SAMPLES TO BE DRAWN > ");
    const int v = con.int1();
    // The bootstrap keeps at most MAXBOOT areas per sample size.
    if (limits::NBOOT.holds(v)) {
      rs.NBOOT = v;
      return;
    }
    notValid(con, 6, v);
  }
}

void itemByDate(Console& con, RUNSET& rs) {
  con.prompt("0IS THE ESTIMATE TO BE COMPUTED BY DATE? (Y = YES) > ");
  rs.BYDATE = yesNo(con);
  // A "no" leaves PERIOD as it was; the old periods are merely not listed while BYDATE is false.
  if (!rs.BYDATE) return;
  for (int m = 0; m < 12; ++m) {
    con.prompt(Record("    PLEASE ENTER PERIOD FOR ")
                   .A(month(m))
                   .A(" (")
                   .I(1, limits::PERIOD.lo)
                   .A("-")
                   .I(2, limits::PERIOD.hi)
                   .A(") > ")
                   .str());
    int v = con.int1();
    // Only the month in question is asked again; periods already entered for earlier months stay
    // stored. Each period is checked against the range alone, so several months may share one, as
    // when 1, 1, 2, 2 puts January and February together.
    while (!limits::PERIOD.holds(v)) {
      con.prompt(Record("0PLEASE ENTER A NUMBER BETWEEN ")
                     .I(1, limits::PERIOD.lo)
                     .A(" AND ")
                     .I(2, limits::PERIOD.hi)
                     .A(" > ")
                     .str());
      v = con.int1();
    }
    rs.PERIOD[static_cast<std::size_t>(m)] = v;
  }
}

void itemSeeds(Console& con, RUNSET& rs) {
  for (;;) {
    con.put(Record("0ENTER TWO RANDOM NUMBER GENERATOR SEEDS BETWEEN ")
                .I(1, limits::SEED.lo)
                .A(" AND ")
                .I(5, limits::SEED.hi)
                .A(" INCLUSIVE")
                .str());
    con.prompt("   (SPACE BETWEEN THEM) > ");
    std::array<int, 2> v{};
    con.ints(v);
    // Both seeds are tested before either is reported, so one pass can name both. Neither is
    // stored unless both hold, and the narrowing to 16 bits comes after the range check.
    const bool ok1 = limits::SEED.holds(v[0]);
    const bool ok2 = limits::SEED.holds(v[1]);
    if (ok1 && ok2) {
      rs.SEED1 = static_cast<std::int16_t>(v[0]);
      rs.SEED2 = static_cast<std::int16_t>(v[1]);
      return;
    }
    con.put("");
    if (!ok1) notValidLine(con, 6, v[0]);
    if (!ok2) notValidLine(con, 6, v[1]);
  }
}

void itemCrit(Console& con, RUNSET& rs) {
  for (;;) {
    con.prompt("0ENTER \"CRITICAL VALUE\" FOR COMPUTING CONFIDENCE INTERVAL: ");
    const double v = con.real1();
    std::string shown;
    // The order matters: sign and upper limit get their own messages before critText looks for a
    // six-column form. 2.5758 has one and is accepted; 1.23456 needs seven columns and is refused.
    // A NaN would pass both comparisons but fail critText, because it never equals the value read
    // back.
    if (v <= 0.0) {
      con.free({"INVALID \"CRITICAL VALUE.\"  MUST BE > 0"});
    } else if (v >= limits::CRIT_BELOW) {
      con.free({"INVALID \"CRITICAL VALUE.\"  MUST BE < 9999.95"});
    } else if (!critText(v, shown)) {
      // The value in effect must be the one shown and saved.
      con.free({"INVALID \"CRITICAL VALUE.\"  MORE DIGITS THAN ITS 6 COLUMNS CAN SHOW"});
    } else {
      rs.CRIT = v;
      return;
    }
  }
}

void itemMaxit(Console& con, RUNSET& rs) {
  for (;;) {
    con.prompt("0ENTER MAXIMUM NUMBER OF REGRESSION ITERATIONS FOR CONVERGENCE: ");
    const int v = con.int1();
    if (v < limits::MAXIT.lo) {
      // For whole numbers "> lo - 1" says the same as "lo or more", the test made above.
      con.free({"INVALID MAXIMUM, MUST BE > " + std::to_string(limits::MAXIT.lo - 1)});
    } else if (v > limits::MAXIT.hi) {
      con.free({"INVALID MAXIMUM, MUST BE " + std::to_string(limits::MAXIT.hi) + " OR LESS"});
    } else {
      rs.MAXIT = v;
      return;
    }
  }
}

void itemStart(Console& con, RUNSET& rs) {
  for (;;) {
    con.prompt("0START REGRESSION WITH USER SPECIFIED VALUES? (Y = YES): ");
    // The flag is set anew on each pass, so after refused values the user can leave with any
    // answer but yes. START then keeps its earlier pair, because it is assigned only when
    // startFault returns an empty text.
    rs.USERST = yesNo(con);
    if (!rs.USERST) return;
    con.prompt("0ENTER SPECIED VALUE FOR PARAMETER 1: ");
    const double a = con.real1();
    con.prompt("0ENTER SPECIED VALUE FOR PARAMETER 2: ");
    const double b = con.real1();
    // Values from which the fit cannot start would stop it at the first set.
    const std::string why = startFault(a, b);
    if (why.empty()) {
      rs.START = {a, b};
      return;
    }
    // Said why, line by line: which rule, and where the curve goes flat.
    std::string_view rest = why;
    // Each line of the reason becomes its own record with a leading blank for carriage control. On
    // the last line find gives npos: substr then takes all that remains, and rest is emptied,
    // which ends the loop.
    while (!rest.empty()) {
      const auto nl = rest.find('\n');
      con.put(" " + std::string(rest.substr(0, nl)));
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
  }
}

}  // namespace

std::vector<std::string> settingsList(const RUNSET& rs) {
  // Four "0" records put space above the list, both on the console and on the report page that
  // SETUP writes from the same records.
  std::vector<std::string> r(4, "0");
  r.push_back(Record("0  1) MINIMUM SAMPLE SIZE (NUMBER OF LOCATIONS) FOR INCLUSION:")
                  .I(3, rs.MINPTS)
                  .str());
  r.push_back(Record("   2) INITIAL SAMPLE SIZE TO DRAW:").I(3, rs.INITSZ).str());
  r.push_back(Record("      INCREMENT OF SAMPLE SIZE BETWEEN DRAWS: ").I(3, rs.INCR).str());
  r.push_back(Record("   3) NUMBER OF BOOTSTRAP SAMPLES TO BE DRAWN:").I(5, rs.NBOOT).str());
  r.push_back(Record("   4) ESTIMATE COMPUTED BY DATE: ").A(rs.BYDATE ? "YES" : "NO").str());
  if (rs.BYDATE) {
    // January, March, ... on the first line; February, April, ... below them.
    for (int first = 0; first < 2; ++first) {
      // The 23 blanks are as wide as the "PERIOD/MONTH: " heading with its indent, so the even
      // months line up below the odd ones.
      Record p(first == 0 ? "         PERIOD/MONTH: " : std::string(23, ' '));
      for (int m = first; m < 12; m += 2)
        p.I(2, rs.PERIOD[static_cast<std::size_t>(m)]).A("/").A(month(m)).A("  ");
      r.push_back(p.str());
    }
  }
  r.push_back(Record("   5) RANDOM NUMBER GENERATOR SEEDS:").I(6, rs.SEED1).I(6, rs.SEED2).str());
  r.push_back("   6) INPUT FORMAT: ");
  static constexpr std::array<std::string_view, 6> kField{
      "      ANIMAL ID NUMBER      COL ", "      MONTH                     ",
      "      DAY                       ", "      YEAR                      ",
      "      UTM NORTH COORDINATE      ", "      UTM EAST COORDINATE       "};
  const auto& L = rs.LAYOUT;
  // LAYOUT starts with four begin/end pairs in elements 0 to 7, for ID, month, day and year.
  for (int k = 0; k < 4; ++k)
    r.push_back(Record(kField[k]).I(3, L[2 * k]).A("-").I(3, L[2 * k + 1]).str());
  for (int k = 0; k < 2; ++k) {
    // The two coordinates follow as triples of begin, end and implied digits: north starts at
    // element 8, east at 11. With SETUP's defaults these are 28, 33, 1 and 40, 44, 1.
    const int b = 8 + 3 * k;
    r.push_back(Record(kField[4 + k])
                    .I(3, L[b])
                    .A("-")
                    .I(3, L[b + 1])
                    .A(" (DIGITS AFTER IMPLIED DECIMAL: ")
                    .I(3, L[b + 2])
                    .A(")")
                    .str());
  }
  // This form of critText drops the success flag. The text still equals the value in effect for
  // anything itemCrit accepted, since that dialogue refuses values without an exact form.
  r.push_back(Record("   7) \"CRITICAL VALUE\" FOR COMPUTING CONFIDENCE INTERVAL: ")
                  .A(critText(rs.CRIT))
                  .str());
  r.push_back(Record("   8) MAXIMUM NUMBER OF REGRESSION ITERATIONS FOR CONVERGENCE: ")
                  .I(5, rs.MAXIT)
                  .str());
  r.push_back(
      Record("   9) START REGRESSION WITH USER SPECIFIED VALUES? ").A(rs.USERST ? "Y" : "N").str());
  if (rs.USERST) {
    r.push_back(Record("           SPECIFIED VALUE, PARAMETER 1:  ").G(12, 6, rs.START[0]).str());
    r.push_back(Record("           SPECIFIED VALUE, PARAMETER 2:  ").G(12, 6, rs.START[1]).str());
  }
  return r;
}

void menuItem(Console& con, RUNSET& rs, int item) {
  switch (item) {
    case 1:
      itemMinimum(con, rs);
      break;
    case 2:
      itemSizes(con, rs);
      break;
    case 3:
      itemSamples(con, rs);
      break;
    case 4:
      itemByDate(con, rs);
      break;
    case 5:
      itemSeeds(con, rs);
      break;
    case 6:
      columnDialogue(con, rs);
      break;
    case 7:
      itemCrit(con, rs);
      break;
    case 8:
      itemMaxit(con, rs);
      break;
    case 9:
      itemStart(con, rs);
      break;
    default:
      break;
  }
}

void loadDefaults(Console& con, RUNSET& rs, std::string& DEFFILE) {
  LineFile def;
  OPNDEF(con, DEFFILE, def);
  // Loaded into a copy: a file refused halfway must leave no field changed.
  RUNSET loaded = rs;
  LoadFault fault;
  const bool ok = LODDEF(def, loaded, fault);
  // Closed before the result is examined, so the file is released whether the load succeeded or
  // not.
  def.close();
  if (ok) {
    rs = loaded;
  } else {
    reportLoadFault(con, fault);
  }
}

void MENU(Console& con, RUNSET& rs, std::string& DEFFILE) {
  for (;;) {
    // The list is rebuilt on every pass, so a changed item or a loaded file shows at once, and
    // what the user accepts is what was last displayed.
    for (const std::string& rec : settingsList(rs)) con.put(rec);
    con.put("0");
    con.put("0TO CHANGE ANY OF THE ABOVE, TYPE THE LINE NUMBER AND PRESS ENTER. ");
    con.put(" TO READ DEFAULTS SAVED FROM AN EARLIER RUN, TYPE R AND PRESS ENTER. ");
    con.prompt(" IF ALL ARE ACCEPTABLE, MERELY PRESS ENTER        >  ");
    const char c = con.answer();
    if (c >= '1' && c <= '9') {
      menuItem(con, rs, c - '0');
    } else if (c == 'R' || c == 'r') {
      loadDefaults(con, rs, DEFFILE);
    } else if (c == ' ') {
      return;
    } else {
      con.put("0INVALID RESPONSE.  ENTER 1-9, R, SPACE, OR ENTER");
    }
  }
}

void saveQuestion(Console& con, const RUNSET& rs, std::string& DEFFILE,
                  std::span<const OpenFile> inUse) {
  con.put("0DO YOU WANT TO SAVE THE ABOVE DEFAULTS ON A FILE FOR");
  con.prompt("   POSSIBLE USE ON ANOTHER RUN? (Y = YES) > ");
  if (!yesNo(con)) return;
  RecordFile def;
  def.attach(con);
  OPNSAV(con, DEFFILE, def, inUse);
  WRTDEF(def, rs);
  def.flush();  // a failed write is reported and ends the run
  // Closing is checked apart from the flush because it can report an error of its own; the run is
  // then ended with the file name, set in 80 columns, above the reason.
  if (!def.close()) {
    ABTERM(con, {Record(" ").A(80, DEFFILE).str(), "   WRITING TO THE ABOVE FILE FAILED."});
  }
}

}  // namespace rb
