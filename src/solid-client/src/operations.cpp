// The typed operations of SolidEngine: arguments to JSON, replies to records.
#include "tessaro/solid-client/client.h"
#include "tessaro/solid-client/wire.h"

namespace tessaro {

namespace {

Json ints(const std::vector<int>& v) { return Json(v); }

Pending<std::string> text(Pending<Json> p) {
  return p.then([](const Json& j) { return j.get<std::string>(); });
}

std::optional<std::string> optionalText(const Json& j) {
  if (j.is_string()) return j.get<std::string>();
  return std::nullopt;
}

Json plane(const SolidVec& origin, const SolidVec& normal) {
  return {{"origin", toJson(origin)}, {"normal", toJson(normal)}};
}

}  // namespace

Pending<std::string> SolidEngine::primitive(const Json& spec) { return text(call("primitive", {spec})); }

Pending<std::string> SolidEngine::region(const std::vector<CurveSpec>& curves, const SolidVec& normal) {
  return text(call("region", {toJson(curves), toJson(normal)}));
}

Pending<Json> SolidEngine::planar(const std::string& shape) { return call("planar", {shape}); }

Pending<std::string> SolidEngine::extrude(const std::string& shape, const SolidVec& vector, double draftDeg) {
  return text(call("extrude", {shape, toJson(vector), draftDeg}));
}

Pending<Json> SolidEngine::until(const std::string& profile, const SolidVec& vector, double draftDeg,
                                 const std::vector<PlacedShape>& targets, bool keepInside) {
  return call("until", {profile, toJson(vector), draftDeg, toJson(targets), keepInside});
}

Pending<std::string> SolidEngine::revolve(const std::string& shape, const SolidVec& point, const SolidVec& direction,
                                          double angleDeg, std::optional<double> startDeg) {
  Json args = {shape, {{"point", toJson(point)}, {"direction", toJson(direction)}}, angleDeg};
  if (startDeg) args.push_back(*startDeg);
  return text(call("revolve", std::move(args)));
}

Pending<std::string> SolidEngine::sweep(const std::string& profile, const std::vector<CurveSpec>& path,
                                        const Json& options) {
  return text(call("sweep", {profile, toJson(path), options.is_null() ? Json::object() : options}));
}

Pending<std::optional<std::string>> SolidEngine::boolean(const std::string& kind, const std::string& base,
                                                         const std::vector<PlacedShape>& others) {
  return call("boolean", {kind, base, toJson(others)}).then(optionalText);
}

Pending<std::string> SolidEngine::fillet(const std::string& shape, const std::vector<int>& edges, double radius) {
  return text(call("fillet", {shape, ints(edges), radius}));
}

Pending<std::string> SolidEngine::chamfer(const std::string& shape, const std::vector<int>& edges, double d1, double d2) {
  return text(call("chamfer", {shape, ints(edges), d1, d2}));
}

Pending<std::string> SolidEngine::filletVariable(const std::string& shape, const Json& radii) {
  return text(call("filletVariable", {shape, radii}));
}

Pending<std::string> SolidEngine::chamferAngle(const std::string& shape, const std::vector<int>& edges, double distance,
                                               double angleDeg, const std::vector<int>& referenceFaces) {
  return text(call("chamferAngle", {shape, ints(edges), distance, angleDeg, ints(referenceFaces)}));
}

Pending<std::vector<int>> SolidEngine::edgeChain(const std::string& shape, int edge) {
  return call("edgeChain", {shape, edge}).then([](const Json& j) { return j.get<std::vector<int>>(); });
}

Pending<Json> SolidEngine::edgeLoops(const std::string& shape, int edge) { return call("edgeLoops", {shape, edge}); }

Pending<Json> SolidEngine::faceAt(const std::string& shape, const SolidVec& origin, const SolidVec& dir) {
  return call("faceAt", {shape, {{"origin", toJson(origin)}, {"dir", toJson(dir)}}});
}

Pending<Json> SolidEngine::contact(const std::string& shape, const PlacedShape& sheet) {
  return call("contact", {shape, toJson(sheet)});
}

Pending<std::string> SolidEngine::pressPull(const std::string& shape, int face, double distance) {
  return text(call("pressPull", {shape, face, distance}));
}

Pending<std::string> SolidEngine::shell(const std::string& shape, const std::vector<int>& faces, double thickness) {
  return text(call("shell", {shape, ints(faces), thickness}));
}

Pending<std::string> SolidEngine::taper(const std::string& shape, const std::vector<int>& faces, double angleDeg,
                                        const SolidVec& pull, const SolidVec& planeOrigin, const SolidVec& planeNormal) {
  return text(call("taper", {shape, ints(faces), angleDeg, toJson(pull), plane(planeOrigin, planeNormal)}));
}

Pending<Json> SolidEngine::deleteFaces(const std::string& shape, const std::vector<int>& faces) {
  return call("deleteFaces", {shape, ints(faces)});
}

Pending<std::string> SolidEngine::offsetFaces(const std::string& shape, const std::vector<int>& faces, double distance) {
  return text(call("offsetFaces", {shape, ints(faces), distance}));
}

Pending<Json> SolidEngine::moveFaces(const std::string& shape, const std::vector<int>& faces, const SolidMatrix& m) {
  return call("moveFaces", {shape, ints(faces), Json(m)});
}

Pending<std::vector<std::string>> SolidEngine::separate(const std::string& shape) {
  return call("separate", {shape}).then([](const Json& j) { return j.get<std::vector<std::string>>(); });
}

Pending<Json> SolidEngine::clean(const std::string& shape) { return call("clean", {shape}); }

Pending<ShapeCheck> SolidEngine::check(const std::string& shape) {
  return call("check", {shape}).then([](const Json& j) {
    return ShapeCheck{j.at("valid").get<bool>(), j.at("solids").get<int>(), j.at("faces").get<int>(),
                      j.at("edges").get<int>(), j.at("volume").get<double>()};
  });
}

Pending<std::vector<CurveSpec>> SolidEngine::edges(const std::string& shape, std::optional<std::vector<int>> edgeSel,
                                                   std::optional<std::vector<int>> faceSel) {
  Json args = {shape};
  if (edgeSel || faceSel)
    args.push_back({{"edges", ints(edgeSel.value_or(std::vector<int>{}))},
                    {"faces", ints(faceSel.value_or(std::vector<int>{}))}});
  return call("edges", std::move(args)).then([](const Json& j) { return curvesFromJson(j); });
}

Pending<Json> SolidEngine::offsetFace(const std::string& shape, int face, double distance, bool roundCorners) {
  return call("offsetFace", {shape, face, distance, roundCorners});
}

Pending<double> SolidEngine::faceDistance(const std::string& shape, int face, const SolidVec& point) {
  return call("faceDistance", {shape, face, toJson(point)}).then([](const Json& j) { return j.get<double>(); });
}

Pending<std::string> SolidEngine::imprint(const std::string& shape, const std::vector<CurveSpec>& curves,
                                          const std::vector<PlacedShape>& others) {
  return text(call("imprint", {shape, toJson(curves), toJson(others)}));
}

Pending<Json> SolidEngine::areaAt(const std::vector<CurveSpec>& curves, const SolidVec& planeOrigin,
                                  const SolidVec& planeNormal, const SolidVec& point, const Json& face) {
  Json args = {toJson(curves), plane(planeOrigin, planeNormal), toJson(point)};
  if (!face.is_null()) args.push_back(face);
  return call("areaAt", std::move(args));
}

Pending<SolidView> SolidEngine::view(const std::string& shape) {
  return call("view", {shape}).then([](const Json& j) {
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

Pending<FacetedMesh> SolidEngine::faceted(const std::string& shape, double relativeDeflection) {
  return call("faceted", {shape, relativeDeflection}).then([](const Json& j) {
    return FacetedMesh{wire::unpackArray<double>(j.at("positions")), wire::unpackArray<std::uint32_t>(j.at("indices"))};
  });
}

Pending<std::string> SolidEngine::loft(const std::vector<std::vector<CurveSpec>>& sections, const Json& options) {
  Json list = Json::array();
  for (const auto& s : sections) list.push_back(toJson(s));
  return text(call("loft", {list, options.is_null() ? Json::object() : options}));
}

Pending<Json> SolidEngine::project(const std::vector<PlacedShape>& items, const SolidVec& dir, const SolidVec& xAxis,
                                   bool sources) {
  return call("project", {toJson(items), {{"dir", toJson(dir)}, {"xAxis", toJson(xAxis)}}, {{"sources", sources}}});
}

Pending<std::pair<std::optional<std::string>, std::optional<std::string>>> SolidEngine::slice(
    const std::string& shape, const SolidVec& planeOrigin, const SolidVec& planeNormal) {
  return call("slice", {shape, plane(planeOrigin, planeNormal)}).then([](const Json& j) {
    return std::make_pair(optionalText(j.at("front")), optionalText(j.at("back")));
  });
}

Pending<std::vector<std::vector<std::string>>> SolidEngine::section(const std::vector<PlacedShape>& items,
                                                                    const SolidVec& planeOrigin,
                                                                    const SolidVec& planeNormal) {
  return call("section", {toJson(items), plane(planeOrigin, planeNormal)}).then([](const Json& j) {
    return j.get<std::vector<std::vector<std::string>>>();
  });
}

Pending<MassProps> SolidEngine::massProps(const std::string& shape) {
  return call("massProps", {shape}).then([](const Json& j) {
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

Pending<std::string> SolidEngine::exportStep(const std::vector<PlacedShape>& items) {
  return text(call("exportStep", {toJson(items)}));
}

Pending<std::vector<ImportedBody>> SolidEngine::importStep(const std::string& fileBytes) {
  const std::vector<std::uint8_t> bytes(fileBytes.begin(), fileBytes.end());
  return call("importStep", {Json::binary(bytes)}).then([](const Json& j) {
    std::vector<ImportedBody> out;
    for (const Json& b : j)
      out.push_back({b.at("brep").get<std::string>(), vecFromJson(b.at("origin")), b.at("solid").get<bool>()});
    return out;
  });
}

Pending<std::string> SolidEngine::version() { return text(call("version", Json::array())); }

}  // namespace tessaro
