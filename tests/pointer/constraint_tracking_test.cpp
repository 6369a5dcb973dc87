/*
 * Checks the pure functions that adjust a cursor position: ortho, polar, grid spacing and tracking
 * along acquired points. Each takes a cursor and settings and returns the adjusted point; polar
 * and tracking return nothing when no ray is close enough. The list of acquired points belongs to
 * the caller, and toggleTracked() edits it in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tessaro/geom/angle.h"
#include "tessaro/pointer/constraint.h"
#include "tessaro/pointer/tracking.h"

namespace tessaro::pointer {
namespace {

using geom::kPi;

TEST(Ortho, KeepsTheLargerOffset) {
  const std::vector<std::pair<Point2, Point2>> cases = {{{10, 3}, {10, 0}},
                                                        {{3, 10}, {0, 10}},
                                                        {{-10, 3}, {-10, 0}},
                                                        {{3, -10}, {0, -10}},
                                                        {{0, 0}, {0, 0}}};
  for (const auto& [cursor, want] : cases) EXPECT_EQ(orthoPoint({0, 0}, cursor), want);
  // Offsets are measured from the base: (10, 3) keeps its x part and takes y from the base.
  EXPECT_EQ(orthoPoint({5, 5}, {15, 8}), (Point2{15, 5}));
}

TEST(Polar, PullsOntoTheNearestIncrementWithinTolerance) {
  // A pixel is one world unit here; the cursor sits at 44° and d px off the 45° ray.
  const Point2 base{0, 0};
  // Steps 100 along the 45° ray, then sideways at a right angle to it on the clockwise side.
  auto cursorOff = [](double off) {
    const double along = 100;
    return Point2{along * std::cos(kPi / 4), along * std::sin(kPi / 4)} +
           Point2{std::cos(kPi / 4 - kPi / 2), std::sin(kPi / 4 - kPi / 2)} * off;
  };
  auto hit = polarPoint(base, cursorOff(11.999), 15, 12);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->angle, kPi / 4, 1e-12);
  EXPECT_NEAR(hit->distance, 100, 1e-9);
  EXPECT_NEAR(hit->p.x, hit->p.y, 1e-9);
  // At 13 off, the cursor is at about 37.6°, still nearest to 45° among steps of 15°, so the
  // tolerance of 12 is what refuses it.
  EXPECT_FALSE(polarPoint(base, cursorOff(13), 15, 12));
  // The base itself gives nothing; angles come normalised.
  EXPECT_FALSE(polarPoint(base, base, 15, 12));
  hit = polarPoint(base, {0, -50}, 15, 12);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->angle, 3 * kPi / 2, 1e-12);
}

TEST(Grid, RoundsToSpacing) {
  // 1.4 steps round to 1 and -0.6 to -1; a spacing of 0 below leaves the point alone.
  EXPECT_EQ(gridPoint({14, -6}, 10), (Point2{10, -10}));
  EXPECT_EQ(gridPoint({14, -6}, 0), (Point2{14, -6}));
}

TEST(Tracking, AlignmentFromOneAcquiredPoint) {
  // The cursor is 2 off the horizontal, within 5, so it drops onto it, and the label gives the
  // distance along it.
  auto r = trackAlignment({{0, 0}}, std::nullopt, {30, 2}, 5);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->p, (Point2{30, 0}));
  EXPECT_EQ(r->label, "Rastreo: 30 < 0°");
  ASSERT_EQ(r->guides.size(), 1u);
  r = trackAlignment({{0, 0}}, std::nullopt, {-1, -40}, 5);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->p, (Point2{0, -40}));
  EXPECT_EQ(r->label, "Rastreo: 40 < 270°");
  // Too far across the direction, or too close along it.
  EXPECT_FALSE(trackAlignment({{0, 0}}, std::nullopt, {30, 6}, 5));
  // Exactly on the horizontal, but only 4 from the acquired point.
  EXPECT_FALSE(trackAlignment({{0, 0}}, std::nullopt, {4, 0}, 5));
}

TEST(Tracking, IntersectionOfTwoAlignments) {
  // Horizontal from (0, 20), vertical from (30, 0): they meet at (30, 20).
  auto r = trackAlignment({{0, 20}, {30, 0}}, std::nullopt, {31, 21}, 5);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->p, (Point2{30, 20}));
  EXPECT_EQ(r->label, "Intersección de rastreo");
  EXPECT_EQ(r->guides.size(), 2u);
  // The base pairs with an acquired point, never alone.
  r = trackAlignment({{30, 0}}, Point2{0, 20}, {31, 21}, 5);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->p, (Point2{30, 20}));
  // The cursor is level with the base, yet without an acquired point there is no alignment.
  EXPECT_FALSE(trackAlignment({}, Point2{0, 20}, {31, 20}, 5));
}

TEST(Tracking, ToggleAndDropOldest) {
  std::vector<Point2> tracked;
  for (int i = 0; i < 8; ++i) toggleTracked(tracked, {double(i), 0});
  ASSERT_EQ(tracked.size(), kMaxTrackedPoints);
  // Eight distinct points were added and only the first is gone, so the limit is seven.
  EXPECT_EQ(tracked.front(), (Point2{1, 0}));
  // This point is already in the list, so toggling removes it.
  toggleTracked(tracked, {3, 0});
  EXPECT_EQ(tracked.size(), kMaxTrackedPoints - 1);
}

}  // namespace
}  // namespace tessaro::pointer
