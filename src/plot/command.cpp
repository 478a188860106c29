#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "files/files.hpp"
#include "files/names.hpp"
#include "files/outfile.hpp"
#include "plot/plot.hpp"

namespace rb {

namespace {

bool trimmedEqual(std::string s, const std::string& t) {
  s.erase(0, s.find_first_not_of(' '));
  return s == t;
}

// The sets --only names, by id or by name; a name that picks none is refused, so that a
// misspelt animal is not left out unseen.
template <class Item, class Id, class Name>
std::vector<Item> picked(const std::vector<Item>& all, const std::vector<std::string>& only, Id id,
                         Name name) {
  if (only.empty()) return all;
  std::vector<Item> kept;
  std::vector<bool> found(only.size(), false);
  for (const Item& it : all) {
    bool keep = false;
    for (std::size_t k = 0; k < only.size(); ++k)
      if (trimmedEqual(id(it), only[k]) || (!name(it).empty() && name(it) == only[k])) {
        keep = true;
        found[k] = true;
      }
    if (keep) kept.push_back(it);
  }
  std::string missing;
  for (std::size_t k = 0; k < only.size(); ++k)
    if (!found[k]) missing += (missing.empty() ? "" : ", ") + only[k];
  if (!missing.empty()) throw PlotError("--only: no set has the id or name " + missing);
  return kept;
}

std::vector<StudyRow> onlyRows(const std::vector<StudyRow>& rows,
                               const std::vector<std::string>& only) {
  return picked(
      rows, only, [](const StudyRow& r) { return r.id; }, [](const StudyRow& r) { return r.name; });
}

// The layout options: the title, the columns, the width and the sets drawn.
void layOut(Figure& fig, const PlotArgs& a) {
  if (!a.title.empty()) fig.caption = a.title;
  fig.columns = a.columns;
  fig.width = a.width;
  fig.panels = picked(
      fig.panels, a.only, [](const Panel& p) { return p.ID; },
      [](const Panel& p) { return p.name; });
}

// The picture reaches its name only once it is whole; a FIFO or a device given as the
// picture is written as it is.
int writePicture(const PlotArgs& a, const std::vector<std::string>& inputs, const std::string& svg,
                 PictureFormat format, std::ostream&) {
  std::string bytes, why;
  if (!renderPicture(svg, format, bytes, why)) throw PlotError(a.svg + ": " + why);
  OutFile f;
  if (!f.open(a.svg, a.replace, inputs, why)) throw PlotError(why);
  if (!f.write(bytes) || !f.commit()) throw PlotError(f.why());
  return 0;
}

}  // namespace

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
  const bool tables = !a.csv.empty();
  const bool study = !a.study.empty();
  std::vector<std::string> inputs = study    ? a.study
                                    : tables ? std::vector<std::string>{a.csv, a.fits}
                                             : std::vector<std::string>{a.out, a.rpt};
  if (!a.names.empty()) inputs.push_back(a.names);
  if (!a.days.empty()) inputs.push_back(a.days);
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
    std::string svg;
    const PictureFormat format = formatOf(a.svg);
    {
      // Refused before anything is read: the format this build cannot write.
      std::string why;
      if (!canWrite(format, why)) throw PlotError(a.svg + ": " + why);
    }
    if (study) {
      std::vector<StudyRow> rows = readStudy(a.study);
      rows = onlyRows(rows, a.only);
      if (a.byIndex)
        std::stable_sort(rows.begin(), rows.end(), [](const StudyRow& x, const StudyRow& y) {
          // Sets without an index go last.
          if (!x.index || !y.index) return x.index.has_value() && !y.index.has_value();
          return *x.index < *y.index;
        });
      svg = studySvg(rows, a.title, a.width);
      return writePicture(a, inputs, svg, format, err);
    }
    std::map<int, std::string> names;
    if (!a.names.empty()) {
      readLines(a.names, "names file");
      std::string why;
      if (!readNames(a.names, names, why)) throw PlotError(why);
    }
    if (tables) {
      Figure fig = tablesFigure(a.csv, a.fits, a.names.empty() ? nullptr : &names,
                                a.days.empty() ? nullptr : &a.days);
      if (!a.unit.empty()) fig.unit = a.unit;
      for (Panel& p : fig.panels) p.unit = fig.unit;
      layOut(fig, a);
      return writePicture(a, inputs, renderSvg(fig).text, format, err);
    }
    const std::vector<OutRow> rows = parseOutput(readLines(a.out, "output file"), a.out);
    const ReportInfo info = parseReport(readLines(a.rpt, "report"), a.rpt);
    // Names of another location file would title every panel with the wrong animal.
    if (!a.names.empty())
      if (const std::string w = mapContradicts(a.names, info); !w.empty()) throw PlotError(w);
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
    layOut(fig, a);
    return writePicture(a, inputs, renderSvg(fig).text, format, err);
  } catch (const PlotError& e) {
    err << "rangeplot: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace rb
