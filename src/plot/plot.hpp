// rangeplot: the area curve of every location set of one run, drawn from the run's output
// file and report, or from the full-precision tables, as one picture (SVG, PDF or PNG); and
// the study figure of many runs' fits tables.
#pragma once

#include <array>
#include <iosfwd>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

// A file that cannot be read or does not have the run's layout; the text names the file
// and, where there is one, the line.
struct PlotError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A fixed-column number; empty when the field holds asterisks (the value did not fit).
using Field = std::optional<double>;
// A count (I3): empty when it holds asterisks, a set or sample size of 1000 or more.
using Count = std::optional<int>;

// One row of the output file.
struct OutRow {
  int line = 0;        // line number in the output file
  std::string ID;      // the two columns as written ("**" for an ID that did not fit)
  std::string PERTXT;  // 19 columns
  Count NPTS;
  Count SAMSIZ;
  Field est, se, nlo, nhi, plo, phi;
};

// A results-table entry of the report: the same columns as a row of the output file.
struct ReportEntry {
  int line = 0;
  std::string ID;
  std::string PERTXT;
  Count NPTS;
  Count SAMSIZ;
  Field est, se, nlo, nhi;
  bool havePercentile = false;  // the entry's second record was read
  Field plo, phi;
};

// One location set of the report: its animal line and what follows it up to the next page.
struct ReportSet {
  int line = 0;  // the animal line
  std::string ID;
  std::vector<ReportEntry> entries;
  bool fitted = false;  // the index line was written
  Field indexA, indexSE, indexLo, indexHi;
  Field A, B;  // the regression coefficients (4 decimals)
  Field n95, area95;
  bool n95Line = false;  // the line of the sample size at 95% was read (its field may be stars)
  bool converged = true;
  int warnMaxit = 0;               // from the warning box
  std::vector<std::string> notes;  // note records, without carriage control
  bool complete = false;           // the interval notes that close a set's page were read
};

struct ReportInfo {
  // The location file the run read, as its header names it (trailing blanks removed).
  std::string INFILE;
  // From the settings page; the defaults stand when the page is not there.
  int MAXIT = 100;
  bool haveMaxit = false;
  bool USERST = false;
  std::array<double, 2> START{};
  std::vector<ReportSet> sets;
  // How the report ends: its closing record, or none (a report cut short, as by a kill).
  enum class Ending { None, Normal, Abnormal };
  Ending ending = Ending::None;
  std::vector<std::string> endReason;  // the records before an abnormal closing record
};

// The lines of a text file (line ends removed). `what` names the file in messages.
std::vector<std::string> readLines(const std::string& path, std::string_view what);

std::vector<OutRow> parseOutput(const std::vector<std::string>& lines, std::string_view name);
ReportInfo parseReport(const std::vector<std::string>& lines, std::string_view name);

// The fitted curve area = A (1 - exp(-B n)).
struct Curve {
  double A = 0.0;
  double B = 0.0;
  bool refitted = false;  // from the rows, not from the printed coefficients
};

// The two verdicts on tracking time, as far as the printed numbers tell them; empty where
// they cannot (a field of asterisks, no sample size at 95%).
struct Verdicts {
  bool given = false;  // a fitted curve with an asymptote: the verdicts apply
  // "95% SAMPLE SIZE ABOVE THE FIXES": the curve needs more fixes than were taken.
  std::optional<bool> n95AboveFixes;
  // "AREA OF ALL FIXES ABOVE THE INDEX'S INTERVAL": the fitted curve understates what was
  // seen.
  std::optional<bool> areaAllAboveIndex;
};

// The three models of a curve as the fits table gives them (its fixes_ or days_ columns):
// the exponential A (1 - e^(-B w)), the hyperbola A w / (K + w) and the power law c w^z.
struct CurveModels {
  Field expA, expLo, expHi, expB, expN95, expAicc;
  Field hypA, hypLo, hypHi, hypK, hypN95, hypAicc;
  Field powC, powZ, powAicc;
  std::string best;  // "exponential", "hyperbola" or "power"; empty: none
};
enum class ModelKind { Exponential, Hyperbola, Power };
// The model's value at w; none where it is not fitted.
Field modelValue(const CurveModels& m, ModelKind k, double w);
// "exponential", "hyperbola", "power": as the tables name them.
std::string_view modelKey(ModelKind k);
// "Exponential A (1 - e^(-B w))", and the others.
std::string modelFormula(ModelKind k);
// The hover text of a fitted model: its formula, parameters and AICc, "best" where it is.
std::string modelHover(const CurveModels& m, ModelKind k, const std::string& unit);
// The verdict on tracking time (the tables' time_verdict) in ordinary capitalisation, with
// the power law's exponent where the animal has not settled; whether it warns.
std::string timeVerdictWords(const std::string& verdict, const Field& exponent, bool& warns);
// The short words of the study figure: "tracked long enough", "tracked too short", "not
// settled"; empty for no verdict.
std::string timeVerdictShort(const std::string& verdict);
// "The fitted curve misses the means: the hyperbola fits them better (AICc lower by 25.3)".
std::string missesWords(const CurveModels& fixes);

