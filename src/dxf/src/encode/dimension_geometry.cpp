#include "encode/dimension_geometry.h"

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
  if (g.text)
    if (const TextFields* t = textFields(*g.text)) out.textPos = t->p;
  out.defaultText = layout::defaultDimensionText(d, g.value);
  return out;
}

}  // namespace tessaro::dxfenc
