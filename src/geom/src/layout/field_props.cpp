/*
 * Looks up one property of an entity for a text field and formats it. The placeholder's second
 * argument names the property, the third a unit and the fourth the number of decimals. Measured
 * values are converted from drawing units to metres on request, and names are returned as they
 * are. An empty result means that the entity has no such property or no finite value for it.
 */
#include "tessaro/geom/layout/field_props.h"

#include <charconv>
#include <cmath>

#include "tessaro/core/properties.h"
#include "tessaro/core/tables.h"
#include "tessaro/core/text_case.h"
#include "tessaro/core/units.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/records.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {
namespace {

// A property that exists but does not hold a double counts as missing.
std::optional<double> number(const Entity& e, std::string_view key) {
  const auto v = propertyValue(e, key);
  if (!v) return std::nullopt;
  if (const double* d = std::get_if<double>(&*v)) return *d;
  return std::nullopt;
}

// Open polylines and elliptical arcs have no area. For a full ellipse the minor half axis is a *
// ratio, so a 4 and ratio 0.5 give 8π, about 25.13.
std::optional<double> area(const Entity& e) {
  if (const auto* pl = e.as<LwPolyline>(); pl && !pl->closed) return std::nullopt;
  if (const auto* el = e.as<Ellipse>()) {
    if (!geom::ellipseClosed(geom::ellipseGeom(*el))) return std::nullopt;
    const double a = geom::length(el->major);
    return M_PI * a * a * el->ratio;
  }
  return number(e, "area");
}

std::optional<double> curveLength(const Entity& e) {
  // The "len" of an insert is not a curve length, so it is passed over.
  if (auto len = number(e, "len"); len && !e.is<Insert>()) return len;
  if (auto per = number(e, "per")) return per;
  switch (e.type()) {
    case EntityType::Ellipse:
    case EntityType::Spline:
    case EntityType::Polyline3D: {
      // Sums the chords of the display polylines, so the result is an approximation that depends
      // on how finely they are divided.
      double total = 0;
      for (const geom::Polyline& p : geom::displayPolylines(e))
        for (std::size_t i = 0; i + 1 < p.size(); ++i) total += geom::distance(p[i], p[i + 1]);
      return total;
    }
    case EntityType::Line:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Point:
    case EntityType::XLine:
    case EntityType::Insert:
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::Hatch:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
    case EntityType::Image:
    case EntityType::Viewport:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
    case EntityType::Raw:
    case EntityType::Attrib:
      break;
  }
  return std::nullopt;
}

}  // namespace

// The first argument is not read here, but it has to be present for the positions of the others to
// hold.
std::optional<std::string> fieldPropertyText(const Entity& e, const FieldPlaceholder& ph,
                                             std::optional<int> insunits) {
  if (ph.args.size() < 2) return std::nullopt;
  const std::string& property = ph.args[1];
  const std::string unitArg = ph.args.size() > 2 ? ph.args[2] : "";
  const auto is = [](std::string_view a, std::string_view b) { return sameName(a, b); };
  const bool inMetres = is(unitArg, "m");
  const bool inSquareMetres = is(unitArg, "m2");
  int decimals = 2;
  if (ph.args.size() > 3) {
    const std::string& d = ph.args[3];
    // from_chars leaves decimals alone when it fails, so an empty or non-numeric argument keeps
    // the default of 2.
    std::from_chars(d.data(), d.data() + d.size(), decimals);
  }
  // Metres per drawing unit. Areas need it squared: at 1 mm per unit, 2,500,000 square units
  // become 2.5 m².
  const double metres = millimetresPerUnit(insunits) / 1000;
  std::optional<double> value;
  if (is(property, "area")) {
    value = area(e);
    // The unit must suit the property; asking for an area in "m" leaves it in drawing units.
    if (value && inSquareMetres) *value *= metres * metres;
  } else if (is(property, "longitud") || is(property, "perimetro")) {
    value = curveLength(e);
    if (value && inMetres) *value *= metres;
  } else if (is(property, "radio") || is(property, "diametro")) {
    double r = 0;
    if (const auto* c = e.as<Circle>())
      r = c->r;
    else if (const auto* a = e.as<Arc>())
      r = a->r;
    else
      return std::nullopt;
    value = is(property, "radio") ? r : 2 * r;
    if (inMetres) *value *= metres;
  } else if (is(property, "bloque")) {
    const auto* in = e.as<Insert>();
    if (!in || !in->block) return std::nullopt;
    return in->block->name;
  } else if (is(property, "capa")) {
    return e.layer.str();
  } else {
    // Any other name is tried as a property key. Numbers go on to be formatted with the requested
    // decimals but without unit conversion; other values become text straight away.
    const auto v = propertyValue(e, ph.args[1]);
    if (!v) return std::nullopt;
    if (const double* d = std::get_if<double>(&*v)) {
      value = *d;
    } else {
      return propertyText(*v);
    }
  }
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return formatFieldNumber(*value, decimals);
}

}  // namespace tessaro::layout
