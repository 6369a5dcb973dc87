/*
 * Computes the axis-aligned box of an entity by extending an empty Bounds with the points that can
 * be its extremes. Tilted entities are measured from their display polylines; the others are
 * handled by type, from exact extreme points, stored corners, flattened curves or primitives.
 * Inserts recurse into entityBounds for every expanded child. An entity that contributes no point
 * leaves the result empty, so the Insert case tests for that before it uses what its children
 * gave.
 */
#include "tessaro/geom/entity_bounds.h"

#include <cmath>

#include "derived.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/entity_primitives.h"
#include "tessaro/geom/records.h"
#include "tessaro/geom/vec.h"
#include "tilted.h"

namespace tessaro::geom {

namespace {

void extendSegEnds(Bounds& b, const Entity& e) {
  for (const Primitive& p : primitivesOf(e)) extend(b, p);
}

void extendEllipse(Bounds& b, const Ellipse& el) {
  const EllipseGeom g = ellipseGeom(el);
  const bool closed = ellipseClosed(g);
  // The extremes in x and y lie where the derivative of ellipsePoint is zero, which gives one
  // parameter per axis and a second half a turn further on. For a major axis of (2, 0) and ratio
  // 0.5, tx = 0 yields x = 2 and -2 from the centre, and ty = pi / 2 yields y = 1 and -1.
  const double tx = std::atan2(-el.major.y * el.ratio, el.major.x);
  const double ty = std::atan2(el.major.x * el.ratio, el.major.y);
  for (double t : {tx, tx + kPi, ty, ty + kPi})
    if (closed || angleOnArc(t, g.start, g.start + ellipseSweep(g))) extend(b, ellipsePoint(g, t));
  // On an open arc an end point can lie further out than any extreme that the arc passes through.
  if (!closed) {
    extend(b, ellipsePoint(g, g.start));
    extend(b, ellipsePoint(g, g.end));
  }
}

// A bulged segment's arc is the part of its circle on the bulge side of the chord, so its
// quadrant points are found without angles.
void extendBulgeArc(Bounds& b, Point2 p, Point2 q, double bulge) {
  const auto circle = bulgeCentre(p, q, bulge);
  if (!circle) return;
  const Point2 c = circle->c;
  const double r = circle->r;
  const Point2 chord = q - p;
  const Point2 quads[4] = {{c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}, {c.x, c.y - r}};
  for (const Point2& k : quads) {
    // A positive bulge runs counter-clockwise from p to q, so its arc lies to the right of the
    // chord, where the cross product is negative. For p = (0, 0), q = (2, 0) and bulge 1, the
    // circle point (1, -1) gives -2 and counts, while (1, 1) gives 2 and does not.
    const double side = cross(chord, k - p);
    if (bulge > 0 ? side <= 0 : side >= 0) extend(b, k);
  }
}

void extendBulges(Bounds& b, const std::vector<BulgePoint>& pts, bool closed) {
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    extend(b, vertexPoint(pts[i]));
    // The last vertex of an open polyline starts no segment, so its bulge is ignored; its point
    // has already been added.
    if (!closed && i + 1 == n) break;
    if (!isStraightBulge(pts[i].bulge))
      extendBulgeArc(b, vertexPoint(pts[i]), vertexPoint(pts[(i + 1) % n]), pts[i].bulge);
  }
}

void extendWorld(Bounds& b, const Entity& e) {
  switch (e.type()) {
    case EntityType::Line:
      extend(b, e.get<Line>().a);
      extend(b, e.get<Line>().b);
      break;
    case EntityType::Circle: {
      const auto& c = e.get<Circle>();
      extend(b, CirclePrim{c.c, c.r});
      break;
    }
    case EntityType::Arc: {
      const auto& a = e.get<Arc>();
      extendArc(b, a.c, a.r, a.start, a.end);
      break;
    }
    case EntityType::LwPolyline:
      extendBulges(b, e.get<LwPolyline>().vertices, e.get<LwPolyline>().closed);
      break;
    case EntityType::Point:
      extend(b, e.get<Point>().p);
      break;
    case EntityType::Ellipse:
      extendEllipse(b, e.get<Ellipse>());
      break;
    case EntityType::Spline: {
      Polyline pts;
      // The box covers the flattened points, so between them the true curve may reach slightly
      // beyond it.
      appendSpline(pts, splineView(e.get<Spline>()));
      extend(b, pts);
      break;
    }
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
    case EntityType::Attrib:
      if (auto box = derived::textBox(e)) extend(b, *box);
      break;
    case EntityType::Table: {
      const auto& t = e.get<Table>();
      // The table extends right and down from t.p. Columns of 30 and 20 with one row of 10 give
      // corners from (0, 0) to (50, -10), which are turned about the origin and only then moved to
      // t.p.
      double w = 0, h = 0;
      for (double c : t.cols) w += c;
      for (double r : t.rows) h += r;
      const double rot = t.hdir.value_or(0);
      for (Point2 c : {Point2{0, 0}, {w, 0}, {w, -h}, {0, -h}})
        extend(b, t.p + rotateAbout(c, {0, 0}, rot));
      break;
    }
    case EntityType::Insert: {
      Bounds inner;
      for (const Entity& child : derived::expandInsert(e)) extend(inner, entityBounds(child));
      // An insert whose children have no extent still gets a box, at its insertion point.
      if (inner.empty())
        extend(b, e.get<Insert>().p);
      else
        extend(b, inner);
      break;
    }
    case EntityType::Viewport: {
      const auto& v = e.get<Viewport>();
      extend(b, Point2{v.c.x - v.w / 2, v.c.y - v.h / 2});
      extend(b, Point2{v.c.x + v.w / 2, v.c.y + v.h / 2});
      break;
    }
    case EntityType::Polyline3D:
      for (const Point3& p : e.get<Polyline3D>().vertices) extend(b, xy(p));
      break;
    case EntityType::Face3D:
      for (const Point3& p : e.get<Face3D>().corners) extend(b, xy(p));
      break;
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
      // Wire geometry is measured as it is drawn, with its matrix applied.
      for (const Polyline& line : displayPolylines(e)) extend(b, line);
      break;
    case EntityType::XLine:
    case EntityType::Raw:
      break;
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::Hatch:
    case EntityType::MLeader:
    case EntityType::Tolerance:
    case EntityType::Image:
      extendSegEnds(b, e);
  }
}

}  // namespace

Bounds entityBounds(const Entity& e) {
  Bounds b;
  // This test must come first, because extendWorld reads the stored coordinates without applying
  // the entity's plane.
  if (hasTiltedPlane(e)) {
    for (const Polyline& line : displayPolylines(e)) extend(b, line);
    return b;
  }
  extendWorld(b, e);
  return b;
}

}  // namespace tessaro::geom
