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

class RecordFile;

// Run header: "1ESTIMATE OF HOME RANGE AREA " + DATTXT + TIMTXT, the input and output file
// names (80 columns each) and an empty record.
void rptRunHeader(RecordFile& prt, std::string_view DATTXT, std::string_view TIMTXT,
                  std::string_view INFILE, std::string_view OUTFILE);
// Settings page: the records of the settings list exactly as the menu builds them (the four
// records of "0" alone included), written as they stand.
void rptSettingsPage(RecordFile& prt, std::span<const std::string> records);
// Title block of a location set (new page) and its animal line.
void rptSetTitle(RecordFile& prt, std::string_view DATTXT, std::string_view TIMTXT,
                 std::string_view INFILE, std::string_view OUTFILE);
void rptAnimal(RecordFile& prt, int ID);
// Results-table header, four records (the last empty).
void rptTableHeader(RecordFile& prt);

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
void rptEntry(RecordFile& prt, const StatRow& r);
// Output-file row: 90 columns, no carriage control.
void outRow(RecordFile& out, const StatRow& r);

// Index line: A in the estimate column, HW1 / CRIT as its standard error and A -/+ HW1 as
// the interval.
void rptIndex(RecordFile& prt, double A, double HW1, double CRIT);
// Coefficients block: A and B, and the sample size at 95% of the index with the area
// there. A missing value (a curve without asymptote) fills its field with asterisks.
void rptCoefficients(RecordFile& prt, double A, double B, std::optional<double> n95,
                     std::optional<double> area95);
// The fixed notes on the two kinds of interval.
void rptIntervalNotes(RecordFile& prt);
// Convergence warning box, five records.
void rptWarnBox(RecordFile& prt, int MAXIT);
// A single note record (its carriage control included), e.g. one of the texts below.
void rptNote(RecordFile& prt, std::string_view record);
// Closing line: "0NORMAL TERMINATION.  " + DATTXT + TIMTXT.
void rptClosing(RecordFile& prt, std::string_view DATTXT, std::string_view TIMTXT);

// Notes written when a set's curve cannot be fitted or has no asymptote.
inline constexpr std::string_view NOTE_FEW_SIZES = "0TOO FEW SAMPLE SIZES TO FIT THE CURVE";
inline constexpr std::string_view NOTE_NO_AREA =
    "0THE POLYGON OF ALL LOCATIONS FAILED: NO AREA, THE CURVE IS NOT FITTED";
inline constexpr std::string_view NOTE_NO_START =
    "0NO VALID START VALUE FOR B FROM THE MEAN AREAS: THE CURVE IS NOT FITTED";
inline constexpr std::string_view NOTE_NO_ASYMPTOTE =
    "0B IS NOT POSITIVE: THE FITTED CURVE HAS NO ASYMPTOTE AND NO SAMPLE SIZE AT 95%";

}  // namespace rb
