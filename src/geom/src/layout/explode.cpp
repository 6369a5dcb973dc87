/*
 * Breaks a compound entity into simpler ones, each tagged with the role it played.
 * explodeComponents picks a path by type: annotations reuse their computed display geometry,
 * hatches and inserts have their own routines, and the remaining curves are split into lines and
 * arcs. Apart from block contents, the results carry geometry or text data only and leave the
 * common properties to the caller. Types that cannot be split give an empty list.
 */
#include "tessaro/geom/layout/explode.h"

#include <cmath>

#include "tessaro/core/entity_ops.h"
#include "tessaro/geom/entity_primitives.h"
#include "tessaro/geom/layout/annotation.h"
#include "tessaro/geom/layout/annotation_display.h"
#include "tessaro/geom/layout/block_expand.h"
#include "tessaro/geom/layout/dimension_geometry.h"
#include "tessaro/geom/layout/hatch_lines.h"
#include "tessaro/geom/layout/tolerance_frame.h"
#include "tessaro/geom/transform.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {
namespace {

using Components = std::vector<Component>;

// Builds the entity from its data alone; nothing is copied from the source entity.
void add(Components& out, auto data, ComponentRole role) {
  out.push_back({Entity(std::move(data)), role});
}

void addLine(Components& out, Point2 a, Point2 b, ComponentRole role) {
  add(out, Line{a, b, std::nullopt}, role);
}

// Strips the synthetic handle and common properties of a derived text.
void addText(Components& out, const Entity& text) {
  Entity bare;
  bare.data = text.data;
  out.push_back({std::move(bare), ComponentRole::Text});
}

// A "closed" arrow stays in one piece as a closed polyline, while other kinds fall apart into one
// line per edge. A shape without points adds nothing.
void addArrow(Components& out, std::string_view kind, const Arrowhead& a) {
  const ArrowShape shape = arrowShape(kind, a);
  if (shape.points.empty()) return;
  if (kind == "closed") {
    LwPolyline pl;
    pl.closed = true;
    for (const Point2& p : shape.points) pl.vertices.push_back({p.x, p.y, 0});
    add(out, std::move(pl), ComponentRole::Arrowhead);
    return;
  }
  const std::size_t n = shape.points.size();
  for (std::size_t i = 0; i + 1 < n; ++i)
    addLine(out, shape.points[i], shape.points[i + 1], ComponentRole::Arrowhead);
  // The closing edge needs at least three points; with two it would draw the same line a second
  // time.
  if (shape.closed && n > 2)
    addLine(out, shape.points[n - 1], shape.points[0], ComponentRole::Arrowhead);
}

void addSegs(Components& out, const std::vector<geom::SegPrim>& segs, ComponentRole role) {
  for (const geom::SegPrim& s : segs) addLine(out, s.a, s.b, role);
}

// Uses the same geometry as dimensionGeometry, breaks included, so a dimension line cut by a break
// comes out as separate lines. Arcs count as dimension lines.
Components dimension(const Entity& e) {
  Components out;
  const DimensionGeometry g = dimensionGeometry(e);
  addSegs(out, g.dimLines, ComponentRole::DimensionLine);
  addSegs(out, g.extLines, ComponentRole::ExtensionLine);
  for (const geom::ArcPrim& a : g.arcs)
    add(out, Arc{a.c, a.r, a.start, a.end}, ComponentRole::DimensionLine);
  const std::string& kind = styleOf(e.get<Dimension>().style).dimblk;
  for (const Arrowhead& a : g.arrows) addArrow(out, kind, a);
  if (g.text) addText(out, *g.text);
  return out;
}

Components hatch(const Entity& e) {
  Components out;
  const Hatch& h = e.get<Hatch>();
  // A solid hatch yields one closed polyline per loop, so its boundaries remain but not the fill.
  if (h.solid) {
    for (const HatchLoop& loop : h.loops.get()) {
      LwPolyline pl;
      pl.closed = true;
      pl.vertices = loop;
      add(out, std::move(pl), ComponentRole::Part);
    }
    return out;
  }
  for (const HatchSegment& s : hatchSegments(h)) {
    // A segment of no length would be an invisible line, so it becomes a point.
    if (s.a == s.b)
      add(out, Point{s.a, std::nullopt}, ComponentRole::Part);
    else
      addLine(out, s.a, s.b, ComponentRole::Part);
  }
  return out;
}

Components insert(const Entity& e) {
  Components out;
  const Insert& in = e.get<Insert>();
  const Matrix2D m = insertMatrix(e);
  // Only a similarity maps each shape to one of its own kind: a circle scaled 2 by 1 is no longer
  // a circle. Other matrices, and inserts without a block, go through expandInsert.
  if (geom::isSimilarity(m) && in.block) {
    for (std::size_t i = 0; i < in.block->entities.size(); ++i) {
      // Empty slots are skipped but still counted, so i remains the position of the child within
      // the block.
      if (!in.block->entities[i]) continue;
      // Inheritance is resolved first, on the child in block coordinates, and the transform is
      // applied to the result.
      const Entity child = inheritFromInsert(*in.block->entities[i], e, i);
      out.push_back({geom::transformEntity(child, m), ComponentRole::BlockEntity});
    }
    return out;
  }
  for (Entity& child : expandInsert(e, ExpandOptions{false}))
    out.push_back({std::move(child), ComponentRole::BlockEntity});
  return out;
}

// Keeps segments and arcs and ignores any other primitive. Segments of 1e-9 or shorter are
// dropped, so repeated vertices leave no empty lines.
Components curve(const Entity& e) {
  Components out;
  for (const geom::Primitive& prim : geom::primitivesOf(e)) {
    if (const auto* s = std::get_if<geom::SegPrim>(&prim)) {
      if (geom::distance(s->a, s->b) > 1e-9) addLine(out, s->a, s->b, ComponentRole::Part);
    } else if (const auto* a = std::get_if<geom::ArcPrim>(&prim)) {
      add(out, Arc{a->c, a->r, a->start, a->end}, ComponentRole::Part);
    }
  }
  return out;
}

}  // namespace

