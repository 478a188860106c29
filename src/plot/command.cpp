#include <sys/stat.h>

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
  // A picture is never written over a file unasked. A FIFO or a character device (a pipe
  // to a viewer, /dev/stdout) is written into, not replaced, and needs no --replace.
  if (struct stat st{}; !a.replace && ::stat(a.svg.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    err << "rangeplot: " << a.svg
        << ": exists already (--replace replaces it); nothing is written\n";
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
      // Names of another location file would title every panel with the wrong animal.
      if (const std::string w = mapContradicts(a.names, info); !w.empty()) throw PlotError(w);
    }
    // The run's own location file, and the map beside it, are never the picture either.
    // Only regular files count: a run reads no other kind, and a name in a report must not
    // turn a device given as the picture into an input.
    std::vector<std::string> runFiles;
    std::vector<std::string> named = runPaths(info.INFILE, a.rpt);
    if (!info.INFILE.empty())
      for (const std::string& m : runPaths(mapBeside(info.INFILE), a.rpt)) named.push_back(m);
    for (const std::string& n : named)
      if (struct stat st{}; ::stat(n.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        runFiles.push_back(n);
    for (const std::string& in : runFiles)
      if (fileExists(a.svg) && sameFile(a.svg, in)) {
        err << "rangeplot: " << a.svg << ": is the file " << in
            << " of the run the report tells of; the picture needs a name of its own\n";
        return 2;
      }
    inputs.insert(inputs.end(), runFiles.begin(), runFiles.end());
    Figure fig = buildFigure(rows, info, a.out, a.rpt, a.names.empty() ? nullptr : &names);
    fig.unit = areaUnit(a, info, fig.remarks);
    const std::string svg = renderSvg(fig).text;
    // The picture reaches its name only once it is whole; a FIFO or a device given as the
    // picture is written as it is.
    OutFile f;
    std::string why;
    if (!f.open(a.svg, a.replace, inputs, why)) throw PlotError(why);
    if (!f.write(svg) || !f.commit()) throw PlotError(f.why());
  } catch (const PlotError& e) {
    err << "rangeplot: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace rb
