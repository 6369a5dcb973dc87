/*
 * Checks sampleProfile, which follows a polyline axis over a triangulated surface and returns one
 * run of samples for each stretch on the ground. The tests build a Surface from flat squares,
 * index it in a TriangleGrid and compare d, the distance along the axis, and z with values worked
 * out from the plane of each square.
 */
#include <gtest/gtest.h>

#include "surface_fixtures.h"
#include "tessaro/terrain/profile.h"

namespace tessaro::terrain {
namespace {

TEST(ProfileTest, AxisLeavingTheSurfaceAndComingBackGivesTwoPieces) {
  Surface s;
  testing::addSquare(s, 0, 0, 10, 0, 10, 10, 0);     // z = x
  testing::addSquare(s, 20, 0, 10, 20, 30, 30, 20);  // z = x as well
  const TriangleGrid grid(s);
  // The axis starts at x = -5, so d = x + 5: the squares cover d from 5 to 15 and from 25 to 35,
  // and z = x becomes d - 5.
  const auto pieces = sampleProfile(grid, {{-5, 5}, {35, 5}});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NEAR(pieces[0].front().d, 5, 1e-9);
  EXPECT_NEAR(pieces[0].back().d, 15, 1e-9);
  EXPECT_NEAR(pieces[0].back().z, 10, 1e-9);
  EXPECT_NEAR(pieces[1].front().d, 25, 1e-9);
  EXPECT_NEAR(pieces[1].front().z, 20, 1e-9);
  EXPECT_NEAR(pieces[1].back().d, 35, 1e-9);
  for (const auto& piece : pieces)
    for (const auto& sample : piece) EXPECT_NEAR(sample.z, sample.d - 5, 1e-9);
}

TEST(ProfileTest, SamplesAtVerticesAndEdgeCrossingsAlongAPolyline) {
  Surface s;
  testing::addSquare(s, 0, 0, 10, 0, 0, 5, 5);  // z = y / 2
  const TriangleGrid grid(s);
  const auto pieces = sampleProfile(grid, {{1, 1}, {9, 9}, {9, 1}});
  ASSERT_EQ(pieces.size(), 1u);
  const auto& p = pieces[0];
  // Start, the diagonal edge is along the axis (no crossing), the corner, the end.
  EXPECT_NEAR(p.front().z, 0.5, 1e-9);
  EXPECT_NEAR(p.back().z, 0.5, 1e-9);
  // Distance runs on through the bend: about 11.31 for the first leg plus 8.
  EXPECT_NEAR(p.back().d, std::hypot(8, 8) + 8, 1e-9);
  // Strictly greater, so a vertex or bend shared by two triangles may give one sample only.
  for (std::size_t i = 1; i < p.size(); ++i) EXPECT_GT(p[i].d, p[i - 1].d);
}

TEST(ProfileTest, AxisBesideTheSurfaceGivesNothing) {
  Surface s;
  testing::addSquare(s, 0, 0, 10, 0, 0, 0, 0);
  const TriangleGrid grid(s);
  EXPECT_TRUE(sampleProfile(grid, {{20, 0}, {20, 10}}).empty());
}

}  // namespace
}  // namespace tessaro::terrain
