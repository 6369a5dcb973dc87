// Entity records: one immutable record per drawing object.
//
// An Entity is the common fields (handle, layer, colour, linetype, linetype scale,
// lineweight, and the rarely used layout, annotative scale and object coordinate system)
// plus `data`, a variant with one struct per entity type. Small types (LINE, CIRCLE, ARC,
// POINT, ELLIPSE) are stored in the record; the others sit behind a shared block (Cow), so
// copying a record to change its colour copies a few words. Read a type's fields with
// as<T>() / get<T>(), change them on a copy with edit<T>():
//
//   Entity e = *doc.entity(h);
//   if (auto* c = e.as<Circle>()) { ... }
//   e.edit<Circle>().r = 5;
//   tx.put(e);
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "tessaro/core/color.h"
#include "tessaro/core/cow.h"
#include "tessaro/core/handle.h"
#include "tessaro/core/name.h"
#include "tessaro/core/types.h"

namespace tessaro {

struct Block;
struct DimStyle;
struct Entity;
using BlockPtr = std::shared_ptr<const Block>;
using DimStylePtr = std::shared_ptr<const DimStyle>;
using EntityPtr = std::shared_ptr<const Entity>;

// The variant index of Entity::data follows this order.
enum class EntityType : std::uint8_t {
  Line,
  Circle,
  Arc,
  LwPolyline,
  Point,
  XLine,
  Ellipse,
  Insert,
  Text,
  MText,
  AttDef,
  Dimension,
  Leader,
  Hatch,
  Spline,
  MLeader,
  Table,
  Tolerance,
  Image,
  Viewport,
  Polyline3D,
  Face3D,
  Solid3D,
  Region,
  Mesh,
  SectionPlane,
  Raw,
  Attrib,
};
inline constexpr int kEntityTypeCount = 28;

// "LINE", "CIRCLE", ..., "SECTIONPLANE", "RAW", "ATTRIB".
std::string_view entityTypeName(EntityType t);
std::optional<EntityType> parseEntityType(std::string_view name);
// Spanish display name ("Línea", "Círculo", ...), as shown by LIST and the palette.
std::string entityDisplayName(EntityType t);

// Names that records default to, made once.
inline Name layerZeroName() {
  static const Name n("0");
  return n;
}
inline Name byLayerName() {
  static const Name n("ByLayer");
  return n;
}
inline Name standardStyleName() {
  static const Name n("Standard");
  return n;
}

// ---- Type structs -------------------------------------------------------------------------

struct BulgePoint {
  double x = 0;
  double y = 0;
  double bulge = 0;
  bool operator==(const BulgePoint&) const = default;
};

struct Line {
  Point2 a, b;
  std::optional<std::array<double, 2>> z;  // heights of a and b; absent when both are 0
  bool operator==(const Line&) const = default;
};

struct Circle {
  Point2 c;
  double r = 1;
  bool operator==(const Circle&) const = default;
};

// Counter-clockwise from start to end; equal angles mean a full turn.
struct Arc {
  Point2 c;
  double r = 1;
  double start = 0;
  double end = 0;
  bool operator==(const Arc&) const = default;
};

struct LwPolyline {
  std::vector<BulgePoint> vertices;
  bool closed = false;
  double width = 0;
  bool operator==(const LwPolyline&) const = default;
};

struct Point {
  Point2 p;
  std::optional<double> z;
  bool operator==(const Point&) const = default;
};

struct XLine {
  Point2 p;
  Point2 d{1, 0};             // unit XY direction
  std::optional<bool> ray;    // true: half line from p
  std::optional<Point3> dir;  // unit 3D direction when the line leaves the XY plane
  std::optional<double> z;    // height of p
  bool operator==(const XLine&) const = default;
};

struct Ellipse {
  Point2 c;
  Point2 major{1, 0};  // centre → end of the major axis
  double ratio = 1;    // minor / major, in (0, 1]
  double start = 0;    // parametric angles
  double end = 6.283185307179586;
  bool operator==(const Ellipse&) const = default;
};

struct InsertClip {
  std::vector<Point2> boundary;  // block coordinates
  bool inverted = false;
  std::optional<bool> off;
  bool operator==(const InsertClip&) const = default;
};

struct Insert {
  BlockPtr block;  // the Block record shown (evaluated, for a dynamic insert)
  Point2 p;
  double sx = 1;
  double sy = 1;
  double rot = 0;
  std::optional<std::vector<Entity>> attribs;  // ATTRIB records
  std::optional<InsertClip> clip;
  std::optional<std::string> visState;
  std::optional<std::map<std::string, double>> dyn;
  bool operator==(const Insert&) const;
};

// The fields shared by TEXT, ATTDEF and ATTRIB.
struct TextFields {
  Point2 p;
  std::string text;
  double height = 2.5;
  double rot = 0;
  double widthFactor = 1;
  double oblique = 0;
  Name style = standardStyleName();
  int hAlign = 0;  // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  int vAlign = 0;  // 0 baseline, 1 bottom, 2 middle, 3 top
  std::optional<Point2> p2;
  bool operator==(const TextFields&) const = default;
};

struct Text : TextFields {
  bool operator==(const Text&) const = default;
};

namespace attflag {
inline constexpr int kInvisible = 1;
inline constexpr int kConstant = 2;
inline constexpr int kVerify = 4;
inline constexpr int kPreset = 8;
}  // namespace attflag

struct AttDef : TextFields {
  std::string tag;  // upper case, no white space
  std::string prompt;
  int flags = 0;
  bool operator==(const AttDef&) const = default;
};

struct Attrib : TextFields {
  std::string tag;
  int flags = 0;
  bool operator==(const Attrib&) const = default;
};

struct MText {
  Point2 p;
  std::string text;
  double height = 2.5;
  double width = 0;  // 0 = no wrapping
  double rot = 0;
  int attach = 1;  // 1–9 in reading order
  Name style = standardStyleName();
  double lineSpacing = 1;
  bool operator==(const MText&) const = default;
};

enum class DimensionKind : std::uint8_t {
  Linear,
  Aligned,
  Angular,
  Radius,
  Diameter,
  Ordinate,
  Arc,
  Jogged
};
// "linear", "aligned", ... as stored; display names "Lineal", "Alineada", ...
std::string_view dimensionKindName(DimensionKind k);
std::optional<DimensionKind> parseDimensionKind(std::string_view name);
std::string dimensionKindDisplayName(DimensionKind k);

// A characteristic point of an entity: the object snap modes (end, middle, centre, node,
// quadrant, insertion, intersection, perpendicular, tangent, nearest) and, for a dimension
// bound to geometry, `Curve` (the measured curve itself).
enum class SnapKind : std::uint8_t { End, Mid, Cen, Nod, Qua, Ins, Int, Per, Tan, Nea, Curve };
// The name a dimension's stored reference uses: "end", "mid", "cen", "node", "quad", ...
std::string_view snapKindName(SnapKind k);
std::optional<SnapKind> parseSnapKind(std::string_view name);

// A point of a dimension bound to geometry.
struct SnapRef {
  Handle h;
  SnapKind snap = SnapKind::End;
  std::optional<int> i;
  std::optional<Handle> h2;
  bool operator==(const SnapRef&) const = default;
};

struct DimAssoc {
  std::optional<SnapRef> p1, p2, center;
  bool empty() const { return !p1 && !p2 && !center; }
  bool operator==(const DimAssoc&) const = default;
};

struct Dimension {
  DimensionKind kind = DimensionKind::Linear;
  Point2 p1, p2, line;
  double rot = 0;
  std::string text;   // "" = measured value; "<>" stands for it; " " hides the text
  DimStylePtr style;  // the whole style record
  std::optional<Point2> center;
  std::optional<Point2> textPos;
  std::optional<std::vector<Point2>> breaks;
  std::optional<bool> xDatum;
  std::optional<double> hdir;
  std::optional<DimAssoc> assoc;
  bool operator==(const Dimension&) const;
};

struct Leader {
  std::vector<Point2> vertices;  // first = arrow tip
  bool arrow = true;
  DimStylePtr style;
  std::optional<Handle> annotation;
  bool operator==(const Leader&) const;
};

using HatchLoop = std::vector<BulgePoint>;  // implicitly closed

struct HatchLine {
  double angle = 0;
  Point2 base;
  Point2 offset;
  std::vector<double> dashes;
  bool operator==(const HatchLine&) const = default;
};

struct HatchGradient {
  std::string name;
  Color color1, color2;
  double angle = 0;
  std::optional<bool> centered;
  bool operator==(const HatchGradient&) const = default;
};

struct Hatch {
  Cow<std::vector<HatchLoop>> loops;
  std::string pattern = "SOLID";
  bool solid = true;
  double scale = 1;
  double angle = 0;
  Cow<std::vector<HatchLine>> lines;  // already scaled and rotated
  std::optional<HatchGradient> gradient;
  std::optional<bool> wipeout;
  bool operator==(const Hatch&) const = default;
};

struct Spline {
  int degree = 3;
  std::vector<double> knots;
  std::vector<Point2> ctrl;
  std::optional<std::vector<double>> weights;  // absent when all are 1
  std::optional<std::vector<Point2>> fit;
  bool closed = false;
  bool operator==(const Spline&) const = default;
};

struct MLeader {
  std::vector<std::vector<Point2>> leaders;  // each from its arrow tip towards the landing
  Point2 landing;
  int side = 1;  // 1 text to the right, -1 to the left
  double dogleg = 0;
  double gap = 0;
  std::string text;
  double height = 2.5;
  Name style = standardStyleName();
  std::string arrow = "closed";  // "closed", "dot", "oblique", "none"
  double arrowSize = 2.5;
  std::optional<double> hdir;
  bool operator==(const MLeader&) const = default;
};

struct Table {
  Point2 p;  // top-left corner
  std::vector<double> cols;
  std::vector<double> rows;  // top to bottom
  std::vector<std::vector<std::string>> cells;
  double height = 2.5;
  Name style = standardStyleName();
  bool title = false;
  std::optional<double> hdir;
  bool operator==(const Table&) const = default;
};

struct Tolerance {
  Point2 p;
  std::string text;
  double height = 2.5;
  double rot = 0;
  Name style = standardStyleName();
  bool operator==(const Tolerance&) const = default;
};

struct ImageSize {
  double w = 0;
  double h = 0;
  bool operator==(const ImageSize&) const = default;
};

struct Image {
  Point2 p;        // lower-left corner
  Point2 u{1, 0};  // one pixel along the width
  Point2 v{0, 1};  // one pixel upwards
  ImageSize size;
  std::string path;
  int brightness = 50;
  int contrast = 50;
  int fade = 0;
  std::optional<std::vector<Point2>> clip;  // pixel coordinates
  std::optional<bool> hidden;
  std::optional<bool> transparent;
  bool operator==(const Image&) const = default;
};

struct Viewport {
  Point2 c;
  double w = 0;
  double h = 0;
  Point2 view;
  double scale = 1;  // sheet units per model unit
  std::optional<bool> locked;
  bool operator==(const Viewport&) const = default;
};

struct Polyline3D {
  std::vector<Point3> vertices;
  bool closed = false;
  std::optional<bool> smooth;
  bool operator==(const Polyline3D&) const = default;
};

struct Face3D {
  std::array<Point3, 4> corners{};
  int hidden = 0;  // bit n hides the edge from corner n to n+1
  bool operator==(const Face3D&) const = default;
};

// Display edges: flat coordinate lists (x, y, z, x, y, z, ...) in the body's own coordinates.
using Wire = std::vector<std::vector<double>>;

struct SolidBody {
  Cow<std::string> brep;  // boundary representation text (opaque here)
  Matrix4 m;
  Cow<Wire> wire;
  bool operator==(const SolidBody&) const = default;
};
struct Solid3D : SolidBody {
  bool operator==(const Solid3D&) const = default;
};
struct Region : SolidBody {
  bool operator==(const Region&) const = default;
};

struct Mesh {
  Cow<std::vector<double>> positions;
  Cow<std::vector<std::int32_t>> faces;  // vertex-index triples
  Matrix4 m;
  Cow<Wire> wire;
  bool operator==(const Mesh&) const = default;
};

struct SectionPlane {
  Matrix4 m;
  bool live = false;
  Cow<Wire> wire;
  bool operator==(const SectionPlane&) const = default;
};

// One group pair of a file object, kept as read.
struct RawPair {
  int code = 0;
  std::string value;
  bool operator==(const RawPair&) const = default;
};
using RawPairs = std::vector<RawPair>;

struct Raw {
  std::string dxfType;
  Cow<RawPairs> pairs;
  std::optional<Cow<std::vector<RawPairs>>> children;
  bool operator==(const Raw&) const = default;
};

// ---- The record -----------------------------------------------------------------------------

using EntityData =
    std::variant<Line, Circle, Arc, Cow<LwPolyline>, Point, Cow<XLine>, Ellipse, Cow<Insert>,
                 Cow<Text>, Cow<MText>, Cow<AttDef>, Cow<Dimension>, Cow<Leader>, Cow<Hatch>,
                 Cow<Spline>, Cow<MLeader>, Cow<Table>, Cow<Tolerance>, Cow<Image>, Cow<Viewport>,
                 Cow<Polyline3D>, Cow<Face3D>, Cow<Solid3D>, Cow<Region>, Cow<Mesh>,
                 Cow<SectionPlane>, Cow<Raw>, Cow<Attrib>>;

namespace entity_detail {
template <class T, class V>
struct IndexOf;
template <class T, class... Ts>
struct IndexOf<T, std::variant<Ts...>> {
  static constexpr std::size_t find() {
    constexpr bool plain[] = {std::is_same_v<T, Ts>...};
    constexpr bool boxed[] = {std::is_same_v<Cow<T>, Ts>...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i)
      if (plain[i] || boxed[i]) return i;
    return sizeof...(Ts);
  }
  static constexpr std::size_t value = find();
};
template <class T>
const T& unwrap(const T& v) {
  return v;
}
template <class T>
const T& unwrap(const Cow<T>& v) {
  return v.get();
}
template <class T>
T& unwrapEdit(T& v) {
  return v;
}
template <class T>
T& unwrapEdit(Cow<T>& v) {
  return v.edit();
}
}  // namespace entity_detail

// True for the type structs that Entity::data can hold.
template <class T>
inline constexpr bool isEntityStruct =
    entity_detail::IndexOf<T, EntityData>::value < std::variant_size_v<EntityData>;

template <class T>
requires isEntityStruct<T>
inline constexpr EntityType entityTypeOf =
    static_cast<EntityType>(entity_detail::IndexOf<T, EntityData>::value);

// A value of an object's attribute data: null, a boolean, a number or a text.
using DataValue = std::variant<std::monostate, bool, double, std::string>;
// An object's attribute data (from GIS files), keys in their order.
using ObjectData = std::vector<std::pair<std::string, DataValue>>;

// The rarely set common fields, kept in one shared block.
struct EntityExtras {
  std::optional<Name> layout;
  std::optional<double> anno;
  std::optional<Ocs> ocs;
  std::optional<ObjectData> data;
  bool operator==(const EntityExtras&) const = default;
};

struct Entity {
  Handle handle;
  Name layer = layerZeroName();
  Name linetype = byLayerName();
  double ltscale = 1;
  Color color;  // bylayer
  std::int16_t lineweight = -1;
  EntityData data;

