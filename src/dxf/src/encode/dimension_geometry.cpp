/*
 * Derives a dimension's measured value, default text and points from the shared layout code, and
 * shifts its line point to where the file stores it.
 */
#include "encode/dimension_geometry.h"

#include <algorithm>
#include <cmath>

#include "tessaro/geom/layout/dimension_geometry.h"
#include "tessaro/geom/vec.h"

namespace tessaro::dxfenc {

DimGeometry dimensionGeometry(const Entity& e) {
  const Dimension& d = e.get<Dimension>();
  const layout::DimensionGeometry g = layout::dimensionGeometry(e);
  DimGeometry out;
  out.measured = g.value;
  out.lineDef = g.d2;
  out.textPos = geom::midpoint(g.d1, g.d2);
  // The midpoint of the dimension line stands only when the layout yields no text.
  if (g.text)
    if (const TextFields* t = textFields(*g.text)) out.textPos = t->p;
  out.defaultText = layout::defaultDimensionText(d, g.value);
  return out;
}

Entity asWrittenDimension(const Entity& e) {
  const Dimension& d = e.get<Dimension>();
  if (d.kind != DimensionKind::Linear && d.kind != DimensionKind::Aligned) return e;
  const Point2 def = layout::dimensionGeometry(e).d2;
  // The tolerance grows with the coordinates: about 1e-9 near the origin, 0.001 at 1000000.
  const double tol = 1e-9 * (1 + std::max(std::fabs(def.x), std::fabs(def.y)));
  if (std::fabs(d.line.x - def.x) <= tol && std::fabs(d.line.y - def.y) <= tol) return e;
  Entity out = e;
  out.edit<Dimension>().line = def;
  return out;
}

}  // namespace tessaro::dxfenc
