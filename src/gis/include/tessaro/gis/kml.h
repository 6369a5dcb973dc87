// KML files read into features and written from them (longitude and latitude).
#pragma once

#include <string>
#include <string_view>

#include "tessaro/gis/feature.h"

namespace tessaro::gis {

// Each placemark's points, lines and polygon rings, with the properties `name`,
// `description`, `folder` (the folder names joined by " / ") and its extended data. Throws
// GisError "El archivo no es un KML." or "El KML no tiene puntos, líneas ni polígonos.".
FileSet readKml(std::string_view text, std::string name);

// A document named `name` with the placemarks in folders by their `capa` property.
std::string writeKml(const std::string& name, const std::vector<Feature>& features);

}  // namespace tessaro::gis
