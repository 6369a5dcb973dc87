/*
 * Breaks an entity down into segments, arcs, circles and infinite lines that distance and
 * intersection code can work on. The work is one switch on the entity type that appends to a list
 * owned by the caller, which lets a block insert recurse over its expanded children into the same
 * list. Kinds with an exact form keep it; ellipses, splines and hatch loops are flattened, and
 * tilted or 3D kinds fall back to their display polylines.
 */
#include "tessaro/geom/entity_primitives.h"

#include "derived.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/records.h"
#include "tessaro/geom/vec.h"
#include "tilted.h"

namespace tessaro::geom {

namespace {

void appendSegs(Primitives& out, const Polyline& line) {
  for (size_t i = 1; i < line.size(); ++i) out.push_back(SegPrim{line[i - 1], line[i]});
}

void appendQuad(Primitives& out, const derived::Quad& q) {
  for (int i = 0; i < 4; ++i) out.push_back(SegPrim{q[i], q[(i + 1) % 4]});
}

// The bulge stored on a vertex shapes the span that leaves it. A closed outline adds the span from
// last to first through the modulo: four vertices give four spans closed, three open.
void appendBulgeSegs(Primitives& out, const std::vector<BulgePoint>& pts, bool closed) {
  const size_t n = pts.size();
  if (n == 0) return;
  const size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    const Point2 a = vertexPoint(pts[i]), b = vertexPoint(pts[(i + 1) % n]);
    if (auto arc = bulgeArc(a, b, pts[i].bulge))
      out.push_back(*arc);
    else
      out.push_back(SegPrim{a, b});
  }
}

void appendFromDisplay(Primitives& out, const Entity& e) {
  for (const Polyline& line : displayPolylines(e)) appendSegs(out, line);
}

}  // namespace

void appendPrimitives(Primitives& out, const Entity& e) {
  // This has to come before the switch, because the cases below use the stored coordinates as they
  // are and would ignore the tilt.
  if (hasTiltedPlane(e)) return appendFromDisplay(out, e);
  switch (e.type()) {
    case EntityType::Line: {
      const auto& l = e.get<Line>();
      out.push_back(SegPrim{l.a, l.b});
      break;
    }
    case EntityType::Circle: {
      const auto& c = e.get<Circle>();
      out.push_back(CirclePrim{c.c, c.r});
      break;
    }
    case EntityType::Arc:
      out.push_back(arcPrim(e.get<Arc>()));
      break;
    case EntityType::LwPolyline: {
      const auto& pl = e.get<LwPolyline>();
      appendBulgeSegs(out, pl.vertices, pl.closed);
      break;
    }
    case EntityType::Point: {
      const Point2 p = e.get<Point>().p;
      // A zero-length segment keeps the point in the list, so distance queries still have
      // something to measure to.
      out.push_back(SegPrim{p, p});
      break;
    }
    case EntityType::XLine: {
      const auto& x = e.get<XLine>();
      // A zero direction defines no line and shrinks to its base point. A ray becomes a finite
      // segment of 1e9 times the length of d.
      if (x.d.x == 0 && x.d.y == 0)
        out.push_back(SegPrim{x.p, x.p});
      else if (x.ray.value_or(false))
        out.push_back(SegPrim{x.p, x.p + x.d * 1e9});
      else
        out.push_back(LinePrim{x.p, x.d});
      break;
    }
    case EntityType::Ellipse:
      appendSegs(out, flattenEllipse(ellipseGeom(e.get<Ellipse>())));
      break;
    case EntityType::Spline:
      appendSegs(out, flattenSpline(splineView(e.get<Spline>())));
      break;
    case EntityType::Insert:
      for (const Entity& child : derived::expandInsert(e)) appendPrimitives(out, child);
      break;
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
    case EntityType::Attrib:
      if (auto box = derived::textBox(e)) appendQuad(out, *box);
      break;
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance: {
      const derived::Annotation a = derived::annotation(e);
      for (const Polyline& line : a.lines) appendSegs(out, line);
      // Leaders, tables and tolerances contribute lines only; their arrows and text boxes are left
      // out here.
      if (e.is<Dimension>())
        for (const Polyline& arrow : a.arrows) appendSegs(out, arrow);
      if (e.is<Dimension>() || e.is<MLeader>())
        for (const derived::Quad& q : a.boxes) appendQuad(out, q);
      break;
    }
    case EntityType::Hatch:
      // Only the loop outlines are added, so a point inside a fill is measured to the nearest
      // edge.
      for (const HatchLoop& loop : *e.get<Hatch>().loops) appendSegs(out, flattenBulgeLoop(loop));
      break;
    case EntityType::Raw:
      break;
    case EntityType::Image:
    case EntityType::Viewport:
    case EntityType::Polyline3D:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
      appendFromDisplay(out, e);
  }
}

Primitives primitivesOf(const Entity& e) {
  Primitives out;
  appendPrimitives(out, e);
  return out;
}

}  // namespace tessaro::geom
