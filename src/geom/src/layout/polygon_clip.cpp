/*
 * Clips polylines and polygons against a boundary polygon. A polyline is cut wherever it crosses
 * the boundary, and the middle of each stretch decides whether that stretch is kept. For filled
 * areas, convexParts splits the boundary into counterclockwise convex pieces, the form
 * clipToConvex needs for its clip polygon. Boundaries are closed implicitly from the last point to
 * the first, and most comparisons use tolerances that grow with the size of the input.
 */
#include "tessaro/geom/layout/polygon_clip.h"

#include <algorithm>
#include <cmath>

#include "tessaro/geom/vec.h"

namespace tessaro::layout {
namespace {

using geom::cross;
using geom::dot;
using geom::length;

// The clamp makes the nearer end count when the projection falls outside the segment. A segment of
// zero length is treated as the point a.
double distanceToSegment(Point2 p, Point2 a, Point2 b) {
  const Point2 ab = b - a;
  const double len2 = dot(ab, ab);
  double t = len2 > 0 ? dot(p - a, ab) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const Point2 d = p - (a + ab * t);
  return std::sqrt(dot(d, d));
}

// Parameters along a->b where it crosses the boundary edges, strictly inside (1e-9, 1 - 1e-9)
// for the segment and within [-1e-9, 1 + 1e-9] for the edge.
void crossings(Point2 a, Point2 b, const PointList& boundary, std::vector<double>& out) {
  const Point2 d = b - a;
  const std::size_t n = boundary.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 p = boundary[i];
    const Point2 e = boundary[(i + 1) % n] - p;
    const double k = cross(d, e);
    // Parallel and collinear edges give no crossing, which also avoids a division by zero.
    if (std::fabs(k) < 1e-18) continue;
    // Solves a + d * t = p + e * s. For a = (0,0), b = (4,0) and an edge from (1,-1) to (1,1), k
    // is 8, t is 2 / 8 = 0.25 and s is 4 / 8 = 0.5.
    const double t = cross(p - a, e) / k;
    const double s = cross(p - a, d) / k;
    if (t > 1e-9 && t < 1 - 1e-9 && s >= -1e-9 && s <= 1 + 1e-9) out.push_back(t);
  }
}

}  // namespace

// Points on the boundary count as inside, so the edges are tested with a tolerance before the
// even-odd test. For p = (3000, 1000) and an edge of length 10 the tolerance is 1e-9 * 10 * 4000 =
// 4e-5. An empty boundary contains nothing.
bool insideBoundary(Point2 p, const PointList& boundary) {
  const std::size_t n = boundary.size();
  if (n == 0) return false;
  const double pointScale = std::max(1.0, std::fabs(p.x) + std::fabs(p.y));
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 a = boundary[i];
    const Point2 b = boundary[(i + 1) % n];
    const Point2 ab = b - a;
    // Cheap rejection with a bound of the tolerance (|ab| <= |ab.x| + |ab.y|).
    const double bound = 1e-9 * std::max(1.0, std::fabs(ab.x) + std::fabs(ab.y)) * pointScale;
    if (p.x < std::min(a.x, b.x) - bound || p.x > std::max(a.x, b.x) + bound ||
        p.y < std::min(a.y, b.y) - bound || p.y > std::max(a.y, b.y) + bound)
      continue;
    const double tol = 1e-9 * std::max(1.0, std::sqrt(dot(ab, ab))) * pointScale;
    if (distanceToSegment(p, a, b) <= tol) return true;
  }
  bool inside = false;
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point2 a = boundary[i];
    const Point2 b = boundary[j];
    if ((a.y > p.y) != (b.y > p.y)) {
      const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

// For a line from (0,0) to (10,0) and a square spanning x from 2 to 6 around it, ts becomes 0,
// 0.2, 0.6, 1 and the points at x = 1, 4 and 8 are judged. Kept stretches that touch are joined
// into one piece, also across the vertices of the line.
CutResult cutPolyline(const PointList& line, const PointList& boundary, bool inverted) {
  CutResult result;
  PointList current;
  const auto close = [&] {
    if (current.size() >= 2) result.pieces.push_back(std::move(current));
    current.clear();
  };
  std::vector<double> ts;
  bool judged = false;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Point2 a = line[i];
    const Point2 b = line[i + 1];
    ts.assign({0.0, 1.0});
    crossings(a, b, boundary, ts);
    std::sort(ts.begin(), ts.end());
    for (std::size_t k = 0; k + 1 < ts.size(); ++k) {
      const double t0 = ts[k];
      const double t1 = ts[k + 1];
      // A line through a boundary vertex can meet both edges there and yield the same parameter
      // twice.
      if (t1 - t0 < 1e-9) continue;
      judged = true;
      const Point2 mid = geom::lerp(a, b, (t0 + t1) / 2);
      if (!keptByClip(mid, boundary, inverted)) {
        result.whole = false;
        close();
        continue;
      }
      const Point2 p0 = geom::lerp(a, b, t0);
      if (current.empty() || !(current.back() == p0)) {
        if (!current.empty()) close();  // not contiguous with the previous kept piece
        current.push_back(p0);
      }
      // Using b itself at the end avoids rounding, so the next segment can recognise its start as
      // contiguous.
      current.push_back(t1 == 1.0 ? b : geom::lerp(a, b, t1));
    }
  }
  close();
  // A polyline without any measurable stretch is kept or dropped by its first point.
  if (!judged && !line.empty()) result.whole = keptByClip(line.front(), boundary, inverted);
  return result;
}

