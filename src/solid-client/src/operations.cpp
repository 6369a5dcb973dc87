// The typed operations of SolidEngine: arguments to JSON, replies to records.
#include "tessaro/solid-client/client.h"
#include "tessaro/solid-client/wire.h"

namespace tessaro {

namespace {

Json ints(const std::vector<int>& v) {
  return Json(v);
}

std::string asText(const Json& j) {
  return j.get<std::string>();
}

std::optional<std::string> optionalText(const Json& j) {
  if (j.is_string()) return j.get<std::string>();
  return std::nullopt;
}

Json plane(const Point3& origin, const Point3& normal) {
  return {{"origin", toJson(origin)}, {"normal", toJson(normal)}};
}

}  // namespace

Completion<std::string> SolidEngine::primitive(const Json& spec) {
  return request<std::string>("primitive", Json::array({spec}), asText);
}

Completion<std::string> SolidEngine::region(const std::vector<CurveSpec>& curves,
                                            const Point3& normal) {
  return request<std::string>("region", {toJson(curves), toJson(normal)}, asText);
}

Completion<Json> SolidEngine::planar(const std::string& shape) {
  return call("planar", Json::array({shape}));
}

Completion<std::string> SolidEngine::extrude(const std::string& shape, const Point3& vector,
                                             double draftDeg) {
  return request<std::string>("extrude", {shape, toJson(vector), draftDeg}, asText);
}

Completion<Json> SolidEngine::until(const std::string& profile, const Point3& vector,
                                    double draftDeg, const std::vector<PlacedShape>& targets,
                                    bool keepInside) {
  return call("until", {profile, toJson(vector), draftDeg, toJson(targets), keepInside});
}

Completion<std::string> SolidEngine::revolve(const std::string& shape, const Point3& point,
                                             const Point3& direction, double angleDeg,
                                             std::optional<double> startDeg) {
  Json args = {shape, {{"point", toJson(point)}, {"direction", toJson(direction)}}, angleDeg};
  if (startDeg) args.push_back(*startDeg);
  return request<std::string>("revolve", std::move(args), asText);
}

Completion<std::string> SolidEngine::sweep(const std::string& profile,
                                           const std::vector<CurveSpec>& path,
                                           const Json& options) {
  return request<std::string>(
      "sweep", {profile, toJson(path), options.is_null() ? Json::object() : options}, asText);
}

Completion<std::optional<std::string>> SolidEngine::boolean(
    const std::string& kind, const std::string& base, const std::vector<PlacedShape>& others) {
  return request<std::optional<std::string>>("boolean", {kind, base, toJson(others)}, optionalText);
}

Completion<std::string> SolidEngine::fillet(const std::string& shape, const std::vector<int>& edges,
                                            double radius) {
  return request<std::string>("fillet", {shape, ints(edges), radius}, asText);
}

Completion<std::string> SolidEngine::chamfer(const std::string& shape,
                                             const std::vector<int>& edges, double d1, double d2) {
  return request<std::string>("chamfer", {shape, ints(edges), d1, d2}, asText);
}

Completion<std::string> SolidEngine::filletVariable(const std::string& shape, const Json& radii) {
  return request<std::string>("filletVariable", {shape, radii}, asText);
}

Completion<std::string> SolidEngine::chamferAngle(const std::string& shape,
                                                  const std::vector<int>& edges, double distance,
                                                  double angleDeg,
                                                  const std::vector<int>& referenceFaces) {
  return request<std::string>(
      "chamferAngle", {shape, ints(edges), distance, angleDeg, ints(referenceFaces)}, asText);
}

Completion<std::vector<int>> SolidEngine::edgeChain(const std::string& shape, int edge) {
  return request<std::vector<int>>("edgeChain", {shape, edge},
                                   [](const Json& j) { return j.get<std::vector<int>>(); });
}

Completion<Json> SolidEngine::edgeLoops(const std::string& shape, int edge) {
  return call("edgeLoops", {shape, edge});
}

Completion<Json> SolidEngine::faceAt(const std::string& shape, const Point3& origin,
                                     const Point3& dir) {
  return call("faceAt", {shape, {{"origin", toJson(origin)}, {"dir", toJson(dir)}}});
}

Completion<Json> SolidEngine::contact(const std::string& shape, const PlacedShape& sheet) {
  return call("contact", {shape, toJson(sheet)});
}

Completion<std::string> SolidEngine::pressPull(const std::string& shape, int face,
                                               double distance) {
  return request<std::string>("pressPull", {shape, face, distance}, asText);
}

Completion<std::string> SolidEngine::shell(const std::string& shape, const std::vector<int>& faces,
                                           double thickness) {
  return request<std::string>("shell", {shape, ints(faces), thickness}, asText);
}

Completion<std::string> SolidEngine::taper(const std::string& shape, const std::vector<int>& faces,
                                           double angleDeg, const Point3& pull,
                                           const Point3& planeOrigin, const Point3& planeNormal) {
  return request<std::string>(
      "taper", {shape, ints(faces), angleDeg, toJson(pull), plane(planeOrigin, planeNormal)},
      asText);
}

Completion<Json> SolidEngine::deleteFaces(const std::string& shape, const std::vector<int>& faces) {
  return call("deleteFaces", {shape, ints(faces)});
}

Completion<std::string> SolidEngine::offsetFaces(const std::string& shape,
                                                 const std::vector<int>& faces, double distance) {
  return request<std::string>("offsetFaces", {shape, ints(faces), distance}, asText);
}

Completion<Json> SolidEngine::moveFaces(const std::string& shape, const std::vector<int>& faces,
                                        const Matrix4& m) {
  return call("moveFaces", {shape, ints(faces), Json(m.m)});
}

Completion<std::vector<std::string>> SolidEngine::separate(const std::string& shape) {
  return request<std::vector<std::string>>("separate", Json::array({shape}), [](const Json& j) {
    return j.get<std::vector<std::string>>();
  });
}

Completion<Json> SolidEngine::clean(const std::string& shape) {
  return call("clean", Json::array({shape}));
}

Completion<ShapeCheck> SolidEngine::check(const std::string& shape) {
  return request<ShapeCheck>("check", Json::array({shape}), [](const Json& j) {
    return ShapeCheck{j.at("valid").get<bool>(), j.at("solids").get<int>(),
                      j.at("faces").get<int>(), j.at("edges").get<int>(),
                      j.at("volume").get<double>()};
  });
}

Completion<std::vector<CurveSpec>> SolidEngine::edges(const std::string& shape,
                                                      std::optional<std::vector<int>> edgeSel,
                                                      std::optional<std::vector<int>> faceSel) {
  Json args = {shape};
  if (edgeSel || faceSel)
    args.push_back({{"edges", ints(edgeSel.value_or(std::vector<int>{}))},
                    {"faces", ints(faceSel.value_or(std::vector<int>{}))}});
  return request<std::vector<CurveSpec>>("edges", std::move(args),
                                         [](const Json& j) { return curvesFromJson(j); });
}

Completion<Json> SolidEngine::offsetFace(const std::string& shape, int face, double distance,
                                         bool roundCorners) {
  return call("offsetFace", {shape, face, distance, roundCorners});
}

Completion<double> SolidEngine::faceDistance(const std::string& shape, int face,
                                             const Point3& point) {
  return request<double>("faceDistance", {shape, face, toJson(point)},
                         [](const Json& j) { return j.get<double>(); });
}

Completion<std::string> SolidEngine::imprint(const std::string& shape,
                                             const std::vector<CurveSpec>& curves,
                                             const std::vector<PlacedShape>& others) {
  return request<std::string>("imprint", {shape, toJson(curves), toJson(others)}, asText);
}

Completion<Json> SolidEngine::areaAt(const std::vector<CurveSpec>& curves,
                                     const Point3& planeOrigin, const Point3& planeNormal,
                                     const Point3& point, const Json& face) {
  Json args = {toJson(curves), plane(planeOrigin, planeNormal), toJson(point)};
  if (!face.is_null()) args.push_back(face);
  return call("areaAt", std::move(args));
}

Completion<SolidView> SolidEngine::view(const std::string& shape) {
  return request<SolidView>("view", Json::array({shape}), [](const Json& j) {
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
  });
}

FacetedMesh facetedFromJson(const Json& j) {
  return FacetedMesh{wire::unpackArray<double>(j.at("positions")),
                     wire::unpackArray<std::uint32_t>(j.at("indices"))};
}

Completion<FacetedMesh> SolidEngine::faceted(const std::string& shape, double relativeDeflection) {
  return request<FacetedMesh>("faceted", {shape, relativeDeflection}, facetedFromJson);
}

Completion<std::string> SolidEngine::loft(const std::vector<std::vector<CurveSpec>>& sections,
                                          const Json& options) {
  Json list = Json::array();
  for (const auto& s : sections) list.push_back(toJson(s));
  return request<std::string>("loft", {list, options.is_null() ? Json::object() : options}, asText);
}

Completion<Json> SolidEngine::project(const std::vector<PlacedShape>& items, const Point3& dir,
                                      const Point3& xAxis, bool sources) {
  return call(
      "project",
      {toJson(items), {{"dir", toJson(dir)}, {"xAxis", toJson(xAxis)}}, {{"sources", sources}}});
}

Completion<std::pair<std::optional<std::string>, std::optional<std::string>>> SolidEngine::slice(
    const std::string& shape, const Point3& planeOrigin, const Point3& planeNormal) {
  return request<std::pair<std::optional<std::string>, std::optional<std::string>>>(
      "slice", {shape, plane(planeOrigin, planeNormal)}, [](const Json& j) {
        return std::make_pair(optionalText(j.at("front")), optionalText(j.at("back")));
      });
}

Completion<std::vector<std::vector<std::string>>> SolidEngine::section(
    const std::vector<PlacedShape>& items, const Point3& planeOrigin, const Point3& planeNormal) {
  return request<std::vector<std::vector<std::string>>>(
      "section", {toJson(items), plane(planeOrigin, planeNormal)},
      [](const Json& j) { return j.get<std::vector<std::vector<std::string>>>(); });
}

Completion<MassProps> SolidEngine::massProps(const std::string& shape) {
  return request<MassProps>("massProps", Json::array({shape}), [](const Json& j) {
    MassProps m;
    m.kind = j.at("kind").get<std::string>();
    m.amount = j.at("amount").get<double>();
    m.centroid = vecFromJson(j.at("centroid"));
    const auto inertia = j.at("inertia").get<std::vector<double>>();
    for (std::size_t i = 0; i < 9 && i < inertia.size(); ++i) m.inertia[i] = inertia[i];
    if (j.contains("perimeter")) m.perimeter = j["perimeter"].get<double>();
    return m;
  });
}

Completion<std::string> SolidEngine::exportStep(const std::vector<PlacedShape>& items) {
  return request<std::string>("exportStep", Json::array({toJson(items)}), asText);
}

Completion<std::vector<ImportedBody>> SolidEngine::importStep(const std::string& fileBytes) {
  const std::vector<std::uint8_t> bytes(fileBytes.begin(), fileBytes.end());
  return request<std::vector<ImportedBody>>(
      "importStep", Json::array({Json::binary(bytes)}), [](const Json& j) {
        std::vector<ImportedBody> out;
        for (const Json& b : j)
          out.push_back({b.at("brep").get<std::string>(), vecFromJson(b.at("origin")),
                         b.at("solid").get<bool>()});
        return out;
      });
}

Completion<std::string> SolidEngine::version() {
  return request<std::string>("version", Json::array(), asText);
}

}  // namespace tessaro