  Entity() = default;
  template <class T>
  requires isEntityStruct<std::decay_t<T>> Entity(T&& value) { set(std::forward<T>(value)); }

  EntityType type() const { return static_cast<EntityType>(data.index()); }
  std::string_view typeName() const { return entityTypeName(type()); }

  template <class T>
  bool is() const {
    return data.index() == entity_detail::IndexOf<T, EntityData>::value;
  }
  // The type's fields, or nullptr when the record is of another type.
  template <class T>
  const T* as() const {
    constexpr std::size_t i = entity_detail::IndexOf<T, EntityData>::value;
    if (data.index() != i) return nullptr;
    return &entity_detail::unwrap(std::get<i>(data));
  }
  // The type's fields; throws std::bad_variant_access for another type.
  template <class T>
  const T& get() const {
    constexpr std::size_t i = entity_detail::IndexOf<T, EntityData>::value;
    return entity_detail::unwrap(std::get<i>(data));
  }
  // Changeable fields of this (copied) record; throws std::bad_variant_access for another
  // type. Shared blocks are copied first, so other records never see the change.
  template <class T>
  T& edit() {
    constexpr std::size_t i = entity_detail::IndexOf<T, EntityData>::value;
    return entity_detail::unwrapEdit(std::get<i>(data));
  }
  // Replaces the type fields (and so the type).
  template <class T>
  requires isEntityStruct<std::decay_t<T>>
  void set(T&& value) {
    constexpr std::size_t i = entity_detail::IndexOf<std::decay_t<T>, EntityData>::value;
    data.template emplace<i>(std::forward<T>(value));
  }
  // Calls f with the type's fields (const T&).
  template <class F>
  decltype(auto) visit(F&& f) const {
    return std::visit([&](const auto& v) -> decltype(auto) { return f(entity_detail::unwrap(v)); },
                      data);
  }
  // Calls f with changeable fields (T&), copying a shared block first.
  template <class F>
  decltype(auto) visitEdit(F&& f) {
    return std::visit([&](auto& v) -> decltype(auto) { return f(entity_detail::unwrapEdit(v)); },
                      data);
  }

