// The solid engine's records.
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

#include "tessaro/base/errors.h"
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

// A refusal of the engine (its message is the final Spanish sentence) or a failure of it.
class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The pending operation was cancelled (Esc): message "*Cancelar*". Commands treat it as a
// cancelled command.
class EngineCancelled : public std::runtime_error, public Cancellation {
 public:
  EngineCancelled();
};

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

// JSON forms used on the wire.
FacetedMesh facetedFromJson(const nlohmann::json& j);
nlohmann::json toJson(const Point3& v);
nlohmann::json toJson(const PlacedShape& p);
nlohmann::json toJson(const std::vector<PlacedShape>& list);
nlohmann::json toJson(const CurveSpec& c);
nlohmann::json toJson(const std::vector<CurveSpec>& list);
Point3 vecFromJson(const nlohmann::json& j);
CurveSpec curveFromJson(const nlohmann::json& j);
std::vector<CurveSpec> curvesFromJson(const nlohmann::json& j);

}  // namespace tessaro
