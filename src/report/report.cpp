/*
 * Turns values already computed into the fixed-column records of the printed report and of the
 * output file. Each function builds its records with Record's chained fields and hands them at
 * once to the sink it is given. Nothing is kept between calls, so the order of the report is the
 * order in which the caller makes them. The layouts depend on one another: the table header, the
 * entries and the index line share columns, and a width changed in one must be changed in the
 * others.
 */
#include "report/report.hpp"

#include "console/records.hpp"
#include "files/files.hpp"

namespace rb {

void rptRunHeader(RecordSink& prt, std::string_view DATTXT, std::string_view TIMTXT,
                  std::string_view INFILE, std::string_view OUTFILE) {
  prt.put(Record("1ESTIMATE OF HOME RANGE AREA ").A(10, DATTXT).A(10, TIMTXT));
  prt.put(Record("0INPUT FILE:  ").A(80, INFILE));
  prt.put(Record("0OUTPUT FILE: ").A(80, OUTFILE));
  prt.put("");
}

void rptSettingsPage(RecordSink& prt, std::span<const std::string> records) {
  for (const auto& r : records) prt.put(r);
}

void rptSetTitle(RecordSink& prt, std::string_view DATTXT, std::string_view TIMTXT,
                 std::string_view INFILE, std::string_view OUTFILE) {
  prt.put(Record("1ESTIMATION OF HOME RANGE AREA WITH BOOTSTRAPPING ").A(10, DATTXT).A(10, TIMTXT));
  prt.put(Record("0  INPUT FILE:  ").A(80, INFILE));
  // The blank in position 1 keeps this line directly under the input file's, and both labels are
  // 16 columns long, so the names line up.
  prt.put(Record("   OUTPUT FILE: ").A(80, OUTFILE));
}

void rptAnimal(RecordSink& prt, int ID) {
  prt.put(Record("   ANIMAL ID: ").I(2, ID));
}

void rptTableHeader(RecordSink& prt) {
  prt.put(Record("0").X(52).A("         95% CONF. INT."));
  prt.put(Record("                       NO. POINTS    HOME RANGE AREA ")
              .A("   X=NORMAL, Y=PERCENTILE"));
  prt.put(Record(" ID     FROM - TO       TOT  SAM    ESTIMATE  STD ERR")
              .A("        (SEE NOTE BELOW)"));
  prt.put("");
}

void rptEntry(RecordSink& prt, const StatRow& r) {
  prt.put(Record(" ")
              .I(2, r.ID)
              .X(1)
              .A(19, r.PERTXT)
              .X(1)
              .I(3, r.NPTS)
              .X(1)
              .I(3, r.SAMSIZ)
              .F(10, 2, r.est)
              .F(10, 2, r.se)
              .F(10, 2, r.nlo)
              .A(" <= X <= ")
              .F(10, 2, r.nhi));
  // Skipping 51 columns puts plo right under nlo: 31 columns run up to SAMSIZ, then 10 each for
  // est and se. The first skipped column is also the blank carriage control.
  prt.put(Record().X(51).F(10, 2, r.plo).A(" <= Y <= ").F(10, 2, r.phi));
  prt.put("");
}

// The fields up to SAMSIZ take 30 columns and the six numbers 10 each. Nothing separates the
// numbers, so a reader has to cut the row by column.
void outRow(RecordSink& out, const StatRow& r) {
  out.put(Record()
              .I(2, r.ID)
              .X(1)
              .A(19, r.PERTXT)
              .X(1)
              .I(3, r.NPTS)
              .X(1)
              .I(3, r.SAMSIZ)
              .F(10, 2, r.est)
              .F(10, 2, r.se)
              .F(10, 2, r.nlo)
              .F(10, 2, r.nhi)
              .F(10, 2, r.plo)
              .F(10, 2, r.phi));
}

// The half-width is CRIT standard errors, so dividing gives the error back: HW1 = 3.92 with CRIT =
// 1.96 prints 2.00. CRIT must not be zero.
void rptIndex(RecordSink& prt, double A, double HW1, double CRIT) {
  // Same columns as the estimate, standard error and X interval of the table entries.
  prt.put(Record("0HOME RANGE SIZE INDEX")
              .X(9)
              .F(10, 2, A)
              .F(10, 2, HW1 / CRIT)
              .F(10, 2, A - HW1)
              .A(" <= X <= ")
              .F(10, 2, A + HW1));
}

void rptCoefficients(RecordSink& prt, double A, double B, std::optional<double> n95,
                     std::optional<double> area95) {
  prt.put("0REGRESSION COEFFICIENTS:");
  prt.put(Record("   A = ").F(10, 4, A));
  prt.put(Record("   B = ").F(10, 4, B));
  Record r5("0      AT 95% OF INDEX, SAMPLE SIZE     = ");
  if (n95)
    r5.F(8, 1, *n95);
  else
    r5.A(std::string(8, '*'));
  prt.put(r5);
  Record r6("                        HOME RANGE AREA = ");
  if (area95)
    r6.F(8, 2, *area95);
  else
    r6.A(std::string(8, '*'));
  prt.put(r6);
}

void rptIntervalNotes(RecordSink& prt) {
  prt.put("0NOTE:  CONFIDENCE INTERVALS BASED ON ");
  prt.put("          X)  NORMAL DISTRIBUTION USING \"CRITICAL VALUE\"");
  prt.put("          Y)  PERCENTILE METHOD WHICH EXCLUDES THE LOWER");
  prt.put("              2.5% AND UPPER 2.5% OF THE ESTIMATED AREAS");
  prt.put("              COMPUTED ABOVE");
}

void rptUnitNote(RecordSink& prt, std::string_view unit) {
  const std::string_view name = unit == "m2"    ? "SQUARE METRES"
                                : unit == "km2" ? "SQUARE KILOMETRES"
                                : unit == "ha"  ? "HECTARES"
                                                : std::string_view();
  // The match is exact and in lower case, so "HA" or an empty unit prints nothing.
  if (name.empty()) return;
  prt.put(Record("0AREAS ARE IN ").A(name).A(" (UNIT ").A(unit).A(" OF THE SAVED DEFAULTS)."));
}

void rptWarnBox(RecordSink& prt, int MAXIT) {
  std::string stars;
  // The 38 pairs follow one control character, which puts the last star in column 76, where the
  // side records have theirs.
  for (int i = 0; i < 38; ++i) stars += "* ";
  const std::string side = Record(" *").T(76).A("*").str();
  prt.put("0" + stars);
  prt.put(side);
  // The text ends in column 74, so only one more column fits before the border.
  prt.put(Record(" * FAILURE TO CONVERGE AFTER ")
              .I(5, MAXIT)
              .A(" ITERATIONS.  ")
              .A("RESULTS ABOVE ARE SUSPECT.")
              .T(76)
              .A("*"));
  prt.put(side);
  prt.put(" " + stars);
}

void rptNote(RecordSink& prt, std::string_view record) {
  prt.put(record);
}

void rptClosing(RecordSink& prt, std::string_view DATTXT, std::string_view TIMTXT) {
  prt.put(Record("0NORMAL TERMINATION.  ").A(10, DATTXT).A(10, TIMTXT));
}

}  // namespace rb
