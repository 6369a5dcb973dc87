/*
 * Computes the grips of an entity and the entity that results from dragging one of them. Callers
 * work in world XY; points are converted through the entity's own plane on the way out and back,
 * so the code for each type deals with plane coordinates only. The grip index ties the two halves
 * together: planarGrips numbers points in the order it adds them and planarMove gives each number
 * its meaning, so the two must change together. Moves are made on a copy, and one that cannot be
 * carried out yields the entity unchanged.
 */
#include "tessaro/pointer/grips.h"

#include <algorithm>
#include <cmath>

#include "annotation_points.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/geom/curves.h"
#include "tessaro/geom/entity_bounds.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/ocs.h"
#include "tessaro/geom/transform.h"
#include "tessaro/geom/vec.h"
#include "tessaro/pointer/polyline_grips.h"

namespace tessaro::pointer {

namespace {

// The smallest circle radius or ellipse major axis a drag can leave, so that dropping a grip on
// the centre does not collapse the curve to zero.
constexpr double kMinLength = 1e-9;

Point2 ellipseAt(const Ellipse& e, double t) {
  return geom::ellipsePoint({e.c, e.major, e.ratio, e.start, e.end}, t);
}

// Meaningful only for bounds that are not empty, which both callers check first.
Point2 boundsCentre(const Entity& e) {
  const Bounds b = geom::entityBounds(e);
  return {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
}

Point2 vertexOf(const LwPolyline& pl, std::size_t i) {
  return {pl.vertices[i].x, pl.vertices[i].y};
}

// A closed polyline has one more segment, from the last vertex back to the first: four vertices
// give 3 segments open and 4 closed. The early return also keeps n - 1 from wrapping round when
// there are no vertices.
std::size_t segmentCount(const LwPolyline& pl) {
  const std::size_t n = pl.vertices.size();
  if (n < 2) return 0;
  return pl.closed ? n : n - 1;
}

// The points of an arc record: start, middle, end.
std::array<Point2, 3> arcPoints(const Arc& a) {
  // The middle is found by adding half the counterclockwise sweep to the start, not by averaging
  // the angles: from 350 to 10 degrees the sweep is 20 and the middle lies at 360, where an
  // average would give 180, on the far side.
  return {geom::polar(a.c, a.start, a.r),
          geom::polar(a.c, a.start + geom::ccwSweep(a.start, a.end) / 2, a.r),
          geom::polar(a.c, a.end, a.r)};
}

// The plane of an entity outside world XY, as its coordinates appear in world XY.
std::optional<Matrix2D> planeOf(const Entity& e) {
  const auto& ocs = e.ocs();
  if (!ocs || geom::isTrivialOcs(*ocs)) return std::nullopt;
  return geom::ocsPlaneMatrix(*ocs);
}

std::vector<Grip> planarGrips(const Entity& e);
Entity planarMove(const Entity& e, int index, Point2 p);

}  // namespace

std::vector<Grip> gripsOf(const Entity& e) {
  std::vector<Grip> out = planarGrips(e);
  // Only the position is mapped; handle and index are the same in either frame.
  if (auto m = planeOf(e))
    for (Grip& g : out) g.p = geom::apply(*m, g.p);
  return out;
}

// The reverse of the mapping in gripsOf. A plane perpendicular to world XY flattens to a line
// there, so a world point has no single counterpart in it.
std::optional<Point2> intoEntityPlane(const Entity& e, Point2 p) {
  if (auto m = planeOf(e)) {
    auto inv = geom::inverse(*m);
    if (!inv) return std::nullopt;  // seen edge-on
    return geom::apply(*inv, p);
  }
  return p;
}

// Returns a whole new entity and leaves `e` alone, so a preview can call it again and again from
// the same start. When the point cannot be brought into the plane, the result equals `e`.
Entity moveGrip(const Entity& e, int index, Point2 p) {
  const auto q = intoEntityPlane(e, p);
  return q ? planarMove(e, index, *q) : e;
}

namespace {

std::vector<Grip> planarGrips(const Entity& e) {
  // A result from the helper is final, even an empty one; the switch below sees only what it
  // declines.
  if (auto grips = detail::annotationGrips(e)) return std::move(*grips);
  std::vector<Point2> pts;
  switch (e.type()) {
    case EntityType::Line: {
      const Line& l = e.get<Line>();
      // Index 1, the midpoint, moves the whole line; 0 and 2 move one end.
      pts = {l.a, geom::midpoint(l.a, l.b), l.b};
      break;
    }
    case EntityType::Circle: {
      const Circle& c = e.get<Circle>();
      pts = {c.c};
      // The centre is index 0 and the quadrants are 1 to 4, counterclockwise from the positive x
      // direction.
      for (int q = 0; q < 4; ++q) pts.push_back(geom::polar(c.c, q * geom::kPi / 2, c.r));
      break;
    }
    case EntityType::Arc: {
      const Arc& a = e.get<Arc>();
      auto ap = arcPoints(a);
      // The centre comes last, as index 3, so that 0 to 2 can index arcPoints directly in
      // moveArcGrip.
      pts = {ap[0], ap[1], ap[2], a.c};
      break;
    }
    case EntityType::Ellipse: {
      const Ellipse& el = e.get<Ellipse>();
      pts = {el.c};
      // Indices 1 and 3 are the ends of the major axis, 2 and 4 those of the minor one. Start and
      // end are not consulted, so an elliptical arc gets all four as well.
      for (int q = 0; q < 4; ++q) pts.push_back(ellipseAt(el, q * geom::kPi / 2));
      break;
    }
    case EntityType::LwPolyline: {
      const LwPolyline& pl = e.get<LwPolyline>();
      // Vertices take indices 0 to n - 1 and the middle of segment k takes n + k: a closed
      // triangle has vertices 0 to 2 and segments 3 to 5. Adding a vertex therefore shifts the
      // index of each segment grip.
      for (std::size_t i = 0; i < pl.vertices.size(); ++i) pts.push_back(vertexOf(pl, i));
      const std::size_t n = pl.vertices.size();
      for (std::size_t k = 0; k < segmentCount(pl); ++k)
        pts.push_back(
            geom::bulgeMidpoint(vertexOf(pl, k), vertexOf(pl, (k + 1) % n), pl.vertices[k].bulge));
      break;
    }
    case EntityType::Point:
      pts = {e.get<Point>().p};
      break;
    case EntityType::XLine:
      pts = {e.get<XLine>().p};
      break;
    case EntityType::Insert:
      pts = {e.get<Insert>().p};
      break;
    case EntityType::Text:
      pts = {e.get<Text>().p};
      break;
    case EntityType::MText:
      pts = {e.get<MText>().p};
      break;
    case EntityType::AttDef:
      pts = {e.get<AttDef>().p};
      break;
    case EntityType::Leader:
      pts = e.get<Leader>().vertices;
      break;
    case EntityType::Hatch:
      // Without bounds there is no centre to put a grip on.
      if (!geom::entityBounds(e).empty()) pts = {boundsCentre(e)};
      break;
    case EntityType::Spline: {
      const Spline& sp = e.get<Spline>();
      // Fit points take precedence over control points. moveSplineGrip makes the same choice,
      // otherwise an index would refer to the wrong list.
      pts = sp.fit && !sp.fit->empty() ? *sp.fit : sp.ctrl;
      break;
    }
    case EntityType::Tolerance:
      pts = {e.get<Tolerance>().p};
      break;
    case EntityType::Image: {
      const Image& im = e.get<Image>();
      // u and v are steps per unit of size, so multiplying by the size gives the full edges. The
      // corners run round the frame from the insertion point, which puts the opposite corner two
      // indices further on.
      const Point2 w = im.u * im.size.w, h = im.v * im.size.h;
      pts = {im.p, im.p + w, im.p + w + h, im.p + h};
      break;
    }
    case EntityType::Viewport: {
      const Viewport& vp = e.get<Viewport>();
      const double hw = vp.w / 2, hh = vp.h / 2;
      pts = {{vp.c.x - hw, vp.c.y - hh},
             {vp.c.x + hw, vp.c.y - hh},
             {vp.c.x + hw, vp.c.y + hh},
             {vp.c.x - hw, vp.c.y + hh}};
      break;
    }
    case EntityType::Polyline3D:
      // The height is dropped here; planarMove leaves it as it was in the vertex.
      for (const auto& v : e.get<Polyline3D>().vertices) pts.push_back({v.x, v.y});
      break;
    case EntityType::Face3D:
      for (const auto& v : e.get<Face3D>().corners) pts.push_back({v.x, v.y});
      break;
    case EntityType::Dimension:  // annotationGrips
    case EntityType::MLeader:    // annotationGrips
    case EntityType::Table:      // annotationGrips
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
    case EntityType::Raw:
    case EntityType::Attrib:
      break;
  }
  std::vector<Grip> out;
  out.reserve(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) out.push_back({e.handle, int(i), pts[i]});
  return out;
}

void moveLineGrip(Line& l, int index, Point2 p) {
  if (index == 0)
    l.a = p;
  else if (index == 2)
    l.b = p;
  else if (index == 1) {
    // The shift is taken once, before either end changes. A line from (0,0) to (4,0) whose
    // midpoint goes to (2,3) becomes (0,3) to (4,3), with length and direction kept.
    const Point2 d = p - geom::midpoint(l.a, l.b);
    l.a = l.a + d;
    l.b = l.b + d;
  }
}

// Moving the centre keeps the radius. A quadrant grip sets the radius to its distance from the
// centre in whatever direction it is dragged, so all four act alike.
void moveCircleGrip(Circle& c, int index, Point2 p) {
  if (index == 0)
    c.c = p;
  else if (index <= 4)
    c.r = std::max(kMinLength, geom::distance(c.c, p));
}

void moveArcGrip(Arc& a, int index, Point2 p) {
  if (index == 3) {
    // The whole arc shifts; radius and angles stay.
    a.c = p;
  } else if (index <= 2) {
    auto pts = arcPoints(a);
    // The dragged point replaces its own among start, middle and end, and the arc is refitted
    // through the three. Where no arc passes through them, as when they lie on a line, the old one
    // stays.
    pts[std::size_t(index)] = p;
    if (auto na = geom::arcThrough(pts[0], pts[1], pts[2])) {
      a.c = na->c;
      a.r = na->r;
      a.start = na->start;
      a.end = na->end;
    }
  }
}

void moveEllipseGrip(Ellipse& el, int index, Point2 p) {
  if (index == 0) {
    el.c = p;
  } else if (index == 1 || index == 3) {
    // Index 3 is the far end, so its vector is reversed; the major axis then still points at grip
    // 1 and the ellipse does not turn half round.
    Point2 axis = index == 1 ? p - el.c : el.c - p;
    const double oldLen = geom::length(el.major);
    double len = geom::length(axis);
    // Too close to the centre the drag gives no usable direction, so the old direction is kept at
    // the minimum length. This also keeps the division below away from zero.
    if (len < kMinLength) {
      axis = geom::unit(el.major) * kMinLength;
      len = kMinLength;
    }
    // The ratio is minor over major, so it is rescaled to hold the minor axis. With major 10 and
    // ratio 0.5, dragging to 20 gives 0.25 and the minor stays 5; dragging to 4 would give 1.25,
    // is capped at 1, and the minor shrinks to 4.
    el.ratio = std::min(1.0, el.ratio * oldLen / len);
    el.major = axis;
  } else if (index == 2 || index == 4) {
    // The minor axis can reach the major one but not pass it: with major 10, a point at distance 3
    // gives 0.3 and one at 15 gives 1. The lower limit keeps the ellipse from going flat.
    el.ratio = std::clamp(geom::distance(el.c, p) / geom::length(el.major), 1e-6, 1.0);
  }
}

void movePolylineGrip(LwPolyline& pl, int index, Point2 p) {
  const std::size_t n = pl.vertices.size();
  const std::size_t i = std::size_t(index);
  if (i < n) {
    pl.vertices[i].x = p.x;
    pl.vertices[i].y = p.y;
  } else if (i - n < segmentCount(pl)) {
    // Reached only when i is at least n, so the subtraction cannot wrap round.
    const std::size_t k = i - n, k1 = (k + 1) % n;
    const Point2 s = vertexOf(pl, k), t = vertexOf(pl, k1);
    // A straight segment is carried along with both its ends, which stretches its neighbours. A
    // curved one keeps its ends and is bent to pass through the point.
    if (geom::isStraightBulge(pl.vertices[k].bulge)) {
      const Point2 d = p - geom::midpoint(s, t);
      pl.vertices[k].x += d.x;
      pl.vertices[k].y += d.y;
      pl.vertices[k1].x += d.x;
      pl.vertices[k1].y += d.y;
    } else {
      pl.vertices[k].bulge = bulgeThrough(s, p, t);
    }
  }
}

// Moves the text by its first point and takes the second, if there is one, along by the same
// shift. The shift must be computed before the first point is overwritten.
void moveTextGrip(TextFields& f, Point2 p) {
  const Point2 d = p - f.p;
  f.p = p;
  if (f.p2) f.p2 = *f.p2 + d;
}

// False when the fit points moved give no spline (the record stays as it was).
bool moveSplineGrip(Spline& sp, int index, Point2 p) {
  const std::size_t i = std::size_t(index);
  if (sp.fit && !sp.fit->empty()) {
    if (i >= sp.fit->size()) return true;
    std::vector<Point2> fit = *sp.fit;
    // The edit is tried on a copy and the record is written only after the fit succeeds, so a
    // failure leaves no half-changed spline.
    fit[i] = p;
    auto fitted = geom::fitSpline(fit, sp.closed);
    if (!fitted) return false;
    sp.degree = fitted->degree;
    sp.knots = fitted->knots;
    sp.ctrl = fitted->ctrl;
    // The old weights belonged to the old control points and must go even when the new fit brings
    // none.
    sp.weights.reset();
    if (!fitted->weights.empty()) sp.weights = fitted->weights;
    sp.fit = fitted->fit;
  } else if (i < sp.ctrl.size()) {
    // Without fit points only this control point changes; degree, knots and weights are kept.
    sp.ctrl[i] = p;
  }
  return true;
}

// Scales the image about the corner opposite grip `index` (0..3); false when the new corner
// would fold the image over.
bool moveImageCorner(Image& im, int index, Point2 p) {
  const Point2 w = im.u * im.size.w, h = im.v * im.size.h;
  const Point2 corners[4] = {im.p, im.p + w, im.p + w + h, im.p + h};
  const Point2 opposite = corners[(index + 2) % 4];
  const Point2 diag = corners[index] - opposite;
  const double len2 = geom::dot(diag, diag);
  // The point is projected on the diagonal, so the image keeps its proportions wherever the cursor
  // goes. With the opposite corner at (0,0) and the dragged one at (4,2), a point at (6,0) gives
  // 24 / 20 = 1.2. An image without a diagonal gets 0 and is refused below.
  const double ratio = len2 > 0 ? geom::dot(p - opposite, diag) / len2 : 0;
  // Written as a negation so that a ratio that is not a number is refused too.
  if (!(ratio > 1e-6)) return false;
  im.u = im.u * ratio;
  im.v = im.v * ratio;
  // The insertion point is scaled about the fixed corner like the rest; when it is that corner,
  // for index 2, it stays put.
  im.p = opposite + (im.p - opposite) * ratio;
  return true;
}

// Moves corner `index` (0..3) with the opposite one fixed; false when the frame would close.
bool moveViewportCorner(Viewport& vp, int index, Point2 p) {
  const double hw = vp.w / 2, hh = vp.h / 2;
  const Point2 corners[4] = {{vp.c.x - hw, vp.c.y - hh},
                             {vp.c.x + hw, vp.c.y - hh},
                             {vp.c.x + hw, vp.c.y + hh},
                             {vp.c.x - hw, vp.c.y + hh}};
  const Point2 opposite = corners[(index + 2) % 4];
  // Absolute values let the corner be dragged across the fixed one. A 10 by 10 frame centred on
  // (5,5) whose corner 2 goes to (20,10) keeps (0,0) and becomes 20 by 10 around (10,5).
  const double w = std::fabs(p.x - opposite.x), h = std::fabs(p.y - opposite.y);
  if (w == 0 || h == 0) return false;
  vp.c = geom::midpoint(p, opposite);
  vp.w = w;
  vp.h = h;
  return true;
}

Entity planarMove(const Entity& e, int index, Point2 p) {
  if (auto moved = detail::moveAnnotationGrip(e, index, p)) return std::move(*moved);
  Entity r = e;
  // Negative indices stop here, because the cases below compare with upper limits only or convert
  // to unsigned.
  if (index < 0) return r;
  switch (e.type()) {
    case EntityType::Line:
      moveLineGrip(r.edit<Line>(), index, p);
      break;
    case EntityType::Circle:
      moveCircleGrip(r.edit<Circle>(), index, p);
      break;
    case EntityType::Arc:
      moveArcGrip(r.edit<Arc>(), index, p);
      break;
    case EntityType::Ellipse:
      moveEllipseGrip(r.edit<Ellipse>(), index, p);
      break;
    case EntityType::LwPolyline:
      movePolylineGrip(r.edit<LwPolyline>(), index, p);
      break;
    case EntityType::Point:
      if (index == 0) r.edit<Point>().p = p;
      break;
    case EntityType::XLine:
      if (index == 0) r.edit<XLine>().p = p;
      break;
    case EntityType::Insert:
      if (index == 0) r.edit<Insert>().p = p;
      break;
    case EntityType::MText:
      if (index == 0) r.edit<MText>().p = p;
      break;
    case EntityType::Text:
      if (index == 0) moveTextGrip(r.edit<Text>(), p);
      break;
    case EntityType::AttDef:
      if (index == 0) moveTextGrip(r.edit<AttDef>(), p);
      break;
    case EntityType::Hatch:
      if (index == 0 && !geom::entityBounds(e).empty()) {
        // A hatch has no single point to set, so the whole entity is translated by the shift of
        // its bounds' centre.
        const Point2 d = p - boundsCentre(e);
        r = geom::transformEntity(e, Matrix2D{1, 0, 0, 1, d.x, d.y});
      }
      break;
    case EntityType::Spline:
      // A refused move returns the entity as it came in.
      if (!moveSplineGrip(r.edit<Spline>(), index, p)) return e;
      break;
    case EntityType::Tolerance:
      if (index == 0) r.edit<Tolerance>().p = p;
      break;
    case EntityType::Image:
      if (index < 4 && !moveImageCorner(r.edit<Image>(), index, p)) return e;
      break;
    case EntityType::Viewport:
      if (index < 4 && !moveViewportCorner(r.edit<Viewport>(), index, p)) return e;
      break;
    case EntityType::Polyline3D: {
      auto& p3 = r.edit<Polyline3D>();
      if (std::size_t(index) < p3.vertices.size()) {
        // Only x and y follow the drag; z is kept, as the target point has none.
        p3.vertices[std::size_t(index)].x = p.x;
        p3.vertices[std::size_t(index)].y = p.y;
      }
      break;
    }
    case EntityType::Face3D:
      if (index < 4) {
        auto& f = r.edit<Face3D>();
        f.corners[std::size_t(index)].x = p.x;
        f.corners[std::size_t(index)].y = p.y;
      }
      break;
    case EntityType::Leader: {
      auto& ld = r.edit<Leader>();
      if (std::size_t(index) < ld.vertices.size()) ld.vertices[std::size_t(index)] = p;
      break;
    }
    case EntityType::Dimension:  // moveAnnotationGrip
    case EntityType::MLeader:    // moveAnnotationGrip
    case EntityType::Table:      // moveAnnotationGrip
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
    case EntityType::Raw:
    case EntityType::Attrib:
      break;
  }
  return r;
}

}  // namespace

}  // namespace tessaro::pointer
