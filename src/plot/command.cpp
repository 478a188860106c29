#include <cstdio>
#include <ostream>
#include <string>

#include "plot/plot.hpp"
#include "run/files.hpp"

namespace rb {

namespace {

constexpr const char* kUsage =
    "usage: rangeplot OUTPUT-FILE REPORT-FILE SVG-FILE\n"
    "  draws the area curve of every location set of one rangeboot run (its output file\n"
    "  and its report) as one SVG picture; an existing SVG-FILE is replaced\n";

// The picture goes to a temporary file beside the target first, so that a failed write
// never leaves half a picture under the wanted name.
void writeFile(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  std::FILE* fp = std::fopen(tmp.c_str(), "wb");
  if (fp == nullptr) throw PlotError(path + ": cannot be written");
  const bool ok = std::fwrite(text.data(), 1, text.size(), fp) == text.size();
  if (std::fclose(fp) != 0 || !ok) {
    std::remove(tmp.c_str());
    throw PlotError(path + ": cannot be written");
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw PlotError(path + ": cannot be written");
  }
}

}  // namespace

int rangeplot(int argc, const char* const argv[], std::ostream& err) {
  if (argc != 4) {
    err << "rangeplot: expected 3 arguments, got " << (argc > 0 ? argc - 1 : 0) << "\n" << kUsage;
    return 2;
  }
  const std::string out = argv[1], rpt = argv[2], svg = argv[3];
  for (const std::string* a : {&out, &rpt, &svg})
    if (a->empty()) {
      err << "rangeplot: an empty file name\n" << kUsage;
      return 2;
    }
  if (fileExists(svg) && (sameFile(svg, out) || sameFile(svg, rpt))) {
    err << "rangeplot: " << svg
        << ": is one of the files read; the picture needs a name of its own\n";
    return 2;
  }
  try {
    const std::vector<OutRow> rows = parseOutput(readLines(out, "output file"), out);
    const ReportInfo info = parseReport(readLines(rpt, "report"), rpt);
    const Figure fig = buildFigure(rows, info, out, rpt);
    writeFile(svg, renderSvg(fig).text);
  } catch (const PlotError& e) {
    err << "rangeplot: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace rb
