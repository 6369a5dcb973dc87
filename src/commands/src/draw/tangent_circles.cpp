/*
 * Finds circles tangent to two picked objects with a given radius, or to three picked objects with
 * the radius unknown. An entity is first reduced to a line or circle target that remembers where
 * it was picked. With two targets the centres come from intersecting offset curves; with three,
 * from Newton iterations started at many points. Both collect every candidate found and keep the
 * one whose touch points lie closest to the picks.
 */
#include "draw/tangent_circles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "tessaro/geom/closest.h"
#include "tessaro/geom/entity_primitives.h"
#include "tessaro/geom/intersect.h"
#include "tessaro/geom/vec.h"

namespace tessaro::draw {

using namespace geom;

// Of the entity's primitives, the one nearest the pick becomes the target, so picking a polyline
// selects one of its segments. The result is empty if no primitive qualifies.
std::optional<TangentTarget> tangentTarget(const Entity& e, Point2 pick) {
  std::optional<TangentTarget> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto& prim : primitivesOf(e)) {
    TangentTarget t;
    t.pick = pick;
    if (auto* s = std::get_if<SegPrim>(&prim)) {
      // A segment without length has no direction to derive a normal from.
      if (distance(s->a, s->b) == 0) continue;
      t.p = s->a;
      t.n = perpendicular(unit(s->b - s->a));
    } else if (auto* l = std::get_if<LinePrim>(&prim)) {
      t.p = l->p;
      t.n = perpendicular(unit(l->d));
    } else if (auto* r = std::get_if<RayPrim>(&prim)) {
      t.p = r->p;
      t.n = perpendicular(unit(r->d));
    } else if (auto* c = std::get_if<CirclePrim>(&prim)) {
      // An arc is reduced to its full circle, just as segments and rays become endless lines, so a
      // tangent point may fall outside the drawn part.
      t.isLine = false;
      t.q = c->c;
      t.R = c->r;
    } else if (auto* a = std::get_if<ArcPrim>(&prim)) {
      t.isLine = false;
      t.q = a->c;
      t.R = a->r;
    }
    const double d = distance(closestPoint(prim, pick), pick);
    if (d < bestDistance) {
      bestDistance = d;
      best = t;
    }
  }
  return best;
}

namespace {

// The point where a circle of centre c and radius r touches the target.
Point2 touchPoint(const TangentTarget& t, Point2 c) {
  // `n` has unit length, so subtracting the signed distance along it drops the centre
  // perpendicularly onto the line.
  if (t.isLine) return c - t.n * dot(t.n, c - t.p);
  const Point2 d = c - t.q;
  // A concentric circle has no single nearest direction; the target's centre stands in and avoids
  // normalising a zero vector.
  return length(d) > 0 ? t.q + unit(d) * t.R : t.q;
}

double tangencyError(const TangentTarget& t, Point2 c, double r) {
  if (t.isLine) return std::fabs(std::fabs(dot(t.n, c - t.p)) - r);
  const double d = distance(c, t.q);
  // Circles touch from outside at distance R + r and from inside at |R - r|; the smaller of the
  // two errors counts.
  return std::min(std::fabs(d - (t.R + r)), std::fabs(d - std::fabs(t.R - r)));
}

// Returns the curves on which the centre of a circle of radius `r` must lie to touch the target.
// For a line these are the two parallels at distance `r`; for a circle with R = 5 and r = 2 they
// are concentric circles of radius 7 and 3.
std::vector<Primitive> offsets(const TangentTarget& t, double r) {
  if (t.isLine) {
    const Point2 d = perpendicular(t.n);
    return {LinePrim{t.p + t.n * r, d}, LinePrim{t.p - t.n * r, d}};
  }
  std::vector<Primitive> out{CirclePrim{t.q, t.R + r}};
  // With equal radii the inner curve shrinks to a point, where the result would coincide with the
  // target itself.
  if (std::fabs(t.R - r) > 1e-12) out.push_back(CirclePrim{t.q, std::fabs(t.R - r)});
  return out;
}

std::optional<CirclePrim> nearestToPicks(const std::vector<CirclePrim>& found,
                                         const std::vector<const TangentTarget*>& targets) {
  std::vector<CirclePrim> merged;
  for (const auto& c : found) {
    // The tolerance grows with radius and coordinates, since rounding differences between equal
    // solutions grow with them as well.
    const double tol = 1e-6 * (1 + c.r + std::fabs(c.c.x) + std::fabs(c.c.y));
    const bool seen = std::any_of(merged.begin(), merged.end(), [&](const CirclePrim& m) {
      return distance(m.c, c.c) < tol && std::fabs(m.r - c.r) < tol;
    });
    if (!seen) merged.push_back(c);
  }
  std::optional<CirclePrim> best;
  double bestSum = std::numeric_limits<double>::infinity();
  for (const auto& c : merged) {
    double sum = 0;
    // The distance from each pick to its touch point measures how well a solution matches what the
    // user pointed at.
    for (auto* t : targets) sum += distance(touchPoint(*t, c.c), t->pick);
    if (sum < bestSum) {
      bestSum = sum;
      best = c;
    }
  }
  return best;
}

}  // namespace

