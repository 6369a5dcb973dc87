/*
 * Checks how entities are bounded, flattened for display, split into primitives, picked and
 * queried for points, and how their height is read and changed. Table-driven tests hold a name, an
 * entity and the expected result in each row, and trace the name so that a failure tells which row
 * broke. Loops over the sample curves check a relation instead of fixed numbers, such as flattened
 * points lying inside the bounds. Each test builds its own entities and shares no state with the
 * others, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "entity_fixtures.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/entity_bounds.h"
#include "tessaro/geom/entity_points.h"
#include "tessaro/geom/entity_primitives.h"
#include "tessaro/geom/hittest.h"
#include "tessaro/geom/matrix4.h"
#include "tessaro/geom/planarity.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {
namespace {

// Uses EXPECT for each side, so one failure still reports the other three.
void expectBounds(const Bounds& b, double minX, double minY, double maxX, double maxY,
                  double tol = 1e-9) {
  EXPECT_NEAR(b.minX, minX, tol);
  EXPECT_NEAR(b.minY, minY, tol);
  EXPECT_NEAR(b.maxX, maxX, tol);
  EXPECT_NEAR(b.maxY, maxY, tol);
}

TEST(EntityBounds, PerType) {
  struct Case {
    const char* name;
    Entity e;
    Bounds want;
  };
  Point pt;
  pt.p = {440000, 4474000};
  // The position is the centre: a width of 4 and a height of 2 around (10, 10) give 8..12 by
  // 9..11.
  Viewport vp;
  vp.c = {10, 10};
  vp.w = 4;
  vp.h = 2;
  // Bounds are taken in plan, so the z values 1, 5 and 2 must not show up in the result.
  Polyline3D p3;
  p3.vertices = {{0, 0, 1}, {3, -1, 5}, {1, 4, 2}};
  // The table hangs down from its top left corner: columns add up to 5 and rows to 4, so it spans
  // x 0..5 and y 6..10.
  Table table;
  table.p = {0, 10};
  table.cols = {2, 3};
  table.rows = {1, 1, 2};
  // Arcs run counterclockwise from start to end, and a quadrant point counts only if the sweep
  // passes it. The arc across 0 starts at (0, -1), passes (1, 0) and ends at (√0.5, √0.5). A bulge
  // of 1 is a counterclockwise half circle, so it dips below a chord drawn to the right. In the
  // closed loop it sits on the closing edge, which runs left, and so rises to y = 1.
  const Case cases[] = {
      {"line", Entity(Line{{3, 1}, {-1, 4}, std::nullopt}), {-1, 1, 3, 4}},
      {"circle", Entity(Circle{{1, 1}, 2}), {-1, -1, 3, 3}},
      {"quarter arc", Entity(Arc{{0, 0}, 1, 0, kPi / 2}), {0, 0, 1, 1}},
      {"arc across 0", Entity(Arc{{0, 0}, 1, 1.5 * kPi, 0.25 * kPi}),
       {0, -1, 1, std::sqrt(0.5)}},
      {"full arc", Entity(Arc{{0, 0}, 1, 2, 2}), {-1, -1, 1, 1}},
      {"half-circle polyline", test::lwpoly({{0, 0, 1}, {2, 0, 0}}), {0, -1, 2, 0}},
      {"closed bulge loop", test::lwpoly({{0, 0, 0}, {2, 0, 1}}, true), {0, 0, 2, 1}},
      {"point", Entity(pt), {440000, 4474000, 440000, 4474000}},
      {"rotated ellipse", Entity(Ellipse{{0, 0}, {3, 0}, 0.5, 0, kTwoPi}), {-3, -1.5, 3, 1.5}},
      {"upper half ellipse", Entity(Ellipse{{0, 0}, {3, 0}, 0.5, 0, kPi}), {-3, 0, 3, 1.5}},
      {"tilted-axis ellipse", Entity(Ellipse{{0, 0}, {0, 2}, 0.5, 0, kTwoPi}), {-1, -2, 1, 2}},
      {"viewport", Entity(vp), {8, 9, 12, 11}},
      {"3d polyline", Entity(p3), {0, -1, 3, 4}},
      {"table", Entity(table), {0, 6, 5, 10}},
      {"tilted circle", test::withOcs(Entity(Circle{{0, 0}, 1}), Ocs{{1, 0, 0}, 0}),
       {0, -1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectBounds(entityBounds(c.e), c.want.minX, c.want.minY, c.want.maxX, c.want.maxY, 1e-9);
  }
  // An unbounded line, a raw entity and a spline without control points must give empty bounds,
  // not a box at the origin.
  XLine x;
  EXPECT_TRUE(entityBounds(Entity(x)).empty());
  EXPECT_TRUE(entityBounds(Entity(Raw{})).empty());
  EXPECT_TRUE(entityBounds(test::spline(3, {}, {})).empty());
}

TEST(EntityBounds, ContainFlattenedCurvesAndInserts) {
  for (const auto& [name, e] : test::sampleCurves()) {
    SCOPED_TRACE(name);
    const Bounds b = entityBounds(e);
    Bounds grown = b;
    // The slack grows with the coordinates, because a fixed 1e-9 would be about one rounding step
    // for the samples near 4474000.
    const double tol = 1e-9 * magnitude({b.maxX, b.maxY});
    grown.minX -= tol, grown.minY -= tol, grown.maxX += tol, grown.maxY += tol;
    for (const Polyline& l : displayPolylines(e))
      for (Point2 p : l) EXPECT_TRUE(containsPoint(grown, p)) << p.x << "," << p.y;
  }
  // The block's circle (radius 1 at the base) and line (to base + 2) placed by the insert.
  expectBounds(entityBounds(test::insert({10, 0}, 2, 2, kPi / 2)), 8, -2, 10 + 2, 4, 1e-9);
  // A mirrored insert flips its block across the insertion point.
  expectBounds(entityBounds(test::insert({0, 0}, -1, 1, 0)), -2, -1, 1, 1, 1e-9);
}

TEST(EntityPrimitives, PerType) {
  // Turns the primitives into a string with one letter each: segment, line, ray, circle, arc. The
  // letters follow the order of the variant's alternatives, so a change to that order needs the
  // same change here.
  auto kinds = [](const Primitives& prims) {
    std::string s;
    for (const Primitive& p : prims) s += "sLrca"[p.index()];
    return s;
  };
  XLine line, ray, none;
  line.d = {1, 0};
  ray.d = {0, 1};
  ray.ray = true;
  none.d = {0, 0};
  struct Case {
    const char* name;
    Entity e;
    std::string kinds;
  };
  // A bulge belongs to the edge that leaves its vertex, so the middle vertex makes the second edge
  // an arc, and closing adds a third, straight edge. A ray comes out as a long segment and not as
  // a ray primitive. Text gives the four sides of its box.
  const Case cases[] = {
      {"line", Entity(Line{{0, 0}, {1, 1}, std::nullopt}), "s"},
      {"circle", Entity(Circle{{0, 0}, 1}), "c"},
      {"arc", Entity(Arc{{0, 0}, 1, 0, 1}), "a"},
      {"open polyline", test::lwpoly({{0, 0, 0}, {1, 0, 0.5}, {2, 1, 0}}), "sa"},
      {"closed polyline", test::lwpoly({{0, 0, 0}, {1, 0, 0.5}, {2, 1, 0}}, true), "sas"},
      {"point", Entity(Point{}), "s"},
      {"xline", Entity(line), "L"},
      {"ray", Entity(ray), "s"},
      {"zero xline", Entity(none), "s"},
      {"raw", Entity(Raw{}), ""},
      {"text", test::text({0, 0}, "AB", 1), "ssss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kinds(primitivesOf(c.e)), c.kinds);
  }
  const Primitives r = primitivesOf(Entity(ray));
  // The ray points along +y, so its far end shows the length of 1e9 that stands in for infinity.
  EXPECT_NEAR(std::get<SegPrim>(r[0]).b.y, 1e9, 1e-6);
  // Flattened curves and tilted planes give segments only.
  for (const auto& [name, e] : test::sampleCurves()) {
    // Keeps ellipses, splines and tilted planes. The limit of 0.9 lets the normals with z = 0.8
    // and z = 0 through but skips the raised polyline, whose normal is straight up.
    if (!e.is<Ellipse>() && !e.is<Spline>() && !(e.ocs() && e.ocs()->normal.z < 0.9)) continue;
    SCOPED_TRACE(name);
    const std::string k = kinds(primitivesOf(e));
    EXPECT_FALSE(k.empty());
    EXPECT_EQ(k.find_first_not_of('s'), std::string::npos);
  }
  // An arc with start == end flattens to a full circle of 50 segments.
  EXPECT_EQ(displayPolylines(Entity(Arc{{0, 0}, 1, 0, 0}))[0].size(), 51u);
}

TEST(EntityDisplay, PolylineShapes) {
  EXPECT_TRUE(displayPolylines(test::lwpoly({{1, 1, 0}})).empty());
  // Three vertices give four points, since closing repeats the first one.
  EXPECT_EQ(displayPolylines(test::lwpoly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true))[0].size(), 4u);
  // A malformed spline shows its control polygon.
  const std::vector<Point2> ctrl{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  // Four control points of degree 3 need 4 + 3 + 1 = 8 knots and only six are given, so the points
  // must come back unchanged.
  EXPECT_EQ(displayPolylines(test::spline(3, {0, 0, 0, 1, 1, 1}, ctrl))[0], ctrl);
  Face3D f;
  // The third and fourth corners coincide, so the face is a triangle. With its first edge hidden,
  // two of the three real edges remain.
  f.corners = {Point3{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}};
  f.hidden = 1;
  EXPECT_EQ(displayPolylines(Entity(f)).size(), 2u);  // first edge hidden, last one empty
  Solid3D s;
  // A quarter turn about z takes the wire's end from (2, 0, 5) to (0, 2, 5), and the flattened
  // wire keeps only x and y.
  s.m = rotation4({0, 0, 1}, kPi / 2);
  s.wire = Wire{{0, 0, 0, 2, 0, 5}};
  const auto wire = displayPolylines(Entity(s));
  ASSERT_EQ(wire.size(), 1u);
  EXPECT_NEAR(wire[0][1].y, 2, 1e-12);
  Image im;
  im.p = {10, 10};
  im.size = {4, 2};
  const auto outline = displayPolylines(Entity(im));
  ASSERT_EQ(outline.size(), 1u);
  expectBounds(boundsOf(outline[0]), 10, 10, 14, 12);
  // Two clip points are opposite corners of a rectangle in pixels. From -0.5 to 1.5 is two pixels,
  // which is the full height of this image, so only the width shrinks, from 4 to 2.
  im.clip = std::vector<Point2>{{-0.5, -0.5}, {1.5, 1.5}};  // top-left 2 x 2 pixels
  expectBounds(boundsOf(displayPolylines(Entity(im))[0]), 10, 10, 12, 12);
  // Level text has no outline here, although primitivesOf gives the sides of its box.
  EXPECT_TRUE(displayPolylines(test::text({0, 0}, "A", 1)).empty());
  // A tilted text shows its box outline.
  EXPECT_EQ(displayPolylines(test::withOcs(test::text({0, 0}, "A", 1), Ocs{{1, 0, 0}, 0})).size(),
            1u);
}

TEST(HitTest, PickDistancePerType) {
  Point pt;
  pt.p = {3, 3};
  struct Case {
    const char* name;
    Entity e;
    Point2 p;
    double want, tol;
  };
  // The nearest circle point to (-3, 0) lies off the arc, so the end (0, 2) decides: √(9 + 4) =
  // √13. The scaled insert has a circle of radius 2 around (10, 0), which is 5 - 2 = 3 from the
  // pick. The ellipse is measured on its flattened outline, hence the wider tolerance of 0.01.
  const Case cases[] = {
      {"line", Entity(Line{{0, 0}, {10, 0}, std::nullopt}), {5, 3}, 3, 1e-12},
      {"circle", Entity(Circle{{0, 0}, 2}), {0, 5}, 3, 1e-12},
      {"arc, nearer end", Entity(Arc{{0, 0}, 2, 0, kPi / 2}), {-3, 0}, std::sqrt(13.0), 1e-12},
      {"bulged polyline", test::lwpoly({{0, 0, 1}, {2, 0, 0}}), {1, -3}, 2, 1e-12},
      {"ellipse", Entity(Ellipse{{0, 0}, {4, 0}, 0.5, 0, kTwoPi}), {0, 5}, 3, 0.01},
      {"straight spline", test::spline(1, {0, 0, 1, 1}, {{0, 0}, {4, 0}}), {2, 1}, 1, 1e-12},
      {"point", Entity(pt), {0, -1}, 5, 1e-12},
      {"scaled insert", test::insert({10, 0}, 2, 2, 0), {10, 5}, 3, 1e-12},
      {"survey line", Entity(Line{{440000, 4474000}, {440100, 4474000}, std::nullopt}),
       {440050, 4474000.25}, 0.25, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(pickDistance(c.e, c.p), c.want, c.tol);
  }
}

TEST(HitTest, PickDistanceAndWindows) {
  const Entity circle(Circle{{0, 0}, 2});
  EXPECT_NEAR(pickDistance(circle, {3, 0}), 1, 1e-12);
  // Distance is measured to the outline, so the centre of a circle is a full radius away.
  EXPECT_NEAR(pickDistance(circle, {0, 0}), 2, 1e-12);
  const Entity t = test::text({0, 0}, "HELLO", 1);
  // Text is picked as a filled box, so a point inside it has distance 0.
  EXPECT_EQ(pickDistance(t, {1, 0.5}), 0);
  EXPECT_GT(pickDistance(t, {1, 3}), 1.9);
  XLine x;
  x.p = {0, 5};
  EXPECT_NEAR(pickDistance(Entity(x), {100, 7}), 2, 1e-12);
  // An entity with nothing to pick is infinitely far, so it can never win a search for the nearest
  // one.
  EXPECT_EQ(pickDistance(Entity(Raw{}), {0, 0}), std::numeric_limits<double>::infinity());
  // A circle standing in the world YZ plane is seen edge-on as a segment of x = 0.
  const Entity edgeOn = test::withOcs(Entity(Circle{{0, 0}, 1}), Ocs{{1, 0, 0}, 0});
  EXPECT_NEAR(pickDistance(edgeOn, {0.5, 0.3}), 0.5, 1e-9);
  // Beyond the segment's end at (0, 1) the distance is taken to that end: 3 - 1 = 2.
  EXPECT_NEAR(pickDistance(edgeOn, {0, 3}), 2, 1e-9);
  EXPECT_TRUE(crossesWindow(edgeOn, {-0.1, -0.1, 0.1, 0.1}));
  EXPECT_FALSE(insideWindow(edgeOn, {-0.1, -0.1, 0.1, 0.1}));
  EXPECT_TRUE(insideWindow(edgeOn, {-0.1, -1.1, 0.1, 1.1}));

  struct Case {
    const char* name;
    Entity e;
    // Inside means that the whole entity lies in the window. Crossing also holds for an entity
    // that is fully inside, as the first row shows.
    bool inside, crossing;
  };
  const Bounds w{0, 0, 10, 10};
  // Only the curve counts, not the area it encloses or its centre. The circle of radius 20
  // surrounds the window without touching it. The arc centred at (5, 5) has its curve near x =
  // -15, while the one centred at (-5, 5) starts at (1, 5), within the window.
  const Case cases[] = {
      {"inside", Entity(Line{{1, 1}, {2, 2}, std::nullopt}), true, true},
      {"through", Entity(Line{{-5, 5}, {15, 5}, std::nullopt}), false, true},
      {"outside", Entity(Line{{-5, -5}, {-1, 20}, std::nullopt}), false, false},
      {"circle around the window", Entity(Circle{{5, 5}, 20}), false, false},
      {"circle crossing a side", Entity(Circle{{0, 5}, 2}), false, true},
      {"arc starting inside", Entity(Arc{{5, 5}, 20, kPi, kPi + 0.1}), false, false},
      {"arc with start in window", Entity(Arc{{-5, 5}, 6, 0, 1.5}), false, true},
      {"xline through", Entity(x), false, true},
      {"far away at survey coordinates",
       Entity(Line{{440000, 4474000}, {440001, 4474001}, std::nullopt}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(insideWindow(c.e, w), c.inside);
    EXPECT_EQ(crossesWindow(c.e, w), c.crossing);
  }
}

TEST(Planarity, FlatnessHeightsAndSetHeight) {
  Polyline3D flat3, bent3;
  flat3.vertices = {{0, 0, 2}, {1, 0, 2}};
  bent3.vertices = {{0, 0, 2}, {1, 0, 3}};
  XLine up;
  up.dir = Point3{0, 0.6, 0.8};
  struct Case {
    const char* name;
    Entity e;
    bool flat;
    double height;
  };
  // The checks below pick rows 0, 2 and 3 by index, so add new rows at the end. A sloped line
  // reports the height of its first end. A tilted plane reports 0 even with an elevation of 7, and
  // so does a 3D polyline whose vertices all lie at z = 2.
  const Case cases[] = {
      {"line", Entity(Line{{0, 0}, {1, 0}, std::array<double, 2>{3, 3}}), true, 3},
      {"sloped line", Entity(Line{{0, 0}, {1, 0}, std::array<double, 2>{3, 4}}), false, 3},
      {"raised circle", test::withOcs(Entity(Circle{}), Ocs{{0, 0, 1}, 7}), true, 7},
      {"tilted circle", test::withOcs(Entity(Circle{}), Ocs{{0, 1, 0}, 7}), false, 0},
      {"flat 3d polyline", Entity(flat3), true, 0},
      {"bent 3d polyline", Entity(bent3), false, 0},
      {"3d xline", Entity(up), false, 0},
      {"solid", Entity(Solid3D{}), false, 0},
      {"viewport", Entity(Viewport{}), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isFlat(c.e), c.flat);
    EXPECT_DOUBLE_EQ(entityHeight(c.e), c.height);
  }
  EXPECT_EQ(withHeight(Entity(Line{}), 2).get<Line>().z, (std::array<double, 2>{2, 2}));
  // Height 0 clears the optional z values instead of storing zeros, and likewise drops a level
  // plane altogether.
  EXPECT_FALSE(withHeight(cases[0].e, 0).get<Line>().z);
  EXPECT_EQ(withHeight(Entity(Circle{}), 4).ocs(), (Ocs{{0, 0, 1}, 4}));
  EXPECT_FALSE(withHeight(cases[2].e, 0).ocs());
  EXPECT_EQ(withHeight(cases[3].e, 1).ocs(), cases[3].e.ocs());  // tilted: left alone
  EXPECT_EQ(*withHeight(Entity(Point{}), 5).get<Point>().z, 5);
}

TEST(EntityAnnotations, DimensionLeaderMultileaderHatchAndInsert) {
  Dimension d;
  d.kind = DimensionKind::Linear;
  d.p1 = {0, 0};
  d.p2 = {10, 0};
  d.line = {5, 5};
  d.style = iso25DimStyle();
  Entity dim(d);
  dim.handle = Handle("1A");
  const Bounds b = entityBounds(dim);
  EXPECT_NEAR(b.minY, d.style->dimexo, 1e-9);  // extension lines start off the origins
  EXPECT_GT(b.maxY, 5 + d.style->dimtxt);      // text above the dimension line
  EXPECT_NEAR(b.minX, 0, 1e-9);
  EXPECT_NEAR(b.maxX, 10, 1e-9);
  // Only straight two-point strokes are drawn for the dimension, with no outline for its text.
  for (const Polyline& l : displayPolylines(dim)) EXPECT_EQ(l.size(), 2u);
  EXPECT_EQ(pickDistance(dim, {5, 5 + d.style->dimtxt}), 0);  // inside the text
  // The nearest part is the extension line's start at (0, dimexo), so the gap adds to the 3 units
  // below the origin.
  EXPECT_NEAR(pickDistance(dim, {0, -3}), 3 + d.style->dimexo, 1e-9);

  Leader l;
  l.vertices = {{0, 0}, {5, 5}, {8, 5}};
  l.style = iso25DimStyle();
  // Counted before the arrow is switched off, because the same leader is reused for the plain
  // case, where its two segments remain.
  const size_t withArrow = displayPolylines(Entity(l)).size();
  l.arrow = false;
  EXPECT_EQ(displayPolylines(Entity(l)).size(), 2u);
  EXPECT_GT(withArrow, 2u);

  MLeader ml;
  ml.leaders = {{{0, 0}, {5, 5}}};
  ml.landing = {5, 5};
  ml.dogleg = 2;
  Entity mle(ml);
  mle.handle = Handle("2B");
  EXPECT_EQ(displayPolylines(mle).size(), 2u);  // leader and landing, no arrowhead

  Hatch h;
  h.loops = std::vector<HatchLoop>{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}};
  EXPECT_TRUE(displayPolylines(Entity(h)).empty());  // solid: fill only
  expectBounds(entityBounds(Entity(h)), 0, 0, 10, 10);
  EXPECT_EQ(primitivesOf(Entity(h)).size(), 4u);
  h.solid = false;
  h.pattern = "ANSI31";
  // One unbroken line family at 45 degrees, each line shifted by (-1, 1) from the last. Steps of 2
  // in y - x put nine lines inside the square, well above the five asked for.
  h.lines = std::vector<HatchLine>{{kPi / 4, {0, 0}, {-1, 1}, {}}};
  EXPECT_GT(displayPolylines(Entity(h)).size(), 5u);

  // A non-uniform insert shows its block circle as a stretched outline.
  expectBounds(entityBounds(test::insert({0, 0}, 2, 1, 0)), -2, -1, 4, 1, 0.01);
}

TEST(EntityPoints, ClosestFeetTangentsAndIntersections) {
  const Entity square = test::lwpoly({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true);
  const auto q = closestPointOnEntity(square, {5, 2});
  // Stops the test here if there is no point, since the next lines dereference it.
  ASSERT_TRUE(q);
  EXPECT_NEAR(q->x, 4, 1e-12);
  EXPECT_NEAR(q->y, 2, 1e-12);
  EXPECT_FALSE(closestPointOnEntity(Entity(Raw{}), {0, 0}));
  // From the centre, each of the four sides has its foot at its midpoint.
  EXPECT_EQ(perpendicularFeetOnEntity(square, {2, 2}).size(), 4u);
  EXPECT_EQ(tangentPointsOnEntity(Entity(Circle{{0, 0}, 1}), {0, 3}).size(), 2u);
  EXPECT_TRUE(tangentPointsOnEntity(square, {9, 9}).empty());

  const Entity circle(Circle{{4, 2}, 1});
  EXPECT_EQ(entityIntersections(square, circle).size(), 2u);  // through the right side
  const Entity apart(Line{{10, 0}, {10, 4}, std::nullopt});
  EXPECT_TRUE(entityIntersections(square, apart).empty());
  // Extended, the two lines meet at (10, 5). That is past the end of both segments, so both have
  // to be extended.
  EXPECT_EQ(entityIntersections(Entity(Line{{0, 5}, {1, 5}, std::nullopt}), apart, true).size(),
            1u);
  XLine x;
  x.p = {2, -10};
  x.d = {0, 1};
  EXPECT_EQ(entityIntersections(square, Entity(x)).size(), 2u);  // unbounded primitives too
}

}  // namespace
}  // namespace tessaro::geom
