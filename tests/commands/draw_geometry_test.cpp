// The curve pieces of each curve kind and the closed contours of awkward shapes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/commands/contours.h"
#include "tessaro/commands/curve_pieces.h"
#include "tessaro/geom/curves.h"
#include "tessaro/geom/layout/polygon_clip.h"
#include "tessaro/geom/records.h"

namespace tessaro {
namespace {

// Drops the bulges, so only the polygon through the vertices is left.
std::vector<Point2> pointsOf(const std::vector<BulgePoint>& loop) {
  std::vector<Point2> out;
  for (const auto& v : loop) out.push_back({v.x, v.y});
  return out;
}

// The sign depends on the direction the loop runs in, which these tests do not fix. A curved edge
// counts only as closely as the loop's points follow it.
double areaOf(const std::vector<BulgePoint>& loop) {
  return std::fabs(layout::signedArea(pointsOf(loop)));
}

TEST(CurvePiecesTest, LengthsAndClosureOfEachKind) {
  const double pi = M_PI;
  auto spline = geom::fitSpline(std::vector<Point2>{{0, 0}, {5, 5}, {10, 0}}, false);
  ASSERT_TRUE(spline);
  // In the polyline the repeated first vertex adds no length. The rest is 10 straight, a half
  // circle of diameter 10, which is 5π, and the closing diagonal √200.
  struct Case {
    Entity e;
    double length;
    bool closed;
  } cases[] = {
      {Line{{0, 0}, {3, 4}}, 5, false},
      {Circle{{1, 1}, 2}, 4 * pi, true},
      {Arc{{0, 0}, 1, 3 * pi / 2, pi / 2}, pi, false},  // across angle 0
      {LwPolyline{{{0, 0, 0}, {0, 0, 0}, {10, 0, 1}, {10, 10, 0}}, true, 0},
       10 + 5 * pi + std::hypot(10, 10), true},
      {Ellipse{{0, 0}, {2, 0}, 1}, 4 * pi, true},
  };
  for (const auto& c : cases) {
    auto pieces = CurvePieces::of(c.e);
    ASSERT_TRUE(pieces) << c.e.typeName();
    // The ellipse is really a circle of radius 2, so its length is known to be 4π, but it is held
    // to a looser tolerance than the other kinds.
    EXPECT_NEAR(pieces->length(), c.length, c.e.is<Ellipse>() ? 0.01 : 1e-9) << c.e.typeName();
    EXPECT_EQ(pieces->closed(), c.closed) << c.e.typeName();
  }
  auto s = CurvePieces::of(Entity(geom::splineRecord(*spline)));
  ASSERT_TRUE(s);
  // A curve through the three fit points cannot be shorter than its two chords of √50 each.
  EXPECT_GT(s->length(), 2 * std::hypot(5, 5) - 1e-9);
  EXPECT_NEAR(s->end().x, 10, 1e-9);
  EXPECT_FALSE(CurvePieces::of(Entity(Point{})));
  Entity tilted(Circle{{0, 0}, 1});
  // The normal along X tilts the circle out of the drawing plane, so it gives no pieces.
  tilted.setOcs(Ocs{{1, 0, 0}, 0});
  EXPECT_FALSE(CurvePieces::of(tilted));
}

TEST(CurvePiecesTest, PointsAlongWalkArcsByAngleAndClampAtTheEnds) {
  // Straight 10 to the right, then a clockwise half circle down.
  auto pieces =
      CurvePieces::of(Entity(LwPolyline{{{0, 0, 0}, {10, 0, -1}, {10, -10, 0}}, false, 0}));
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->pieces().size(), 2u);
  EXPECT_LT(pieces->pieces()[1].sweep, 0);
  // The distance is the straight 10 plus half of the arc's 5π. That is a quarter turn clockwise
  // around (10,-5), which ends at (15,-5).
  auto mid = pieces->at(10 + 5 * M_PI / 2);
  EXPECT_NEAR(mid.p.x, 15, 1e-9);
  EXPECT_NEAR(mid.p.y, -5, 1e-9);
  // The remainder makes headings a full turn apart equal, so both -π/2 and 3π/2 pass.
  EXPECT_NEAR(std::remainder(mid.angle + M_PI / 2, 2 * M_PI), 0, 1e-9);  // heading down
  auto past = pieces->at(1e6);
  EXPECT_NEAR(past.p.y, -10, 1e-9);
  EXPECT_NEAR(pieces->at(-5).p.x, 0, 1e-12);
}

std::vector<EntityPtr> entities(std::vector<Entity> list) {
  std::vector<EntityPtr> out;
  for (auto& e : list) out.push_back(std::make_shared<const Entity>(std::move(e)));
  return out;
}

TEST(ContoursTest, SquareWithACircleIslandAndAnOutsidePick) {
  // The text in the list bounds no area and must not disturb the search.
  auto list = entities({LwPolyline{{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, true, 0},
                        Circle{{50, 50}, 10}, Text{}});
  auto c = findContour(list, {10, 10});
  ASSERT_TRUE(c);
  ASSERT_EQ(c->loops.size(), 2u);
  EXPECT_EQ(c->islands, 1);
  EXPECT_NEAR(areaOf(c->loops[0]), 10000, 1e-6);
  // The circle comes back as a polygon, a little off the true 314.16, hence the wide tolerance.
  EXPECT_NEAR(areaOf(c->loops[1]), M_PI * 100, 2);
  // From inside the circle, the circle itself is the boundary and the square around it plays no
  // part.
  auto inside = findContour(list, {50, 50});
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->islands, 0);
  EXPECT_FALSE(findContour(list, {200, 200}));
}

TEST(ContoursTest, CrossingLinesWithDanglingEndsMakeTheSmallestLoop) {
  // A # shape: four lines crossing, each sticking out past the crossings.
  auto list = entities({Line{{0, 10}, {30, 10}}, Line{{0, 20}, {30, 20}}, Line{{10, 0}, {10, 30}},
                        Line{{20, 0}, {20, 30}}});
  auto c = findContour(list, {15, 15});
  ASSERT_TRUE(c);
  ASSERT_EQ(c->loops.size(), 1u);
  EXPECT_NEAR(areaOf(c->loops[0]), 100, 1e-9);
  // This corner cell is bounded only above and to the right; the ends sticking out do not close
  // it.
  EXPECT_FALSE(findContour(list, {5, 5}));
}

TEST(ContoursTest, LoopsTouchingAtAVertexStaySeparateFaces) {
  // Two squares sharing only the corner (10,10).
  auto list = entities({LwPolyline{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, 0},
                        LwPolyline{{{10, 10, 0}, {20, 10, 0}, {20, 20, 0}, {10, 20, 0}}, true, 0}});
  // Four edges meet at (10,10). A walk along the edges that turned the wrong way there would join
  // both squares into one loop of area 200.
  auto a = findContour(list, {5, 5});
  auto b = findContour(list, {15, 15});
  ASSERT_TRUE(a && b);
  EXPECT_NEAR(areaOf(a->loops[0]), 100, 1e-9);
  EXPECT_NEAR(areaOf(b->loops[0]), 100, 1e-9);
  EXPECT_EQ(a->islands, 0);
}

TEST(ContoursTest, ArcAndSplineEdgesCloseAnOutline) {
  auto spline = geom::fitSpline(std::vector<Point2>{{0, 0}, {10, -3}, {20, 0}}, false);
  ASSERT_TRUE(spline);
  // The spline and the arc share the ends (0,0) and (20,0), and nothing else closes the outline.
  auto list = entities({Entity(geom::splineRecord(*spline)), Arc{{10, 0}, 10, 0, M_PI}});
  auto c = findContour(list, {10, 2});
  ASSERT_TRUE(c);
  // The upper half circle of radius 10 has area 50π. The spline sags below it to about -3, which
  // adds something, but less than a 20 by 3 box.
  EXPECT_GT(areaOf(c->loops[0]), M_PI * 50);
  EXPECT_LT(areaOf(c->loops[0]), M_PI * 50 + 60);
}

}  // namespace
}  // namespace tessaro
