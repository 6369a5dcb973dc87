// The records that travel between the program and the solid engine, and their one JSON form
// each (both sides read and write them through these functions).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaro/core/cow.h"
#include "tessaro/core/types.h"

namespace tessaro {

// A shape text placed by its matrix (a SOLID3D or REGION gives its `brep` and `m`).
struct PlacedShape {
  Cow<std::string> brep;
  Matrix4 m;
};

// Curves, as sent to the engine and as returned by it (world coordinates).
struct CurveLine {
  Point3 a, b;
};
struct CurveArc3 {  // sent: the arc through three points
  Point3 a, mid, b;
};
struct CurveCircle {
  Point3 c, normal;
  double r = 0;
};
struct CurveArc {  // returned: counter-clockwise about `normal` from a to b
  Point3 c, normal;
  double r = 0;
  Point3 a, b;
};
struct CurveEllipse {
  Point3 c, normal, major;
  double ratio = 1, start = 0, end = 0;
};
struct CurveSpline {  // sent: interpolating the points
  std::vector<Point3> points;
  bool closed = false;
};
struct CurvePolyline {  // returned for any other curve
  std::vector<Point3> points;
  bool closed = false;
};
using CurveSpec = std::variant<CurveLine, CurveArc3, CurveCircle, CurveArc, CurveEllipse,
                               CurveSpline, CurvePolyline>;

// The display mesh of a shape.
struct SolidView {
  std::vector<double> edgePoints;        // x, y, z of every edge polyline
  std::vector<std::int32_t> edgeStarts;  // first point of each edge
  std::vector<float> positions, normals;
  std::vector<std::uint32_t> indices;
  std::vector<std::int32_t> faceStarts;  // first triangle of each face
  Point3 boxMin{}, boxMax{};
  double volume = 0;
};

struct FacetedMesh {
  std::vector<double> positions;
  std::vector<std::uint32_t> indices;
};

struct MassProps {
  std::string kind;  // "solid" or "region"
  double amount = 0;
  Point3 centroid{};
  std::array<double, 9> inertia{};
  std::optional<double> perimeter;
};

struct ShapeCheck {
  bool valid = false;
  int solids = 0, faces = 0, edges = 0;
  double volume = 0;
};

struct ImportedBody {
  std::string brep;
  Point3 origin{};
  bool solid = false;
};

// JSON forms used on the wire. Points are [x, y, z] lists (objects {x, y, z} are read too);
// numeric arrays of meshes are CBOR byte strings (wire::packArray).
nlohmann::json toJson(const Point3& v);
Point3 vecFromJson(const nlohmann::json& j);
nlohmann::json toJson(const PlacedShape& p);
nlohmann::json toJson(const std::vector<PlacedShape>& list);
PlacedShape placedFromJson(const nlohmann::json& j);
// A returned arc travels as itself ({c, normal, r, a, b}); the worker builds it through
// arcMiddle, like an arc through three points.
nlohmann::json toJson(const CurveSpec& c);
nlohmann::json toJson(const std::vector<CurveSpec>& list);
CurveSpec curveFromJson(const nlohmann::json& j);
std::vector<CurveSpec> curvesFromJson(const nlohmann::json& j);
Point3 arcMiddle(const CurveArc& arc);
nlohmann::json toJson(const SolidView& v);
SolidView solidViewFromJson(const nlohmann::json& j);
nlohmann::json toJson(const FacetedMesh& m);
FacetedMesh facetedFromJson(const nlohmann::json& j);
nlohmann::json toJson(const MassProps& m);
MassProps massPropsFromJson(const nlohmann::json& j);
nlohmann::json toJson(const ShapeCheck& c);
ShapeCheck checkFromJson(const nlohmann::json& j);
nlohmann::json toJson(const std::vector<ImportedBody>& bodies);
std::vector<ImportedBody> importedFromJson(const nlohmann::json& j);

}  // namespace tessaro
