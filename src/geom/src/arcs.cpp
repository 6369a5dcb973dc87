/*
 * Converts polyline bulges to centred arcs and back, and finds circles and arcs through three
 * points. bulgeCentre and circleThrough do the solving and give nothing for degenerate input;
 * bulgeArc and arcThrough pass that result on and otherwise only add the end angles in
 * counter-clockwise order.
 */
#include "tessaro/geom/arcs.h"

#include <cmath>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {

std::optional<ArcPrim> bulgeArc(Point2 a, Point2 b, double bulge) {
  const auto c = bulgeCentre(a, b, bulge);
  if (!c) return std::nullopt;
  const double aa = normalizeAngle(angleTo(c->c, a)), ab = normalizeAngle(angleTo(c->c, b));
  // An ArcPrim runs counter-clockwise, so the clockwise arc of a negative bulge has its ends
  // swapped and starts at b.
  if (bulge > 0) return ArcPrim{c->c, c->r, aa, ab};
  return ArcPrim{c->c, c->r, ab, aa};
}

std::optional<CirclePrim> bulgeCentre(Point2 a, Point2 b, double bulge) {
  if (isStraightBulge(bulge)) return std::nullopt;
  const Point2 chord = b - a;
  const double len = length(chord);
  if (!(len >= 1e-9)) return std::nullopt;
  // With the included angle 4 atan|bulge|: R = L / (2 sin(angle / 2)) = L (1 + b^2) / 4|b|,
  // and the centre lies R cos(angle / 2) = L (1 - b^2) / 4b along the chord's left normal.
  const double b2 = bulge * bulge;
  const double r = len * (1 + b2) / (4 * std::fabs(bulge));
  // Signed: a = (0,0), b = (2,0) and bulge 1 give h = 0, r = 1 and centre (1,0); past magnitude 1
  // the centre crosses the chord.
  const double h = (1 - b2) / (4 * bulge);
  return CirclePrim{midpoint(a, b) + perpendicular(chord) * h, r};
}

double bulgeOfSweep(double sweep) { return std::tan(sweep / 4); }

Point2 bulgeMidpoint(Point2 a, Point2 b, double bulge) {
  const Point2 d = b - a;
  return midpoint(a, b) + Point2{d.y * bulge / 2, -d.x * bulge / 2};
}

std::optional<CirclePrim> circleThrough(Point2 p1, Point2 p2, Point2 p3) {
  // Relative to p1, which keeps precision at large coordinates.
  const Point2 b = p2 - p1, c = p3 - p1;
  const double d = 2 * (b.x * c.y - b.y * c.x);
  // Negated so that NaN is rejected along with nearly collinear points.
  if (!(std::fabs(d) >= 1e-9)) return std::nullopt;
  const double b2 = dot(b, b), c2 = dot(c, c);
  const Point2 o{(c.y * b2 - b.y * c2) / d, (b.x * c2 - c.x * b2) / d};
  return CirclePrim{p1 + o, length(o)};
}

std::optional<ArcPrim> arcThrough(Point2 p1, Point2 p2, Point2 p3) {
  const auto circle = circleThrough(p1, p2, p3);
  if (!circle) return std::nullopt;
  const double a1 = normalizeAngle(angleTo(circle->c, p1));
  const double a3 = normalizeAngle(angleTo(circle->c, p3));
  // p2 only picks the side: a left turn there means p1 to p3 is already counter-clockwise.
  if (cross(p2 - p1, p3 - p2) > 0) return ArcPrim{circle->c, circle->r, a1, a3};
  return ArcPrim{circle->c, circle->r, a3, a1};
}

}  // namespace tessaro::geom