  // Optional common fields. layout: the paper-space layout owning the entity (absent =
  // model space); anno: annotative scale (annotation kinds only); ocs: the plane of a
  // planar entity outside the world XY plane at height 0.
  const std::optional<Name>& layout() const { return extras_->layout; }
  const std::optional<double>& anno() const { return extras_->anno; }
  const std::optional<Ocs>& ocs() const { return extras_->ocs; }
  // The object's attribute data (absent when it has none).
  const std::optional<ObjectData>& objectData() const { return extras_->data; }
  void setLayout(std::optional<Name> v);
  void setAnno(std::optional<double> v);
  // Drops a trivial OCS (normal +Z within 1e-12 in x and y, elevation 0).
  void setOcs(std::optional<Ocs> v);
  // An empty record counts as none.
  void setObjectData(std::optional<ObjectData> v);

  // Same fields and type values (records are compared by value).
  bool operator==(const Entity& o) const;

 private:
  Cow<EntityExtras> extras_;
};

inline bool Insert::operator==(const Insert& o) const {
  return block == o.block && p == o.p && sx == o.sx && sy == o.sy && rot == o.rot &&
         attribs == o.attribs && clip == o.clip && visState == o.visState && dyn == o.dyn;
}

// Shared pointer to a new record.
template <class T>
EntityPtr makeEntity(T&& value) {
  return std::make_shared<const Entity>(Entity(std::forward<T>(value)));
}

// ---- Type groups --------------------------------------------------------------------------

// TEXT, MTEXT, ATTDEF.
bool isTextKind(EntityType t);
// TEXT, MTEXT, DIMENSION, LEADER, MLEADER, TABLE, TOLERANCE: may carry `anno`.
bool isAnnotationKind(EntityType t);
// DIMENSION, MLEADER, TABLE: may carry `hdir`.
bool isFrameKind(EntityType t);
// May carry `ocs`.
bool isPlanarKind(EntityType t);
// SOLID3D, REGION, MESH, SECTIONPLANE.
bool isSolidKind(EntityType t);

// The text fields of TEXT, ATTDEF and ATTRIB records; nullptr for other types.
const TextFields* textFields(const Entity& e);
TextFields* editTextFields(Entity& e);

}  // namespace tessaro
