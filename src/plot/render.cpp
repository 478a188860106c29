// The picture in the format its file's name asks for. PDF and PNG are rendered from the one
// SVG by librsvg onto a cairo surface, so that the three formats show the same figure; a
// build without librsvg writes SVG only and says what to install for the others.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "plot/plot.hpp"

#ifdef RB_HAVE_RSVG
#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#endif

namespace rb {

PictureFormat formatOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return PictureFormat::Svg;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "pdf") return PictureFormat::Pdf;
  if (ext == "png") return PictureFormat::Png;
  return PictureFormat::Svg;
}

namespace {
constexpr const char* kNoRsvg =
    "this rangeplot was built without librsvg and cairo and writes SVG only; install them "
    "(Debian: apt-get install librsvg2-dev libcairo2-dev) and build again, or name the "
    "picture .svg";
}  // namespace

bool canWrite(PictureFormat f, std::string& why) {
#ifdef RB_HAVE_RSVG
  (void)f;
  (void)why;
  return true;
#else
  if (f == PictureFormat::Svg) return true;
  why = kNoRsvg;
  return false;
#endif
}

#ifdef RB_HAVE_RSVG

namespace {

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Owners that free what librsvg and cairo hand out, on every path.
struct Handle {
  RsvgHandle* h = nullptr;
  ~Handle() {
    if (h != nullptr) g_object_unref(h);
  }
};
struct Surface {
  cairo_surface_t* s = nullptr;
  cairo_t* cr = nullptr;
  ~Surface() {
    if (cr != nullptr) cairo_destroy(cr);
    if (s != nullptr) cairo_surface_destroy(s);
  }
};

}  // namespace

bool renderPicture(const std::string& svg, PictureFormat f, std::string& bytes, std::string& why) {
  bytes.clear();
  if (f == PictureFormat::Svg) {
    bytes = svg;
    return true;
  }
  GError* err = nullptr;
  Handle h;
  h.h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (h.h == nullptr) {
    why = std::string("the picture could not be rendered: ") + (err ? err->message : "librsvg");
    if (err) g_error_free(err);
    return false;
  }
  double w = 0, hgt = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h.h, &w, &hgt) || w <= 0 || hgt <= 0) {
    why = "the picture has no size in pixels";
    return false;
  }
  // Cairo's image surfaces hold at most 32767 pixels a side.
  constexpr double kMaxPixels = 32767;
  if (f == PictureFormat::Png && (std::ceil(w) > kMaxPixels || std::ceil(hgt) > kMaxPixels)) {
    why = "the picture is " + std::to_string(static_cast<long>(std::ceil(w))) + " by " +
          std::to_string(static_cast<long>(std::ceil(hgt))) +
          " pixels, and a PNG is made of at most " + std::to_string(static_cast<long>(kMaxPixels)) +
          " a side: write it as .svg or .pdf, or draw fewer sets (--only)";
    return false;
  }
  Surface s;
  // A PDF page in points: the picture's CSS pixels at 96 to the inch, 72 points to the inch.
  const double scale = f == PictureFormat::Pdf ? 0.75 : 1.0;
  if (f == PictureFormat::Pdf)
    s.s = cairo_pdf_surface_create_for_stream(append, &bytes, w * scale, hgt * scale);
  else
    s.s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(w)),
                                     static_cast<int>(std::ceil(hgt)));
  s.cr = cairo_create(s.s);
  const RsvgRectangle viewport{0, 0, w * scale, hgt * scale};
  if (!rsvg_handle_render_document(h.h, s.cr, &viewport, &err)) {
    why = std::string("the picture could not be rendered: ") + (err ? err->message : "librsvg");
    if (err) g_error_free(err);
    return false;
  }
  cairo_status_t st = CAIRO_STATUS_SUCCESS;
  if (f == PictureFormat::Png) {
    cairo_surface_flush(s.s);
    st = cairo_surface_write_to_png_stream(s.s, append, &bytes);
  } else {
    cairo_destroy(s.cr);
    s.cr = nullptr;
    cairo_surface_finish(s.s);
    st = cairo_surface_status(s.s);
  }
  if (st != CAIRO_STATUS_SUCCESS) {
    why = std::string("the picture could not be written: ") + cairo_status_to_string(st);
    return false;
  }
  return true;
}

#else

bool renderPicture(const std::string& svg, PictureFormat f, std::string& bytes, std::string& why) {
  if (f == PictureFormat::Svg) {
    bytes = svg;
    return true;
  }
  why = kNoRsvg;
  return false;
}

#endif

}  // namespace rb
