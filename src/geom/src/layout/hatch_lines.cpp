/*
 * Turns a hatch into line segments and answers questions about its area and the points it
 * contains. Loops are flattened to open rings, each family of parallel lines is intersected with
 * the rings, and the sorted crossings, taken in pairs, give the stretches to draw, cut into dashes
 * where needed. Nesting follows the even-odd rule, so a loop inside another is a hole. Areas come
 * from the arcs themselves; there the rings only supply the nesting depth.
 */
#include "tessaro/geom/layout/hatch_lines.h"

#include <algorithm>
#include <cmath>

#include "tessaro/geom/display.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {
namespace {

using geom::cross;
using geom::dot;

// Even-odd crossing test without edge tolerance (hatch loops).
bool insideLoop(Point2 p, const PointList& poly) {
  bool inside = false;
  const std::size_t n = poly.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point2 a = poly[i];
    const Point2 b = poly[j];
    // An end exactly at p.y counts as below, so a vertex shared by two edges is not counted twice,
    // and horizontal edges never reach the division.
    if ((a.y > p.y) != (b.y > p.y)) {
      const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

// Needs period > 0, which hatchSegments checks, or t would never advance. Starting at a multiple
// of the period ties the dashes to o rather than to the loop's edge. With dashes {6, -6}, t0 = 7
// and t1 = 20, t starts at 0, the dash 0-6 is skipped and only 12-18 is emitted.
void addDashes(std::vector<HatchSegment>& out, Point2 o, Point2 d, double t0, double t1,
               const std::vector<double>& dashes, double period) {
  double t = std::floor(t0 / period) * period;
  while (t < t1) {
    for (double dash : dashes) {
      if (t >= t1) break;
      if (dash > 0) {
        const double a = std::max(t, t0);
        const double b = std::min(t + dash, t1);
        if (b > a) out.push_back({o + d * a, o + d * b});
      } else if (dash == 0) {
        if (t >= t0 && t <= t1) out.push_back({o + d * t, o + d * t});
      }
      t += std::fabs(dash);
    }
  }
}

}  // namespace

PointList flattenLoop(const HatchLoop& loop) {
  PointList out = geom::flattenBulgeLoop(loop);
  if (out.size() > 1) out.pop_back();  // the ring's closing point
  return out;
}

std::vector<HatchSegment> hatchSegments(const std::vector<HatchLoop>& loops,
                                        const std::vector<HatchLine>& lines, std::size_t limit) {
  std::vector<PointList> flat;
  for (const auto& loop : loops) {
    PointList pts = flattenLoop(loop);
    if (pts.size() >= 3) flat.push_back(std::move(pts));
  }
  std::vector<HatchSegment> out;
  if (flat.empty()) return out;
  std::vector<double> params;
  for (const HatchLine& family : lines) {
    const Point2 d{std::cos(family.angle), std::sin(family.angle)};
    const Point2 p = geom::perpendicular(d);
    // Signed distance between neighbouring lines. The part of the offset along d only slides the
    // dashes from one line to the next.
    const double sigma = dot(family.offset, p);
    if (std::fabs(sigma) < 1e-12) continue;
    double cmin = INFINITY, cmax = -INFINITY;
    for (const PointList& loop : flat) {
      for (const Point2& q : loop) {
        const double c = dot(q - family.base, p);
        cmin = std::min(cmin, c);
        cmax = std::max(cmax, c);
      }
    }
    // Line r lies at r * sigma from the base. With cmin 1, cmax 10 and sigma 3, r runs from 1 to
    // 3; with sigma -3 the bounds swap and r runs from -3 to -1.
    double first = std::ceil(cmin / sigma), last = std::floor(cmax / sigma);
    if (sigma < 0) {
      first = std::ceil(cmax / sigma);
      last = std::floor(cmin / sigma);
    }
    if (last < first) continue;
    const double count = last - first + 1;
    // Stops a dense family before any work; out.size() is still checked below, because long
    // stretches repeat the dashes.
    if (count * std::max<double>(1, family.dashes.size()) > static_cast<double>(limit))
      throw HatchTooDense();
    double period = 0;
    for (double dash : family.dashes) period += std::fabs(dash);
    for (double r = first; r <= last; r += 1) {
      const Point2 o = family.base + family.offset * r;
      params.clear();
      for (const PointList& loop : flat) {
        const std::size_t n = loop.size();
        for (std::size_t i = 0; i < n; ++i) {
          const Point2 a = loop[i];
          const Point2 b = loop[(i + 1) % n];
          const double sa = cross(d, a - o);
          const double sb = cross(d, b - o);
          if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0)) {
            const Point2 x = a + (b - a) * (sa / (sa - sb));
            params.push_back(dot(x - o, d));
          }
        }
      }
      std::sort(params.begin(), params.end());
      for (std::size_t k = 0; k + 1 < params.size(); k += 2) {
        if (family.dashes.empty() || period <= 0)
          out.push_back({o + d * params[k], o + d * params[k + 1]});
        else
          addDashes(out, o, d, params[k], params[k + 1], family.dashes, period);
        if (out.size() > limit) throw HatchTooDense();
      }
    }
  }
  return out;
}

std::vector<HatchSegment> hatchSegments(const Hatch& hatch, std::size_t limit) {
  if (hatch.solid) return {};
  return hatchSegments(hatch.loops, hatch.lines, limit);
}

// Signed area: the shoelace sum over the chords plus the circular segment of each bulged edge. A
// bulge of 1 over a chord of 2 gives phi = π and r = 1, which adds π/2.
double loopArea(const HatchLoop& loop) {
  const std::size_t n = loop.size();
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const BulgePoint& v = loop[i];
    const BulgePoint& w = loop[(i + 1) % n];
    sum += (v.x * w.y - w.x * v.y) / 2;
    if (std::fabs(v.bulge) >= 1e-12) {
      const double phi = std::fabs(4 * std::atan(v.bulge));
      const double chord = std::hypot(w.x - v.x, w.y - v.y);
      const double s = std::sin(phi / 2);
      if (s == 0) continue;
      const double r = chord / (2 * s);
      sum += (v.bulge > 0 ? 1 : -1) * r * r * (phi - std::sin(phi)) / 2;
    }
  }
  return sum;
}

// Loops at odd depth are subtracted: nested areas of 100, 36 and 4 give 100 - 36 + 4 = 68. The
// first point alone decides the depth, so loops are assumed not to cross.
double hatchArea(const Hatch& hatch) {
  const std::vector<HatchLoop>& loops = hatch.loops.get();
  std::vector<PointList> flat;
  for (const auto& loop : loops) flat.push_back(flattenLoop(loop));
  double total = 0;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    int depth = 0;
    if (!flat[i].empty()) {
      for (std::size_t j = 0; j < flat.size(); ++j) {
        if (j != i && flat[j].size() >= 3 && insideLoop(flat[i].front(), flat[j])) ++depth;
      }
    }
    const double a = std::fabs(loopArea(loops[i]));
    total += depth % 2 == 1 ? -a : a;
  }
  return std::fabs(total);
}

bool pointInHatch(const Hatch& hatch, Point2 p) {
  bool inside = false;
  for (const auto& loop : hatch.loops.get()) {
    const PointList pts = flattenLoop(loop);
    if (pts.size() >= 3 && insideLoop(p, pts)) inside = !inside;
  }
  return inside;
}

}  // namespace tessaro::layout
