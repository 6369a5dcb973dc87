// The typed operations of SolidEngine: arguments to JSON, replies to records.
#include "tessaro/solid-client/client.h"

namespace tessaro {

namespace {

// An empty vector becomes [] and not null, so an index list keeps its place and type among the
// arguments even when it selects nothing.
Json ints(const std::vector<int>& v) {
  return Json(v);
}

// Decoder for operations that must answer with text. get throws a type error when the reply is not
// a JSON string, null included, so operations that may end without a shape decode with
// optionalText instead.
std::string asText(const Json& j) {
  return j.get<std::string>();
}

// Maps any reply that is not a string, such as null, to an empty optional instead of throwing. An
// empty string still counts as a value.
std::optional<std::string> optionalText(const Json& j) {
  if (j.is_string()) return j.get<std::string>();
  return std::nullopt;
}

// Packs both points into one object, so a plane takes a single place in an argument list whichever
// operation uses it.
Json plane(const Point3& origin, const Point3& normal) {
  return {{"origin", toJson(origin)}, {"normal", toJson(normal)}};
}

}  // namespace

// Arguments travel as a positional JSON list, so their order is part of the wire form. Json::array
// makes spec the one element of that list; a plain {spec} may, depending on the compiler, become a
// copy of spec with no list around it.
Completion<std::string> SolidEngine::primitive(const Json& spec) {
  return request<std::string>(SolidMethod::Primitive, Json::array({spec}), asText);
}

// The curves stay together in a nested list, with the normal as second argument: two lines and an
// upward normal give [[{...}, {...}], [0, 0, 1]].
Completion<std::string> SolidEngine::region(const std::vector<CurveSpec>& curves,
                                            const Point3& normal) {
  return request<std::string>(SolidMethod::Region, {toJson(curves), toJson(normal)}, asText);
}

// Goes through call, so the caller gets the reply as plain Json; request would run a decoder over
// it first.
Completion<Json> SolidEngine::planar(const std::string& shape) {
  return call(SolidMethod::Planar, Json::array({shape}));
}

Completion<std::string> SolidEngine::extrude(const std::string& shape, const Point3& vector,
                                             double draftDeg) {
  return request<std::string>(SolidMethod::Extrude, {shape, toJson(vector), draftDeg}, asText);
}

// The targets carry their own placement matrices, while the profile is bare shape text. Nothing
// here is optional on the wire: a zero draft, an empty target list and a false keepInside are all
// still sent.
Completion<Json> SolidEngine::until(const std::string& profile, const Point3& vector,
                                    double draftDeg, const std::vector<PlacedShape>& targets,
                                    bool keepInside) {
  return call(SolidMethod::Until, {profile, toJson(vector), draftDeg, toJson(targets), keepInside});
}

Completion<std::string> SolidEngine::revolve(const std::string& shape, const Point3& point,
                                             const Point3& direction, double angleDeg,
                                             std::optional<double> startDeg) {
  // The axis is one object, so the list has three elements: shape, axis, angle.
  Json args = {shape, {{"point", toJson(point)}, {"direction", toJson(direction)}}, angleDeg};
  // The start angle is a trailing fourth argument, left out when unset. An explicit 0 is still
  // sent, so the two cases stay distinguishable in the request.
  if (startDeg) args.push_back(*startDeg);
  return request<std::string>(SolidMethod::Revolve, std::move(args), asText);
}

Completion<std::string> SolidEngine::sweep(const std::string& profile,
                                           const std::vector<CurveSpec>& path,
                                           const Json& options) {
  // Null options are replaced by {}, so the third argument is present even when the caller sets
  // nothing.
  return request<std::string>(SolidMethod::Sweep,
                              {profile, toJson(path), options.is_null() ? Json::object() : options},
                              asText);
}

// Decoded with optionalText because the result may hold no shape: a null reply gives an empty
// optional, not an exception. The base is bare text and only the other operands carry a matrix.
Completion<std::optional<std::string>> SolidEngine::boolean(
    const std::string& kind, const std::string& base, const std::vector<PlacedShape>& others) {
  return request<std::optional<std::string>>(SolidMethod::Boolean, {kind, base, toJson(others)},
                                             optionalText);
}

Completion<std::string> SolidEngine::fillet(const std::string& shape, const std::vector<int>& edges,
                                            double radius) {
  return request<std::string>(SolidMethod::Fillet, {shape, ints(edges), radius}, asText);
}

// The two distances are separate arguments, so an even chamfer still has to pass the same value
// twice.
Completion<std::string> SolidEngine::chamfer(const std::string& shape,
                                             const std::vector<int>& edges, double d1, double d2) {
  return request<std::string>(SolidMethod::Chamfer, {shape, ints(edges), d1, d2}, asText);
}

// radii is forwarded untouched as the second argument; its layout is neither checked nor changed
// here.
Completion<std::string> SolidEngine::filletVariable(const std::string& shape, const Json& radii) {
  return request<std::string>(SolidMethod::FilletVariable, {shape, radii}, asText);
}

Completion<std::string> SolidEngine::chamferAngle(const std::string& shape,
                                                  const std::vector<int>& edges, double distance,
                                                  double angleDeg,
                                                  const std::vector<int>& referenceFaces) {
  return request<std::string>(SolidMethod::ChamferAngle,
                              {shape, ints(edges), distance, angleDeg, ints(referenceFaces)},
                              asText);
}

// The braces give a list such as ["...", 5], although the first item is a string. The JSON library
// builds an object only when each element is itself a two-item list starting with a string, as in
// the key and value pairs of plane.
Completion<std::vector<int>> SolidEngine::edgeChain(const std::string& shape, int edge) {
  return request<std::vector<int>>(SolidMethod::EdgeChain, {shape, edge},
                                   [](const Json& j) { return j.get<std::vector<int>>(); });
}

Completion<Json> SolidEngine::edgeLoops(const std::string& shape, int edge) {
  return call(SolidMethod::EdgeLoops, {shape, edge});
}

// Origin and direction share one object, so the list has two elements. Its second key is "dir",
// not the "normal" that plane writes, so that helper does not fit here.
Completion<Json> SolidEngine::faceAt(const std::string& shape, const Point3& origin,
                                     const Point3& dir) {
  return call(SolidMethod::FaceAt, {shape, {{"origin", toJson(origin)}, {"dir", toJson(dir)}}});
}

// Only the sheet is sent with a matrix, as {brep, m}; the shape goes as bare text.
Completion<Json> SolidEngine::contact(const std::string& shape, const PlacedShape& sheet) {
  return call(SolidMethod::Contact, {shape, toJson(sheet)});
}

Completion<std::string> SolidEngine::pressPull(const std::string& shape, int face,
                                               double distance) {
  return request<std::string>(SolidMethod::PressPull, {shape, face, distance}, asText);
}

Completion<std::string> SolidEngine::shell(const std::string& shape, const std::vector<int>& faces,
                                           double thickness) {
  return request<std::string>(SolidMethod::Shell, {shape, ints(faces), thickness}, asText);
}

// Five arguments: the pull direction stands alone as a coordinate list, while the plane's origin
// and normal are folded into one object after it.
Completion<std::string> SolidEngine::taper(const std::string& shape, const std::vector<int>& faces,
                                           double angleDeg, const Point3& pull,
                                           const Point3& planeOrigin, const Point3& planeNormal) {
  return request<std::string>(
      SolidMethod::Taper,
      {shape, ints(faces), angleDeg, toJson(pull), plane(planeOrigin, planeNormal)}, asText);
}

Completion<Json> SolidEngine::deleteFaces(const std::string& shape, const std::vector<int>& faces) {
  return call(SolidMethod::DeleteFaces, {shape, ints(faces)});
}

Completion<std::string> SolidEngine::offsetFaces(const std::string& shape,
                                                 const std::vector<int>& faces, double distance) {
  return request<std::string>(SolidMethod::OffsetFaces, {shape, ints(faces), distance}, asText);
}

// The matrix is sent as the same value that toJson(PlacedShape) puts under "m", so both forms must
// change together.
Completion<Json> SolidEngine::moveFaces(const std::string& shape, const std::vector<int>& faces,
                                        const Matrix4& m) {
  return call(SolidMethod::MoveFaces, {shape, ints(faces), Json(m.m)});
}

// The reply is a list of shape texts. An empty list gives an empty vector; one element that is not
// a string makes the whole decode throw.
Completion<std::vector<std::string>> SolidEngine::separate(const std::string& shape) {
  return request<std::vector<std::string>>(
      SolidMethod::Separate, Json::array({shape}),
      [](const Json& j) { return j.get<std::vector<std::string>>(); });
}

Completion<Json> SolidEngine::clean(const std::string& shape) {
  return call(SolidMethod::Clean, Json::array({shape}));
}

Completion<ShapeCheck> SolidEngine::check(const std::string& shape) {
  return request<ShapeCheck>(SolidMethod::Check, Json::array({shape}), checkFromJson);
}

Completion<std::vector<CurveSpec>> SolidEngine::edges(const std::string& shape,
                                                      std::optional<std::vector<int>> edgeSel,
                                                      std::optional<std::vector<int>> faceSel) {
  // Without a selection the request is [shape] alone.
  Json args = {shape};
  // One given selection is enough to send the object, and the other then goes as []. With edges
  // {2, 5} and no faces the second argument is {"edges": [2, 5], "faces": []}. A selection that is
  // given but empty still sends the object, unlike an absent one.
  if (edgeSel || faceSel)
    args.push_back({{"edges", ints(edgeSel.value_or(std::vector<int>{}))},
                    {"faces", ints(faceSel.value_or(std::vector<int>{}))}});
  return request<std::vector<CurveSpec>>(SolidMethod::Edges, std::move(args),
                                         [](const Json& j) { return curvesFromJson(j); });
}

Completion<Json> SolidEngine::offsetFace(const std::string& shape, int face, double distance,
                                         bool roundCorners) {
  return call(SolidMethod::OffsetFace, {shape, face, distance, roundCorners});
}

// get<double> also accepts a JSON integer, so a reply of 5 decodes as 5.0.
Completion<double> SolidEngine::faceDistance(const std::string& shape, int face,
                                             const Point3& point) {
  return request<double>(SolidMethod::FaceDistance, {shape, face, toJson(point)},
                         [](const Json& j) { return j.get<double>(); });
}

// Both lists are always sent, empty ones as [], so the placed shapes stay third even when there
// are no curves.
Completion<std::string> SolidEngine::imprint(const std::string& shape,
                                             const std::vector<CurveSpec>& curves,
                                             const std::vector<PlacedShape>& others) {
  return request<std::string>(SolidMethod::Imprint, {shape, toJson(curves), toJson(others)},
                              asText);
}

Completion<Json> SolidEngine::areaAt(const std::vector<CurveSpec>& curves,
                                     const Point3& planeOrigin, const Point3& planeNormal,
                                     const Point3& point, const Json& face) {
  Json args = {toJson(curves), plane(planeOrigin, planeNormal), toJson(point)};
  // The face is a trailing fourth argument, present only when it is not null.
  if (!face.is_null()) args.push_back(face);
  return call(SolidMethod::AreaAt, std::move(args));
}

Completion<SolidView> SolidEngine::view(const std::string& shape) {
  return request<SolidView>(SolidMethod::View, Json::array({shape}), solidViewFromJson);
}

Completion<FacetedMesh> SolidEngine::faceted(const std::string& shape, double relativeDeflection) {
  return request<FacetedMesh>(SolidMethod::Faceted, {shape, relativeDeflection}, facetedFromJson);
}

Completion<std::string> SolidEngine::loft(const std::vector<std::vector<CurveSpec>>& sections,
                                          const Json& options) {
  // Starts as an explicit array, because a default Json is null and would stay null when there are
  // no sections. Each section adds its own nested list in caller order, so three sections of one
  // circle give [[{...}], [{...}], [{...}]].
  Json list = Json::array();
  for (const auto& s : sections) list.push_back(toJson(s));
  return request<std::string>(SolidMethod::Loft,
                              {list, options.is_null() ? Json::object() : options}, asText);
}

// Three arguments: the placed items, the view axes in one object, and an object with the single
// key "sources" that holds the flag.
Completion<Json> SolidEngine::project(const std::vector<PlacedShape>& items, const Point3& dir,
                                      const Point3& xAxis, bool sources) {
  return call(
      SolidMethod::Project,
      {toJson(items), {{"dir", toJson(dir)}, {"xAxis", toJson(xAxis)}}, {{"sources", sources}}});
}

Completion<std::pair<std::optional<std::string>, std::optional<std::string>>> SolidEngine::slice(
    const std::string& shape, const Point3& planeOrigin, const Point3& planeNormal) {
  return request<std::pair<std::optional<std::string>, std::optional<std::string>>>(
      SolidMethod::Slice, {shape, plane(planeOrigin, planeNormal)}, [](const Json& j) {
        // Both keys must be in the reply, since at throws on a missing one. A side with no shape
        // is expressed by a value that is not a string, which optionalText turns into an empty
        // optional.
        return std::make_pair(optionalText(j.at("front")), optionalText(j.at("back")));
      });
}

// The reply is a list of lists of texts, and the nesting and order are kept as received.
Completion<std::vector<std::vector<std::string>>> SolidEngine::section(
    const std::vector<PlacedShape>& items, const Point3& planeOrigin, const Point3& planeNormal) {
  return request<std::vector<std::vector<std::string>>>(
      SolidMethod::Section, {toJson(items), plane(planeOrigin, planeNormal)},
      [](const Json& j) { return j.get<std::vector<std::vector<std::string>>>(); });
}

Completion<MassProps> SolidEngine::massProps(const std::string& shape) {
  return request<MassProps>(SolidMethod::MassProps, Json::array({shape}), massPropsFromJson);
}

// The item list is itself the only argument, giving [[...]]. The explicit outer array keeps the
// items from being spread out as separate arguments.
Completion<std::string> SolidEngine::exportStep(const std::vector<PlacedShape>& items) {
  return request<std::string>(SolidMethod::ExportStep, Json::array({toJson(items)}), asText);
}

Completion<std::vector<ImportedBody>> SolidEngine::importStep(const std::string& fileBytes) {
  // Json::binary takes a vector of bytes, not a string. Converting to unsigned keeps every bit
  // pattern: a char of -1 becomes 255. As a binary value the file is carried as raw bytes and not
  // as text.
  const std::vector<std::uint8_t> bytes(fileBytes.begin(), fileBytes.end());
  return request<std::vector<ImportedBody>>(SolidMethod::ImportStep,
                                            Json::array({Json::binary(bytes)}), importedFromJson);
}

// Takes no arguments, yet still sends an empty list and not null.
Completion<std::string> SolidEngine::version() {
  return request<std::string>(SolidMethod::Version, Json::array(), asText);
}

}  // namespace tessaro
