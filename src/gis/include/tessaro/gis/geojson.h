// GeoJSON (RFC 7946) files read into features and written from them.
#pragma once

#include <string>
#include <string_view>

#include "tessaro/gis/feature.h"

namespace tessaro::gis {

// Features of a FeatureCollection, a Feature or a bare geometry; the system from the `crs`
// member (4326 by default). Throws GisError "El archivo no es un GeoJSON válido." or
// "El GeoJSON no tiene puntos, líneas ni polígonos.".
FileSet readGeoJson(std::string_view text, std::string name);

// A FeatureCollection named `name` of features in longitude and latitude: x and y to 8
// decimals, z to 3 and left out when 0; polygons as outer rings (counter-clockwise) with
// their holes (clockwise), closed.
std::string writeGeoJson(const std::string& name, const std::vector<Feature>& features);

}  // namespace tessaro::gis
