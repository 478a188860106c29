#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "files/files.hpp"
#include "files/names.hpp"
#include "files/outfile.hpp"
#include "plot/plot.hpp"

namespace rb {

int rangeplot(int argc, const char* const argv[], std::ostream& out, std::ostream& err) {
  PlotArgs a;
  if (const int st = parsePlotArgs(argc, argv, a, err); st != 0) return st;
  if (a.help) {
    out << kPlotUsage << kPlotHelp;
    return 0;
  }
  if (a.version) {
    out << "rangeplot " << plotVersion() << "\n";
    return 0;
  }
  std::vector<std::string> inputs = {a.out, a.rpt};
  if (!a.names.empty()) inputs.push_back(a.names);
  for (const std::string& in : inputs)
    if (fileExists(a.svg) && sameFile(a.svg, in)) {
      err << "rangeplot: " << a.svg
          << ": is one of the files read; the picture needs a name of its own\n";
      return 2;
    }
  try {
    const std::vector<OutRow> rows = parseOutput(readLines(a.out, "output file"), a.out);
    const ReportInfo info = parseReport(readLines(a.rpt, "report"), a.rpt);
    std::map<int, std::string> names;
    if (!a.names.empty()) {
      // Read once here first: the map must be a regular text file like the others.
      readLines(a.names, "names file");
      std::string why;
      if (!readNames(a.names, names, why)) throw PlotError(why);
    }
    Figure fig = buildFigure(rows, info, a.out, a.rpt, a.names.empty() ? nullptr : &names);
    fig.unit = a.unit;
    const std::string svg = renderSvg(fig).text;
    // An existing picture is replaced, but only once the new one is whole; a FIFO or a
    // device given as the picture is written as it is.
    OutFile f;
    std::string why;
    if (!f.open(a.svg, true, inputs, why)) throw PlotError(why);
    if (!f.write(svg) || !f.commit()) throw PlotError(f.why());
  } catch (const PlotError& e) {
    err << "rangeplot: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace rb
