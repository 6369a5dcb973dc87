/*
 * Turns the numbers of an array into one matrix per copy, leaving out the original, and derives
 * the default distances from the selection's box. Counts that allow no copy give an empty list.
 */
#include "modify/array_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tessaro/geom/bounds.h"
#include "tessaro/geom/entity_bounds.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/vec.h"

namespace tessaro::modify {

ArrayBox arrayBox(const std::vector<EntityPtr>& sources) {
  Bounds b;
  for (const EntityPtr& e : sources) geom::extend(b, geom::entityBounds(*e));
  if (b.empty()) return {};
  return {{(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2},
          std::max(1.0, b.maxX - b.minX),
          std::max(1.0, b.maxY - b.minY)};
}

double defaultSpacing(double side) {
  // A side of 2.33333 gives 3.499995, which rounds to 3.5.
  return std::round(1.5 * side * 1e4) / 1e4;
}

std::vector<Matrix2D> rectangularCopies(int rows, int cols, double dx, double dy) {
  std::vector<Matrix2D> out;
  // Also keeps the unsigned size below from wrapping round when a side is 0.
  if (rows < 1 || cols < 1) return out;
  out.reserve(std::size_t(rows) * std::size_t(cols) - 1);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (r != 0 || c != 0) out.push_back(geom::translation2D({c * dx, r * dy}));
  return out;
}

std::vector<Matrix2D> polarCopies(int count, double fill, Point2 centre, bool rotate,
                                  Point2 boxCentre) {
  std::vector<Matrix2D> out;
  if (count < 2) return out;
  constexpr double kTurn = 2 * std::numbers::pi;
  // Six items over 360° stand 60° apart, the last at 300°; four over 90° stand 30° apart, the last
  // at 90°. copysign keeps a clockwise turn clockwise.
  const double step = std::fabs(std::fabs(fill) - kTurn) <= 1e-9
                          ? std::copysign(kTurn / count, fill)
                          : fill / (count - 1);
  for (int k = 1; k < count; ++k) {
    const Matrix2D turn = geom::rotation2D(k * step, centre);
    out.push_back(rotate ? turn : geom::translation2D(geom::apply(turn, boxCentre) - boxCentre));
  }
  return out;
}

std::vector<Matrix2D> pathCopies(const CurvePieces& path, int count, std::optional<double> spacing,
                                 bool align, Point2 base) {
  std::vector<Matrix2D> out;
  const double length = path.length();
  if (count < 2 || !(length > 0)) return out;
  // On a length of 100, five items stand 20 apart if the path is closed, 25 if open.
  const double s = spacing ? *spacing : path.closed() ? length / count : length / (count - 1);
  const double angle0 = path.at(0).angle;
  for (int i = 1; i < count; ++i) {
    const CurvePoint at = path.at(std::min(length, i * s));
    Matrix2D m = geom::translation2D(at.p - base);
    // Only the change of direction since the start counts, so the original's own orientation is
    // kept.
    if (align) m = geom::compose(m, geom::rotation2D(at.angle - angle0, at.p));
    out.push_back(m);
  }
  return out;
}

}  // namespace tessaro::modify
