/*
 * Finds the points where two primitives meet. Each one is reduced to a line with a parameter range
 * or a circle with an angle range; the solvers treat both as endless or full, then drop the
 * candidates outside those ranges. Results are appended, so a caller can gather several pairs in
 * one vector.
 */
#include "tessaro/geom/intersect.h"

#include <cmath>
#include <limits>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kParamTol = 1e-9;

// A point on the line is p + d * t, and d is not normalised: a segment runs from 0 to 1. The
// tolerance is therefore relative to the length of d, about 1e-6 units on a segment 1000 long.
struct LineForm {
  Point2 p, d;
  double lo, hi;
  bool contains(double t) const { return t >= lo - kParamTol && t <= hi + kParamTol; }
};

struct CircleForm {
  Point2 c;
  double r;
  bool full;
  double start, end;
  bool contains(Point2 q) const {
    return full || angleOnArc(angleTo(c, q), start, end, 1e-9);
  }
};

bool toLineForm(const Primitive& prim, bool unbounded, LineForm& out) {
  if (const auto* s = std::get_if<SegPrim>(&prim)) {
    out = {s->a, s->b - s->a, 0, 1};
  } else if (const auto* l = std::get_if<LinePrim>(&prim)) {
    out = {l->p, l->d, -kInf, kInf};
  } else if (const auto* r = std::get_if<RayPrim>(&prim)) {
    out = {r->p, r->d, 0, kInf};
  } else {
    return false;
  }
  if (unbounded) out.lo = -kInf, out.hi = kInf;
  return true;
}

// Call this only after toLineForm has returned false; std::get throws for anything but an arc at
// this point.
CircleForm toCircleForm(const Primitive& prim, bool unbounded) {
  if (const auto* c = std::get_if<CirclePrim>(&prim)) return {c->c, c->r, true, 0, 0};
  const auto& a = std::get<ArcPrim>(prim);
  return {a.c, a.r, unbounded, a.start, a.end};
}

void lineLine(std::vector<Point2>& out, const LineForm& l1, const LineForm& l2) {
  const double k = cross(l1.d, l2.d);
  // Parallel lines yield no point, even when they overlap.
  if (std::fabs(k) < 1e-18) return;
  const Point2 w = l2.p - l1.p;
  // From (0,0) along (4,0) and from (2,-1) along (0,2), k is 8 and both t and s are 0.5, which
  // gives (2,0).
  const double t = cross(w, l2.d) / k, s = cross(w, l1.d) / k;
  if (l1.contains(t) && l2.contains(s)) out.push_back(l1.p + l1.d * t);
}

void lineCircle(std::vector<Point2>& out, const LineForm& l, const CircleForm& c) {
  const double dl = length(l.d);
  if (dl < 1e-9) return;
  const Point2 u = l.d / dl;
  const double along = dot(c.c - l.p, u);
  const Point2 foot = l.p + u * along;
  const double delta = distance(foot, c.c);
  const double tol = 1e-9 * std::fmax(1.0, c.r);
  if (delta > c.r + tol) return;
  auto add = [&](double dist) {
    const Point2 q = foot + u * dist;
    // The offset along u is a distance, so it is divided by dl to get the parameter that contains
    // expects.
    if (l.contains((along + dist) / dl) && c.contains(q)) out.push_back(q);
  };
  // Near tangency one point is reported instead of two almost equal ones, and the root below stays
  // positive.
  if (delta >= c.r - tol) {
    add(0);
    return;
  }
  const double h = std::sqrt(c.r * c.r - delta * delta);
  add(-h);
  add(h);
}

void circleCircle(std::vector<Point2>& out, const CircleForm& c1, const CircleForm& c2) {
  const Point2 v = c2.c - c1.c;
  const double dd = length(v);
  // Rejects circles that share a centre, lie too far apart, or sit one inside the other.
  // Coincident circles thus give no points.
  if (dd < 1e-9 || dd > c1.r + c2.r + 1e-9 || dd < std::fabs(c1.r - c2.r) - 1e-9) return;
  // Distance from c1 to the chord through both points. Radii 5 and 5 with centres 6 apart give a =
  // 3 and h2 = 16, so the points lie 4 either side of foot.
  const double a = (c1.r * c1.r - c2.r * c2.r + dd * dd) / (2 * dd);
  const double h2 = c1.r * c1.r - a * a;
  const Point2 foot = c1.c + v * (a / dd);
  auto add = [&](Point2 q) {
    if (c1.contains(q) && c2.contains(q)) out.push_back(q);
  };
  if (h2 <= 1e-9 * std::fmax(1.0, c1.r * c1.r)) {
    add(foot);
    return;
  }
  const Point2 off = perpendicular(v) * (std::sqrt(h2) / dd);
  add(foot + off);
  add(foot - off);
}

}  // namespace

void appendIntersections(std::vector<Point2>& out, const Primitive& p, const Primitive& q,
                         bool unbounded) {
  LineForm lp, lq;
  const bool pl = toLineForm(p, unbounded, lp), ql = toLineForm(q, unbounded, lq);
  if (pl && ql) return lineLine(out, lp, lq);
  if (pl) return lineCircle(out, lp, toCircleForm(q, unbounded));
  if (ql) return lineCircle(out, lq, toCircleForm(p, unbounded));
  circleCircle(out, toCircleForm(p, unbounded), toCircleForm(q, unbounded));
}

std::vector<Point2> intersect(const Primitive& p, const Primitive& q, bool unbounded) {
  std::vector<Point2> out;
  appendIntersections(out, p, q, unbounded);
  return out;
}

}  // namespace tessaro::geom
