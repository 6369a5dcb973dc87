/*
 * Compares cut and fill volumes with values worked out by hand, for ground against a level
 * platform and against a second surface. Most cases use one tilted plane, where a volume is the
 * area times the height difference at the centroid, as long as the ground stays on one side of the
 * platform.
 */
#include <gtest/gtest.h>

#include "surface_fixtures.h"
#include "tessaro/terrain/earthwork.h"
#include "tessaro/terrain/tin.h"

namespace tessaro::terrain {
namespace {

using testing::addSquare;
using testing::gridSurface;

const std::vector<Point2> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// Four survey points on the plane z = 1 + 0.1 x + 0.2 y.
Surface tiltedSquare() {
  // The four points are coplanar, so the volumes do not depend on which diagonal the triangulation
  // picks.
  return triangulate({{0, 0, 1}, {10, 0, 2}, {10, 10, 4}, {0, 10, 3}}).surface;
}

TEST(EarthworkTest, SquareOfFourPointsAboveAPlatform) {
  const Earthwork e = earthworkAtLevel(tiltedSquare(), kSquare, 0);
  EXPECT_NEAR(e.cut, 250, 1e-9);  // 100 m² at a mean height of 2.5
  EXPECT_NEAR(e.cutArea, 100, 1e-9);
  EXPECT_EQ(e.fill, 0);
}

TEST(EarthworkTest, PlatformThroughTheGroundSplitsCutAndFill) {
  // Where 0.1 x + 0.2 y exceeds 1.5: 50 · ∫₀¹ (u + 0.5)² / 2 du = 27.0833…
  const Earthwork e = earthworkAtLevel(tiltedSquare(), kSquare, 2.5, true);
  // 2.5 is the mean height of the plane over the square, so cut and fill are equal.
  EXPECT_NEAR(e.cut, 50 * 3.25 / 6, 1e-9);
  EXPECT_NEAR(e.fill, 50 * 3.25 / 6, 1e-9);
  EXPECT_NEAR(e.cutArea + e.fillArea, 100, 1e-9);
  EXPECT_FALSE(e.cutParts.empty());
  EXPECT_FALSE(e.fillParts.empty());
}

TEST(EarthworkTest, OutlinePartlyOffTheGroundCountsTheCommonPartOnly) {
  const std::vector<Point2> outline{{5, 0}, {20, 0}, {20, 10}, {5, 10}};
  const Earthwork e = earthworkAtLevel(tiltedSquare(), outline, 0);
  EXPECT_NEAR(e.cutArea, 50, 1e-9);
  // The ground ends at x = 10, which leaves 5 × 10 = 50 m². The height at its centroid (7.5, 5) is
  // 1 + 0.75 + 1 = 2.75, giving 137.5.
  EXPECT_NEAR(e.cut, 50 * (1 + 0.75 + 1), 1e-9);
  const Earthwork off = earthworkAtLevel(tiltedSquare(), {{30, 0}, {40, 0}, {40, 5}}, 0);
  EXPECT_FALSE(off.common());
}

TEST(EarthworkTest, BalancedPlatformHasEqualCutAndFill) {
  const Surface ground = gridSurface(0, 0, 20, 10, 20, [](double x, double y) {
    return 100 + 0.3 * x + 0.05 * x * y - 0.02 * y * y;
  });
  const double level = balancedLevel(ground, kSquare);
  const Earthwork e = earthworkAtLevel(ground, kSquare, level);
  // Rules out a trivial balance in which both volumes are next to nothing.
  EXPECT_GT(e.cut, 1);
  EXPECT_NEAR(e.cut, e.fill, 1e-6 * e.cut);
}

TEST(EarthworkTest, ParaboloidVolumeWithinOnePercent) {
  // ∫∫ x² + y² over [0, 10]² = 2 · 10⁴ / 3.
  const Surface ground =
      gridSurface(0, 0, 10, 10, 40, [](double x, double y) { return x * x + y * y; });
  const Earthwork e = earthworkAtLevel(ground, kSquare, 0);
  // The flat triangles only approximate the curved ground, hence a tolerance of 1 %, about 67 in
  // 6667.
  EXPECT_NEAR(e.cut, 20000.0 / 3, 0.01 * 20000.0 / 3);
  EXPECT_EQ(e.fill, 0);
}

TEST(EarthworkTest, AgainstADesignSurfaceOverTheirCommonPart) {
  Surface design;
  // A level square of side 10 from (5, 0) at height 2. It reaches x = 15, but the ground stops at
  // 10.
  addSquare(design, 5, 0, 10, 2, 2, 2, 2);
  const Earthwork e = earthworkAgainst(tiltedSquare(), design, std::nullopt);
  // Over [5, 10] × [0, 10]: 50 m² times (ground − 2) at the centroid (7.5, 5) = 0.75.
  EXPECT_NEAR(e.cut - e.fill, 37.5, 1e-9);
  EXPECT_NEAR(e.cutArea + e.fillArea, 50, 1e-9);
  // The outline narrows the common part further, to 5 × 5 = 25 m².
  const Earthwork inside = earthworkAgainst(tiltedSquare(), design,
                                            std::vector<Point2>{{5, 0}, {10, 0}, {10, 5}, {5, 5}});
  EXPECT_NEAR(inside.cutArea + inside.fillArea, 25, 1e-9);
  Surface apart;
  addSquare(apart, 50, 50, 1, 0, 0, 0, 0);
  EXPECT_FALSE(earthworkAgainst(tiltedSquare(), apart, std::nullopt).common());
}

}  // namespace
}  // namespace tessaro::terrain
