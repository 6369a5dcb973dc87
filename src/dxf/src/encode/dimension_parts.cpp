// The drawn parts of dimensions: the contents of their anonymous *D blocks, and what release 12
// output writes instead of a DIMENSION.
#include <cmath>

#include "encode/dimension_geometry.h"
#include "encode/dimension_parts.h"
#include "encode/entity_common.h"
#include "tessaro/geom/layout/arrowhead.h"
#include "tessaro/geom/layout/dimension_geometry.h"
#include "tessaro/geom/ocs.h"
#include "tessaro/geom/vec.h"

namespace tessaro::dxfenc {

namespace {

// Properties given to the parts of one dimension. z and ocs carry the same elevation in two forms:
// z for lines, ocs for the other entities.
struct PartStyle {
  Name layer;
  Name linetype;
  int lineweight = -2;
  Color dimLine, extLine, text;
  std::optional<Ocs> ocs;  // elevation of a flat dimension; none for a tilted one
  double z = 0;
};

// Overwrites the common fields of a part, then appends it as a shared constant entity. Lines hold
// the elevation in their own end points and so get no Ocs.
void push(std::vector<BlockItem>& out, Entity e, Color c, const PartStyle& s) {
  e.layer = s.layer;
  e.linetype = s.linetype;
  e.lineweight = static_cast<std::int16_t>(s.lineweight);
  e.ltscale = 1;
  e.color = c;
  if (Line* l = e.is<Line>() ? &e.edit<Line>() : nullptr) {
    if (s.z != 0) l->z = std::array<double, 2>{s.z, s.z};
  } else if (s.ocs) {
    e.setOcs(s.ocs);
  }
  out.push_back({std::make_shared<const Entity>(std::move(e)), std::nullopt});
}

// Lays the dimension out once and emits dimension lines, extension lines, arcs, arrowheads and
// text, in that order.
std::vector<BlockItem> parts(const Entity& dim, const PartStyle& s) {
  std::vector<BlockItem> out;
  const layout::DimensionGeometry g = layout::dimensionGeometry(dim);
  const DimStyle& style = layout::styleOf(dim.get<Dimension>().style);
  for (const geom::SegPrim& l : g.dimLines) push(out, Entity(Line{l.a, l.b, {}}), s.dimLine, s);
  for (const geom::SegPrim& l : g.extLines) push(out, Entity(Line{l.a, l.b, {}}), s.extLine, s);
  for (const geom::ArcPrim& a : g.arcs)
    push(out, Entity(Arc{a.c, a.r, a.start, a.end}), s.dimLine, s);
  for (const layout::Arrowhead& a : g.arrows) {
    const std::string& kind = style.dimblk;
    if (kind == "dot") {
      // Two half circles around the tip, as wide as half their radius: a filled dot.
      const Point2 along = a.back * (a.size / 8);
      LwPolyline dot;
      dot.vertices = {{a.tip.x - along.x, a.tip.y - along.y, 1},
                      {a.tip.x + along.x, a.tip.y + along.y, 1}};
      dot.closed = true;
      dot.width = a.size / 4;
      push(out, Entity(dot), s.dimLine, s);
      continue;
    }
    layout::ArrowShape shape = layout::arrowShape(kind, a);
    if (shape.points.empty()) continue;
    if (kind == "closed" && shape.points.size() >= 3) {
      SolidTriangle t{shape.points[0], shape.points[1], shape.points[2], s.dimLine, s.layer};
      // The entity pointer is null here and solid is set, so users of the items must check which
      // one they have.
      out.push_back({nullptr, t});
      continue;
    }
    // Other shapes are drawn as an open chain: 4 points give 3 lines.
    for (size_t i = 0; i + 1 < shape.points.size(); ++i)
      push(out, Entity(Line{shape.points[i], shape.points[i + 1], {}}), s.dimLine, s);
  }
  if (g.text) {
    Entity t;
    // Only the text data is copied; push supplies the common fields.
    t.data = g.text->data;
    push(out, std::move(t), s.text, s);
  }
  return out;
}

// Sets the elevation only for a dimension parallel to the world plane and off height 0; otherwise
// s comes back unchanged.
PartStyle flatness(const Entity& dim, PartStyle s) {
  const auto& ocs = dim.ocs();
  if (ocs && geom::isWorldNormal(ocs->normal) && ocs->elevation != 0) {
    s.ocs = Ocs{{0, 0, 1}, ocs->elevation};
    s.z = ocs->elevation;
  }
  return s;
}

}  // namespace

std::vector<BlockItem> dimensionBlockItems(const Entity& dim) {
  const DimStyle& style = layout::styleOf(dim.get<Dimension>().style);
  PartStyle s;
  // Parts on layer "0" with ByBlock properties take their look from the block reference that shows
  // them.
  s.layer = "0";
  s.linetype = "ByBlock";
  s.lineweight = -2;
  s.dimLine = style.dimclrd;
  s.extLine = style.dimclre;
  s.text = style.dimclrt;
  return parts(asWrittenDimension(dim), flatness(dim, s));
}

std::vector<BlockItem> dimensionDrawnParts(const Entity& dim) {
  const DimStyle& style = layout::styleOf(dim.get<Dimension>().style);
  // Loose parts have no block reference to inherit from, so ByBlock is settled here as the
  // dimension's colour.
  auto resolve = [&](Color c) { return c.isByBlock() ? dim.color : c; };
  PartStyle s;
  s.layer = dim.layer;
  s.linetype = dim.linetype;
  s.lineweight = dim.lineweight;
  s.dimLine = resolve(style.dimclrd);
  s.extLine = resolve(style.dimclre);
  s.text = resolve(style.dimclrt);
  // flatness is not applied, so the parts come back without elevation and the loop below gives
  // them the dimension's full Ocs, tilted or not.
  std::vector<BlockItem> out = parts(asWrittenDimension(dim), s);
  // Release 12 parts keep the dimension's own plane.
  for (BlockItem& it : out)
    if (it.entity && dim.ocs()) {
      // The stored entity is constant and shared, so a copy is changed and put in its place.
      Entity e = *it.entity;
      e.setOcs(dim.ocs());
      it.entity = std::make_shared<const Entity>(std::move(e));
    }
  return out;
}

}  // namespace tessaro::dxfenc
