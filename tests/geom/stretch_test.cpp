/*
 * Checks which points of an entity a stretch moves. The tests hand stretchEntity an entity, a
 * window and an offset, then compare the returned entity with coordinates worked out by hand. The
 * result converts to false where nothing moves, so a test asserts on it before reading through it.
 * Small whole-number sums are compared exactly, while the arc, which comes back as a centre,
 * radius and angles, is compared within a tolerance.
 */
#include "tessaro/geom/stretch.h"

#include <gtest/gtest.h>

#include "entity_fixtures.h"
#include "expect_near.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {
namespace {

using test::expectNear;

// Shared by the tests, whose points are placed on purpose inside, outside or on the edge of 0 to
// 10, so changing these limits changes which points are expected to move.
const Bounds kWindow{0, 0, 10, 10};

TEST(Stretch, PointsInsideMoveEachOnItsOwn) {
  // A line with one end inside, the window's edge counting as inside.
  auto line = stretchEntity(Entity(Line{{10, 2}, {20, 2}}), kWindow, {5, 1});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->get<Line>().a, (Point2{15, 3}));
  EXPECT_EQ(line->get<Line>().b, (Point2{20, 2}));

  // A polyline keeps its bulges while its inside vertices move.
  auto pl = stretchEntity(test::lwpoly({{2, 2, 0.5}, {20, 2, 0}, {5, 5, -0.3}}), kWindow, {1, 0});
  ASSERT_TRUE(pl);
  const auto& v = pl->get<LwPolyline>().vertices;
  EXPECT_EQ(v[0], (BulgePoint{3, 2, 0.5}));
  EXPECT_EQ(v[1], (BulgePoint{20, 2, 0}));
  EXPECT_EQ(v[2], (BulgePoint{6, 5, -0.3}));

  Leader leader;
  leader.vertices = {{1, 1}, {30, 1}};
  auto l = stretchEntity(Entity(leader), kWindow, {0, 2});
  ASSERT_TRUE(l);
  EXPECT_EQ(l->get<Leader>().vertices, (std::vector<Point2>{{1, 3}, {30, 1}}));

  MLeader ml;
  // The leader's own points lie outside and the landing inside, so a result with just the landing
  // moved shows that the two are judged separately.
  ml.leaders = {{{20, 20}, {25, 20}}};
  ml.landing = {5, 5};
  auto m = stretchEntity(Entity(ml), kWindow, {1, 1});
  ASSERT_TRUE(m);
  EXPECT_EQ(m->get<MLeader>().landing, (Point2{6, 6}));
  EXPECT_EQ(m->get<MLeader>().leaders[0][0], (Point2{20, 20}));
}

// What counts is the reference point, not the extent: the circle at (9, 9) with radius 5 reaches
// past the window and still moves, while the one at (12, 5) reaches in as far as x = 7 and stays.
TEST(Stretch, WholeEntitiesMoveByTheirCentreOrInsertionPoint) {
  struct Case {
    const char* what;
    Entity e;
    bool moves;
  } cases[] = {
      {"circle, centre in", Entity(Circle{{9, 9}, 5}), true},
      {"circle crossing, centre out", Entity(Circle{{12, 5}, 5}), false},
      {"text at its point", test::text({1, 1}, "A", 2.5), true},
      {"text out", test::text({11, 1}, "A", 2.5), false},
      {"insert", test::insert({3, 3}, 1, 1, 0), true},
  };
  for (const auto& c : cases) {
    auto got = stretchEntity(c.e, kWindow, {2, 0});
    EXPECT_EQ(bool(got), c.moves) << c.what;
  }
  auto text = test::text({1, 1}, "A", 2.5, 3);
  text.edit<Text>().p2 = Point2{30, 1};
  auto moved = stretchEntity(text, kWindow, {2, 0});
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->get<Text>().p, (Point2{3, 1}));
  EXPECT_EQ(moved->get<Text>().p2, (Point2{32, 1}));  // p2 follows p, though it lies outside
}

