#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/geom/layout/polygon_clip.h"

namespace tessaro::layout {
namespace {

const PointList kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(LayoutPolygonClip, InsideWithEdgeTolerance) {
  EXPECT_TRUE(insideBoundary({5, 5}, kSquare));
  EXPECT_TRUE(insideBoundary({10, 5}, kSquare));         // on an edge
  EXPECT_TRUE(insideBoundary({10 + 5e-9, 5}, kSquare));  // within the tolerance
  EXPECT_FALSE(insideBoundary({10 + 1e-6, 5}, kSquare));
  EXPECT_FALSE(insideBoundary({-1, 5}, kSquare));
  EXPECT_FALSE(insideBoundary({1, 1}, {}));
}

TEST(LayoutPolygonClip, CutPolylines) {
  // In, out and back in across a concave U: two pieces.
  const PointList u = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}};
  const CutResult cut = cutPolyline({{1, 5}, {9, 5}}, u, false);
  EXPECT_FALSE(cut.whole);
  ASSERT_EQ(cut.pieces.size(), 2u);
  EXPECT_NEAR(cut.pieces[0].back().x, 3, 1e-12);
  EXPECT_NEAR(cut.pieces[1].front().x, 7, 1e-12);
  const CutResult inverted = cutPolyline({{1, 5}, {9, 5}}, u, true);
  ASSERT_EQ(inverted.pieces.size(), 1u);
  EXPECT_NEAR(inverted.pieces[0].front().x, 3, 1e-12);
  // A polyline running along an edge is wholly kept; pieces join across vertices.
  EXPECT_TRUE(cutPolyline({{0, 0}, {10, 0}}, kSquare, false).whole);
  const CutResult corner = cutPolyline({{5, 5}, {15, 5}, {15, 6}, {5, 6}}, kSquare, false);
  EXPECT_EQ(corner.pieces.size(), 2u);
  // A degenerate polyline goes by its point.
  EXPECT_TRUE(cutPolyline({{5, 5}, {5, 5}}, kSquare, false).whole);
  EXPECT_FALSE(cutPolyline({{50, 5}, {50, 5}}, kSquare, false).whole);
}

TEST(LayoutPolygonClip, ConvexPartsCoverTheBoundary) {
  const PointList star = {{0, 0}, {4, 2}, {8, 0}, {6, 4}, {8, 8}, {4, 6}, {0, 8}, {2, 4}};
  EXPECT_FALSE(isConvex(star));
  double total = 0;
  const auto parts = convexParts(star);
  for (const PointList& part : parts) {
    EXPECT_TRUE(isConvex(part));
    EXPECT_GT(signedArea(part), 0);
    total += signedArea(part);
    for (const Point2& p : part) EXPECT_TRUE(insideBoundary(p, star));
  }
  EXPECT_NEAR(total, std::fabs(signedArea(star)), 1e-9);
  // A clockwise convex boundary is its own part, turned counter-clockwise; repeated and
  // collinear points are dropped.
  const auto one = convexParts({{0, 10}, {10, 10}, {10, 10}, {10, 5}, {10, 0}, {0, 0}});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].size(), 4u);
  EXPECT_GT(signedArea(one[0]), 0);
  EXPECT_TRUE(convexParts({{0, 0}, {1, 1}}).empty());
}

TEST(LayoutPolygonClip, SutherlandHodgman) {
  const PointList triangle = {{5, -5}, {15, 5}, {5, 15}};
  const PointList clipped = clipToConvex(kSquare, triangle);
  // The square less the corners cut by the triangle's two slanted sides.
  EXPECT_NEAR(signedArea(clipped), 100 - 12.5 - 12.5 - 25, 1e-9);
  EXPECT_TRUE(clipToConvex(kSquare, {{20, 20}, {30, 20}, {25, 30}}).empty());
  EXPECT_NEAR(signedArea(clipToConvex(kSquare, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}})), 100,
              1e-12);
}

}  // namespace
}  // namespace tessaro::layout
