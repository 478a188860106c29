// Longitude and latitude (WGS 84, degrees) to UTM easting and northing (metres).
#pragma once

#include <map>
#include <memory>
#include <string>

namespace rb::prep {

struct UtmZone {
  int zone = 0;  // 1 to 60
  bool south = false;
  // "EPSG:326zz" for the northern hemisphere, "EPSG:327zz" for the southern.
  std::string epsg() const;
  // "31N"
  std::string name() const;
};

// The zone a fix lies in: six-degree bands from 180 W, with the widened zone 32 of southern
// Norway and the four zones of Svalbard; the hemisphere by the sign of the latitude.
UtmZone zoneOf(double lon, double lat);

// Where one animal's fixes are projected: a UTM zone, or a Lambert azimuthal equal-area
// projection centred on the animal (WGS 84, metres).
struct Projection {
  bool equalArea = false;
  UtmZone zone;               // UTM
  double lon0 = 0, lat0 = 0;  // equal-area: the centre, degrees
  // "UTM zone 31N (EPSG:32631)", "equal-area centred on 45.12345 N 7.65432 E".
  std::string name() const;
};

// One transformation, kept for one animal. Without PROJ it cannot be opened.
class Projector {
 public:
  Projector() = default;
  Projector(const Projector&) = delete;
  Projector& operator=(const Projector&) = delete;
  ~Projector();

  // False with the reason when the transformation cannot be set up.
  bool open(const UtmZone& zone, std::string& why);
  bool open(const Projection& p, std::string& why);
  // False when the point cannot be projected.
  bool forward(double lon, double lat, double& east, double& north) const;

 private:
  void close();
  bool openTo(const std::string& target, std::string& why);
  void* ctx_ = nullptr;  // PJ_CONTEXT
  void* pj_ = nullptr;   // PJ, normalised to longitude first
};

// The UTM transformations of a conversion, each set up once however many animals it serves
// (setting one up costs far more than projecting an animal's fixes).
class ProjectorCache {
 public:
  // The transformation into the zone; null with the reason when it cannot be set up.
  const Projector* utm(const UtmZone& zone, std::string& why);

 private:
  std::map<std::string, std::unique_ptr<Projector>> byZone_;
};

}  // namespace rb::prep