// Positive for counterclockwise polygons, negative for clockwise ones.
double signedArea(const PointList& polygon) {
  double sum = 0;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) sum += cross(polygon[i], polygon[(i + 1) % n]);
  return sum / 2;
}

// Compares turn directions only, so the polygon is assumed not to cross itself. Straight corners
// are skipped, and a polygon with nothing but straight corners is not convex.
bool isConvex(const PointList& polygon) {
  const std::size_t n = polygon.size();
  if (n < 3) return false;
  int sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 a = polygon[i];
    const Point2 b = polygon[(i + 1) % n];
    const Point2 c = polygon[(i + 2) % n];
    const double k = cross(b - a, c - b);
    const double tol = 1e-12 * std::max(1.0, length(b - a) * length(c - b));
    if (std::fabs(k) <= tol) continue;
    const int s = k > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return sign != 0;
}

namespace {

PointList cleaned(const PointList& boundary) {
  PointList pts;
  for (const Point2& p : boundary) {
    if (pts.empty() || geom::distance(pts.back(), p) > 1e-9 * geom::magnitude(p)) pts.push_back(p);
  }
  while (pts.size() > 1 &&
         geom::distance(pts.front(), pts.back()) <= 1e-9 * geom::magnitude(pts.back()))
    pts.pop_back();
  // Drop collinear vertices (they would make degenerate ears).
  bool changed = true;
  while (changed && pts.size() > 3) {
    changed = false;
    for (std::size_t i = 0; i < pts.size() && pts.size() > 3; ++i) {
      const Point2 a = pts[(i + pts.size() - 1) % pts.size()];
      const Point2 b = pts[i];
      const Point2 c = pts[(i + 1) % pts.size()];
      const double tol = 1e-9 * std::max(1.0, length(b - a) * length(c - b));
      // The dot product keeps vertices where the outline doubles back, which are collinear too.
      if (std::fabs(cross(b - a, c - b)) <= tol && dot(b - a, c - b) >= 0) {
        pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
        // The erase moves the next vertex into slot i, which this pass then skips; another pass
        // picks it up.
        changed = true;
      }
    }
  }
  return pts;
}

// Needs a, b, c in counterclockwise order. Points on an edge count as inside.
bool pointInTriangle(Point2 p, Point2 a, Point2 b, Point2 c) {
  const double tol = 1e-9;
  return cross(b - a, p - a) >= -tol && cross(c - b, p - b) >= -tol && cross(a - c, p - c) >= -tol;
}

}  // namespace

std::vector<PointList> convexParts(const PointList& boundary) {
  PointList pts = cleaned(boundary);
  if (pts.size() < 3) return {};
  // The ear test, pointInTriangle and clipToConvex all rely on counterclockwise order.
  if (signedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
  if (isConvex(pts)) return {pts};
  std::vector<PointList> parts;
  // Ear clipping: at most n² attempts.
  std::size_t attempts = 0;
  // Bounds the loop for outlines in which no further ear can be found.
  const std::size_t limit = pts.size() * pts.size();
  std::size_t i = 0;
  while (pts.size() > 3 && attempts++ < limit) {
    const std::size_t n = pts.size();
    const std::size_t ip = (i + n - 1) % n;
    const std::size_t in = (i + 1) % n;
    const Point2 a = pts[ip], b = pts[i], c = pts[in];
    // Only a left turn can be an ear. It is cut off when no other vertex lies in its triangle, so
    // an L shape with six vertices ends as four triangles.
    bool ear = cross(b - a, c - b) > 1e-9 * std::max(1.0, length(b - a) * length(c - b));
    for (std::size_t k = 0; ear && k < n; ++k) {
      if (k == ip || k == i || k == in) continue;
      const Point2 q = pts[k];
      // A vertex repeated at a corner of the ear would otherwise block it.
      if (q == a || q == b || q == c) continue;
      if (pointInTriangle(q, a, b, c)) ear = false;
    }
    if (ear) {
      parts.push_back({a, b, c});
      pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
      if (i >= pts.size()) i = 0;
    } else {
      i = (i + 1) % n;
    }
  }
  if (pts.size() == 3 && signedArea(pts) > 0) parts.push_back(pts);
  return parts;
}

// Cuts the subject by the line through each clip edge in turn, each pass working on the output of
// the one before. The clip must be convex and counterclockwise, because the left side of every
// edge is the one kept.
PointList clipToConvex(const PointList& subject, const PointList& clip) {
  PointList output = subject;
  const std::size_t n = clip.size();
  for (std::size_t i = 0; i < n && !output.empty(); ++i) {
    const Point2 a = clip[i];
    const Point2 b = clip[(i + 1) % n];
    const Point2 edge = b - a;
    const auto side = [&](Point2 p) { return cross(edge, p - a); };
    PointList input;
    input.swap(output);
    for (std::size_t k = 0; k < input.size(); ++k) {
      const Point2 cur = input[k];
      const Point2 prev = input[(k + input.size() - 1) % input.size()];
      const double sc = side(cur);
      const double sp = side(prev);
      if (sc >= 0) {
        // The signs differ, so the divisor is not zero: sp = -2 and sc = 6 put the point a quarter
        // of the way from prev to cur. It goes in before cur to keep the outline in order.
        if (sp < 0) output.push_back(prev + (cur - prev) * (sp / (sp - sc)));
        output.push_back(cur);
      } else if (sp >= 0) {
        output.push_back(prev + (cur - prev) * (sp / (sp - sc)));
      }
    }
  }
  return output;
}

}  // namespace tessaro::layout