// The switch names its types and has no default, so a compiler that checks enum switches can point
// out a newly added type.
std::vector<Component> explodeComponents(const Entity& e) {
  Components out;
  switch (e.type()) {
    case EntityType::Dimension:
      return dimension(e);
    case EntityType::Leader: {
      const Leader& l = e.get<Leader>();
      // Written as i + 1 < size so that an empty vertex list does not wrap the unsigned size below
      // zero.
      for (std::size_t i = 0; i + 1 < l.vertices.size(); ++i)
        addLine(out, l.vertices[i], l.vertices[i + 1], ComponentRole::Part);
      if (const auto a = leaderArrow(l)) addArrow(out, styleOf(l.style).dimblk, *a);
      return out;
    }
    case EntityType::MLeader: {
      const MLeaderDisplay d = mleaderDisplay(e);
      addSegs(out, d.lines, ComponentRole::Part);
      // The arrow kind comes from the multileader itself, unlike dimensions and leaders, which
      // take it from their style.
      for (const Arrowhead& a : d.arrows) addArrow(out, e.get<MLeader>().arrow, a);
      if (d.text) addText(out, *d.text);
      return out;
    }
    case EntityType::Table: {
      const TableDisplay d = tableDisplay(e);
      addSegs(out, d.lines, ComponentRole::Part);
      for (const Entity& t : d.texts) addText(out, t);
      return out;
    }
    case EntityType::Tolerance: {
      const ToleranceDisplay d = toleranceDisplay(e);
      addSegs(out, d.lines, ComponentRole::Part);
      for (const Entity& t : d.texts) addText(out, t);
      return out;
    }
    case EntityType::Hatch:
      return hatch(e);
    case EntityType::Insert:
      return insert(e);
    case EntityType::LwPolyline:
    case EntityType::Ellipse:
    case EntityType::Spline:
    case EntityType::Polyline3D:
      return curve(e);
    // These types have no simpler parts here, and the caller sees that as an empty list.
    case EntityType::Line:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Point:
    case EntityType::XLine:
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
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
  return out;
}

}  // namespace tessaro::layout
