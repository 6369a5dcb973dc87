/*
 * Turns the records exchanged with the solid engine into JSON values and back, so that both
 * processes agree on field names and number types. Curves carry a "type" tag, written by a visitor
 * and read back by a chain of comparisons. Mesh arrays pass through wire::packArray and
 * wire::unpackArray as raw bytes, so the element type must match on both sides. Most readers use
 * at(), which throws on an absent field, and only fields read with value(), find() or contains()
 * are optional. A renamed key therefore has to change in the writer and its reader together.
 */
#include "tessaro/solid-protocol/records.h"

#include <cmath>

#include "tessaro/solid-protocol/wire.h"

namespace tessaro {

using nlohmann::json;

json toJson(const Point3& v) {
  return json::array({v.x, v.y, v.z});
}

json toJson(const PlacedShape& p) {
  return {{"brep", p.brep.get()}, {"m", p.m.m}};
}

json toJson(const std::vector<PlacedShape>& list) {
  json out = json::array();
  for (const auto& p : list) out.push_back(toJson(p));
  return out;
}

// The BREP text is required, but the matrix is optional: without a list of exactly 16 numbers
// under "m" the shape keeps the identity placement.
PlacedShape placedFromJson(const json& j) {
  PlacedShape p{j.at("brep").get<std::string>(), Matrix4::identity()};
  if (const auto m = j.find("m"); m != j.end() && m->is_array() && m->size() == 16)
    for (int i = 0; i < 16; ++i) p.m[i] = (*m)[std::size_t(i)].get<double>();
  return p;
}

namespace {

json points(const std::vector<Point3>& pts) {
  json out = json::array();
  for (const auto& p : pts) out.push_back(toJson(p));
  return out;
}

// One overload per alternative of CurveSpec, so std::visit stops compiling when an alternative has
// none. CurveArc3 and CurveArc both write the tag "arc", and only the key "mid" tells them apart
// on reading, so CurveArc must not gain a key of that name.
struct ToJson {
  json operator()(const CurveLine& c) const {
    return {{"type", "line"}, {"a", toJson(c.a)}, {"b", toJson(c.b)}};
  }
  json operator()(const CurveArc3& c) const {
    return {{"type", "arc"}, {"a", toJson(c.a)}, {"mid", toJson(c.mid)}, {"b", toJson(c.b)}};
  }
  json operator()(const CurveCircle& c) const {
    return {{"type", "circle"}, {"c", toJson(c.c)}, {"normal", toJson(c.normal)}, {"r", c.r}};
  }
  json operator()(const CurveArc& c) const {
    return {{"type", "arc"}, {"c", toJson(c.c)}, {"normal", toJson(c.normal)},
            {"r", c.r},      {"a", toJson(c.a)}, {"b", toJson(c.b)}};
  }
  json operator()(const CurveEllipse& c) const {
    return {{"type", "ellipse"},
            {"c", toJson(c.c)},
            {"normal", toJson(c.normal)},
            {"major", toJson(c.major)},
            {"ratio", c.ratio},
            {"start", c.start},
            {"end", c.end}};
  }
  json operator()(const CurveSpline& c) const {
    return {{"type", "spline"}, {"points", points(c.points)}, {"closed", c.closed}};
  }
  json operator()(const CurvePolyline& c) const {
    return {{"type", "polyline"}, {"points", points(c.points)}, {"closed", c.closed}};
  }
};

std::vector<Point3> pointsFrom(const json& j) {
  std::vector<Point3> out;
  for (const json& p : j) out.push_back(vecFromJson(p));
  return out;
}

}  // namespace

// Takes the arc as running counterclockwise about the normal from a to b, and needs a unit normal
// perpendicular to the radius. With centre 0, normal +z, a = (1,0,0) and b = (0,1,0), the sweep is
// 90 degrees and the result (0.707, 0.707, 0). With b = (0,-1,0) the sweep is 270 degrees and the
// result (-0.707, 0.707, 0).
Point3 arcMiddle(const CurveArc& c) {
  // The start point turned by half the sweep about the normal.
  const double ax = c.a.x - c.c.x, ay = c.a.y - c.c.y, az = c.a.z - c.c.z;
  const double bx = c.b.x - c.c.x, by = c.b.y - c.c.y, bz = c.b.z - c.c.z;
  const Point3& n = c.normal;
  // The normal crossed with the start radius: that radius turned a quarter about the normal, the
  // second axis for the rotation below.
  const double cx = n.y * az - n.z * ay, cy = n.z * ax - n.x * az, cz = n.x * ay - n.y * ax;
  // The triple product (a x b) . n gives the sine part of the angle with its sign, and the dot
  // product the cosine part. Both carry the same factor of the two radii, which atan2 cancels.
  const double cross =
      (ay * bz - az * by) * n.x + (az * bx - ax * bz) * n.y + (ax * by - ay * bx) * n.z;
  const double dot = ax * bx + ay * by + az * bz;
  double sweep = std::atan2(cross, dot);
  // atan2 answers within -pi to pi, so a negative angle means the long way round. Coinciding ends
  // give 0, which becomes a full turn, and the middle is then the point opposite the start.
  if (sweep <= 0) sweep += 2 * M_PI;
  const double h = sweep / 2, co = std::cos(h), si = std::sin(h);
  return {c.c.x + ax * co + cx * si, c.c.y + ay * co + cy * si, c.c.z + az * co + cz * si};
}

json toJson(const CurveSpec& c) {
  return std::visit(ToJson{}, c);
}

json toJson(const std::vector<CurveSpec>& list) {
  json out = json::array();
  for (const auto& c : list) out.push_back(toJson(c));
  return out;
}

// Accepts {x, y, z} with absent members as 0, or a list whose third number may be left out: [3, 4]
// reads as (3, 4, 0). A list with fewer than two numbers throws.
Point3 vecFromJson(const json& j) {
  if (j.is_object()) return {j.value("x", 0.0), j.value("y", 0.0), j.value("z", 0.0)};
  return {j.at(0).get<double>(), j.at(1).get<double>(), j.size() > 2 ? j[2].get<double>() : 0.0};
}

// Throws on an unknown tag or an absent required field, so no half-filled curve is returned.
CurveSpec curveFromJson(const json& j) {
  const std::string type = j.at("type").get<std::string>();
  if (type == "line") return CurveLine{vecFromJson(j.at("a")), vecFromJson(j.at("b"))};
  if (type == "circle")
    return CurveCircle{vecFromJson(j.at("c")), vecFromJson(j.at("normal")),
                       j.at("r").get<double>()};
  // Has to come before the plain "arc" case, which would otherwise ask a three-point arc for a
  // centre it does not have.
  if (type == "arc" && j.contains("mid"))
    return CurveArc3{vecFromJson(j.at("a")), vecFromJson(j.at("mid")), vecFromJson(j.at("b"))};
  if (type == "arc")
    return CurveArc{vecFromJson(j.at("c")), vecFromJson(j.at("normal")), j.at("r").get<double>(),
                    vecFromJson(j.at("a")), vecFromJson(j.at("b"))};
  // Without "start" and "end" the parameters run from 0 to 2 pi, a whole ellipse.
  if (type == "ellipse")
    return CurveEllipse{vecFromJson(j.at("c")),     vecFromJson(j.at("normal")),
                        vecFromJson(j.at("major")), j.at("ratio").get<double>(),
                        j.value("start", 0.0),      j.value("end", 2 * M_PI)};
  if (type == "spline") return CurveSpline{pointsFrom(j.at("points")), j.value("closed", false)};
  if (type == "polyline")
    return CurvePolyline{pointsFrom(j.at("points")), j.value("closed", false)};
  throw std::invalid_argument("unknown curve type " + type);
}

std::vector<CurveSpec> curvesFromJson(const json& j) {
  std::vector<CurveSpec> out;
  for (const json& c : j) out.push_back(curveFromJson(c));
  return out;
}

json toJson(const SolidView& v) {
  return {{"edgePoints", wire::packArray(v.edgePoints)},
          {"edgeStarts", wire::packArray(v.edgeStarts)},
          {"positions", wire::packArray(v.positions)},
          {"normals", wire::packArray(v.normals)},
          {"indices", wire::packArray(v.indices)},
          {"faceStarts", wire::packArray(v.faceStarts)},
          {"box", {{"min", toJson(v.boxMin)}, {"max", toJson(v.boxMax)}}},
          {"volume", v.volume}};
}

// The packed bytes do not say what they hold, so each type here must equal the vector's element
// type in the writer: 24 bytes are three doubles but six floats, and a mismatch would pass without
// an error.
SolidView solidViewFromJson(const json& j) {
  SolidView v;
  v.edgePoints = wire::unpackArray<double>(j.at("edgePoints"));
  v.edgeStarts = wire::unpackArray<std::int32_t>(j.at("edgeStarts"));
  v.positions = wire::unpackArray<float>(j.at("positions"));
  v.normals = wire::unpackArray<float>(j.at("normals"));
  v.indices = wire::unpackArray<std::uint32_t>(j.at("indices"));
  v.faceStarts = wire::unpackArray<std::int32_t>(j.at("faceStarts"));
  v.boxMin = vecFromJson(j.at("box").at("min"));
  v.boxMax = vecFromJson(j.at("box").at("max"));
  v.volume = j.at("volume").get<double>();
  return v;
}

json toJson(const FacetedMesh& m) {
  return {{"positions", wire::packArray(m.positions)}, {"indices", wire::packArray(m.indices)}};
}

FacetedMesh facetedFromJson(const json& j) {
  return FacetedMesh{wire::unpackArray<double>(j.at("positions")),
                     wire::unpackArray<std::uint32_t>(j.at("indices"))};
}

json toJson(const MassProps& m) {
  json out = {{"kind", m.kind},
              {"amount", m.amount},
              {"centroid", toJson(m.centroid)},
              {"inertia", m.inertia}};
  // The key is left out when there is no perimeter, and massPropsFromJson takes its absence as an
  // empty value.
  if (m.perimeter) out["perimeter"] = *m.perimeter;
  return out;
}

MassProps massPropsFromJson(const json& j) {
  MassProps m;
  m.kind = j.at("kind").get<std::string>();
  m.amount = j.at("amount").get<double>();
  m.centroid = vecFromJson(j.at("centroid"));
  const auto inertia = j.at("inertia").get<std::vector<double>>();
  // Copies at most nine entries. A shorter list leaves the remaining ones as MassProps initialises
  // them, and a longer one is cut.
  for (std::size_t i = 0; i < 9 && i < inertia.size(); ++i) m.inertia[i] = inertia[i];
  if (j.contains("perimeter")) m.perimeter = j["perimeter"].get<double>();
  return m;
}

json toJson(const ShapeCheck& c) {
  return {{"valid", c.valid},
          {"solids", c.solids},
          {"faces", c.faces},
          {"edges", c.edges},
          {"volume", c.volume}};
}

ShapeCheck checkFromJson(const json& j) {
  return ShapeCheck{j.at("valid").get<bool>(), j.at("solids").get<int>(), j.at("faces").get<int>(),
                    j.at("edges").get<int>(), j.at("volume").get<double>()};
}

json toJson(const std::vector<ImportedBody>& bodies) {
  json out = json::array();
  for (const ImportedBody& b : bodies)
    out.push_back({{"brep", b.brep}, {"origin", toJson(b.origin)}, {"solid", b.solid}});
  return out;
}

std::vector<ImportedBody> importedFromJson(const json& j) {
  std::vector<ImportedBody> out;
  for (const json& b : j)
    out.push_back(
        {b.at("brep").get<std::string>(), vecFromJson(b.at("origin")), b.at("solid").get<bool>()});
  return out;
}

}  // namespace tessaro
