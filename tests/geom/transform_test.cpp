/*
 * Checks transformEntity against geometry transformed on a separate path: an entity's displayed
 * points are mapped by the matrix and must match the display of the transformed entity. Fixed
 * cases then look at stored fields which a drawn outline would not show, such as text alignment,
 * frame directions, pattern angles and heights. The 2D matrices come first, followed by 3D
 * matrices and the conversions to and from a UCS, which are tested as round trips.
 */
#include <gtest/gtest.h>

#include "entity_fixtures.h"
#include "tessaro/geom/closest.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/ocs.h"
#include "tessaro/geom/transform.h"
#include "tessaro/geom/ucs.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {
namespace {

// Joins neighbouring points of each polyline into segments, so that distances are measured to the
// drawn line and not just to its vertices. Polylines with fewer than two points add nothing.
Primitives segsOf(const std::vector<Polyline>& lines) {
  Primitives out;
  for (const Polyline& l : lines)
    for (size_t i = 1; i < l.size(); ++i) out.push_back(SegPrim{l[i - 1], l[i]});
  return out;
}

// Every point of `a` lies near the polylines `b` and the other way round.
void expectSameShape(const std::vector<Polyline>& a, const std::vector<Polyline>& b,
                     double tol) {
  // Without these two checks an entity that displays as nothing would pass, as the loops below
  // would have no points to test.
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  const Primitives pa = segsOf(a), pb = segsOf(b);
  // Both directions are needed: a shape covering just half of the other would pass in one of them.
  // Vertices are measured against segments, so the two sides may divide the same curve at
  // different places.
  for (const Polyline& l : a)
    for (Point2 p : l) ASSERT_LE(distanceTo(pb, p), tol) << p.x << "," << p.y;
  for (const Polyline& l : b)
    for (Point2 p : l) ASSERT_LE(distanceTo(pa, p), tol) << p.x << "," << p.y;
}

// Takes the polylines by value and changes that copy, which leaves the caller's list as it was.
std::vector<Polyline> mapped(std::vector<Polyline> lines, const Matrix2D& m) {
  for (Polyline& l : lines)
    for (Point2& p : l) p = apply(m, p);
  return lines;
}

struct MatrixCase {
  const char* name;
  Matrix2D m;
};

// The slanted mirror has its axis at coordinates in the hundreds of thousands and millions, where
// rounding errors weigh more than near the origin. The last entry combines a change of orientation
// with a change of size.
const MatrixCase kMatrices[] = {
    {"move", translation2D({12.5, -7})},
    {"rotate", rotation2D(1.1, {3, -2})},
    {"scale", scaling2D(2.5, {1, 1})},
    {"mirror vertical", mirror2D({3, 0}, {3, 1})},
    {"mirror slanted", mirror2D({440000, 4474000}, {440010, 4474007})},
    {"mirror and scale", compose(mirror2D({0, 0}, {1, 0}), scaling2D(0.3))},
};

TEST(Transform2D, CurvesKeepTheirShape) {
  for (const auto& [name, e] : test::sampleCurves()) {
    for (const MatrixCase& mc : kMatrices) {
      SCOPED_TRACE(testing::Message() << name << " / " << mc.name);
      const Entity t = transformEntity(e, mc.m);
      // This is 0.1 for matrices that do not enlarge and grows with the scale, to 0.25 for a
      // factor of 2.5. Curves are compared through their polylines, and mapping the points of the
      // original enlarges its deviation from the true curve too.
      const double tol = 0.02 * std::fmax(1.0, uniformScale(mc.m)) * 5;
      expectSameShape(displayPolylines(t), mapped(displayPolylines(e), mc.m), tol);
    }
  }
}

TEST(Transform2D, MirroredArcStaysCounterClockwise) {
  const Entity arc(Arc{{0, 0}, 2, 0, kPi / 2});
  // This mirror sends an angle t to pi - t, so the end at pi/2 stays where it is and the start at
  // 0 goes to pi.
  const Entity m = transformEntity(arc, mirror2D({0, 0}, {0, 1}));
  const auto& a = m.get<Arc>();
  EXPECT_NEAR(a.start, kPi / 2, 1e-12);  // swapped: the old end (now at 90) is the start
  EXPECT_NEAR(a.end, kPi, 1e-12);
  EXPECT_DOUBLE_EQ(a.r, 2);
}

TEST(Transform2D, MirroredTextStaysReadable) {
  struct Case {
    const char* name;
    Entity e;
    int hAlign;
    Point2 p;
  };
  Entity fit = test::text({0, 0}, "ABC", 2, 5);
  fit.edit<Text>().p2 = Point2{6, 0};
  // Left-aligned text at x = 1 extends to the right. Its mirror image ends at x = -1 and extends
  // to the left, which is right-aligned text at (-1, 0) with the rotation still 0. Centred text
  // covers the same place without a change of alignment.
  const Case cases[] = {
      {"left becomes right", test::text({1, 0}, "ABC", 2, 0), 2, {-1, 0}},
      {"right becomes left", test::text({1, 0}, "ABC", 2, 2), 0, {-1, 0}},
      {"centre stays", test::text({1, 0}, "ABC", 2, 1), 1, {-1, 0}},
  };
  const Matrix2D mirror = mirror2D({0, 0}, {0, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto t = transformEntity(c.e, mirror).get<Text>();
    EXPECT_NEAR(t.rot, 0, 1e-12);
    EXPECT_EQ(t.hAlign, c.hAlign);
    EXPECT_NEAR(t.p.x, c.p.x, 1e-12);
    EXPECT_NEAR(t.p.y, c.p.y, 1e-12);
  }
  // Fit text swaps its two points so that it still reads left to right.
  const auto f = transformEntity(fit, mirror).get<Text>();
  // The points at x = 0 and x = 6 land on 0 and -6, and the leftmost of them has to become p.
  EXPECT_NEAR(f.p.x, -6, 1e-12);
  EXPECT_NEAR(f.p2->x, 0, 1e-12);
  // Mirrored across a horizontal line the text keeps its direction and justification.
  const auto h = transformEntity(test::text({1, 1}, "ABC", 2, 0), mirror2D({0, 0}, {1, 0}))
                      .get<Text>();
  EXPECT_NEAR(h.rot, 0, 1e-12);
  EXPECT_EQ(h.hAlign, 0);
  // MTEXT swaps its attachment columns when it flips.
  MText mt;
  mt.p = {2, 0};
  mt.text = "x";
  // Attachments are numbered in rows of three, so 4 is the left column of the middle row and 6 is
  // the right column of the same row.
  mt.attach = 4;
  mt.width = 10;
  const auto m = transformEntity(Entity(mt), compose(mirror, scaling2D(2))).get<MText>();
  EXPECT_EQ(m.attach, 6);
  EXPECT_DOUBLE_EQ(m.width, 20);
  // The height was not set above, so 5 is the default height doubled by the scale.
  EXPECT_DOUBLE_EQ(m.height, 5);
}

TEST(Transform2D, InsertAndFrameKinds) {
  const Matrix2D mirror = mirror2D({0, 0}, {0, 1});
  const auto in = transformEntity(test::insert({5, 0}, 2, 3, 0), mirror).get<Insert>();
  EXPECT_NEAR(in.p.x, -5, 1e-12);
  // Mirroring x is the same as flipping y and then turning by pi: (x, y) goes to (x, -y) and then
  // to (-x, y). The insert therefore keeps sx positive and carries the mirror in a negative sy.
  EXPECT_NEAR(in.rot, kPi, 1e-12);
  EXPECT_DOUBLE_EQ(in.sx, 2);
  EXPECT_DOUBLE_EQ(in.sy, -3);

  MLeader ml;
  ml.leaders = {{{0, 0}, {5, 5}}};
  ml.landing = {5, 5};
  ml.side = 1;
  ml.dogleg = 2;
  const auto mm = transformEntity(Entity(ml), compose(mirror, scaling2D(2))).get<MLeader>();
  EXPECT_EQ(mm.side, -1);
  EXPECT_FALSE(mm.hdir);  // mirrored direction turned back by pi
  EXPECT_DOUBLE_EQ(mm.dogleg, 4);
  // A plain rotation keeps the side and puts the whole turn into hdir, in contrast to the mirror
  // above.
  const auto mr = transformEntity(Entity(ml), rotation2D(kPi / 2)).get<MLeader>();
  EXPECT_EQ(mr.side, 1);
  ASSERT_TRUE(mr.hdir);
  EXPECT_NEAR(*mr.hdir, kPi / 2, 1e-12);

  Table t;
  t.p = {1, 1};
  t.cols = {2, 3};
  t.rows = {1};
  t.hdir = 0.5;
  const auto moved = transformEntity(Entity(t), translation2D({3, 3})).get<Table>();
  EXPECT_EQ(moved.hdir, 0.5);  // unchanged direction kept exactly
  // Turning by -0.5 brings the direction of 0.5 to 0, which is stored as no direction at all.
  const auto turned = transformEntity(Entity(t), rotation2D(-0.5)).get<Table>();
  EXPECT_FALSE(turned.hdir);  // dropped at 0

  Dimension d;
  d.kind = DimensionKind::Linear;
  d.p1 = {0, 0};
  d.p2 = {10, 0};
  d.line = {5, 3};
  d.rot = 0;
  // The turn goes into the frame's direction, so rot, being measured within that frame, must not
  // take it up a second time.
  const auto dr = transformEntity(Entity(d), rotation2D(0.25)).get<Dimension>();
  ASSERT_TRUE(dr.hdir);
  EXPECT_NEAR(*dr.hdir, 0.25, 1e-12);
  EXPECT_NEAR(dr.rot, 0, 1e-12);  // the dimension angle within its frame
}

TEST(Transform2D, HatchPatternAndHeights) {
  Hatch h;
  h.loops = std::vector<HatchLoop>{{{0, 0, 0}, {4, 0, 0.5}, {4, 4, 0}}};
  h.solid = false;
  h.angle = kPi / 6;
  h.lines = std::vector<HatchLine>{{kPi / 6, {0, 0}, {0, 1}, {1, -0.5}}};
  const auto m = transformEntity(Entity(h), compose(mirror2D({0, 0}, {1, 0}), scaling2D(2)))
                      .get<Hatch>();
  // The expected angle is normalized as well, so the check does not depend on writing -pi/6 in the
  // range the code stores.
  EXPECT_NEAR(m.angle, normalizeAngle(-kPi / 6), 1e-12);
  EXPECT_NEAR((*m.lines)[0].angle, normalizeAngle(-kPi / 6), 1e-12);
  EXPECT_DOUBLE_EQ((*m.lines)[0].dashes[0], 2);
  EXPECT_DOUBLE_EQ(m.scale, 2);
  // A mirror reverses the sense in which an arc turns, so the bulge changes sign. Being a ratio,
  // it is not affected by the scale.
  EXPECT_DOUBLE_EQ((*m.loops)[0][1].bulge, -0.5);

  const Entity line(Line{{0, 0}, {1, 0}, std::array<double, 2>{1, 2}});
  const auto l = transformEntity(line, scaling2D(3)).get<Line>();
  // Scaling in the plane scales heights too: 1 and 2 become 3 and 6 here, and the elevation of 2
  // below becomes 4.
  EXPECT_EQ(l.z, (std::array<double, 2>{3, 6}));
  const Entity raised = test::withOcs(Entity(Circle{{0, 0}, 1}), Ocs{{0, 0, 1}, 2});
  EXPECT_DOUBLE_EQ(transformEntity(raised, scaling2D(2)).ocs()->elevation, 4);
}

// World points of a planar record's display, in 3D.
std::vector<Point3> world3D(const Entity& e) {
  const Ocs o = e.ocs().value_or(Ocs{});
  Entity flat = e;
  // Clearing the OCS on the copy makes the display work in the plane's own coordinates. The loop
  // below then lifts each point into the world with the normal and elevation saved before. An
  // entity without an OCS uses the default one.
  flat.setOcs(std::nullopt);
  std::vector<Point3> out;
  for (const Polyline& l : displayPolylines(flat))
    for (Point2 p : l) out.push_back(ocsToWorld(o.normal, {p.x, p.y, o.elevation}));
  return out;
}

TEST(Transform3D, PlanarCurvesFollowTheMatrix) {
  const Matrix4 matrices[] = {
      rotation4({1, 0, 0}, kPi / 2),
      multiply(translation4({5, -3, 2}), rotation4(unit(Point3{1, 2, 3}), 0.7)),
      multiply(translation4({440000, 4474000, 100}), rotation4({0, 1, 0}, -0.4)),
  };
  for (const auto& [name, e] : test::sampleCurves()) {
    // A line keeps the heights of its ends in its z field, which world3D does not read, so lines
    // are checked in a test of their own below.
    if (e.is<Line>()) continue;
    for (const Matrix4& m : matrices) {
      SCOPED_TRACE(name);
      const Entity t = transformEntity(e, m);
      std::vector<Point3> want = world3D(e);
      for (Point3& p : want) p = apply(m, p);
      std::vector<Point3> got = world3D(t);
      // Compare as XY projections and as heights above the new plane.
      Polyline wantXY, gotXY;
      for (Point3 p : want) wantXY.push_back(xy(p));
      for (Point3 p : got) gotXY.push_back(xy(p));
      expectSameShape({gotXY}, {wantXY}, 0.05);
      const Ocs o = t.ocs().value_or(Ocs{});
      // The projection above says nothing about height, so each wanted point must also lie in the
      // new entity's plane, where its dot product with the normal equals the elevation.
      for (Point3 p : want) EXPECT_NEAR(dot(p, o.normal), o.elevation, 1e-6);
    }
  }
}

TEST(Transform3D, LineHeightsAndRoundTrips) {
  const Entity line(Line{{1, 0}, {2, 0}, std::nullopt});
  const auto up = transformEntity(line, translation4({0, 0, 3})).get<Line>();
  EXPECT_EQ(up.z, (std::array<double, 2>{3, 3}));
  const auto back = transformEntity(line, rotation4({1, 0, 0}, kTwoPi)).get<Line>();
  EXPECT_FALSE(back.z);  // rounding noise dropped
  // A turn about the vertical axis leaves the ends at height 0, and large coordinates must not
  // make the line gain heights.
  const auto far = transformEntity(Entity(Line{{440000, 4474000}, {440001, 4474000}, {}}),
                                    rotation4({0, 0, 1}, 1e-3))
                        .get<Line>();
  EXPECT_FALSE(far.z);
  // A circle laid on its side, then back, returns to the world plane without an OCS.
  const Entity c(Circle{{3, 4}, 2});
  const Entity side = transformEntity(c, rotation4({1, 0, 0}, kPi / 2));
  ASSERT_TRUE(side.ocs());
  // A quarter turn about the x axis takes the normal (0, 0, 1) to (0, -1, 0).
  EXPECT_NEAR(side.ocs()->normal.y, -1, 1e-12);
  const Entity flat = transformEntity(side, rotation4({1, 0, 0}, -kPi / 2));
  EXPECT_FALSE(flat.ocs());
  EXPECT_NEAR(flat.get<Circle>().c.x, 3, 1e-12);
  EXPECT_NEAR(flat.get<Circle>().c.y, 4, 1e-12);
  // UCS views of a record.
  const Ucs ucs = *makeUcs({10, 5, 2}, {0, 1, 0}, {-1, 0, 1});
  for (const auto& [name, e] : test::sampleCurves()) {
    SCOPED_TRACE(name);
    const Entity there = ucsToWorld(e, ucs);
    const Entity again = worldToUcs(there, ucs);
    expectSameShape(displayPolylines(again), displayPolylines(e), 1e-6);
  }
  // The world system must hand the record back equal in every field, not just similar in shape.
  EXPECT_EQ(ucsToWorld(c, kWorldUcs), c);
}

TEST(Transform3D, XLineDirectionAndPoints) {
  XLine x;
  x.p = {1, 1};
  x.d = {1, 0};
  // The direction (1, 0, 0) rises by 45 degrees, giving dir a z of sqrt(0.5). The planar d is the
  // projection of it brought back to length 1, hence x = 1. The point (1, 1) leaves the plane too,
  // so z is set.
  const auto t = transformEntity(Entity(x), rotation4({0, 1, 0}, -kPi / 4)).get<XLine>();
  ASSERT_TRUE(t.dir);
  EXPECT_NEAR(t.dir->z, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(t.d.x, 1, 1e-12);
  ASSERT_TRUE(t.z);
  Point p;
  p.p = {2, 0};
  const auto q = transformEntity(Entity(p), rotation4({0, 0, 1}, kPi / 2)).get<Point>();
  EXPECT_NEAR(q.p.y, 2, 1e-12);
  EXPECT_FALSE(q.z);
}

}  // namespace
}  // namespace tessaro::geom
