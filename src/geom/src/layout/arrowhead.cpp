/*
 * Builds the outline of an arrowhead from its tip, the direction back along the line and a size.
 * An unknown kind or a size not above zero gives a shape without points.
 */
#include "tessaro/geom/layout/arrowhead.h"

#include <cmath>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {

ArrowShape arrowShape(std::string_view kind, const Arrowhead& arrow) {
  ArrowShape shape;
  const double a = arrow.size;
  if (!(a > 0)) return shape;
  const Point2 b = arrow.back;
  const Point2 side = geom::perpendicular(b);
  if (kind == "closed") {
    // With size 6, tip (0,0) and back (1,0), the base corners are (6,1) and (6,-1).
    shape.points = {arrow.tip, arrow.tip + b * a + side * (a / 6),
                    arrow.tip + b * a - side * (a / 6)};
    shape.closed = true;
    shape.filled = true;
  } else if (kind == "oblique") {
    const Point2 d = geom::unit(b + side);
    shape.points = {arrow.tip - d * (a / 2), arrow.tip + d * (a / 2)};
  } else if (kind == "dot") {
    for (int i = 0; i < 12; ++i)
      shape.points.push_back(geom::polar(arrow.tip, geom::kTwoPi * i / 12, a / 4));
    shape.closed = true;
    shape.filled = true;
  }
  return shape;
}

}  // namespace tessaro::layout
