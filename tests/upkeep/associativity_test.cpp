/*
 * Checks that dimensions stay tied to the geometry they measure. The upkeep is installed on the
 * drawing first; from then on, adding a dimension ties its points to matching objects, and later
 * transactions that change those objects also update the dimension. The tests make each change in
 * its own transaction and then read the dimension back from the drawing.
 */
#include <gtest/gtest.h>

#include "tessaro/core/drawing.h"
#include "tessaro/upkeep/associativity.h"

namespace tessaro {
namespace {

class Associativity : public ::testing::Test {
 protected:
  void SetUp() override { installAssociativityUpkeep(doc); }

  EntityPtr addLine(Point2 a, Point2 b) {
    return doc.transact("línea", [&](Transaction& tx) { return tx.add(Line{a, b}); });
  }
  // The break at (5, 5) is there so that tests can tell a moved break from a cleared one.
  EntityPtr addLinear(Point2 p1, Point2 p2, Point2 line) {
    Dimension d;
    d.kind = DimensionKind::Linear;
    d.p1 = p1;
    d.p2 = p2;
    d.line = line;
    d.style = iso25DimStyle();
    d.breaks = std::vector<Point2>{{5, 5}};
    return doc.transact("cota", [&](Transaction& tx) { return tx.add(std::move(d)); });
  }
  // Looks the dimension up by handle each time, because the pointer returned when it was added
  // does not follow later changes. Call it again after every transaction.
  const Dimension& dim(const EntityPtr& e) { return doc.entity(e->handle)->get<Dimension>(); }
  // Edits a copy and puts it back under the same handle, so the change passes through a
  // transaction, where the upkeep acts.
  void move(const EntityPtr& e, const std::function<void(Entity&)>& change) {
    Entity n = *doc.entity(e->handle);
    change(n);
    doc.transact("mover", [&](Transaction& tx) { tx.put(std::move(n)); });
  }

  Drawing doc;
};

TEST_F(Associativity, MovingTheLineMovesTheDimensionInTheSameStep) {
  const EntityPtr line = addLine({0, 0}, {10, 0});
  const EntityPtr d = addLinear({0, 0}, {10, 0}, {5, 5});
  ASSERT_TRUE(dim(d).assoc);
  EXPECT_EQ(dim(d).assoc->p1->h, line->handle);
  // Index 1 is the second end of the line, b.
  EXPECT_EQ(dim(d).assoc->p2->i, 1);
  const size_t undoDepth = doc.undoStack().size();
  move(line, [](Entity& e) {
    e.edit<Line>().a = {0, 3};
    e.edit<Line>().b = {10, 3};
  });
  EXPECT_EQ(doc.undoStack().size(), undoDepth + 1);
  EXPECT_EQ(dim(d).p1, (Point2{0, 3}));
  // The line moved by (0, 3), and the dimension line goes with it from (5, 5) to (5, 8).
  EXPECT_EQ(dim(d).line, (Point2{5, 8}));
  ASSERT_TRUE(dim(d).breaks);  // a translation moves the breaks too
  EXPECT_EQ((*dim(d).breaks)[0], (Point2{5, 8}));
  doc.undo();
  EXPECT_EQ(dim(d).p1, (Point2{0, 0}));
}

TEST_F(Associativity, MovingOneEndStretchesAndClearsBreaks) {
  const EntityPtr line = addLine({0, 0}, {10, 0});
  const EntityPtr d = addLinear({0, 0}, {10, 0}, {5, 5});
  move(line, [](Entity& e) { e.edit<Line>().b = {12, 0}; });
  EXPECT_EQ(dim(d).p1, (Point2{0, 0}));
  EXPECT_EQ(dim(d).p2, (Point2{12, 0}));
  // Only p2 moved, so this is a stretch and not a translation, and the old break is dropped.
  EXPECT_FALSE(dim(d).breaks);
}

TEST_F(Associativity, DraggingTheDimensionPointDropsThatReference) {
  addLine({0, 0}, {10, 0});
  const EntityPtr d = addLinear({0, 0}, {10, 0}, {5, 5});
  move(d, [](Entity& e) { e.edit<Dimension>().p2 = {20, 0}; });
  // The dragged point loses its reference and keeps its new place; p1 is still tied to the line.
  ASSERT_TRUE(dim(d).assoc);
  EXPECT_TRUE(dim(d).assoc->p1);
  EXPECT_FALSE(dim(d).assoc->p2);
  EXPECT_EQ(dim(d).p2, (Point2{20, 0}));
}

TEST_F(Associativity, ErasingTheCircleLeavesTheRadiusDimension) {
  const EntityPtr circle = doc.transact("c", [&](Transaction& tx) { return tx.add(Circle{{1, 1}, 2}); });
  Dimension r;
  r.kind = DimensionKind::Radius;
  r.p1 = {1, 1};
  r.p2 = {3, 1};
  r.line = {4, 1};
  r.style = iso25DimStyle();
  const EntityPtr d = doc.transact("cota", [&](Transaction& tx) { return tx.add(std::move(r)); });
  ASSERT_TRUE(dim(d).assoc);
  EXPECT_EQ(dim(d).assoc->p2->snap, SnapKind::Curve);
  // Growing the circle moves the point on the curve.
  move(circle, [](Entity& e) { e.edit<Circle>().r = 3; });
  // With centre (1, 1) and radius 3, the point to the right of the centre is (4, 1).
  EXPECT_EQ(dim(d).p2, (Point2{4, 1}));
  doc.transact("borrar", [&](Transaction& tx) { tx.remove(circle->handle); });
  // Losing the circle removes the tie but not the dimension, which keeps its last position.
  EXPECT_FALSE(dim(d).assoc);
  EXPECT_EQ(dim(d).p2, (Point2{4, 1}));
}

TEST_F(Associativity, NoAssociationWithDimassocOne) {
  // Has to be set before the dimension is added, since the tie is made at that moment.
  doc.transact("h", [&](Transaction& tx) { tx.setHeader([](Header& h) { h.dimassoc = 1; }); });
  addLine({0, 0}, {10, 0});
  const EntityPtr d = addLinear({0, 0}, {10, 0}, {5, 5});
  EXPECT_FALSE(dim(d).assoc);
}

TEST_F(Associativity, IntersectionWhenNoSnapPointMatches) {
  // The lines cross at the origin, which is neither an end nor the middle of either: the midpoints
  // are (1, 0) and (0, 1). Only an intersection can match p1.
  const EntityPtr a = addLine({-4, 0}, {6, 0});
  const EntityPtr b = addLine({0, -4}, {0, 6});
  const EntityPtr d = addLinear({0, 0}, {6, 0}, {2, 3});
  ASSERT_TRUE(dim(d).assoc);
  EXPECT_EQ(dim(d).assoc->p1->snap, SnapKind::Int);
  EXPECT_EQ(dim(d).assoc->p1->h, a->handle);
  EXPECT_EQ(dim(d).assoc->p1->h2, b->handle);
  EXPECT_EQ(dim(d).assoc->p2->snap, SnapKind::End);
}

}  // namespace
}  // namespace tessaro
