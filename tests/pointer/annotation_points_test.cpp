// Snap points, grips and grip moves of dimensions, multileaders, tables and tolerances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "point_checks.h"
#include "tessaro/core/entity.h"
#include "tessaro/geom/angle.h"
#include "tessaro/pointer/grips.h"
#include "tessaro/pointer/snap.h"

namespace tessaro::pointer {
namespace {

using geom::kPi;

// Order-free comparison: every wanted point found once.
void expectSamePoints(std::vector<Point2> got, const std::vector<Point2>& want) {
  // Equal sizes plus one removal per match make this a one-to-one comparison. A failed ASSERT
  // leaves only this helper, and the calling test carries on.
  ASSERT_EQ(got.size(), want.size());
  for (Point2 w : want) {
    auto it = std::find_if(got.begin(), got.end(), [&](Point2 g) { return near(g, w); });
    ASSERT_NE(it, got.end()) << "missing " << w.x << "," << w.y;
    // Removing the match means a point wanted twice must also be found twice.
    got.erase(it);
  }
}

// Keeps the order in which gripsOf() lists the grips, so comparing the result checks order as well
// as content.
std::vector<int> gripIndices(const Entity& e) {
  std::vector<int> out;
  for (const Grip& g : gripsOf(e)) out.push_back(g.index);
  return out;
}

// Searches by the grip's own index, not its place in the list, because some kinds leave gaps: a
// radius has only 0, 1 and 4.
Point2 gripAt(const Entity& e, int index) {
  for (const Grip& g : gripsOf(e))
    if (g.index == index) return g.p;
  ADD_FAILURE() << "no grip " << index;
  return {};
}

Dimension dim(DimensionKind kind, Point2 p1, Point2 p2, Point2 line) {
  Dimension d;
  d.kind = kind;
  d.p1 = p1;
  d.p2 = p2;
  d.line = line;
  return d;
}

Entity withHandle(Entity e) {
  e.handle = Handle("A1");
  return e;
}

TEST(AnnotationSnaps, DimensionPointsPerKind) {
  const Entity linear(dim(DimensionKind::Linear, {0, 0}, {10, 0}, {5, 5}));
  // The line point (3, 4) lies 5 from the vertex, so the arc has radius 5 and ends at (5, 0) and
  // (0, 5) on the two rays.
  Dimension ang = dim(DimensionKind::Angular, {10, 0}, {0, 10}, {3, 4});
  ang.center = Point2{0, 0};
  const Entity angular(ang);
  const Entity radius(dim(DimensionKind::Radius, {1, 1}, {6, 1}, {9, 1}));
  const Entity diameter(dim(DimensionKind::Diameter, {-5, 2}, {5, 2}, {8, 2}));
  // A vertical dimension in a frame turned a quarter turn about p1: in its frame p2 is at
  // (10, 0) and the dimension line runs through y 5.
  Dimension turned = dim(DimensionKind::Linear, {0, 0}, {0, 10}, {-5, 5});
  // Turning by a quarter maps frame (x, y) to world (-y, x), so the dimension line at frame y 5
  // stands at world x -5.
  turned.rot = kPi / 2;
  turned.hdir = kPi / 2;

  struct Case {
    const char* name;
    Entity e;
    SnapKind kind;
    // An empty list states that the kind offers no point for this snap mode.
    std::vector<Point2> want;
  };
  const std::vector<Case> cases = {
      {"linear ends of the dimension line", linear, SnapKind::End, {{0, 5}, {10, 5}}},
      {"linear middle of the dimension line", linear, SnapKind::Mid, {{5, 5}}},
      {"linear definition points", linear, SnapKind::Nod, {{0, 0}, {10, 0}}},
      {"linear has no centre", linear, SnapKind::Cen, {}},
      {"linear has no quadrant", linear, SnapKind::Qua, {}},
      {"angular arc ends", angular, SnapKind::End, {{5, 0}, {0, 5}}},
      {"angular has no midpoint", angular, SnapKind::Mid, {}},
      {"angular nodes include the vertex", angular, SnapKind::Nod, {{10, 0}, {0, 10}, {0, 0}}},
      {"radius centre is p1", radius, SnapKind::Cen, {{1, 1}}},
      {"diameter centre between its points", diameter, SnapKind::Cen, {{0, 2}}},
      {"turned frame ends", Entity(turned), SnapKind::End, {{-5, 0}, {-5, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectSamePoints(snapPointsOf(c.e, c.kind), c.want);
  }
}

TEST(AnnotationSnaps, MultileaderAndTableEnds) {
  MLeader m;
  // Three leaders with two, one and no vertices. Only the first vertex of a leader is an end, so
  // (5, 5) is not offered, and the empty leader adds nothing.
  m.leaders = {{{0, 0}, {5, 5}}, {{0, 10}}, {}};
  m.landing = {10, 5};
  m.dogleg = 4;
  // The landing point counts as an end; the far end of the dogleg at (14, 5) does not.
  expectSamePoints(snapPointsOf(Entity(m), SnapKind::End), {{0, 0}, {0, 10}, {10, 5}});
  EXPECT_TRUE(snapPointsOf(Entity(m), SnapKind::Mid).empty());

  Table t;
  t.p = {0, 0};
  t.cols = {10, 20};
  t.rows = {5, 5, 5};
  // Column edges are running sums, 0, 10 and 30, and rows run downwards to -15. Ends are offered
  // where the column lines meet the top and bottom edges, not at the inner row lines.
  expectSamePoints(snapPointsOf(Entity(t), SnapKind::End),
                   {{0, 0}, {10, 0}, {30, 0}, {0, -15}, {10, -15}, {30, -15}});
  // After the turn the columns run up and the rows run to the right: corner (30, -15) becomes (15,
  // 30).
  t.hdir = kPi / 2;  // the grid turned about its top-left corner
  expectSamePoints(snapPointsOf(Entity(t), SnapKind::End),
                   {{0, 0}, {0, 10}, {0, 30}, {15, 0}, {15, 10}, {15, 30}});
  EXPECT_TRUE(snapPointsOf(Entity(Tolerance{{1, 1}, "{\\Fgdt;j}%%v0.1"}), SnapKind::End).empty());
}

TEST(AnnotationSnaps, NearestPointWinsAmongAnnotationAndOtherModes) {
  // A dimension line end at (0, 5), its definition point at (0, 0), a line end at (0.6, 5).
  const Entity linear(dim(DimensionKind::Linear, {0, 0}, {10, 0}, {5, 5}));
  const Entity line(Line{{0.6, 5}, {0.6, 9}});
  const std::vector<const Entity*> cands{&linear, &line};
  const auto modes = SnapModes::of({SnapKind::End, SnapKind::Nod, SnapKind::Mid});
  // Both line ends are within reach: (0, 5) is about 0.22 away and (0.6, 5) about 0.41, so the
  // dimension's end wins.
  auto hit = findSnap(cands, {0.2, 5.1}, 1, modes);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SnapKind::End);
  EXPECT_TRUE(near(hit->p, {0, 5}));
  // From here the other entity's end is nearer, about 0.14 against 0.51, although the dimension
  // comes first in the list.
  hit = findSnap(cands, {0.5, 5.1}, 1, modes);
  ASSERT_TRUE(hit);
  EXPECT_TRUE(near(hit->p, {0.6, 5}));
  // Only the definition point at (0, 0) is close, about 0.32 away, so the hit comes from the node
  // mode.
  hit = findSnap(cands, {0.1, 0.3}, 1, modes);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SnapKind::Nod);
  // The dimension's lines take part in intersections.
  const Entity cross(Line{{3, 0}, {3, 10}});
  hit = findSnap({&linear, &cross}, {3.2, 5.2}, 1, SnapModes::of({SnapKind::Int}));
  ASSERT_TRUE(hit);
  EXPECT_TRUE(near(hit->p, {3, 5}));
}

// Grip numbers keep their meaning across kinds: 0 and 1 are p1 and p2, 2 and 3 the ends of the
// dimension line, 4 the text and 5 the centre. A kind that lacks one leaves a gap and does not
// renumber the rest.
TEST(AnnotationGrips, DimensionGripsPerKind) {
  Dimension withCentre = dim(DimensionKind::Angular, {10, 0}, {0, 10}, {3, 4});
  withCentre.center = Point2{0, 0};
  Dimension jogged = dim(DimensionKind::Jogged, {0, 0}, {10, 0}, {12, 2});
  jogged.center = Point2{3, 6};
  struct Case {
    const char* name;
    Entity e;
    std::vector<int> want;
  };
  const std::vector<Case> cases = {
      {"linear", dim(DimensionKind::Linear, {0, 0}, {10, 0}, {5, 5}), {0, 1, 2, 3, 4}},
      {"aligned", dim(DimensionKind::Aligned, {0, 0}, {10, 0}, {5, 5}), {0, 1, 2, 3, 4}},
      {"angular with vertex", withCentre, {0, 1, 2, 3, 4, 5}},
      {"arc without centre", dim(DimensionKind::Arc, {5, 0}, {0, 5}, {6, 6}), {0, 1, 2, 3, 4}},
      {"radius", dim(DimensionKind::Radius, {0, 0}, {5, 0}, {8, 0}), {0, 1, 4}},
      {"diameter", dim(DimensionKind::Diameter, {-5, 0}, {5, 0}, {8, 0}), {0, 1, 4}},
      {"ordinate", dim(DimensionKind::Ordinate, {4, 3}, {9, 8}, {9, 8}), {0, 1, 4}},
      {"jogged", jogged, {1, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gripIndices(c.e), c.want);
  }
  const Entity linear(dim(DimensionKind::Linear, {0, 0}, {10, 0}, {5, 5}));
  EXPECT_TRUE(near(gripAt(linear, 2), {0, 5}));
  EXPECT_TRUE(near(gripAt(linear, 3), {10, 5}));
  // The text grip sits on the text: above the middle of the dimension line.
  const Point2 text = gripAt(linear, 4);
  EXPECT_NEAR(text.x, 5, 1e-9);
  EXPECT_GT(text.y, 5);
  EXPECT_LT(text.y, 5 + 2 * 2.5);
  // Hidden text: the middle of the dimension line.
  Dimension hidden = linear.get<Dimension>();
  hidden.text = " ";
  EXPECT_TRUE(near(gripAt(Entity(hidden), 4), {5, 5}));
  // A radius has its text grip on the line point itself, not at an offset above it.
  EXPECT_TRUE(near(gripAt(Entity(dim(DimensionKind::Radius, {0, 0}, {5, 0}, {8, 1})), 4), {8, 1}));
}

TEST(AnnotationGrips, DimensionMoves) {
  const Entity linear(dim(DimensionKind::Linear, {0, 0}, {10, 0}, {5, 5}));
  // Moves return a changed copy, so the same source entity serves the following checks.
  EXPECT_EQ(moveGrip(linear, 0, {1, -1}).get<Dimension>().p1, (Point2{1, -1}));
  EXPECT_EQ(moveGrip(linear, 1, {12, 0}).get<Dimension>().p2, (Point2{12, 0}));
  // Dragging an end of the dimension line moves the whole line: the dropped point becomes the new
  // line point.
  EXPECT_EQ(moveGrip(linear, 3, {10, 8}).get<Dimension>().line, (Point2{10, 8}));
  // The text grip places the text where it is dropped, the dimension line stays.
  const Dimension moved = moveGrip(linear, 4, {20, 9}).get<Dimension>();
  EXPECT_EQ(moved.textPos, (Point2{20, 9}));
  EXPECT_EQ(moved.line, (Point2{5, 5}));
  const Point2 text = gripAt(Entity(moved), 4);
  // The grip may sit a little away from the stored text position, so only closeness is asked for.
  EXPECT_LT(std::hypot(text.x - 20, text.y - 9), 2.5);
  // Radial kinds carry their text on `line`.
  const Entity radius(dim(DimensionKind::Radius, {0, 0}, {5, 0}, {8, 0}));
  const Dimension r = moveGrip(radius, 4, {0, 9}).get<Dimension>();
  EXPECT_EQ(r.line, (Point2{0, 9}));
  // A radial move must leave textPos unset; the text follows the line point.
  EXPECT_FALSE(r.textPos);
  // A grip the kind does not show changes nothing.
  EXPECT_EQ(moveGrip(radius, 2, {1, 1}), radius);
  // Grip 5 is the centre, which this linear dimension does not have.
  EXPECT_EQ(moveGrip(linear, 5, {1, 1}), linear);
  Dimension jog = dim(DimensionKind::Jogged, {0, 0}, {10, 0}, {12, 2});
  jog.center = Point2{3, 6};
  EXPECT_EQ(moveGrip(Entity(jog), 5, {4, 7}).get<Dimension>().center, (Point2{4, 7}));
  // A jogged dimension has p1 as data but shows no grip 0, so the move is ignored.
  EXPECT_EQ(moveGrip(Entity(jog), 0, {4, 7}), Entity(jog));
}

TEST(AnnotationGrips, MultileaderPointsLandingAndLandingEnd) {
  MLeader m;
  m.leaders = {{{0, 0}, {5, 5}}, {{0, 10}}};
  m.landing = {10, 5};
  m.side = 1;
  m.dogleg = 4;
  const Entity e = withHandle(Entity(m));
  const auto grips = gripsOf(e);
  ASSERT_EQ(grips.size(), 5u);
  // Numbers run through the leaders' vertices in order (0 to 2), then the landing (3) and the
  // landing end (4). The last is the landing plus side × dogleg: 10 + 1 × 4 = 14.
  const std::vector<Point2> want{{0, 0}, {5, 5}, {0, 10}, {10, 5}, {14, 5}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(grips[i].index, int(i));
    EXPECT_TRUE(near(grips[i].p, want[i])) << i;
  }
  // Index 2 is past the two vertices of the first leader, so it is the first vertex of the second.
  EXPECT_EQ(moveGrip(e, 2, {1, 12}).get<MLeader>().leaders[1][0], (Point2{1, 12}));
  const MLeader landed = moveGrip(e, 3, {11, 6}).get<MLeader>();
  EXPECT_EQ(landed.landing, (Point2{11, 6}));
  // Moving the landing leaves the leader vertices where they were.
  EXPECT_EQ(landed.leaders, m.leaders);
  // The landing end to the left flips the text side.
  const MLeader left = moveGrip(e, 4, {7, 9}).get<MLeader>();
  EXPECT_EQ(left.side, -1);
  EXPECT_DOUBLE_EQ(left.dogleg, 3);
  EXPECT_EQ(moveGrip(e, 4, {10, 2}), e);  // straight above the landing: no direction
  EXPECT_EQ(moveGrip(e, 5, {10, 2}), e);

  // In a frame turned a quarter turn the landing runs upwards.
  MLeader up = m;
  up.hdir = kPi / 2;
  // The landing direction is now world up, so the end is 4 above (10, 5).
  EXPECT_TRUE(near(gripsOf(Entity(up)).back().p, {10, 9}));
  // Along the upward direction the drop is at 3 - 5 = -2, which gives side -1 and dogleg 2; the
  // sideways offset of 2 has no effect.
  const MLeader down = moveGrip(Entity(up), 4, {12, 3}).get<MLeader>();
  EXPECT_EQ(down.side, -1);
  EXPECT_NEAR(down.dogleg, 2, 1e-12);
}

TEST(AnnotationGrips, TableCornerColumnsAndRows) {
  Table t;
  t.p = {0, 0};
  t.cols = {10, 20};
  t.rows = {5, 5, 5};
  t.height = 2.5;
  const Entity e(t);
  // Grip 0 is the corner, then come the right edges of the columns, then the bottom edges of the
  // rows. Adding a column therefore shifts the row grip numbers.
  const std::vector<Point2> want{{0, 0}, {10, 0}, {30, 0}, {0, -5}, {0, -10}, {0, -15}};
  const auto grips = gripsOf(e);
  ASSERT_EQ(grips.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(near(grips[i].p, want[i])) << i;

  EXPECT_EQ(moveGrip(e, 0, {3, 4}).get<Table>().p, (Point2{3, 4}));
  // The second column starts at 10, so dropping its right edge at 35 makes it 25 wide. The y of
  // the drop is ignored.
  EXPECT_EQ(moveGrip(e, 2, {35, 3}).get<Table>().cols, (std::vector<double>{10, 25}));
  // Never narrower or lower than the text height.
  EXPECT_EQ(moveGrip(e, 1, {-4, 0}).get<Table>().cols, (std::vector<double>{2.5, 20}));
  // Grip 4 is the bottom of the second row, whose top is at -5: dropped at -12, it becomes 7 high.
  // The third row keeps its 5 and slides down.
  EXPECT_EQ(moveGrip(e, 4, {0, -12}).get<Table>().rows, (std::vector<double>{5, 7, 5}));
  // Dropping above the row's own top would give a negative height, so it stops at the text height,
  // 2.5.
  EXPECT_EQ(moveGrip(e, 5, {0, 20}).get<Table>().rows, (std::vector<double>{5, 5, 2.5}));
  // Two columns and three rows end at grip 5, so index 6 changes nothing.
  EXPECT_EQ(moveGrip(e, 6, {0, 20}), e);

  Table turned = t;
  turned.hdir = kPi / 2;
  EXPECT_TRUE(near(gripsOf(Entity(turned))[1].p, {0, 10}));
  // Columns run up in this frame, so the width is read from y (12) and the x of -1 is ignored.
  EXPECT_NEAR(moveGrip(Entity(turned), 1, {-1, 12}).get<Table>().cols[0], 12, 1e-12);
}

TEST(AnnotationGrips, LeaderAndToleranceMoves) {
  const Entity leader(Leader{{{0, 0}, {5, 5}, {9, 5}}});
  // Here each vertex has a grip numbered like the vertex, so index 3 is one past the end.
  EXPECT_EQ(gripIndices(leader), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(moveGrip(leader, 1, {4, 6}).get<Leader>().vertices[1], (Point2{4, 6}));
  EXPECT_EQ(moveGrip(leader, 3, {4, 6}), leader);
  const Entity tol(Tolerance{{1, 1}, "{\\Fgdt;j}%%v0.1"});
  // A tolerance is moved by its insertion point alone.
  EXPECT_EQ(gripIndices(tol), (std::vector<int>{0}));
  EXPECT_EQ(moveGrip(tol, 0, {4, 6}).get<Tolerance>().p, (Point2{4, 6}));
}

}  // namespace
}  // namespace tessaro::pointer
