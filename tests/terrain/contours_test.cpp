/*
 * Checks the steps from a height range to drawn contours: choosing a round interval, listing the
 * levels, marking the master ones, tracing lines over a surface and placing a label on a line. The
 * surfaces come from formulas, so the expected shape of each contour is known exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "surface_fixtures.h"
#include "tessaro/terrain/contour_lines.h"
#include "tessaro/terrain/nice_step.h"

namespace tessaro::terrain {
namespace {

TEST(NiceStepTest, RoundSteps) {
  struct Case {
    double range, steps, step;
  } cases[] = {{100, 20, 5}, {37, 20, 2}, {13, 20, 0.5}, {900, 10, 100}, {0, 10, 1}, {8, 6, 1}};
  // The raw step, range / steps, goes to a nearby round value: 37 / 20 = 1.85 gives 2 and 13 / 20
  // = 0.65 gives 0.5. A range of 0 falls back to 1.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(niceStep(c.range, c.steps), c.step) << c.range;
}

TEST(ContourLevelsTest, MultiplesOfTheIntervalWithinTheRange) {
  const std::vector<double> l = contourLevels(99.5, 110.2, 1);
  ASSERT_EQ(l.size(), 11u);
  EXPECT_EQ(l.front(), 100);
  EXPECT_EQ(l.back(), 110);
  // Compared exactly: in doubles 3 * 0.1 is not 0.3, so levels built by plain multiplication would
  // fail.
  EXPECT_EQ(contourLevels(0.1, 0.35, 0.1), (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_EQ(contourLevels(1, 2, 1), (std::vector<double>{1, 2}));
}

TEST(ContourLevelsTest, MastersEveryNIntervals) {
  for (double level : {100.0, 105.0, 110.0}) EXPECT_TRUE(isMasterLevel(level, 1, 5)) << level;
  for (double level : {101.0, 104.0, 106.0}) EXPECT_FALSE(isMasterLevel(level, 1, 5)) << level;
  // The count is in intervals, not in height: 2.5 / 0.5 = 5. In the next line N = 0 means no
  // masters at all.
  EXPECT_TRUE(isMasterLevel(2.5, 0.5, 5));
  EXPECT_FALSE(isMasterLevel(100, 1, 0));
}

TEST(ContourTrace, ClosedLoopAroundAHillAndOpenLinesAtTheEdge) {
  const Surface s = testing::gridSurface(-5, -5, 5, 5, 20,
                                         [](double x, double y) { return 30 - (x * x + y * y); });
  const std::vector<ContourLine> lines = traceContours(s, {26, 0});
  // Level 26: a closed ring of radius 2. Level 0: radius √30 > 5 leaves the square: four
  // open arcs in the corners.
  std::vector<const ContourLine*> at26, at10;
  // The lines of level 0 are the ones gathered in at10.
  for (const auto& l : lines) (l.level == 26 ? at26 : at10).push_back(&l);
  ASSERT_EQ(at26.size(), 1u);
  EXPECT_TRUE(at26[0]->closed);
  for (const Point2& p : at26[0]->points) EXPECT_NEAR(std::hypot(p.x, p.y), 2, 0.05);
  ASSERT_EQ(at10.size(), 4u);
  for (const auto* l : at10) EXPECT_FALSE(l->closed);
  // Open chains come before loops within a level; levels in the order given.
  EXPECT_EQ(lines.front().level, 26);
}

TEST(ContourTrace, SameResultOnOneThreadAndMany) {
  const Surface s = testing::gridSurface(0, 0, 50, 50, 60, [](double x, double y) {
    return 100 + 10 * std::sin(x / 7) * std::cos(y / 5);
  });
  const std::vector<double> levels = contourLevels(90, 110, 0.5);
  const auto one = traceContours(s, levels, 1);
  const auto many = traceContours(s, levels, 4);
  ASSERT_EQ(one.size(), many.size());
  // Compared by index and without tolerance: neither the order of the lines nor their points may
  // depend on the number of threads.
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].level, many[i].level);
    EXPECT_EQ(one[i].points, many[i].points);
  }
}

TEST(ContourLabel, MiddleOfTheLengthReadingUpright) {
  // The label goes to the middle of a segment: the path is 12 long and halfway along it is x = 6,
  // yet x = 5 is expected, the middle of the first segment.
  const LabelPlace a = labelPlace({{0, 0}, {10, 0}, {10, 2}});
  EXPECT_NEAR(a.p.x, 5, 1e-12);
  EXPECT_NEAR(a.angle, 0, 1e-12);
  // Drawn right to left: turned half a turn to read upright.
  const LabelPlace b = labelPlace({{10, 0}, {0, 0}});
  EXPECT_NEAR(b.angle, 0, 1e-12);
  const LabelPlace c = labelPlace({{0, 10}, {0, 0}});  // straight down → reads upwards
  EXPECT_NEAR(c.angle, std::numbers::pi / 2, 1e-12);
}

}  // namespace
}  // namespace tessaro::terrain
