// The coordinate systems geodata uses, by EPSG code: the UTM zones (ETRS89, WGS84, SIRGAS
// 2000, REGCAN95) and the geographic (longitude and latitude) systems.
#pragma once

#include <optional>
#include <string>

namespace tessaro::gis {

enum class Datum { Etrs89, Wgs84, Sirgas2000, Regcan95 };

struct UtmZone {
  int zone = 30;
  bool south = false;
  Datum datum = Datum::Etrs89;
};

// 25828–25838, 32601–32660, 32701–32760, 31965–31985 and 4083.
std::optional<UtmZone> utmZoneOf(int epsg);
// 4326, 4258, 4674, 4081.
bool isGeographic(int epsg);

// "longitud y latitud (WGS84)", "UTM huso 30 (EPSG:25830)", "UTM huso 19 sur (EPSG:32719)",
// "EPSG:2062".
std::string describeSystem(int epsg);

}  // namespace tessaro::gis
