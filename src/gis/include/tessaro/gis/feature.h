// GIS features: points, lines and polygons with their attributes, as GIS files hold them.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessaro/core/entity.h"

namespace tessaro::gis {

enum class FeatureKind { Point, Line, Polygon };

struct GisPoint {
  double x = 0;
  double y = 0;
  std::optional<double> z;
  bool operator==(const GisPoint&) const = default;
};
using Part = std::vector<GisPoint>;

struct Feature {
  FeatureKind kind = FeatureKind::Point;
  std::vector<Part> parts;  // polygons: each part is a ring; points: one point each
  ObjectData props;         // attributes in their order
};

// The features of one file (or shapefile set) and its EPSG code, when known.
struct FileSet {
  std::string name;
  std::vector<Feature> features;
  std::optional<int> epsg;
};

// A file that cannot be read; the message is the Spanish reason.
class GisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The value of a property, or null when the feature has none of that key.
const DataValue* findProp(const ObjectData& props, std::string_view key);
// Empty: null, missing or an empty text.
bool isEmptyValue(const DataValue* v);
// The text of a value: numbers in their shortest form, booleans "true"/"false".
std::string valueText(const DataValue& v);

// Removes consecutive repeated points and, for rings, the points repeating the first at
// the end.
Part withoutRepeats(Part part, bool ring);

// Rings whose first point lies inside another ring of the same feature are holes (even-odd
// nesting depth); the result gives, for each ring, its outer ring (itself for outer rings).
std::vector<std::size_t> ringOwners(const std::vector<Part>& rings);
double ringArea(const Part& ring);  // signed, counter-clockwise positive

}  // namespace tessaro::gis
