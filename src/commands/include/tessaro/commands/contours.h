// The closed contour around a point: the smallest closed outline of the entities' linework
// that contains the point, with the outlines of the separate pieces lying inside it.
#pragma once

#include <optional>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/core/types.h"

namespace tessaro {

struct Contour {
  std::vector<std::vector<BulgePoint>> loops;  // the outer loop first, then the islands
  int islands = 0;
};

// Nothing when no closed outline contains `p`. `tol` defaults to 1e-7 times the largest
// coordinate magnitude (at least 1).
std::optional<Contour> findContour(const std::vector<EntityPtr>& entities, Point2 p,
                                   std::optional<double> tol = {});

}  // namespace tessaro
