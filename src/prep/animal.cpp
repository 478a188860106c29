#include "prep/animal.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "prep/locfile.hpp"

namespace rb::prep {

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The median longitude; an animal that crosses 180 degrees is taken on a circle cut
// elsewhere: longitudes spread over more than half the globe are shifted by 360 where
// negative, and the median brought back into -180..180.
double medianLongitude(const std::vector<Raw>& fixes) {
  std::vector<double> lon;
  double lo = 180.0, hi = -180.0;
  for (const Raw& r : fixes) {
    lon.push_back(r.x);
    lo = std::min(lo, r.x);
    hi = std::max(hi, r.x);
  }
  if (hi - lo <= 180.0) return median(lon);
  for (double& x : lon)
    if (x < 0.0) x += 360.0;
  const double m = median(lon);
  return m > 180.0 ? m - 360.0 : m;
}

// The area of the convex hull of the points, by Andrew's monotone chain, in
// the points' units squared; precise enough to choose the unit and to warn.
double hullArea(std::vector<std::pair<double, double>> p) {
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return 0.0;
  auto cross = [](const auto& o, const auto& a, const auto& b) {
    return (a.first - o.first) * (b.second - o.second) -
           (a.second - o.second) * (b.first - o.first);
  };
  std::vector<std::pair<double, double>> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  double twice = 0.0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    const auto& a = h[i];
    const auto& b = h[(i + 1) % h.size()];
    twice += a.first * b.second - b.first * a.second;
  }
  return 0.5 * std::fabs(twice);
}

// The rows sorted by time, one per moment; counts what moved and what repeated.
std::vector<Raw> inTimeOrderOnce(std::vector<Raw>& raw, Animal& a) {
  long long latest = 0;
  for (std::size_t k = 0; k < raw.size(); ++k) {
    if (k > 0 && raw[k].when.at < latest) ++a.moved;
    if (k == 0 || raw[k].when.at > latest) latest = raw[k].when.at;
  }
  // Stable: fixes of one moment keep their file order, and the first of them is kept.
  std::stable_sort(raw.begin(), raw.end(),
                   [](const Raw& p, const Raw& q) { return p.when.at < q.when.at; });
  // One fix per moment. A date without a time of day names only the day: fixes of one
  // day at different places are all kept, and only the same day and place is a repeat.
  // (Exact comparisons: a repeat is the same text exported again.)
  std::vector<Raw> once;
  std::size_t from = 0;  // the first fix in `once` of the moment being read
  for (const Raw& r : raw) {
    if (once.empty() || once.back().when.at != r.when.at) from = once.size();
    bool repeat = false, samePlace = false;
    for (std::size_t k = from; k < once.size() && !samePlace; ++k) {
      samePlace = once[k].x == r.x && once[k].y == r.y;
      repeat = repeat || r.when.timed || once[k].when.timed || samePlace;
    }
    if (repeat) {
      ++a.repeated;
      if (!samePlace) ++a.conflicting;
      continue;
    }
    once.push_back(r);
  }
  return once;
}

// What --every or --thin keeps; counts the rest.
std::vector<Raw> thinned(const std::vector<Raw>& once, const Options& opt, Animal& a) {
  std::vector<Raw> kept;
  for (std::size_t k = 0; k < once.size(); ++k) {
    const bool keep = opt.every > 0 ? kept.empty() || once[k].when.at - kept.back().when.at >=
                                                          opt.every * 1000000LL
                                    : k % static_cast<std::size_t>(opt.thin) == 0;
    if (keep)
      kept.push_back(once[k]);
    else
      ++a.thinnedOut;
  }
  return kept;
}

}  // namespace

bool buildAnimal(const std::string& name, int firstLine, std::vector<Raw>& raw, const Options& opt,
                 Conversion& c, Animal& a, std::string& why, ProjectorCache* cache) {
  a = Animal{};
  a.name = name;
  const bool utm = opt.lonLat && !opt.equalArea;
  a.usable = static_cast<int>(raw.size());
  const std::vector<Raw> once = inTimeOrderOnce(raw, a);
  const std::vector<Raw> kept = thinned(once, opt, a);

  Projector proj;
  const Projector* used = nullptr;
  if (opt.lonLat && !once.empty()) {
    std::vector<double> lat;
    for (const Raw& r : once) lat.push_back(r.y);
    const double lon0 = medianLongitude(once), lat0 = median(lat);
    a.proj.equalArea = opt.equalArea;
    a.proj.lon0 = lon0;
    a.proj.lat0 = lat0;
    a.proj.zone = zoneOf(lon0, lat0);
    if (opt.zone != 0) a.proj.zone.zone = opt.zone;
    if (opt.hemisphere != 0) a.proj.zone.south = opt.hemisphere == 'S';
    std::string fault;
    if (cache != nullptr && !opt.equalArea) {
      used = cache->utm(a.proj.zone, fault);
    } else if (proj.open(a.proj, fault)) {
      used = &proj;
    }
    if (used == nullptr) {
      why = "line " + std::to_string(firstLine) + ": " + fault;
      return false;
    }
    c.projected = true;
  }
  // Times with several offsets (a collar that switched to summer time, an export that mixes
  // them) are sorted by their instant; their dates are all written at the offset of the
  // animal's first fix, so that the dates run in time order as the fixes do.
  bool mixed = false;
  for (const Raw& r : kept)
    mixed = mixed || (r.when.timed && r.when.zoned && kept.front().when.timed &&
                      kept.front().when.zoned && r.when.offsetMin != kept.front().when.offsetMin);
  if (mixed) a.datesAt = kept.front().when.offsetMin;
  std::vector<std::pair<double, double>> points;
  for (const Raw& r : kept) {
    double east = r.x, north = r.y;
    if (opt.lonLat && !used->forward(r.x, r.y, east, north)) {
      c.leaveOut(Skip::NotProjected, r.line);
      continue;
    }
    // Whole centimetres; the program reads them with implied decimals. (The product's one
    // rounding is far below the half centimetre of the second.)
    const double e = std::round(east * 100.0), no = std::round(north * 100.0);
    if (!(e <= MAXEAST && e >= MINEAST && no <= MAXNORTH && no >= MINNORTH)) {
      c.leaveOut(Skip::OutOfRange, r.line);
      continue;
    }
    // A UTM easting lies within 1 000 km of the zone's false origin and a northing within
    // 10 000 km: a coordinate beyond is another column, another unit or another system.
    if (!opt.lonLat && (east < 0.0 || east > 1.0e6 || north < 0.0 || north > 1.0e7) &&
        a.outsideUtm++ == 0)
      a.outsideUtmLine = r.line;
    if (utm) {
      const UtmZone own = zoneOf(r.x, r.y);
      // The hemisphere only moves the false northing; another zone distorts.
      if (own.zone != a.proj.zone.zone) ++a.otherZone;
    }
    // With several offsets the dates are those of one clock, the animal's first; a day then
    // begins dayStart hours after that clock's midnight.
    const std::array<int, 3> ymd =
        mixed && r.when.timed && r.when.zoned
            ? dateAt(r.when.at - opt.dayStart * 3600LL * 1000000LL, *a.datesAt)
            : fixDate(r.when, opt.dayStart);
    a.fixes.push_back(Fix{ymd[1], ymd[2], ymd[0], static_cast<long>(no), static_cast<long>(e)});
    points.emplace_back(e / 100.0, no / 100.0);
  }
  a.area = hullArea(std::move(points));
  return true;
}

}  // namespace rb::prep
