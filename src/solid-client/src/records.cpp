/*
 * Converts points, placed shapes and curves between their C++ records and the JSON exchanged with
 * the solid engine. Writing a curve dispatches on the variant's alternative, while reading one
 * dispatches on its "type" text. The two directions are not exact mirrors: a CurveArc is written
 * as an arc through three points, so reading that JSON back yields a CurveArc3.
 */
#include "tessaro/solid-client/records.h"

#include <cmath>

namespace tessaro {

using nlohmann::json;

EngineCancelled::EngineCancelled() : std::runtime_error("*Cancelar*") {}

json toJson(const Point3& v) {
  return json::array({v.x, v.y, v.z});
}

json toJson(const PlacedShape& p) {
  return {{"brep", p.brep.get()}, {"m", p.m.m}};
}

json toJson(const std::vector<PlacedShape>& list) {
  // An explicit array, so that an empty list is written as [] and not as null.
  json out = json::array();
  for (const auto& p : list) out.push_back(toJson(p));
  return out;
}

namespace {

json points(const std::vector<Point3>& pts) {
  json out = json::array();
  for (const auto& p : pts) out.push_back(toJson(p));
  return out;
}

// Visitor for CurveSpec with one overload per alternative. A new curve type without an overload
// here fails to compile, but curveFromJson would silently read its JSON as a polyline until it
// gets a branch of its own.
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
    // Sent back to the engine as the arc through its ends and its middle point.
    const double ax = c.a.x - c.c.x, ay = c.a.y - c.c.y, az = c.a.z - c.c.z;
    const double bx = c.b.x - c.c.x, by = c.b.y - c.c.y, bz = c.b.z - c.c.z;
    // Must have unit length, or the rotation below moves the middle point off the circle.
    const Point3& n = c.normal;
    // Middle point: rotate a by half the sweep about the normal.
    const double cx = n.y * az - n.z * ay, cy = n.z * ax - n.x * az, cz = n.x * ay - n.y * ax;
    const double cross =
        (ay * bz - az * by) * n.x + (az * bx - ax * bz) * n.y + (ax * by - ay * bx) * n.z;
    const double dot = ax * bx + ay * by + az * bz;
    double sweep = std::atan2(cross, dot);
    // atan2 yields an angle up to half a turn either way, while the arc runs counter-clockwise.
    // For a = (1,0,0), b = (0,-1,0) about +z it gives -90 degrees, corrected to 270; half of that
    // is 135, so the middle is about (-0.71, 0.71, 0). Coinciding ends count as a full turn.
    if (sweep <= 0) sweep += 2 * M_PI;
    const double h = sweep / 2, co = std::cos(h), si = std::sin(h);
    const Point3 mid = {c.c.x + ax * co + cx * si, c.c.y + ay * co + cy * si,
                        c.c.z + az * co + cz * si};
    return {{"type", "arc"}, {"a", toJson(c.a)}, {"mid", toJson(mid)}, {"b", toJson(c.b)}};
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

json toJson(const CurveSpec& c) {
  return std::visit(ToJson{}, c);
}

json toJson(const std::vector<CurveSpec>& list) {
  json out = json::array();
  for (const auto& c : list) out.push_back(toJson(c));
  return out;
}

// A two-element list is a point with z = 0, so [3, 4] reads as (3, 4, 0). A shorter list throws.
Point3 vecFromJson(const json& j) {
  return {j.at(0).get<double>(), j.at(1).get<double>(), j.size() > 2 ? j[2].get<double>() : 0.0};
}

CurveSpec curveFromJson(const json& j) {
  const std::string type = j.at("type").get<std::string>();
  if (type == "line") return CurveLine{vecFromJson(j["a"]), vecFromJson(j["b"])};
  if (type == "circle")
    return CurveCircle{vecFromJson(j["c"]), vecFromJson(j["normal"]), j["r"].get<double>()};
  // Both arc forms share the type "arc", so the one with "mid" has to be tested first.
  if (type == "arc" && j.contains("mid"))
    return CurveArc3{vecFromJson(j["a"]), vecFromJson(j["mid"]), vecFromJson(j["b"])};
  if (type == "arc")
    return CurveArc{vecFromJson(j["c"]), vecFromJson(j["normal"]), j["r"].get<double>(),
                    vecFromJson(j["a"]), vecFromJson(j["b"])};
  if (type == "ellipse")
    return CurveEllipse{vecFromJson(j["c"]),      vecFromJson(j["normal"]), vecFromJson(j["major"]),
                        j["ratio"].get<double>(), j["start"].get<double>(), j["end"].get<double>()};
  if (type == "spline") return CurveSpline{pointsFrom(j["points"]), j.value("closed", false)};
  // Any other type name ends up here, and at throws if it has no "points".
  return CurvePolyline{pointsFrom(j.at("points")), j.value("closed", false)};
}

std::vector<CurveSpec> curvesFromJson(const json& j) {
  std::vector<CurveSpec> out;
  for (const json& c : j) out.push_back(curveFromJson(c));
  return out;
}

}  // namespace tessaro
