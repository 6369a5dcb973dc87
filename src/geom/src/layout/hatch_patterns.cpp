/*
 * Holds the built-in hatch patterns, finds them by name and turns a chosen one into line families
 * ready for drawing. The table is written in pattern units and degrees; patternFamilies applies
 * the hatch's scale and its angle in radians. A pattern without definitions, such as the solid
 * fill, yields no families.
 */
#include "tessaro/geom/layout/hatch_patterns.h"

#include <cctype>
#include <cmath>

#include "tessaro/base/i18n.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {

// The first column repeats the descriptions in builtinPatterns word for word, so change both
// together.
TESSARO_TRANSLATIONS(
    hatchPatterns,
    {
        {"Relleno sólido", "Solid fill"},
        {"Líneas a 45°", "Lines at 45°"},
        {"Líneas horizontales", "Horizontal lines"},
        {"Cuadrícula a 45°", "Grid at 45°"},
        {"Cuadrícula ortogonal", "Orthogonal grid"},
        {"Fábrica de ladrillo (hiladas de 6 × 12)", "Brickwork (6 × 12 courses)"},
        {"Metal: pares de líneas a 45°", "Metal: pairs of lines at 45°"},
        {"Hormigón: trazos cortos y puntos dispersos", "Concrete: short dashes and scattered dots"},
        {"Terreno: grupos de trazos horizontales", "Earth: groups of horizontal dashes"},
        {"Madera: vetas largas", "Wood: long grain"},
        {"Puntos", "Dots"},
        {"Agua o vidrio: trazos horizontales", "Water or glass: horizontal dashes"},
    });

// Each definition holds an angle, a base point, an offset to the next line (along the line, then
// across it) and the dashes. In LADRILLO the vertical family has offset {6, 6} and dashes {6, -6},
// so each joint line starts half a period further along and the joints are staggered. The table is
// built once and lives until the program ends, so pointers from findPattern stay valid.
const std::vector<HatchPattern>& builtinPatterns() {
  static const std::vector<HatchPattern> patterns = {
      {"SOLIDO", "Relleno sólido", {}},
      {"LINEAS", "Líneas a 45°", {{45, {0, 0}, {0, 3}, {}}}},
      {"LINEAS-H", "Líneas horizontales", {{0, {0, 0}, {0, 3}, {}}}},
      {"CRUZADO", "Cuadrícula a 45°", {{45, {0, 0}, {0, 3}, {}}, {135, {0, 0}, {0, 3}, {}}}},
      {"MALLA", "Cuadrícula ortogonal", {{0, {0, 0}, {0, 5}, {}}, {90, {0, 0}, {0, 5}, {}}}},
      {"LADRILLO",
       "Fábrica de ladrillo (hiladas de 6 × 12)",
       {{0, {0, 0}, {0, 6}, {}}, {90, {0, 0}, {6, 6}, {6, -6}}}},
      {"ACERO",
       "Metal: pares de líneas a 45°",
       {{45, {0, 0}, {0, 4}, {}}, {45, {0, 0.8}, {0, 4}, {}}}},
      {"HORMIGON",
       "Hormigón: trazos cortos y puntos dispersos",
       {{0, {0, 0}, {3.1, 5.3}, {0.9, -6.4}},
        {62, {1.3, 2.1}, {2.4, 4.9}, {0.7, -5.9}},
        {128, {2.6, 0.7}, {1.9, 5.7}, {0.6, -7.1}},
        {0, {1.7, 3.4}, {2.2, 4.1}, {0, -5.3}}}},
      {"TIERRA",
       "Terreno: grupos de trazos horizontales",
       {{0, {0, 0}, {4, 3}, {3, -5}},
        {0, {0, 0.6}, {4, 3}, {3, -5}},
        {0, {0, 1.2}, {4, 3}, {3, -5}}}},
      {"MADERA", "Madera: vetas largas", {{0, {0, 0}, {5, 2.5}, {12, -1.5}}}},
      {"PUNTOS", "Puntos", {{0, {0, 0}, {1.5, 3}, {0, -3}}}},
      {"AGUA", "Agua o vidrio: trazos horizontales", {{0, {0, 0}, {6, 4}, {8, -4}}}},
  };
  return patterns;
}

// Only the searched name is converted to upper case, so names in the table must be upper case to
// be found. Returns null when nothing matches.
const HatchPattern* findPattern(std::string_view name) {
  for (const HatchPattern& p : builtinPatterns()) {
    if (p.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::toupper(static_cast<unsigned char>(name[i])) == p.name[i];
    if (same) return &p;
  }
  return nullptr;
}

std::vector<HatchLine> patternFamilies(const HatchPattern& pattern, double scale, double angle) {
  std::vector<HatchLine> out;
  for (const PatternDef& def : pattern.defs) {
    const double theta = geom::degToRad(def.angle) + angle;
    const Point2 d{std::cos(theta), std::sin(theta)};
    const Point2 p = geom::perpendicular(d);
    HatchLine line;
    line.angle = theta;
    // The base is turned by the hatch angle alone because it is given in the pattern's own axes;
    // the offset is built on d and p, which already include the definition's angle.
    line.base = geom::rotateAbout(def.base * scale, {0, 0}, angle);
    line.offset = (d * def.offset.x + p * def.offset.y) * scale;
    for (double dash : def.dashes) line.dashes.push_back(dash * scale);
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace tessaro::layout
