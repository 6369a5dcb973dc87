// Conversions between longitude and latitude and the UTM zones, through PROJ, and the rules
// that choose the zone of new geodata.
#pragma once

#include <vector>

#include "tessaro/core/types.h"
#include "tessaro/gis/epsg.h"

namespace tessaro::geodata {

// Converts points (x = longitude or easting, y = latitude or northing; z unchanged) from one
// EPSG code to another. The identity when both are geographic or both the same UTM zone;
// otherwise PROJ's transformation between the two systems. Throws DocumentError
// "No se puede pasar de {from} a {to}: solo longitud y latitud y UTM." for other codes.
std::vector<Point3> convertPoints(const std::vector<Point3>& points, int from, int to);
Point2 convertPoint(Point2 p, int from, int to);
bool canConvert(int from, int to);

// The zone of a point for new geodata: ETRS89 in Europe (latitude 27°–72°, longitude
// −32°–45°), otherwise WGS84 north or south.
int zoneForPoint(double lon, double lat);
// The cadastre's zone: 32628 in the Canary Islands, else 25829, 25830 or 25831.
int cadastreZone(double lon, double lat);

// "ETRS89 UTM huso 30" for the four cadastre codes; none for others.
std::optional<std::string> cadastreZoneName(int epsg);

}  // namespace tessaro::geodata
