// Point comparisons with a tolerance, shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include "tessaro/core/types.h"

namespace tessaro::geom::test {

inline void expectNear(Point2 p, Point2 q, double tol = 1e-9) {
  EXPECT_NEAR(p.x, q.x, tol);
  EXPECT_NEAR(p.y, q.y, tol);
}
inline void expectNear(Point3 p, Point3 q, double tol = 1e-9) {
  EXPECT_NEAR(p.x, q.x, tol);
  EXPECT_NEAR(p.y, q.y, tol);
  EXPECT_NEAR(p.z, q.z, tol);
}

}  // namespace tessaro::geom::test
