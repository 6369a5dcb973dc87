/*
 * Measures plan polygons and cuts them by half-planes. Clipping by a convex polygon is a chain of
 * half-plane cuts, one per edge, each working on the result of the last.
 */
#include "polygon.h"

#include <cmath>

namespace tessaro::terrain {

double signedArea(const Polygon2& p) {
  double s = 0;
  for (std::size_t i = 0, n = p.size(); i < n; ++i) {
    const Point2& a = p[i];
    const Point2& b = p[(i + 1) % n];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

Point2 centroid(const Polygon2& p) {
  if (p.empty()) return {};
  // Relative to the first vertex, for precision with survey coordinates.
  const Point2 o = p[0];
  double a = 0, cx = 0, cy = 0;
  for (std::size_t i = 0, n = p.size(); i < n; ++i) {
    const Point2 u = p[i] - o, v = p[(i + 1) % n] - o;
    const double w = u.x * v.y - v.x * u.y;
    a += w;
    cx += (u.x + v.x) * w;
    cy += (u.y + v.y) * w;
  }
  if (a == 0) {
    Point2 m;
    for (const Point2& q : p) m = m + q;
    return m / static_cast<double>(p.size());
  }
  // a holds twice the area, so 3a is the usual six times the area. A unit square gives a = 2 and
  // cx = 3, hence 0.5.
  return {o.x + cx / (3 * a), o.y + cy / (3 * a)};
}

Polygon2 clipHalfPlane(const Polygon2& poly, double a, double b, double c, bool keep) {
  Polygon2 out;
  const std::size_t n = poly.size();
  if (n == 0) return out;
  const double s = keep ? 1 : -1;
  auto f = [&](Point2 p) { return s * (a * p.x + b * p.y + c); };
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 p = poly[i], q = poly[(i + 1) % n];
    const double fp = f(p), fq = f(q);
    if (fp >= 0) out.push_back(p);
    if ((fp >= 0) != (fq >= 0)) {
      // The two signs differ here, so the divisor cannot be zero; fp = 3 and fq = -1 give t =
      // 0.75.
      const double t = fp / (fp - fq);
      out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
    }
  }
  return out;
}

Polygon2 clipConvex(Polygon2 poly, const Polygon2& clip) {
  for (std::size_t i = 0, n = clip.size(); i < n && poly.size() >= 3; ++i) {
    const Point2 a = clip[i], b = clip[(i + 1) % n];
    // Left of a→b: (b − a) × (p − a) ≥ 0.
    const double ca = -(b.y - a.y), cb = b.x - a.x;
    // The constant makes the function zero at a, which puts the boundary line through the edge.
    poly = clipHalfPlane(poly, ca, cb, -(ca * a.x + cb * a.y));
  }
  if (poly.size() < 3) poly.clear();
  return poly;
}

}  // namespace tessaro::terrain
