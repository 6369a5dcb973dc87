/*
 * Checks which grip points gripsOf lists for each entity kind and what moveGrip makes of a drag to
 * a new point. The two share one numbering, so the order asserted in the listing test is the order
 * behind the indices passed to moveGrip. A drag gives back an entity and leaves its const input as
 * it was; one that can't be carried out gives back an entity equal to the input. Points go in and
 * come out in world coordinates, also for an entity whose plane is flipped.
 */
#include "tessaro/pointer/grips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "point_checks.h"
#include "tessaro/geom/angle.h"

namespace tessaro::pointer {
namespace {

using geom::kPi;

// Keeps the order of gripsOf, since the position in the list is what the checks compare.
std::vector<Point2> gripPoints(const Entity& e) {
  std::vector<Point2> out;
  for (const auto& g : gripsOf(e)) out.push_back(g.p);
  return out;
}

TEST(Grips, ListsByEntityType) {
  // Start, midpoint, end: the midpoint sits at index 1, between the ends.
  EXPECT_EQ(gripPoints(Entity(Line{{0, 0}, {10, 0}})),
            (std::vector<Point2>{{0, 0}, {5, 0}, {10, 0}}));
  // The centre comes first, then the quadrants from 0° on, so index 2 is the one at 90°: (0, 2).
  const auto circle = gripPoints(Entity(Circle{{0, 0}, 2}));
  ASSERT_EQ(circle.size(), 5u);
  EXPECT_TRUE(near(circle[2], {0, 2}));
  // The n vertices come first, then one midpoint per segment. Three vertices, open, give 3 + 2
  // grips, and segment i has index n + i.
  const LwPolyline pl{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, 0};
  EXPECT_EQ(gripPoints(Entity(pl)),
            (std::vector<Point2>{{0, 0}, {10, 0}, {10, 10}, {5, 0}, {10, 5}}));
  // Start, mid point of the sweep, end, centre: half of 180° puts index 1 at (0, 1).
  const auto arc = gripPoints(Entity(Arc{{0, 0}, 1, 0, kPi}));
  ASSERT_EQ(arc.size(), 4u);
  EXPECT_TRUE(near(arc[1], {0, 1}));
  EXPECT_TRUE(near(arc[3], {0, 0}));
}

TEST(MoveGrip, LineEndsAndMidpoint) {
  const Entity line(Line{{0, 0}, {10, 0}});
  EXPECT_EQ(moveGrip(line, 0, {1, 1}).get<Line>(), (Line{{1, 1}, {10, 0}}));
  EXPECT_EQ(moveGrip(line, 2, {1, 1}).get<Line>(), (Line{{0, 0}, {1, 1}}));
  // The midpoint carries the whole line: (5, 0) to (5, 3) shifts both ends by (0, 3).
  EXPECT_EQ(moveGrip(line, 1, {5, 3}).get<Line>(), (Line{{0, 3}, {10, 3}}));
  // An index the line doesn't have leaves it unchanged.
  EXPECT_EQ(moveGrip(line, 7, {5, 3}), line);
}

TEST(MoveGrip, CircleQuadrantSetsRadiusNeverZero) {
  const Entity circle(Circle{{0, 0}, 2});
  EXPECT_DOUBLE_EQ(moveGrip(circle, 2, {0, 5}).get<Circle>().r, 5);
  EXPECT_EQ(moveGrip(circle, 2, {0, 5}).get<Circle>().c, (Point2{0, 0}));
  // Dropped on the centre the distance is 0, so the radius stops at its floor of 1e-9.
  EXPECT_DOUBLE_EQ(moveGrip(circle, 3, {0, 0}).get<Circle>().r, 1e-9);
  EXPECT_EQ(moveGrip(circle, 0, {4, 4}).get<Circle>(), (Circle{{4, 4}, 2}));
}

TEST(MoveGrip, ArcThroughItsThreePoints) {
  const Entity arc(Arc{{0, 0}, 1, 0, kPi});
  // Moving the mid point up to (0, 3): the arc through (1,0), (0,3), (-1,0).
  const Arc a = moveGrip(arc, 1, {0, 3}).get<Arc>();
  // By hand the centre is (0, 4/3) and the radius 5/3, from 1 + k² = (3 − k)².
  EXPECT_NEAR(std::hypot(1 - a.c.x, 0 - a.c.y), a.r, 1e-9);
  EXPECT_NEAR(std::hypot(0 - a.c.x, 3 - a.c.y), a.r, 1e-9);
  // Collinear points leave it unchanged.
  EXPECT_EQ(moveGrip(arc, 1, {0, 0}), arc);
}

TEST(MoveGrip, EllipseAxes) {
  const Entity el(Ellipse{{0, 0}, {4, 0}, 0.5});
  const Ellipse longer = moveGrip(el, 1, {8, 0}).get<Ellipse>();
  EXPECT_EQ(longer.major, (Point2{8, 0}));
  EXPECT_DOUBLE_EQ(longer.ratio, 0.25);  // the minor radius 2 kept
  // Grip 3 is the far end of the major axis, so the stored axis points away from the dragged
  // point: (-1, 0) gives (1, 0). Keeping the minor radius 2 would need a ratio of 2 / 1, which is
  // capped at 1.
  const Ellipse shorter = moveGrip(el, 3, {-1, 0}).get<Ellipse>();
  EXPECT_EQ(shorter.major, (Point2{1, 0}));
  EXPECT_DOUBLE_EQ(shorter.ratio, 1);
  // The minor end sets the ratio alone: 3 / 4. Dropped on the centre it stops at 1e-6.
  EXPECT_DOUBLE_EQ(moveGrip(el, 2, {0, 3}).get<Ellipse>().ratio, 0.75);
  EXPECT_DOUBLE_EQ(moveGrip(el, 4, {0, 0}).get<Ellipse>().ratio, 1e-6);
}

TEST(MoveGrip, PolylineVertexAndSegmentMidpoints) {
  const Entity pl(LwPolyline{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, 0});
  auto v = moveGrip(pl, 1, {12, -2}).get<LwPolyline>().vertices;
  EXPECT_EQ(v[1], (BulgePoint{12, -2, 0}));
  // The straight segment 0's midpoint (index n + 0) carries both its vertices.
  v = moveGrip(pl, 3, {5, 2}).get<LwPolyline>().vertices;
  EXPECT_EQ(v[0], (BulgePoint{0, 2, 0}));
  EXPECT_EQ(v[1], (BulgePoint{10, 2, 0}));
  EXPECT_EQ(v[2], (BulgePoint{10, 10, 0}));
  // A bulged segment's midpoint bends the arc through the point.
  const Entity bulged(LwPolyline{{{0, 0, 1}, {10, 0, 0}}, false, 0});  // half circle below
  const auto b = moveGrip(bulged, 2, {5, -2}).get<LwPolyline>().vertices;
  // Both ends stay where they are; only the bulge follows the drag.
  EXPECT_EQ(b[0].x, 0);
  EXPECT_EQ(b[1].x, 10);
  // Sagitta 2 over a half chord 5: tan(sweep/4) = 2/5, counter-clockwise from the start.
  EXPECT_NEAR(b[0].bulge, 0.4, 1e-12);
  const auto up = moveGrip(bulged, 2, {5, 2}).get<LwPolyline>().vertices;
  EXPECT_NEAR(up[0].bulge, -0.4, 1e-12);
  // A point on the chord has no sagitta, so the arc flattens to a straight segment.
  EXPECT_EQ(moveGrip(bulged, 2, {5, 0}).get<LwPolyline>().vertices[0].bulge, 0);
}

TEST(MoveGrip, InsertionPoints) {
  Insert ins;
  ins.p = {1, 1};
  EXPECT_EQ(moveGrip(Entity(ins), 0, {5, 6}).get<Insert>().p, (Point2{5, 6}));
  Text text;
  text.p = {0, 0};
  // The second point has to move by the same offset as the first, (1, 1), or the text would change
  // its span.
  text.p2 = Point2{2, 0};
  const Text moved = moveGrip(Entity(text), 0, {1, 1}).get<Text>();
  EXPECT_EQ(moved.p, (Point2{1, 1}));
  EXPECT_EQ(moved.p2, (Point2{3, 1}));
}

TEST(MoveGrip, SplinesImagesViewportsAndFaces) {
  Spline sp;
  sp.degree = 1;
  sp.ctrl = {{0, 0}, {5, 5}, {10, 0}};
  sp.knots = {0, 0, 0.5, 1, 1};
  EXPECT_EQ(gripPoints(Entity(sp)), sp.ctrl);
  EXPECT_EQ(moveGrip(Entity(sp), 1, {5, 9}).get<Spline>().ctrl[1], (Point2{5, 9}));
  // With fit points the spline is fitted again through the moved point.
  Spline fitted = sp;
  fitted.fit = std::vector<Point2>{{0, 0}, {5, 5}, {10, 0}};
  const Spline refit = moveGrip(Entity(fitted), 1, {5, 8}).get<Spline>();
  ASSERT_TRUE(refit.fit);
  EXPECT_EQ((*refit.fit)[1], (Point2{5, 8}));
  // The control points follow from the fit points, so the refit must change them too.
  EXPECT_NE(refit.ctrl, sp.ctrl);

  Image im;
  im.p = {0, 0};
  im.size = {10, 5};
  // Corner 2 (upper right) dragged along the diagonal to twice the size, about corner 0.
  const Image big = moveGrip(Entity(im), 2, {20, 10}).get<Image>();
  // The corner opposite the dragged one stays put while the image scales by 20 / 10 = 2.
  EXPECT_EQ(big.p, (Point2{0, 0}));
  EXPECT_EQ(big.u, (Point2{2, 0}));
  EXPECT_EQ(moveGrip(Entity(im), 2, {-1, -1}), Entity(im));  // ratio not above zero

  Viewport vp;
  vp.c = {0, 0};
  vp.w = 10;
  vp.h = 4;
  const Viewport moved = moveGrip(Entity(vp), 2, {15, 8}).get<Viewport>();  // upper right
  // The lower left corner (-5, -2) stays fixed: width 15 + 5 = 20, height 8 + 2 = 10, centre
  // halfway at (5, 3).
  EXPECT_EQ(moved.c, (Point2{5, 3}));
  EXPECT_EQ(moved.w, 20);
  EXPECT_EQ(moved.h, 10);
  EXPECT_EQ(moveGrip(Entity(vp), 2, {15, -2}), Entity(vp));  // zero height

  Face3D f;
  f.corners = {Point3{0, 0, 1}, Point3{1, 0, 1}, Point3{1, 1, 1}, Point3{0, 1, 1}};
  const Face3D ff = moveGrip(Entity(f), 1, {3, 4}).get<Face3D>();
  // The drag is a 2D point, so the corner keeps its own height z = 1.
  EXPECT_EQ(ff.corners[1], (Point3{3, 4, 1}));
}

TEST(Grips, EntityInAFlippedPlaneWorksInItsPlane) {
  // A circle whose plane faces down: OCS x runs along world -x.
  Entity c(Circle{{5, 0}, 1});
  c.setOcs(Ocs{{0, 0, -1}, 0});
  const auto grips = gripsOf(c);
  ASSERT_EQ(grips.size(), 5u);
  EXPECT_TRUE(near(grips[0].p, {-5, 0}));
  EXPECT_TRUE(near(grips[1].p, {-6, 0}));  // OCS 0° points along world -x
  // The world target (-7, 2) is turned into the circle's plane before it is stored, which gives
  // (7, 2).
  const Circle moved = moveGrip(c, 0, {-7, 2}).get<Circle>();
  EXPECT_TRUE(near(moved.c, {7, 2}));
}

}  // namespace
}  // namespace tessaro::pointer
