// CIRCLE, ARC, ELLIPSE, SPLINE and DONUT typed at the command line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "draw_fixture.h"

namespace tessaro {
namespace {

using testing::DrawTest;

// The cases share one drawing and one set of defaults, so their order matters: the second takes
// its radius of 5 from the first.
TEST_F(DrawTest, CircleModesAndTheRememberedRadius) {
  struct Case {
    std::vector<std::string> input;
    Point2 c;
    double r;
  } cases[] = {
      {{"circle", "0,0", "5"}, {0, 0}, 5},
      {{"circle", "1,1", ""}, {1, 1}, 5},  // remembered from the last circle
      {{"circle", "0,0", "d", "4"}, {0, 0}, 2},
      {{"circle", "2p", "0,0", "6,0"}, {3, 0}, 3},
      {{"circle", "3p", "1,0", "0,1", "-1,0"}, {0, 0}, 1},
  };
  for (const auto& c : cases) {
    for (const auto& line : c.input) type({line});
    auto circles = all<Circle>();
    ASSERT_FALSE(circles.empty());
    EXPECT_NEAR(circles.back().c.x, c.c.x, 1e-9) << c.input[1];
    EXPECT_NEAR(circles.back().c.y, c.c.y, 1e-9) << c.input[1];
    EXPECT_NEAR(circles.back().r, c.r, 1e-9) << c.input[1];
    // The radius is what gets remembered, however the circle was given: a diameter of 4 leaves 2
    // here.
    EXPECT_NEAR(drawDefaults().circleRadius, c.r, 1e-9);
  }
}

TEST_F(DrawTest, CircleDegenerateInputCreatesNothing) {
  // Three points on the line y = x have no circle through them.
  type({"circle", "3p", "0,0", "1,1", "2,2"});
  EXPECT_TRUE(logged("Los tres puntos están alineados."));
  type({"circle", "3d", "0,0,0", "1,1,1", "2,2,2"});
  type({"circle", "2p", "1,1", "1,1"});
  type({"circle", "0,0", "-2"});
  EXPECT_TRUE(all<Circle>().empty());
}

// The points share x = 0, so the normal is the X axis. The angle at the origin is right, so the
// far side, 10√2 long, is the diameter and the radius is √50.
TEST_F(DrawTest, CircleInSpaceLiesInThePlaneOfItsPoints) {
  type({"circle", "3d", "0,0,0", "0,10,0", "0,0,10"});
  ASSERT_EQ(doc.entities().size(), 1u);
  auto e = doc.entities().front();
  ASSERT_TRUE(e->ocs());
  EXPECT_NEAR(e->ocs()->normal.x, 1, 1e-12);
  EXPECT_NEAR(e->get<Circle>().r, std::sqrt(50), 1e-9);
}

TEST_F(DrawTest, CircleTangentToTwoLinesWithARadius) {
  const Handle a = add(Line{{0, 0}, {20, 0}});
  const Handle b = add(Line{{0, 0}, {0, 20}});
  // Four circles of radius 2 touch both axes, with centres at (±2, ±2). The picks on the positive
  // sides ask for the one at (2, 2).
  type({"circle", "t"});
  pick(a, {5, 0});
  pick(b, {0, 5});
  type({"2"});
  auto c = only<Circle>();
  EXPECT_NEAR(c.c.x, 2, 1e-9);
  EXPECT_NEAR(c.c.y, 2, 1e-9);
  // Two parallel lines 2 apart have no circle of radius 0.5 touching both.
  const Handle p = add(Line{{0, 10}, {20, 10}});
  const Handle q = add(Line{{0, 12}, {20, 12}});
  type({"circle", "t"});
  pick(p, {5, 10});
  pick(q, {5, 12});
  type({"0.5"});
  EXPECT_TRUE(logged("No hay ningún círculo de ese radio tangente a los dos objetos."));
}

TEST_F(DrawTest, CircleTangentToThreeObjects) {
  const Handle a = add(Line{{0, 0}, {10, 0}});
  const Handle b = add(Line{{0, 0}, {0, 10}});
  const Handle c = add(Line{{10, 0}, {0, 10}});
  type({"circle", "ttt"});
  pick(a, {3, 0});
  pick(b, {0, 3});
  pick(c, {5, 5});
  auto circle = only<Circle>();
  // The incircle of the right triangle with legs 10: r = (10 + 10 - 10√2) / 2.
  const double r = (20 - 10 * std::sqrt(2.0)) / 2;
  EXPECT_NEAR(circle.r, r, 1e-7);
  // The circle touches both axes, so its centre lies one radius, about 2.93, from each.
  EXPECT_NEAR(circle.c.x, r, 1e-7);
  const Handle pt = add(Point{{50, 50}, std::nullopt});
  type({"circle", "ttt"});
  // A point has no curve to be tangent to, so the pick is refused with a message.
  pick(pt, {50, 50});
  EXPECT_TRUE(logged("Designe una línea, un arco, un círculo o una polilínea."));
}

TEST_F(DrawTest, ArcModes) {
  // Angles are in radians and arcs run counterclockwise from start to end. An angle of -90 from
  // (2,0) goes clockwise to (0,-2), so the arc is stored the other way round, from 3π/2 to 0.
  struct Case {
    std::vector<std::string> input;
    Point2 c;
    double r, start, end;
  } cases[] = {
      {{"arc", "1,0", "0,1", "-1,0"}, {0, 0}, 1, 0, M_PI},
      {{"arc", "-1,0", "0,1", "1,0"}, {0, 0}, 1, 0, M_PI},  // clockwise pick: stored ccw
      {{"arc", "c", "0,0", "2,0", "0,2"}, {0, 0}, 2, 0, M_PI / 2},
      {{"arc", "c", "0,0", "2,0", "a", "-90"}, {0, 0}, 2, 3 * M_PI / 2, 0},
      {{"arc", "2,0", "f", "-2,0", "r", "2"}, {0, 0}, 2, 0, M_PI},
      {{"arc", "2,0", "f", "-2,0", "a", "180"}, {0, 0}, 2, 0, M_PI},
      {{"arc", "2,0", "f", "-2,0", "1,0"}, {0, 0}, 2, 0, M_PI},
      {{"arc", "2,0", "c", "0,0", "0,-2"}, {0, 0}, 2, 0, 3 * M_PI / 2},
  };
  for (const auto& c : cases) {
    for (const auto& line : c.input) type({line});
    // Earlier cases leave their arcs in the drawing, so only the last one belongs to this case.
    auto arcs = all<Arc>();
    ASSERT_FALSE(arcs.empty());
    const Arc a = arcs.back();
    EXPECT_NEAR(a.c.x, c.c.x, 1e-9) << ::testing::PrintToString(c.input);
    EXPECT_NEAR(a.c.y, c.c.y, 1e-9) << ::testing::PrintToString(c.input);
    EXPECT_NEAR(a.r, c.r, 1e-9) << ::testing::PrintToString(c.input);
    EXPECT_NEAR(a.start, c.start, 1e-9) << ::testing::PrintToString(c.input);
    EXPECT_NEAR(a.end, c.end, 1e-9) << ::testing::PrintToString(c.input);
  }
  // The ends are 4 apart, so a radius below 2 cannot reach both.
  type({"arc", "2,0", "f", "-2,0", "r", "1"});
  EXPECT_TRUE(logged("Arco no válido con esos datos."));
}

TEST_F(DrawTest, ArcInSpaceLiesInThePlaneOfItsPoints) {
  type({"arc", "3d", "0,0,0", "0,10,10", "0,20,0"});
  ASSERT_EQ(doc.entities().size(), 1u);
  auto e = doc.entities().front();
  ASSERT_TRUE(e->ocs());
  // The plane x = 0 may be described by a normal in either direction, so only its size along X is
  // checked.
  EXPECT_NEAR(std::fabs(e->ocs()->normal.x), 1, 1e-12);
  const Arc a = e->get<Arc>();
  EXPECT_NEAR(a.r, 10, 1e-9);
  // The end angle may be smaller than the start, so a full turn is added and fmod brings the sweep
  // back below 2π. The middle point (0,10,10) stands 10 above the centre (0,10,0), which gives a
  // half circle.
  EXPECT_NEAR(std::fmod(a.end - a.start + 2 * M_PI, 2 * M_PI), M_PI, 1e-9);  // a half circle
  type({"arc", "3d", "0,0,0", "1,1,1", "2,2,2"});
  EXPECT_TRUE(logged("Los tres puntos están alineados."));
}

TEST_F(DrawTest, EllipseAxesAndArcs) {
  // The first two points are the ends of one axis, so its half length is 10; the other half axis
  // is 5 and the ratio 5/10.
  type({"ellipse", "-10,0", "10,0", "5"});
  auto e = only<Ellipse>();
  EXPECT_NEAR(e.ratio, 0.5, 1e-12);
  EXPECT_NEAR(e.major.x, 10, 1e-12);
  // The other axis longer than the first: the major axis turns to it.
  type({"ellipse", "c", "0,0", "2,0", "8"});
  auto turned = all<Ellipse>().back();
  EXPECT_NEAR(turned.ratio, 0.25, 1e-12);
  EXPECT_NEAR(turned.major.y, 8, 1e-12);
  type({"ellipse", "a", "c", "0,0", "4,0", "2", "0", "90"});
  auto arc = all<Ellipse>().back();
  EXPECT_NEAR(arc.start, 0, 1e-12);
  EXPECT_NEAR(arc.end, M_PI / 2, 1e-12);
  type({"ellipse", "a", "c", "0,0", "4,0", "2", "30", "30"});
  EXPECT_TRUE(logged("Los ángulos inicial y final no pueden coincidir."));
  // Two full ellipses and one arc; the refused one added nothing.
  EXPECT_EQ(all<Ellipse>().size(), 3u);
}

TEST_F(DrawTest, SplineThroughFitPointsOpenAndClosed) {
  type({"spline", "0,0"});
  EXPECT_EQ(prompt(), "Precise punto siguiente <Terminar>:");
  // "h" takes back 10,0 and 10,10 replaces it, which leaves three fit points. Enter then finishes
  // the curve open.
  type({"5,5", "10,0", "h", "10,10", ""});
  auto s = only<Spline>();
  ASSERT_TRUE(s.fit);
  EXPECT_EQ(s.fit->size(), 3u);
  EXPECT_FALSE(s.closed);
  type({"spline", "0,0", "5,5", "10,0", "c"});
  EXPECT_TRUE(all<Spline>().back().closed);
  // A single point makes no curve, so the count stays at the two splines drawn before.
  type({"spline", "0,0", ""});
  EXPECT_EQ(all<Spline>().size(), 2u);
}

TEST_F(DrawTest, DonutFilledDotAndChecks) {
  // Diameters 0 and 1 give a ring from radius 0 to 0.5. It is stored as its middle line, radius
  // 0.25, with width 0.5, so the two vertices lie at 3 ± 0.25 and a bulge of 1 makes each side a
  // half circle.
  type({"donut", "0", "1", "3,4", ""});
  auto d = only<LwPolyline>();
  EXPECT_TRUE(d.closed);
  EXPECT_EQ(d.width, 0.5);
  ASSERT_EQ(d.vertices.size(), 2u);
  EXPECT_NEAR(d.vertices[0].x, 2.75, 1e-12);
  EXPECT_NEAR(d.vertices[1].x, 3.25, 1e-12);
  EXPECT_EQ(d.vertices[0].bulge, 1);
  type({"donut", "-1"});
  EXPECT_TRUE(logged("El diámetro interior no puede ser negativo."));
  type({"donut", "2", "1"});
  EXPECT_TRUE(logged("El diámetro exterior debe ser mayor que el interior."));
  // The refused input has not changed the outer diameter remembered from the first donut.
  EXPECT_EQ(drawDefaults().donutOuter, 1);
}

}  // namespace
}  // namespace tessaro
