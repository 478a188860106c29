/*
 * Picks the UTM zone of a position, names projections and turns degrees into metres through PROJ.
 * A Projector holds one transformation: both open methods end in openTo, which must succeed before
 * forward can give a point, and close releases what openTo made. ProjectorCache opens one
 * Projector per zone and lends it out. In a build without PROJ the same methods exist, but open
 * and forward return false.
 */
#include "prep/project.hpp"

#include <cmath>
#include <cstdio>

#if defined(RB_HAVE_PROJ)
#include <proj.h>
#endif

namespace rb::prep {

std::string UtmZone::epsg() const {
  // The code needs two digits: zone 5 north is EPSG:32605.
  const std::string zz = (zone < 10 ? "0" : "") + std::to_string(zone);
  return (south ? "EPSG:327" : "EPSG:326") + zz;
}

std::string UtmZone::name() const {
  return std::to_string(zone) + (south ? "S" : "N");
}

std::string Projection::name() const {
  if (!equalArea) return "UTM zone " + zone.name() + " (" + zone.epsg() + ")";
  char buf[96];
  // Five decimals of a degree are a metre or so: enough to find the centre again.
  std::snprintf(buf, sizeof buf, "equal-area centred on %.5f %c %.5f %c", std::fabs(lat0),
                lat0 < 0 ? 'S' : 'N', std::fabs(lon0), lon0 < 0 ? 'W' : 'E');
  return buf;
}

UtmZone zoneOf(double lon, double lat) {
  UtmZone z;
  z.south = lat < 0.0;
  // 180 E is the east edge of zone 60, not a zone 61.
  z.zone = static_cast<int>(std::floor((lon + 180.0) / 6.0)) + 1;
  if (z.zone > 60) z.zone = 60;
  if (z.zone < 1) z.zone = 1;
  // By the bands alone 5 E, 60 N would be zone 31: (5 + 180) / 6 is 30.8, rounded down to 30, plus
  // 1. The exception makes it 32.
  if (lat >= 56.0 && lat < 64.0 && lon >= 3.0 && lon < 12.0) z.zone = 32;
  // Zones 32, 34 and 36 are not used here: 10 E, 78 N lies in band 32 but goes to 33.
  if (lat >= 72.0 && lat < 84.0 && lon >= 0.0 && lon < 42.0) {
    if (lon < 9.0)
      z.zone = 31;
    else if (lon < 21.0)
      z.zone = 33;
    else if (lon < 33.0)
      z.zone = 35;
    else
      z.zone = 37;
  }
  return z;
}

Projector::~Projector() {
  close();
}

#if defined(RB_HAVE_PROJ)

void Projector::close() {
  // The transformation goes before the context it was made in. Nulling both lets close run again,
  // from openTo or the destructor.
  if (pj_ != nullptr) proj_destroy(static_cast<PJ*>(pj_));
  if (ctx_ != nullptr) proj_context_destroy(static_cast<PJ_CONTEXT*>(ctx_));
  pj_ = nullptr;
  ctx_ = nullptr;
}

bool Projector::open(const UtmZone& zone, std::string& why) {
  return openTo(zone.epsg(), why);
}

bool Projector::open(const Projection& p, std::string& why) {
  if (!p.equalArea) return open(p.zone, why);
  char def[160];
  // %.17g: the centre exactly as computed, so that the same fixes give the same metres.
  std::snprintf(def, sizeof def,
                "+proj=laea +lat_0=%.17g +lon_0=%.17g +x_0=0 +y_0=0 +ellps=WGS84 +units=m "
                "+no_defs +type=crs",
                p.lat0, p.lon0);
  return openTo(def, why);
}

bool Projector::openTo(const std::string& target, std::string& why) {
  close();
  PJ_CONTEXT* ctx = proj_context_create();
  if (ctx == nullptr) {
    why = "PROJ cannot start";
    return false;
  }
  // Stored at once, so that close frees the context if a later step fails.
  ctx_ = ctx;
  proj_log_level(ctx, PJ_LOG_NONE);
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4326", target.c_str(), nullptr);
  if (raw == nullptr) {
    why = "PROJ cannot set up the projection to " + target + ": " +
          proj_context_errno_string(ctx, proj_context_errno(ctx));
    close();
    return false;
  }
  // EPSG:4326 is latitude first; the normalised form takes longitude as x, latitude as y.
  PJ* norm = proj_normalize_for_visualization(ctx, raw);
  // norm is an object of its own, so raw is released whether or not norm was made.
  proj_destroy(raw);
  if (norm == nullptr) {
    why = "PROJ cannot set up the projection to " + target;
    close();
    return false;
  }
  pj_ = norm;
  return true;
}

bool Projector::forward(double lon, double lat, double& east, double& north) const {
  if (pj_ == nullptr) return false;
  PJ* pj = static_cast<PJ*>(pj_);
  // Clears the error an earlier point may have left, which would otherwise be charged to this one.
  proj_errno_reset(pj);
  const PJ_COORD out = proj_trans(pj, PJ_FWD, proj_coord(lon, lat, 0.0, 0.0));
  if (proj_errno(pj) != 0 || !std::isfinite(out.xy.x) || !std::isfinite(out.xy.y) ||
      out.xy.x == HUGE_VAL || out.xy.y == HUGE_VAL)
    return false;
  east = out.xy.x;
  north = out.xy.y;
  return true;
}

#else

void Projector::close() {}

bool Projector::open(const UtmZone&, std::string& why) {
  why = "rangeprep was built without PROJ and cannot project longitude and latitude";
  return false;
}

bool Projector::open(const Projection&, std::string& why) {
  return open(UtmZone{}, why);
}

bool Projector::openTo(const std::string&, std::string& why) {
  return open(UtmZone{}, why);
}

bool Projector::forward(double, double, double&, double&) const {
  return false;
}

#endif

const Projector* ProjectorCache::utm(const UtmZone& zone, std::string& why) {
  // A failed open leaves an empty entry, so the next request for the zone tries again. The pointer
  // returned belongs to the cache and lasts as long as it does.
  auto& p = byZone_[zone.epsg()];
  if (!p) {
    auto made = std::make_unique<Projector>();
    if (!made->open(zone, why)) return nullptr;
    p = std::move(made);
  }
  return p.get();
}

}  // namespace rb::prep
