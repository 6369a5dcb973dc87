#include "tessaro/core/entity.h"

#include <array>
#include <cmath>

#include "tessaro/base/i18n.h"
#include "tessaro/core/tables.h"

namespace tessaro {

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

struct TypeInfo {
  std::string_view name;
  const char* display;
};

constexpr std::array<TypeInfo, kEntityTypeCount> kTypes = {{
    {"LINE", "Línea"},
    {"CIRCLE", "Círculo"},
    {"ARC", "Arco"},
    {"LWPOLYLINE", "Polilínea"},
    {"POINT", "Punto"},
    {"XLINE", "Línea auxiliar"},
    {"ELLIPSE", "Elipse"},
    {"INSERT", "Referencia a bloque"},
    {"TEXT", "Texto"},
    {"MTEXT", "Texto de líneas múltiples"},
    {"ATTDEF", "Definición de atributo"},
    {"DIMENSION", "Cota"},
    {"LEADER", "Directriz"},
    {"HATCH", "Sombreado"},
    {"SPLINE", "Spline"},
    {"MLEADER", "Directriz múltiple"},
    {"TABLE", "Tabla"},
    {"TOLERANCE", "Tolerancia"},
    {"IMAGE", "Imagen"},
    {"VIEWPORT", "Ventana"},
    {"POLYLINE3D", "Polilínea 3D"},
    {"FACE3D", "Cara 3D"},
    {"SOLID3D", "Sólido 3D"},
    {"REGION", "Región"},
    {"MESH", "Malla"},
    {"SECTIONPLANE", "Plano de sección"},
    {"RAW", "Objeto no compatible"},
    {"ATTRIB", "Atributo"},
}};

static_assert(std::variant_size_v<EntityData> == kEntityTypeCount);
static_assert(entityTypeOf<Attrib> == EntityType::Attrib);
static_assert(entityTypeOf<Raw> == EntityType::Raw);
static_assert(entityTypeOf<Ellipse> == EntityType::Ellipse);

struct KindInfo {
  std::string_view name;
  const char* display;
};
constexpr std::array<KindInfo, 8> kDimKinds = {{
    {"linear", "Lineal"},
    {"aligned", "Alineada"},
    {"angular", "Angular"},
    {"radius", "Radio"},
    {"diameter", "Diámetro"},
    {"ordinate", "Por coordenadas"},
    {"arc", "Longitud de arco"},
    {"jogged", "Radio con quiebro"},
}};

// In the order of SnapKind.
constexpr std::array<std::string_view, 11> kSnapKinds = {"end", "mid", "cen", "node", "quad", "ins",
                                                         "int", "per", "tan", "nea",  "curve"};
static_assert(kSnapKinds.size() == std::size_t(SnapKind::Curve) + 1);

bool dimStyleEqual(const DimStylePtr& a, const DimStylePtr& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

}  // namespace

std::string_view entityTypeName(EntityType t) {
  return kTypes[static_cast<std::size_t>(t)].name;
}

std::optional<EntityType> parseEntityType(std::string_view name) {
  for (std::size_t i = 0; i < kTypes.size(); ++i)
    if (kTypes[i].name == name) return static_cast<EntityType>(i);
  return std::nullopt;
}

std::string entityDisplayName(EntityType t) {
  return tessaro::t(kTypes[static_cast<std::size_t>(t)].display);
}

std::string_view dimensionKindName(DimensionKind k) {
  return kDimKinds[static_cast<std::size_t>(k)].name;
}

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

void Entity::setLayout(std::optional<Name> v) {
  if (extras_->layout == v) return;
  extras_.edit().layout = std::move(v);
}

void Entity::setObjectData(std::optional<ObjectData> v) {
  if (v && v->empty()) v.reset();
  if (extras_->data == v) return;
  extras_.edit().data = std::move(v);
}

void Entity::setAnno(std::optional<double> v) {
  if (extras_->anno == v) return;
  extras_.edit().anno = v;
}

void Entity::setOcs(std::optional<Ocs> v) {
  if (v && std::fabs(v->normal.x) <= 1e-12 && std::fabs(v->normal.y) <= 1e-12 && v->normal.z > 0 &&
      v->elevation == 0)
    v.reset();
  if (extras_->ocs == v) return;
  extras_.edit().ocs = v;
}

bool Entity::operator==(const Entity& o) const {
  return handle == o.handle && layer == o.layer && linetype == o.linetype && ltscale == o.ltscale &&
         color == o.color && lineweight == o.lineweight && *extras_ == *o.extras_ && data == o.data;
}

bool isTextKind(EntityType t) {
  return t == EntityType::Text || t == EntityType::MText || t == EntityType::AttDef;
}

bool isAnnotationKind(EntityType t) {
  switch (t) {
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
      return true;
    default:
      return false;
  }
}

bool isFrameKind(EntityType t) {
  return t == EntityType::Dimension || t == EntityType::MLeader || t == EntityType::Table;
}

bool isPlanarKind(EntityType t) {
  switch (t) {
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Ellipse:
    case EntityType::Spline:
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::Insert:
    case EntityType::Hatch:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Image:
    case EntityType::Tolerance:
    case EntityType::AttDef:
      return true;
    default:
      return false;
  }
}

bool isSolidKind(EntityType t) {
  return t == EntityType::Solid3D || t == EntityType::Region || t == EntityType::Mesh ||
         t == EntityType::SectionPlane;
}

const TextFields* textFields(const Entity& e) {
  if (auto* t = e.as<Text>()) return t;
  if (auto* a = e.as<AttDef>()) return a;
  if (auto* a = e.as<Attrib>()) return a;
  return nullptr;
}

TextFields* editTextFields(Entity& e) {
  if (e.is<Text>()) return &e.edit<Text>();
  if (e.is<AttDef>()) return &e.edit<AttDef>();
  if (e.is<Attrib>()) return &e.edit<Attrib>();
  return nullptr;
}

}  // namespace tessaro
