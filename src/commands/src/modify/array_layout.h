// Where the copies of an array go, and the defaults an array takes from its selection.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessaro/commands/curve_pieces.h"
#include "tessaro/core/entity.h"
#include "tessaro/core/types.h"

namespace tessaro::modify {

// The selection's bounding box, its sides at least 1.
struct ArrayBox {
  Point2 centre;
  double w = 1, h = 1;
};
ArrayBox arrayBox(const std::vector<EntityPtr>& sources);
// 1.5 times a side, rounded to 4 decimals.
double defaultSpacing(double side);

// Translations (c·dx, r·dy) for every row and column but the first of both, row by row.
std::vector<Matrix2D> rectangularCopies(int rows, int cols, double dx, double dy);
// count − 1 copies over `fill` radians about `centre`; a full turn does not repeat the
// original. Without `rotate` the copies are only moved, as the rotation moves `boxCentre`.
std::vector<Matrix2D> polarCopies(int count, double fill, Point2 centre, bool rotate,
                                  Point2 boxCentre);
// Copies along a path from `base`, `spacing` apart (none: the count spread over the path),
// turned with the path when `align` is on. Position 0 is the selection itself.
std::vector<Matrix2D> pathCopies(const CurvePieces& path, int count, std::optional<double> spacing,
                                 bool align, Point2 base);

}  // namespace tessaro::modify
