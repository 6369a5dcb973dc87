/*
 * Checks the closest point, perpendicular feet, tangent points and first point of segments, lines,
 * rays, circles and arcs. Segment distances are compared with cases read through
 * test::oracleCases, the rest with small tables worked out by hand. Each table row names its case,
 * and SCOPED_TRACE puts that name into a failure message.
 */
#include <gtest/gtest.h>

#include "oracle.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/closest.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {
namespace {

TEST(Closest, SegmentDistanceMatchesOracle) {
  for (const auto& c : test::oracleCases("segdist")) {
    const SegPrim s{{c.in[0], c.in[1]}, {c.in[2], c.in[3]}};
    const Point2 p{c.in[4], c.in[5]};
    EXPECT_NEAR(distance(p, closestPoint(s, p)), c.out[0], 1e-9);
    EXPECT_NEAR(distanceTo({s}, p), c.out[0], 1e-9);
  }
}

TEST(Closest, PointPerPrimitive) {
  struct Case {
    const char* name;
    Primitive prim;
    Point2 p, want;
  };
  // In the "nearer end" rows the direction from the centre to the point misses the upper half
  // circle, so the closer end wins: from (0.5, -3) the end (1, 0) is 3.04 away and (-1, 0) is
  // 3.35. At a circle's centre every point is equally close, and the one at angle 0 is returned.
  const Case cases[] = {
      {"seg clamped", SegPrim{{0, 0}, {2, 0}}, {5, 1}, {2, 0}},
      {"seg inside", SegPrim{{0, 0}, {2, 0}}, {1, 1}, {1, 0}},
      {"zero seg", SegPrim{{3, 3}, {3, 3}}, {0, 0}, {3, 3}},
      {"line", LinePrim{{0, 0}, {1, 0}}, {-5, 1}, {-5, 0}},
      {"ray clamped", RayPrim{{0, 0}, {1, 0}}, {-5, 1}, {0, 0}},
      {"ray", RayPrim{{0, 0}, {1, 0}}, {5, 1}, {5, 0}},
      {"circle", CirclePrim{{0, 0}, 2}, {0, 5}, {0, 2}},
      {"circle at centre", CirclePrim{{1, 1}, 2}, {1, 1}, {3, 1}},
      {"arc on", ArcPrim{{0, 0}, 1, 0, kPi}, {0, 3}, {0, 1}},
      {"arc nearer end", ArcPrim{{0, 0}, 1, 0, kPi}, {0.5, -3}, {1, 0}},
      {"arc other end", ArcPrim{{0, 0}, 1, 0, kPi}, {-0.5, -3}, {-1, 0}},
      {"huge seg", SegPrim{{440000, 4474000}, {440100, 4474100}}, {440100, 4474000},
       {440050, 4474050}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point2 q = closestPoint(c.prim, c.p);
    EXPECT_NEAR(q.x, c.want.x, 1e-9);
    EXPECT_NEAR(q.y, c.want.y, 1e-9);
  }
}

TEST(Closest, PerpendicularFeet) {
  struct Case {
    const char* name;
    Primitive prim;
    Point2 p;
    std::vector<Point2> want;
  };
  // Feet are not clamped like closest points: beyond a segment's end or behind a ray there is
  // none, save within a small tolerance. A circle gives the near foot first, then the far one, and
  // the check depends on that order. The arc has only the near foot, since the opposite one at 225
  // degrees lies outside its quarter.
  const Case cases[] = {
      {"seg", SegPrim{{0, 0}, {2, 0}}, {1, 5}, {{1, 0}}},
      {"seg beyond", SegPrim{{0, 0}, {2, 0}}, {3, 5}, {}},
      {"seg at end within tolerance", SegPrim{{0, 0}, {2, 0}}, {2 + 1e-10, 5}, {{2 + 1e-10, 0}}},
      {"line beyond", LinePrim{{0, 0}, {2, 0}}, {3, 5}, {{3, 0}}},
      {"ray behind", RayPrim{{0, 0}, {1, 0}}, {-1, 5}, {}},
      {"circle", CirclePrim{{0, 0}, 1}, {3, 0}, {{1, 0}, {-1, 0}}},
      {"circle centre", CirclePrim{{0, 0}, 1}, {0, 0}, {}},
      {"arc", ArcPrim{{0, 0}, 1, 0, kPi / 2}, {3, 3}, {{std::sqrt(0.5), std::sqrt(0.5)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = perpendicularFeet(c.prim, c.p);
    // This has to be an ASSERT, because the loop below indexes both lists up to the same count.
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.want[i].x, 1e-12);
      EXPECT_NEAR(got[i].y, c.want[i].y, 1e-12);
    }
  }
}

TEST(Closest, TangentPoints) {
  const auto two = tangentPoints(CirclePrim{{0, 0}, 1}, {2, 0});
  ASSERT_EQ(two.size(), 2u);
  for (Point2 t : two) {
    EXPECT_NEAR(length(t), 1, 1e-12);
    EXPECT_NEAR(dot(t, Point2{2, 0} - t), 0, 1e-12);  // radius perpendicular to tangent
  }
  EXPECT_TRUE(tangentPoints(CirclePrim{{0, 0}, 1}, {1, 0}).empty());
  EXPECT_TRUE(tangentPoints(CirclePrim{{0, 0}, 1}, {0.2, 0}).empty());
  EXPECT_TRUE(tangentPoints(SegPrim{{0, 0}, {1, 0}}, {5, 5}).empty());
  // The full circle has tangent points at (0.5, 0.866) and (0.5, -0.866); only the first lies on
  // the upper half.
  const auto upper = tangentPoints(ArcPrim{{0, 0}, 1, 0, kPi}, {2, 0});
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_GT(upper[0].y, 0);
}

TEST(Closest, FirstPoints) {
  EXPECT_EQ(firstPoint(SegPrim{{1, 2}, {3, 4}}), (Point2{1, 2}));
  EXPECT_EQ(firstPoint(CirclePrim{{1, 2}, 3}), (Point2{4, 2}));
  const Point2 a = firstPoint(ArcPrim{{0, 0}, 2, kPi / 2, kPi});
  EXPECT_NEAR(a.x, 0, 1e-15);
  EXPECT_NEAR(a.y, 2, 1e-15);
}

}  // namespace
}  // namespace tessaro::geom
