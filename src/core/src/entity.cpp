/*
 * Maps entity kinds, dimension kinds and snap kinds to names and back through constant tables, and
 * defines how entities are compared and how their optional properties are stored. The tables are
 * indexed directly by enum value, so the compile-time checks beside them are what make the
 * unchecked lookups below correct. Kind predicates read a bit mask from the same row as the name,
 * which keeps what is known about a kind in one place. The setters first bring a value to its
 * stored form, then compare it, and touch the shared extras only when something changes. Equality
 * relies on that stored form, since it compares extras by value.
 */
#include "tessaro/core/entity.h"

#include <array>
#include <cmath>

#include "tessaro/base/i18n.h"
#include "tessaro/core/tables.h"

namespace tessaro {

// Spanish is the source text and English the translation. The display strings in kTypes and
// kDimKinds repeat the Spanish side letter for letter, accents included, so a wording change has
// to be made in both places.
TESSARO_TRANSLATIONS(coreEntityTypes, {
                                          {"Línea", "Line"},
                                          {"Círculo", "Circle"},
                                          {"Arco", "Arc"},
                                          {"Polilínea", "Polyline"},
                                          {"Punto", "Point"},
                                          {"Línea auxiliar", "Construction line"},
                                          {"Elipse", "Ellipse"},
                                          {"Referencia a bloque", "Block reference"},
                                          {"Texto", "Text"},
                                          {"Texto de líneas múltiples", "Multiline text"},
                                          {"Definición de atributo", "Attribute definition"},
                                          {"Cota", "Dimension"},
                                          {"Directriz", "Leader"},
                                          {"Sombreado", "Hatch"},
                                          {"Spline", "Spline"},
                                          {"Directriz múltiple", "Multileader"},
                                          {"Tabla", "Table"},
                                          {"Tolerancia", "Tolerance"},
                                          {"Imagen", "Image"},
                                          {"Ventana", "Viewport"},
                                          {"Polilínea 3D", "3D polyline"},
                                          {"Cara 3D", "3D face"},
                                          {"Sólido 3D", "3D solid"},
                                          {"Región", "Region"},
                                          {"Malla", "Mesh"},
                                          {"Plano de sección", "Section plane"},
                                          {"Objeto no compatible", "Unsupported object"},
                                          {"Atributo", "Attribute"},
                                          {"Lineal", "Linear"},
                                          {"Alineada", "Aligned"},
                                          {"Angular", "Angular"},
                                          {"Radio", "Radius"},
                                          {"Diámetro", "Diameter"},
                                          {"Por coordenadas", "Ordinate"},
                                          {"Longitud de arco", "Arc length"},
                                          {"Radio con quiebro", "Jogged radius"},
                                      });

namespace {

// The groups a kind belongs to (see the predicates in entity.h).
enum KindGroup : unsigned {
  // Zero shares no bit with any group, so a row marked with it answers false to every predicate.
  // The others are separate powers of two and can be combined with |.
  kNoGroup = 0,
  kTextGroup = 1,        // isTextKind
  // Independent of the text group: AttDef is a text kind but not an annotation, while Dimension is
  // an annotation but not a text kind.
  kAnnotationGroup = 2,  // isAnnotationKind
  kFrameGroup = 4,       // isFrameKind
  kPlanarGroup = 8,      // isPlanarKind
  kSolidGroup = 16,      // isSolidKind
};

// One row of kTypes. The name is the fixed identifier that parseEntityType matches, while display
// is Spanish source text that goes through translation before it is shown.
struct TypeInfo {
  EntityType type;
  std::string_view name;
  const char* display;
  unsigned groups;
};

// One row per kind, in the order of EntityType: a new kind needs its row (and its groups).
constexpr std::array<TypeInfo, kEntityTypeCount> kTypes = {{
    {EntityType::Line, "LINE", "Línea", kNoGroup},
    {EntityType::Circle, "CIRCLE", "Círculo", kPlanarGroup},
    {EntityType::Arc, "ARC", "Arco", kPlanarGroup},
    {EntityType::LwPolyline, "LWPOLYLINE", "Polilínea", kPlanarGroup},
    {EntityType::Point, "POINT", "Punto", kNoGroup},
    {EntityType::XLine, "XLINE", "Línea auxiliar", kNoGroup},
    {EntityType::Ellipse, "ELLIPSE", "Elipse", kPlanarGroup},
    {EntityType::Insert, "INSERT", "Referencia a bloque", kPlanarGroup},
    {EntityType::Text, "TEXT", "Texto", kTextGroup | kAnnotationGroup | kPlanarGroup},
    {EntityType::MText, "MTEXT", "Texto de líneas múltiples",
     kTextGroup | kAnnotationGroup | kPlanarGroup},
    {EntityType::AttDef, "ATTDEF", "Definición de atributo", kTextGroup | kPlanarGroup},
    {EntityType::Dimension, "DIMENSION", "Cota", kAnnotationGroup | kFrameGroup | kPlanarGroup},
    {EntityType::Leader, "LEADER", "Directriz", kAnnotationGroup | kPlanarGroup},
    {EntityType::Hatch, "HATCH", "Sombreado", kPlanarGroup},
    {EntityType::Spline, "SPLINE", "Spline", kPlanarGroup},
    {EntityType::MLeader, "MLEADER", "Directriz múltiple",
     kAnnotationGroup | kFrameGroup | kPlanarGroup},
    {EntityType::Table, "TABLE", "Tabla", kAnnotationGroup | kFrameGroup | kPlanarGroup},
    {EntityType::Tolerance, "TOLERANCE", "Tolerancia", kAnnotationGroup | kPlanarGroup},
    {EntityType::Image, "IMAGE", "Imagen", kPlanarGroup},
    {EntityType::Viewport, "VIEWPORT", "Ventana", kNoGroup},
    {EntityType::Polyline3D, "POLYLINE3D", "Polilínea 3D", kNoGroup},
    {EntityType::Face3D, "FACE3D", "Cara 3D", kNoGroup},
    {EntityType::Solid3D, "SOLID3D", "Sólido 3D", kSolidGroup},
    {EntityType::Region, "REGION", "Región", kSolidGroup},
    {EntityType::Mesh, "MESH", "Malla", kSolidGroup},
    {EntityType::SectionPlane, "SECTIONPLANE", "Plano de sección", kSolidGroup},
    {EntityType::Raw, "RAW", "Objeto no compatible", kNoGroup},
    {EntityType::Attrib, "ATTRIB", "Atributo", kNoGroup},
}};

// Runs at compile time. A swapped pair fails the type test: Arc (2) written in row 1 does not
// equal EntityType(1). A row left out at the end leaves a zero-filled element, whose empty name
// fails the second test.
constexpr bool typeRowsInOrder() {
  for (std::size_t i = 0; i < kTypes.size(); ++i)
    if (kTypes[i].type != static_cast<EntityType>(i) || kTypes[i].name.empty()) return false;
  return true;
}
static_assert(typeRowsInOrder(), "kTypes needs one row per EntityType, in its order");

// Tests one bit of the kind's mask. Text has 1 | 2 | 8 = 11, so 11 & 8 is nonzero and it is
// planar, while 11 & 4 is 0 and it is not a frame kind.
bool inGroup(EntityType t, KindGroup g) {
  return (kTypes[static_cast<std::size_t>(t)].groups & g) != 0;
}

// Each EntityType names the variant alternative of its struct.
static_assert(std::variant_size_v<EntityData> == kEntityTypeCount);
// The count alone would still match if two alternatives of EntityData changed places, so each
// struct is also tied to its enumerator by name. A new kind needs its line here as well.
static_assert(entityTypeOf<Line> == EntityType::Line);
static_assert(entityTypeOf<Circle> == EntityType::Circle);
static_assert(entityTypeOf<Arc> == EntityType::Arc);
static_assert(entityTypeOf<LwPolyline> == EntityType::LwPolyline);
static_assert(entityTypeOf<Point> == EntityType::Point);
static_assert(entityTypeOf<XLine> == EntityType::XLine);
static_assert(entityTypeOf<Ellipse> == EntityType::Ellipse);
static_assert(entityTypeOf<Insert> == EntityType::Insert);
static_assert(entityTypeOf<Text> == EntityType::Text);
static_assert(entityTypeOf<MText> == EntityType::MText);
static_assert(entityTypeOf<AttDef> == EntityType::AttDef);
static_assert(entityTypeOf<Dimension> == EntityType::Dimension);
static_assert(entityTypeOf<Leader> == EntityType::Leader);
static_assert(entityTypeOf<Hatch> == EntityType::Hatch);
static_assert(entityTypeOf<Spline> == EntityType::Spline);
static_assert(entityTypeOf<MLeader> == EntityType::MLeader);
static_assert(entityTypeOf<Table> == EntityType::Table);
static_assert(entityTypeOf<Tolerance> == EntityType::Tolerance);
static_assert(entityTypeOf<Image> == EntityType::Image);
static_assert(entityTypeOf<Viewport> == EntityType::Viewport);
static_assert(entityTypeOf<Polyline3D> == EntityType::Polyline3D);
static_assert(entityTypeOf<Face3D> == EntityType::Face3D);
static_assert(entityTypeOf<Solid3D> == EntityType::Solid3D);
static_assert(entityTypeOf<Region> == EntityType::Region);
static_assert(entityTypeOf<Mesh> == EntityType::Mesh);
static_assert(entityTypeOf<SectionPlane> == EntityType::SectionPlane);
static_assert(entityTypeOf<Raw> == EntityType::Raw);
static_assert(entityTypeOf<Attrib> == EntityType::Attrib);

// Same layout as TypeInfo without the groups: an identifier for parsing and Spanish text for
// display.
struct KindInfo {
  DimensionKind kind;
  std::string_view name;
  const char* display;
};
constexpr std::array<KindInfo, 8> kDimKinds = {{
    {DimensionKind::Linear, "linear", "Lineal"},
    {DimensionKind::Aligned, "aligned", "Alineada"},
    {DimensionKind::Angular, "angular", "Angular"},
    {DimensionKind::Radius, "radius", "Radio"},
    {DimensionKind::Diameter, "diameter", "Diámetro"},
    {DimensionKind::Ordinate, "ordinate", "Por coordenadas"},
    {DimensionKind::Arc, "arc", "Longitud de arco"},
    {DimensionKind::Jogged, "jogged", "Radio con quiebro"},
}};

// Besides the order of the rows, this pins the last one to Jogged, because no enumerator count is
// used for DimensionKind. Adding a kind at the end means changing the array size and that final
// test together.
constexpr bool dimKindRowsInOrder() {
  for (std::size_t i = 0; i < kDimKinds.size(); ++i)
    if (kDimKinds[i].kind != static_cast<DimensionKind>(i) || kDimKinds[i].name.empty())
      return false;
  return kDimKinds.back().kind == DimensionKind::Jogged;
}
static_assert(dimKindRowsInOrder(), "kDimKinds needs one row per DimensionKind, in its order");

// In the order of SnapKind.
constexpr std::array<std::string_view, 11> kSnapKinds = {"end", "mid", "cen", "node", "quad", "ins",
                                                         "int", "per", "tan", "nea",  "curve"};
// Checks the length only: Curve is 10, so 11 names are needed. The order of the names has to be
// kept by hand.
static_assert(kSnapKinds.size() == std::size_t(SnapKind::Curve) + 1);

// Compares styles by content, so two separately created but identical styles count as equal. The
// pointer test comes first: it settles the shared case cheaply and also makes two nulls equal,
// after which a single null means different.
bool dimStyleEqual(const DimStylePtr& a, const DimStylePtr& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

}  // namespace

// Indexes without a range check, so t must be a real enumerator. The view refers to a string
// literal and stays valid for the whole run.
std::string_view entityTypeName(EntityType t) {
  return kTypes[static_cast<std::size_t>(t)].name;
}

// Linear search with an exact, case-sensitive match: "CIRCLE" is found at index 1 and gives
// EntityType::Circle, while "circle" gives nullopt. Casting the index back is correct only because
// the rows follow the enum.
std::optional<EntityType> parseEntityType(std::string_view name) {
  for (std::size_t i = 0; i < kTypes.size(); ++i)
    if (kTypes[i].name == name) return static_cast<EntityType>(i);
  return std::nullopt;
}

// The qualified call is needed because the parameter t hides the translation function of the same
// name.
std::string entityDisplayName(EntityType t) {
  return tessaro::t(kTypes[static_cast<std::size_t>(t)].display);
}

std::string_view dimensionKindName(DimensionKind k) {
  return kDimKinds[static_cast<std::size_t>(k)].name;
}

// Matches the lower-case identifiers exactly. An unknown or empty name gives nullopt, since no row
// has an empty name.
std::optional<DimensionKind> parseDimensionKind(std::string_view name) {
  for (std::size_t i = 0; i < kDimKinds.size(); ++i)
    if (kDimKinds[i].name == name) return static_cast<DimensionKind>(i);
  return std::nullopt;
}

std::string dimensionKindDisplayName(DimensionKind k) {
  return t(kDimKinds[static_cast<std::size_t>(k)].display);
}

std::string_view snapKindName(SnapKind k) {
  return kSnapKinds[static_cast<std::size_t>(k)];
}

std::optional<SnapKind> parseSnapKind(std::string_view name) {
  for (std::size_t i = 0; i < kSnapKinds.size(); ++i)
    if (kSnapKinds[i] == name) return static_cast<SnapKind>(i);
  return std::nullopt;
}

// Written out by hand because the style must be compared by content rather than by pointer. A
// field added to Dimension has to be added here too, or dimensions differing only in it would
// compare equal.
bool Dimension::operator==(const Dimension& o) const {
  return kind == o.kind && p1 == o.p1 && p2 == o.p2 && line == o.line && rot == o.rot &&
         text == o.text && dimStyleEqual(style, o.style) && center == o.center &&
         textPos == o.textPos && breaks == o.breaks && xDatum == o.xDatum && hdir == o.hdir &&
         assoc == o.assoc;
}

bool Leader::operator==(const Leader& o) const {
  return vertices == o.vertices && arrow == o.arrow && dimStyleEqual(style, o.style) &&
         annotation == o.annotation;
}

// Comparing first means that setting the value already held never calls extras_.edit(). Passing
// nullopt clears the layout.
void Entity::setLayout(std::optional<Name> v) {
  if (extras_->layout == v) return;
  extras_.edit().layout = std::move(v);
}

void Entity::setObjectData(std::optional<ObjectData> v) {
  // Empty data is stored as no data, so there is one form for "nothing attached" and equality does
  // not tell the two apart. This must precede the comparison, or clearing an entity without data
  // would count as an edit.
  if (v && v->empty()) v.reset();
  if (extras_->data == v) return;
  extras_.edit().data = std::move(v);
}

// Only nullopt means none; a value of 0 is stored like any other number.
void Entity::setAnno(std::optional<double> v) {
  if (extras_->anno == v) return;
  extras_.edit().anno = v;
}

// A frame facing +Z at elevation 0 is stored as nullopt. Normal (0, 0, 1) with elevation 0 is
// dropped, while (0, 0, -1), or the same normal at elevation 5, is kept. The tolerance applies to
// x and y only; elevation must be exactly 0, and the length of the normal is not examined.
void Entity::setOcs(std::optional<Ocs> v) {
  if (v && std::fabs(v->normal.x) <= 1e-12 && std::fabs(v->normal.y) <= 1e-12 && v->normal.z > 0 &&
      v->elevation == 0)
    v.reset();
  if (extras_->ocs == v) return;
  extras_.edit().ocs = v;
}

// The handle takes part, so a copy under another handle is not equal. Extras are dereferenced to
// compare contents, and data first has to hold the same kind before its fields are compared.
bool Entity::operator==(const Entity& o) const {
  return handle == o.handle && layer == o.layer && linetype == o.linetype && ltscale == o.ltscale &&
         color == o.color && lineweight == o.lineweight && *extras_ == *o.extras_ && data == o.data;
}

bool isTextKind(EntityType t) {
  return inGroup(t, kTextGroup);
}

bool isAnnotationKind(EntityType t) {
  return inGroup(t, kAnnotationGroup);
}

bool isFrameKind(EntityType t) {
  return inGroup(t, kFrameGroup);
}

bool isPlanarKind(EntityType t) {
  return inGroup(t, kPlanarGroup);
}

bool isSolidKind(EntityType t) {
  return inGroup(t, kSolidGroup);
}

// Not the same set as isTextKind: MText is a text kind but yields null here, while Attrib belongs
// to no group yet has these fields. Callers must handle null for all other kinds.
const TextFields* textFields(const Entity& e) {
  if (auto* t = e.as<Text>()) return t;
  if (auto* a = e.as<AttDef>()) return a;
  if (auto* a = e.as<Attrib>()) return a;
  return nullptr;
}

// Must accept the same kinds as textFields. The kind is tested with is before edit is called, so
// an entity of another kind is left untouched and null is returned.
TextFields* editTextFields(Entity& e) {
  if (e.is<Text>()) return &e.edit<Text>();
  if (e.is<AttDef>()) return &e.edit<AttDef>();
  if (e.is<Attrib>()) return &e.edit<Attrib>();
  return nullptr;
}

}  // namespace tessaro