// What one panel shows.
struct Panel {
  std::string ID;
  std::string PERTXT;
  Count fixes;               // the set's number of fixes
  std::vector<OutRow> rows;  // the rows that can be drawn: those with a known sample size
  Field areaAll;             // the area of all fixes (the set's last entry), when fitted
  std::optional<Curve> curve;
  Field index, indexLo, indexHi;
  Field n95;
  Verdicts verdicts;
  std::vector<std::string> notes;
  std::string name;  // the animal's name from a names map, or empty
  // Drawn from the tables: a figure for readers (ordinary capitalisation, ISO dates), every
  // value at full precision.
  bool paper = false;
  std::string file;                 // the tables' file column: the run's location file
  std::string firstDate, lastDate;  // as the tables write them (YYYY-MM-DD)
  std::string unit;                 // of the areas, for the hover texts
  // A panel of the consecutive-days table: rows hold w (SAMSIZ), the mean area of the
  // windows of w days (est), their standard deviation (se) and the lowest and highest window
  // (plo, phi); `windows` the number of windows of each row.
  bool days = false;
  std::vector<int> windows;
  // The fitted models of the panel's curve (days_ columns on a days panel, fixes_ on a
  // bootstrap panel), drawn as they are: nothing is refitted.
  CurveModels models;
  std::string timeVerdict;          // a days panel: the fits table's time_verdict
  std::optional<bool> missesMeans;  // a bootstrap panel: another model fits the means far better
};

// The verdict lines of a panel, each beginning with the verdict's own words.
std::vector<std::string> verdictLines(const Panel& p);
// The same, each with whether it warns (drawn in the warning colour): a figure for readers
// says each verdict either way.
struct Verdict {
  std::string text;
  bool warns = true;
};
std::vector<Verdict> verdictItems(const Panel& p);

struct Figure {
  std::string caption;
  std::vector<Panel> panels;
  std::vector<std::string> skipped;  // IDs of sets with an animal line but no rows
  std::vector<std::string> remarks;  // about the run as a whole: how the files end
  std::string unit;                  // of the areas, for the axis labels; empty: not known
  bool paper = false;                // drawn from the tables (see Panel::paper)
  int columns = 1;                   // panels side by side
  double width = 0;                  // of the picture in pixels; 0: as the columns need
};

// The figure of the full-precision tables: ENTRIES (one row per sample size and set, as
// --csv writes it, or the steps table of R or Python) and FITS (one row per set). Columns
// are found by their names, so tables with more columns, or written by R's write.csv or
// pandas' to_csv (a row-name column, NA, TRUE/FALSE), are read alike. names: animal number
// to name, for sets the tables leave unnamed.
// days: the consecutive-days table (--days), or null; each of its sets is drawn as a panel of
// its own after the set's bootstrap panel (at the end for a set the fits do not hold).
Figure tablesFigure(const std::string& entries, const std::string& fits,
                    const std::map<int, std::string>* names, const std::string* days = nullptr);

// One set of a fits table, as the study figure draws it.
struct StudyRow {
  std::string table;  // the fits table it was read from, as given
  std::string id, name, file, firstDate, lastDate, unit, status;
  std::optional<int> fixes;
  Field areaAll, index, indexLo, indexHi, n95;
  std::optional<bool> n95AboveFixes, areaAllAboveIndex;
  std::string timeVerdict;  // of the consecutive-days curve, where the table gives it
  Field daysPowZ;           // the power law's exponent of that curve
  std::optional<bool> missesMeans;
};
// Every set of the fits tables, in the order given. Tables of different units are refused,
// naming them.
std::vector<StudyRow> readStudy(const std::vector<std::string>& fits);
// The forest plot: one row per set, the index with its interval and the area of all fixes.
std::string studySvg(const std::vector<StudyRow>& rows, const std::string& title, double width);

// The picture in the format its file's extension names: ".svg" (or any other) as it is,
// ".pdf" and ".png" rendered from the SVG (librsvg and cairo). False with the reason when
// the format cannot be made.
enum class PictureFormat { Svg, Pdf, Png };
PictureFormat formatOf(const std::string& path);
// False, with what to install, for a format this build cannot write.
bool canWrite(PictureFormat f, std::string& why);
bool renderPicture(const std::string& svg, PictureFormat f, std::string& bytes, std::string& why);

// Pairs every row with its results-table entry (both files list them in the same order),
// one panel per set of the report that has rows. names: animal number to name, for the
// panel titles. A report without its normal closing record may hold a set more or less
// than the output file, or end in a set cut short: those sets are left out and named in
// the remarks.
Figure buildFigure(const std::vector<OutRow>& rows, const ReportInfo& rpt, std::string_view outName,
                   std::string_view rptName, const std::map<int, std::string>* names = nullptr);

// The report's note of the second verdict (without its carriage control): the panel says it
// in the verdict's own words instead.
inline constexpr std::string_view kNotLevelled =
    "THE AREA OF ALL LOCATIONS IS ABOVE THE INDEX'S INTERVAL: THE CURVE HAS NOT LEVELLED OFF AS "
    "FITTED";

