// Every conversion goes through PROJ's database of EPSG systems; one transformation object
// is kept per pair of codes.
#include "tessaro/geodata/coordinates.h"

#include <proj.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "tessaro/base/i18n.h"
#include "tessaro/core/document_error.h"

namespace tessaro::geodata {

// The zone names are translated when cadastreZoneName runs, and the refusal when refuse throws;
// the keys must stay equal to the strings used there.
TESSARO_TRANSLATIONS(geodataCoordinates,
                     {
                         {"No se puede pasar de {from} a {to}: solo longitud y latitud y UTM.",
                          "Cannot convert from {from} to {to}: only longitude and latitude and "
                          "UTM."},
                         {"ETRS89 UTM huso 29", "ETRS89 UTM zone 29"},
                         {"ETRS89 UTM huso 30", "ETRS89 UTM zone 30"},
                         {"ETRS89 UTM huso 31", "ETRS89 UTM zone 31"},
                         {"REGCAN95 UTM huso 28 (Canarias)",
                          "REGCAN95 UTM zone 28 (Canary Islands)"},
                     });

namespace {

// The two families of systems accepted here: geographic ones and UTM zones. Other projected
// systems are refused even if PROJ could handle them.
bool known(int c) {
  return gis::isGeographic(c) || gis::utmZoneOf(c).has_value();
}

// Pairs whose coordinates are passed on unchanged. Two geographic systems count as equal, and so
// do two UTM codes with the same zone and hemisphere, whatever their datum: 25830 and 32630 both
// mean zone 30 north, so no datum shift is applied.
bool identity(int from, int to) {
  if (from == to) return true;
  if (gis::isGeographic(from) && gis::isGeographic(to)) return true;
  const auto a = gis::utmZoneOf(from), b = gis::utmZoneOf(to);
  return a && b && a->zone == b->zone && a->south == b->south;
}

// PROJ's transformations by pair of codes, axis order (longitude, latitude) / (east, north).
class Transforms {
 public:
  // The transformations were created in the context, so they are destroyed before it.
  ~Transforms() {
    for (auto& [key, pj] : cache_) proj_destroy(pj);
    if (ctx_) proj_context_destroy(ctx_);
  }
  // The caller must hold mutex(), because this fills the cache and may create the context. Returns
  // null when PROJ cannot build the pair. The pointer stays owned by the cache and must not be
  // destroyed by the caller.
  PJ* get(int from, int to) {
    if (!ctx_) ctx_ = proj_context_create();
    auto it = cache_.find({from, to});
    if (it != cache_.end()) return it->second;
    PJ* raw = proj_create_crs_to_crs(ctx_, ("EPSG:" + std::to_string(from)).c_str(),
                                     ("EPSG:" + std::to_string(to)).c_str(), nullptr);
    // EPSG defines many geographic systems with latitude first; normalising makes x the longitude
    // or easting on both sides. It returns a new object, which is why raw is destroyed straight
    // afterwards.
    PJ* norm = raw ? proj_normalize_for_visualization(ctx_, raw) : nullptr;
    if (raw) proj_destroy(raw);
    // A failure is stored as null too, so the same impossible pair is not tried again.
    cache_[{from, to}] = norm;
    return norm;
  }
  std::mutex& mutex() { return m_; }

 private:
  PJ_CONTEXT* ctx_ = nullptr;
  std::map<std::pair<int, int>, PJ*> cache_;
  std::mutex m_;
};

// Created on first use and shared by the whole process; the language guarantees that concurrent
// first calls build it once.
Transforms& transforms() {
  static Transforms t;
  return t;
}

[[noreturn]] void refuse(int from, int to) {
  throw DocumentError(t("No se puede pasar de {from} a {to}: solo longitud y latitud y UTM.",
                        {{"from", gis::describeSystem(from)}, {"to", gis::describeSystem(to)}}));
}

}  // namespace

bool canConvert(int from, int to) {
  return known(from) && known(to);
}

// The support check comes before the identity shortcut, so an unsupported code is refused even
// when from and to are equal. Results keep the order and number of the points.
std::vector<Point3> convertPoints(const std::vector<Point3>& points, int from, int to) {
  if (!canConvert(from, to)) refuse(from, to);
  if (identity(from, to)) return points;
  Transforms& all = transforms();
  // Held through the loop as well as the lookup, since the transformation object and its context
  // are shared and PROJ does not allow two threads to use them at once.
  std::lock_guard<std::mutex> lock(all.mutex());
  PJ* pj = all.get(from, to);
  if (!pj) refuse(from, to);
  std::vector<Point3> out;
  out.reserve(points.size());
  for (const Point3& p : points) {
    // The height is left out of the transformation and copied from the input, so a change of
    // system never alters z.
    const PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(p.x, p.y, 0, 0));
    out.push_back({c.xy.x, c.xy.y, p.z});
  }
  return out;
}

// Takes the lock and looks up the pair on each call that needs PROJ; for many points, one call to
// convertPoints does that once.
Point2 convertPoint(Point2 p, int from, int to) {
  const Point3 q = convertPoints({{p.x, p.y, 0}}, from, to).front();
  return {q.x, q.y};
}

int zoneForPoint(double lon, double lat) {
  // Zones are 6 degrees wide, counted from -180. For lon = -3.7, 176.3 / 6 = 29.38, floor 29, plus
  // 1 gives 30. Longitude 180 would give 61, which the clamp brings back to 60.
  const int zone = std::clamp(static_cast<int>(std::floor((lon + 180) / 6)) + 1, 1, 60);
  // Inside this box the ETRS89 codes are used: zone 30 becomes 25830. Elsewhere the WGS 84 codes
  // apply, so lon = 151, lat = -33 gives 32700 + 56 = 32756.
  if (lat >= 27 && lat <= 72 && lon >= -32 && lon <= 45) return 25800 + zone;
  return (lat >= 0 ? 32600 : 32700) + zone;
}

int cadastreZone(double lon, double lat) {
  // Latitude has to be tested first: a point in the Canary Islands such as lon = -15.4, lat = 28.1
  // would otherwise satisfy lon < -6 and get 25829.
  if (lat < 31) return 32628;
  if (lon < -6) return 25829;
  if (lon < 0) return 25830;
  return 25831;
}

// Also serves as the test for a cadastre zone: gmlImport remembers a file's system only if this
// returns a name.
std::optional<std::string> cadastreZoneName(int epsg) {
  switch (epsg) {
    case 25829:
      return t("ETRS89 UTM huso 29");
    case 25830:
      return t("ETRS89 UTM huso 30");
    case 25831:
      return t("ETRS89 UTM huso 31");
    case 32628:
      return t("REGCAN95 UTM huso 28 (Canarias)");
    default:
      return std::nullopt;
  }
}

}  // namespace tessaro::geodata