std::optional<CirclePrim> circleTangentToTwo(const TangentTarget& a, const TangentTarget& b,
                                             double r) {
  std::vector<CirclePrim> found;
  // A valid centre lies on an offset curve of both targets, so each curve of one is crossed with
  // each of the other.
  for (const auto& p : offsets(a, r))
    for (const auto& q : offsets(b, r))
      for (Point2 c : intersect(p, q, true)) found.push_back({c, r});
  return nearestToPicks(found, {&a, &b});
}

std::optional<CirclePrim> circleTangentToThree(const TangentTarget& a, const TangentTarget& b,
                                               const TangentTarget& c) {
  const std::array<const TangentTarget*, 3> t{&a, &b, &c};
  // The largest distance between picks sets the scale for radius guesses and tolerances; the floor
  // keeps it above zero when the picks coincide.
  double D = 1e-9;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) D = std::max(D, distance(t[i]->pick, t[j]->pick));
  const Point2 centroid = (a.pick + b.pick + c.pick) * (1.0 / 3);
  // Newton's method finds just the solution near its start, so seven starts are tried: the
  // centroid, the picks, and the points halfway between them.
  std::vector<Point2> starts{centroid};
  for (auto* x : t) starts.push_back(x->pick);
  for (auto* x : t) starts.push_back(midpoint(x->pick, centroid));
  std::vector<CirclePrim> found;
  // Each bit sets one target's sign: the side of a line, or outer against inner contact with a
  // circle. The value 5 gives -1, 1, -1.
  for (int signs = 0; signs < 8; ++signs) {
    const std::array<double, 3> s{signs & 1 ? -1.0 : 1.0, signs & 2 ? -1.0 : 1.0,
                                  signs & 4 ? -1.0 : 1.0};
    for (Point2 start : starts) {
      for (double k : {0.1, 0.4, 1.0}) {
        double x = start.x, y = start.y, r = k * D;
        bool ok = false;
        for (int it = 0; it < 60; ++it) {
          double f[3], J[3][3];
          for (int i = 0; i < 3; ++i) {
            const TangentTarget& g = *t[i];
            if (g.isLine) {
              // For a line the residual is the signed distance minus the signed radius, and the
              // Jacobian row holds its derivatives by x, y and r.
              f[i] = g.n.x * (x - g.p.x) + g.n.y * (y - g.p.y) - s[i] * r;
              J[i][0] = g.n.x, J[i][1] = g.n.y, J[i][2] = -s[i];
            } else {
              // For a circle the squared distance between centres is compared with the square of R
              // + r or R - r, which avoids a square root and its undefined slope at the centre.
              const double dx = x - g.q.x, dy = y - g.q.y, R = g.R + s[i] * r;
              f[i] = dx * dx + dy * dy - R * R;
              J[i][0] = 2 * dx, J[i][1] = 2 * dy, J[i][2] = -2 * s[i] * R;
            }
          }
          auto det3 = [](double m[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                   m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
          };
          const double det = det3(J);
          // A singular system gives no step, so this start is given up with `ok` still false.
          if (std::fabs(det) < 1e-300) break;
          double delta[3];
          for (int col = 0; col < 3; ++col) {
            double m[3][3];
            // Cramer's rule: the column of the unknown being solved is replaced by the negated
            // residuals.
            for (int i = 0; i < 3; ++i)
              for (int j = 0; j < 3; ++j) m[i][j] = j == col ? -f[i] : J[i][j];
            delta[col] = det3(m) / det;
          }
          x += delta[0], y += delta[1], r += delta[2];
          // Convergence is judged relative to the size of the current values, so large coordinates
          // do not demand impossible precision.
          if (std::fabs(delta[0]) + std::fabs(delta[1]) + std::fabs(delta[2]) <
              1e-12 * (1 + std::fabs(x) + std::fabs(y) + std::fabs(r))) {
            ok = true;
            break;
          }
        }
        // The form !(r > 0) also rejects NaN; a radius tiny against the scale is a collapse to a
        // point, not a circle.
        if (!ok || !(r > 0) || r <= D * 1e-9) continue;
        bool fits = true;
        // The equations also hold for some signed solutions, so the circle is checked again
        // against plain distances before it counts.
        for (auto* g : t) fits = fits && tangencyError(*g, {x, y}, r) < D * 1e-7;
        if (fits) found.push_back({{x, y}, r});
      }
    }
  }
  // Many starts reach the same circle; the duplicates are merged before the choice by picks.
  return nearestToPicks(found, {&a, &b, &c});
}

}  // namespace tessaro::draw
