// Cadastral parcels, buildings and building parts read from the cadastre's INSPIRE GML
// (its web services' replies and its downloadable files).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/core/types.h"

namespace tessaro::geodata {

using Ring = std::vector<Point2>;

struct CadastralPolygon {
  Ring outer;
  std::vector<Ring> holes;
};

enum class CadastralKind { Parcel, Building, Part };

struct CadastralFeature {
  CadastralKind kind = CadastralKind::Parcel;
  std::string id;      // gml:id
  std::string refcat;  // cadastral reference
  std::vector<CadastralPolygon> polygons;
  std::string label;               // parcels
  std::optional<double> area;      // parcels (areaValue), buildings (officialArea)
  std::optional<Point2> refPoint;  // parcels
  std::optional<int> floorsAbove;  // buildings and parts
  std::optional<int> floorsBelow;  // parts
  std::string use;                 // buildings
};

struct CadastreGml {
  std::optional<int> epsg;
  std::vector<CadastralFeature> features;
};

// Throws DocumentError with the reason: a service exception ("El servicio del Catastro ha
// respondido con un error: …"), coordinates in degrees, or coordinates that are not numbers.
CadastreGml readCadastreGml(std::string_view text);

// The reference point of the first parcel of a reply in EPSG 4258 (latitude, then
// longitude in its pos, or the first posList), as longitude and latitude.
std::optional<Point2> referencePointInDegrees(std::string_view text);

// Reply text: strict UTF-8, else ISO-8859-1.
std::string decodeReply(std::string_view bytes);

// Area of the polygon: outer minus holes (plan, positive).
double polygonArea(const CadastralPolygon& p);
// The point where a polygon's label goes: the outer ring's centroid when it is inside the
// polygon, else the middle of the widest inside span of 9 horizontal lines.
Point2 interiorPoint(const CadastralPolygon& p);
// "IV -II": floors above in Roman numerals, and below with a minus sign; "" when none.
std::string floorsText(std::optional<int> above, std::optional<int> below);
std::string romanNumeral(int n);

}  // namespace tessaro::geodata