// Fits the curve to the points with the program's regression. start: the user's start
// values, or null for the run's own rule. HW1 receives the half-width of A, IER the
// convergence flag. False when no fit could be made (fewer than 3 points, no start value,
// a stop inside the regression) or its A or B is not finite.
bool refitCurve(const std::vector<double>& X, const std::vector<double>& Y, int MAXIT,
                const std::array<double, 2>* start, Curve& c, double& HW1, int& IER);

// One axis: values lo..hi (whole steps of a 1-2-5 step) onto picture coordinates p0..p1.
struct Axis {
  double lo = 0.0, hi = 1.0, step = 1.0;
  double p0 = 0.0, p1 = 1.0;
  double map(double v) const { return p0 + (v - lo) * (p1 - p0) / (hi - lo); }
  std::vector<double> ticks() const;
};

// The 1, 2 or 5 times a power of ten that divides the range into at most maxTicks steps;
// never below minStep.
double niceStep(double range, int maxTicks, double minStep = 0.0);
// The axis over whole steps that covers dmin..dmax.
Axis niceAxis(double dmin, double dmax, int maxTicks, double p0, double p1, double minStep = 0.0);
// A tick value with as many decimals as the step needs.
std::string tickLabel(double v, double step);

// Panel geometry in picture coordinates: the panel's box and its plotting area.
struct Frame {
  double x = 0, y = 0, w = 0, h = 0;
  double px = 0, py = 0, pw = 0, ph = 0;
};

struct Svg {
  std::string text;
  double width = 0, height = 0;
  std::vector<Frame> frames;
  std::vector<Axis> xaxes, yaxes;  // of each panel
};

Svg renderSvg(const Figure& fig);
// Text for XML: markup characters as entities; bytes that are not well-formed UTF-8, and
// characters XML does not allow, as U+FFFD; control characters as blanks.
std::string xmlEscape(std::string_view s);
// "ANIMAL <ID>  <date range>", the dates as M/D/YY without the blanks of their fixed fields
// (" 5/31/ 8" is 5/31/08).
std::string panelTitle(const Panel& p);
// A figure for readers: the animal's name (else "Animal <id>", with the file of joined
// tables), then its dates as the tables write them: "Fisher F2, 2009-02-11 to 2009-03-20".
std::string paperTitle(const Panel& p);
// "1ST", "2ND", "11TH", "23RD", "111TH".
std::string ordinal(int n);

// The command line: options anywhere among the three file names; "--" ends the options.
struct PlotArgs {
  std::string out, rpt, svg;
  std::string csv, fits;           // --csv ENTRIES --fits FITS: drawn from the tables
  std::vector<std::string> study;  // --study: the fits tables (svg is the picture)
  bool byIndex = false;            // --order index: the study's rows by index
  int columns = 1;                 // --columns N
  double width = 0;                // --width PX
  std::string title;               // --title TEXT
  std::vector<std::string> only;   // --only ID-OR-NAME,...
  std::string days;                // --days FILE: the consecutive-days table
  std::string names;               // --names FILE
  std::string unit;                // --unit TEXT
  bool replace = false;            // --replace: an existing picture may be replaced
  bool help = false, version = false;
};
extern const char* const kPlotUsage;  // the usage line
extern const char* const kPlotHelp;   // what --help adds to it
// 0, or 2 after a message to err (an unknown option, a missing value, not three files).
int parsePlotArgs(int argc, const char* const argv[], PlotArgs& a, std::ostream& err);
const char* plotVersion();

// The unit of a names map: its `unit` column, one text for every row that gives one. Empty
// when the map has no such column or no row fills it; false with the reason when the map
// cannot be read or gives more than one unit.
bool mapUnit(const std::string& path, std::string& unit, std::string& why);
// The names map rangeprep writes beside a location file: the location file's name without
// its extension, then "-names.csv" ("elk.dat": "elk-names.csv").
std::string mapBeside(const std::string& locations);
// Where a file the report names as the run knew it (the location file, the map beside it)
// is looked for: as named (from the current folder, where the run was most often started),
// and for a relative name also from the report's folder.
std::vector<std::string> runPaths(const std::string& name, const std::string& rptPath);
// Why the names map at path cannot be of the run the report tells of (a set's fixes are
// not the map's; see NamesCheck), or why it cannot be read; empty when it can be the run's.
std::string mapContradicts(const std::string& path, const ReportInfo& rpt);
// Where the map beside the location file is looked for: for a relative name, from the
// report's folder, from the output file's folder, then from the current folder (where the
// run was most often made).
std::vector<std::string> mapPlaces(const std::string& map, const PlotArgs& a);
// The unit for the axes: --unit, else the map of --names, else the first map found beside
// the location file the report names (see mapPlaces) that can be the run's, else unknown
// (empty). Where a map's unit cannot be used, a remark says why.
std::string areaUnit(const PlotArgs& a, const ReportInfo& rpt, std::vector<std::string>& remarks);

// The whole command: reads both files, writes the picture. Returns the exit status;
// --help and --version write to out, messages go to err.
int rangeplot(int argc, const char* const argv[], std::ostream& out, std::ostream& err);

}  // namespace rb
