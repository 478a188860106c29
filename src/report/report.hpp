// Every record layout of the report (printed output) and of the output file. Each function
// takes values and writes whole records, so that the column positions live here alone.
// Report records carry their carriage-control character in position 1; output-file rows
// carry none.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rb {

class RecordSink;

// Run header: "1ESTIMATE OF HOME RANGE AREA " + DATTXT + TIMTXT, the input and output file
// names (80 columns each) and an empty record.
void rptRunHeader(RecordSink& prt, std::string_view DATTXT, std::string_view TIMTXT,
                  std::string_view INFILE, std::string_view OUTFILE);
// Settings page: the records of the settings list exactly as the menu builds them (the four
// records of "0" alone included), written as they stand.
void rptSettingsPage(RecordSink& prt, std::span<const std::string> records);
// Title block of a location set (new page) and its animal line.
void rptSetTitle(RecordSink& prt, std::string_view DATTXT, std::string_view TIMTXT,
                 std::string_view INFILE, std::string_view OUTFILE);
void rptAnimal(RecordSink& prt, int ID);
// Results-table header, four records (the last empty).
void rptTableHeader(RecordSink& prt);

// One step of the results table: normal interval [nlo, nhi], percentile interval [plo, phi].
struct StatRow {
  int ID;
  std::string_view PERTXT;  // 19 columns
  int NPTS;
  int SAMSIZ;
  double est, se, nlo, nhi, plo, phi;
};
// Results-table entry: three records (the normal interval marked X, the percentile interval
// marked Y, an empty record).
void rptEntry(RecordSink& prt, const StatRow& r);
// Output-file row: 90 columns, no carriage control.
void outRow(RecordSink& out, const StatRow& r);

// Index line: A in the estimate column, HW1 / CRIT as its standard error and A -/+ HW1 as
// the interval.
void rptIndex(RecordSink& prt, double A, double HW1, double CRIT);
// Coefficients block: A and B, and the sample size at 95% of the index with the area
// there. A missing value (a curve without asymptote) fills its field with asterisks.
void rptCoefficients(RecordSink& prt, double A, double B, std::optional<double> n95,
                     std::optional<double> area95);
// The fixed notes on the two kinds of interval.
void rptIntervalNotes(RecordSink& prt);
// Convergence warning box, five records.
// The unit of the areas, when the saved defaults state it ("m2", "ha", "km2"): a note
// after the notes on the intervals; nothing for settings that do not say.
void rptUnitNote(RecordSink& prt, std::string_view unit);
void rptWarnBox(RecordSink& prt, int MAXIT);
// A single note record (its carriage control included), e.g. one of the texts below.
void rptNote(RecordSink& prt, std::string_view record);
// Closing line: "0NORMAL TERMINATION.  " + DATTXT + TIMTXT.
void rptClosing(RecordSink& prt, std::string_view DATTXT, std::string_view TIMTXT);

}  // namespace rb