TEST(Stretch, ArcWithOneEndInsideKeepsItsBulgeHeight) {
  // Counter-clockwise from (15, 5) over the top to (5, 5), its midpoint 2 above the chord.
  const double half = 5, h = 2;
  // The radius from half the chord and the height over it: (25 + 4) / 4 = 7.25. The centre then
  // lies at (10, 5 + 2 - 7.25) = (10, -0.25), which is 7.25 away from both ends.
  const double r = (half * half + h * h) / (2 * h);
  const Point2 c{10, 5 + h - r};
  const Arc arc{c, r, angleTo(c, {15, 5}), angleTo(c, {5, 5})};
  // Just the end (5, 5) is inside the window, so it goes to (5, 2) and the start stays at (15, 5).
  auto got = stretchEntity(Entity(arc), kWindow, {0, -3});
  ASSERT_TRUE(got);
  const Arc& a = got->get<Arc>();
  const Point2 s = polar(a.c, a.start, a.r), e = polar(a.c, a.end, a.r);
  expectNear(s, {15, 5});
  expectNear(e, {5, 2});
  // An arc that passes angle 0 has an end angle below its start, so a full turn is added to get
  // the counter-clockwise sweep and, from half of it, the true midpoint.
  double sweep = a.end - a.start;
  if (sweep < 0) sweep += kTwoPi;
  const Point2 mid = polar(a.c, a.start + sweep / 2, a.r);
  // The same height over the chord, on the same side (the right of start → end).
  const Point2 chord = e - s;
  // The cross product divided by the chord's length is the signed distance of the midpoint from
  // the chord, negative on the right, hence -2 here.
  EXPECT_NEAR(cross(chord, mid - midpoint(s, e)) / length(chord), -h, 1e-9);

  // Both ends in: the whole arc moves.
  auto whole = stretchEntity(Entity(Arc{{5, 5}, 2, 0, 3}), kWindow, {1, 1});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->get<Arc>().c, (Point2{6, 6}));
  EXPECT_EQ(whole->get<Arc>().r, 2);
}

TEST(Stretch, DimensionLineFollowsAnEndOfItInside) {
  Dimension d;
  d.kind = DimensionKind::Linear;
  d.p1 = {2, 2};
  d.p2 = {20, 2};
  d.line = {14, 8};  // the dimension line runs from (2, 8) to (20, 8)
  auto got = stretchEntity(Entity(d), kWindow, {-1, 0});
  ASSERT_TRUE(got);
  EXPECT_EQ(got->get<Dimension>().p1, (Point2{1, 2}));
  EXPECT_EQ(got->get<Dimension>().p2, (Point2{20, 2}));
  EXPECT_EQ(got->get<Dimension>().line, (Point2{13, 8}));  // moved though it lies outside

  d.kind = DimensionKind::Radius;  // other kinds: only the point itself counts
  d.p1 = {30, 30};
  d.p2 = {40, 30};
  d.line = {14, 8};
  // None of the three points lies in the window, so nothing moves and the result is empty.
  EXPECT_FALSE(stretchEntity(Entity(d), kWindow, {-1, 0}));
}

TEST(Stretch, HatchVerticesMoveAndAWholeHatchTakesItsPatternAlong) {
  Hatch h;
  h.solid = false;
  h.pattern = "ANSI31";
  h.loops = std::vector<HatchLoop>{{{1, 1, 0}, {20, 1, 0}, {20, 5, 0}, {1, 5, 0}}};
  h.lines = std::vector<HatchLine>{{0.785, {0, 0}, {0, 3}, {}}};
  auto part = stretchEntity(Entity(h), kWindow, {0, 1});
  ASSERT_TRUE(part);
  const auto& loop = part->get<Hatch>().loops.get()[0];
  EXPECT_EQ(loop[0], (BulgePoint{1, 2, 0}));
  EXPECT_EQ(loop[1], (BulgePoint{20, 1, 0}));
  // The pattern's base stays although (0, 0) is itself inside the window, because two of the four
  // vertices are outside and do not move.
  EXPECT_EQ(part->get<Hatch>().lines.get()[0].base, (Point2{0, 0}));

  // The larger window holds all four vertices, so the hatch moves as a whole and the base goes
  // with it.
  auto all = stretchEntity(Entity(h), Bounds{0, 0, 30, 30}, {0, 1});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->get<Hatch>().lines.get()[0].base, (Point2{0, 1}));
}

TEST(Stretch, OtherKindsAndTiltedEntitiesStayAsTheyAre) {
  // The spline and the 3D polyline have their points inside the window, so it is their kind that
  // keeps them from being stretched.
  EXPECT_FALSE(stretchEntity(test::spline(1, {0, 0, 1, 1}, {{1, 1}, {2, 2}}), kWindow, {1, 0}));
  EXPECT_FALSE(stretchEntity(Entity(Polyline3D{{{1, 1, 0}, {2, 2, 0}}}), kWindow, {1, 0}));
  EXPECT_FALSE(
      stretchEntity(test::withOcs(Entity(Circle{{5, 5}, 1}), Ocs{{1, 0, 0}, 0}), kWindow, {1, 0}));
  // In the XY plane at a height, an entity stretches like any other.
  EXPECT_TRUE(
      stretchEntity(test::withOcs(Entity(Circle{{5, 5}, 1}), Ocs{{0, 0, 1}, 3}), kWindow, {1, 0}));
  // A kind that can be stretched, but with both ends outside the window.
  EXPECT_FALSE(stretchEntity(Entity(Line{{20, 20}, {30, 30}}), kWindow, {1, 0}));
}

}  // namespace
}  // namespace tessaro::geom
