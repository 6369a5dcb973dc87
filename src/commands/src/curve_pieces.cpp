/*
 * Turns an entity into a run of straight and circular pieces and gives the point and direction at
 * a distance along it. The pieces are built once, their lengths are summed on construction, and
 * each query walks them in order from the start. For ellipses and splines the distances are those
 * of the display polyline, not of the exact curve.
 */
#include "tessaro/commands/curve_pieces.h"

#include <algorithm>
#include <cmath>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/vec.h"

namespace tessaro {

using namespace geom;

CurvePiece CurvePiece::seg(Point2 a, Point2 b) {
  CurvePiece p;
  p.kind = Kind::Seg;
  p.a = a;
  p.b = b;
  return p;
}

// The sweep is signed, in radians from a0: positive runs counter-clockwise. The travel direction
// along the piece rests on that sign.
CurvePiece CurvePiece::arc(Point2 c, double r, double a0, double sweep) {
  CurvePiece p;
  p.kind = Kind::Arc;
  p.c = c;
  p.r = r;
  p.a0 = a0;
  p.sweep = sweep;
  return p;
}

double CurvePiece::length() const {
  return kind == Kind::Seg ? distance(a, b) : std::fabs(sweep) * r;
}

Point2 CurvePiece::start() const {
  return kind == Kind::Seg ? a : polar(c, a0, r);
}
Point2 CurvePiece::end() const {
  return kind == Kind::Seg ? b : polar(c, a0 + sweep, r);
}

namespace {

void addPolyline(std::vector<CurvePiece>& out, const Polyline& line) {
  for (std::size_t i = 1; i < line.size(); ++i)
    if (distance(line[i - 1], line[i]) > 0) out.push_back(CurvePiece::seg(line[i - 1], line[i]));
}

std::vector<CurvePiece> polylinePieces(const LwPolyline& pl) {
  std::vector<CurvePiece> out;
  const auto& v = pl.vertices;
  const std::size_t n = v.size();
  // A closed polyline has one more segment, from the last vertex back to the first. The n > 1 test
  // in the loop keeps a single vertex from joining itself.
  const std::size_t segments = pl.closed ? n : (n == 0 ? 0 : n - 1);
  for (std::size_t i = 0; i < segments && n > 1; ++i) {
    const Point2 a{v[i].x, v[i].y};
    const Point2 b{v[(i + 1) % n].x, v[(i + 1) % n].y};
    if (!isStraightBulge(v[i].bulge)) {
      if (auto circle = bulgeCentre(a, b, v[i].bulge)) {
        // The bulge is the tangent of a quarter of the included angle, with its sign: 1 gives a
        // sweep of π, a half circle counter-clockwise, and -1 the same clockwise.
        out.push_back(CurvePiece::arc(circle->c, circle->r, angleTo(circle->c, a),
                                      4 * std::atan(v[i].bulge)));
        continue;
      }
    }
    if (distance(a, b) > 0) out.push_back(CurvePiece::seg(a, b));
  }
  return out;
}

}  // namespace

std::optional<CurvePieces> CurvePieces::of(const Entity& e) {
  // Pieces live in a plane seen from above, so a tilted entity gives nothing. A normal along z
  // passes in either direction.
  if (const auto& ocs = e.ocs())
    if (std::fabs(ocs->normal.x) > 1e-12 || std::fabs(ocs->normal.y) > 1e-12) return std::nullopt;
  std::vector<CurvePiece> pieces;
  if (auto* l = e.as<Line>()) {
    pieces.push_back(CurvePiece::seg(l->a, l->b));
  } else if (auto* a = e.as<Arc>()) {
    pieces.push_back(CurvePiece::arc(a->c, a->r, a->start, ccwSweep(a->start, a->end)));
  } else if (auto* c = e.as<Circle>()) {
    pieces.push_back(CurvePiece::arc(c->c, c->r, 0, kTwoPi));
  } else if (auto* pl = e.as<LwPolyline>()) {
    pieces = polylinePieces(*pl);
  } else if (e.is<Ellipse>() || e.is<Spline>()) {
    for (const auto& line : displayPolylines(e)) addPolyline(pieces, line);
  } else {
    return std::nullopt;
  }
  return CurvePieces(std::move(pieces));
}

CurvePieces::CurvePieces(std::vector<CurvePiece> pieces) : pieces_(std::move(pieces)) {
  for (const auto& p : pieces_) length_ += p.length();
}

Point2 CurvePieces::start() const {
  return pieces_.empty() ? Point2{} : pieces_.front().start();
}
Point2 CurvePieces::end() const {
  return pieces_.empty() ? Point2{} : pieces_.back().end();
}

bool CurvePieces::closed() const {
  if (pieces_.empty()) return false;
  // The allowed gap scales with the curve: 5e-6 for a length of 5000, and at least 1e-9 for short
  // curves.
  return distance(start(), end()) <= 1e-9 * std::max(1.0, length_);
}

CurvePoint CurvePieces::at(double s) const {
  if (pieces_.empty()) return {};
  double walked = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const CurvePiece& p = pieces_[i];
    const double len = p.length();
    // The last piece takes whatever distance remains, so values beyond the end stop at the end and
    // negative ones at the start. With pieces of length 3 and 4, s = 5 falls in the second at f =
    // 0.5.
    if (s <= walked + len || i + 1 == pieces_.size()) {
      const double f = len > 0 ? std::clamp((s - walked) / len, 0.0, 1.0) : 0.0;
      if (p.kind == CurvePiece::Kind::Seg) return {lerp(p.a, p.b, f), angleTo(p.a, p.b)};
      const double angle = p.a0 + p.sweep * f;
      // The tangent is a quarter turn ahead of the radius when running counter-clockwise and a
      // quarter turn behind when clockwise.
      return {polar(p.c, angle, p.r), angle + (p.sweep >= 0 ? kPi / 2 : -kPi / 2)};
    }
    walked += len;
  }
  return {};
}

}  // namespace tessaro
