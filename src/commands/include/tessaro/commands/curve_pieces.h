// A curve entity as an ordered list of straight and circular pieces, with its length and the
// point at a given length along it. Used by the commands that walk along curves.
#pragma once

#include <optional>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/core/types.h"

namespace tessaro {

struct CurvePiece {
  enum class Kind { Seg, Arc };
  Kind kind = Kind::Seg;
  Point2 a, b;       // seg: from a to b
  Point2 c;          // arc: centre
  double r = 0;      // arc: radius
  double a0 = 0;     // arc: start angle (radians)
  double sweep = 0;  // arc: signed swept angle, positive counter-clockwise

  static CurvePiece seg(Point2 a, Point2 b);
  static CurvePiece arc(Point2 c, double r, double a0, double sweep);
  double length() const;
  Point2 start() const;
  Point2 end() const;
};

struct CurvePoint {
  Point2 p;
  double angle = 0;  // direction of travel (radians)
};

class CurvePieces {
 public:
  // The pieces of a LINE, ARC, CIRCLE, LWPOLYLINE, ELLIPSE or SPLINE lying in an XY plane;
  // nothing for any other entity.
  static std::optional<CurvePieces> of(const Entity& e);
  explicit CurvePieces(std::vector<CurvePiece> pieces);

  const std::vector<CurvePiece>& pieces() const { return pieces_; }
  bool empty() const { return pieces_.empty(); }
  double length() const { return length_; }
  // The first piece's start and the last piece's end meet.
  bool closed() const;
  Point2 start() const;
  Point2 end() const;
  // The point at length `s` from the start (clamped to the curve) and its direction.
  CurvePoint at(double s) const;

 private:
  std::vector<CurvePiece> pieces_;
  double length_ = 0;
};

}  // namespace tessaro
