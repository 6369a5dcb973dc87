/*
 * Checks the points each entity kind offers for a snap kind and which of them findSnap picks near
 * a cursor. snapPointsOf answers for one entity and one kind, with no cursor involved. findSnap
 * takes several entities, the enabled modes, an aperture and, for perpendicular and tangent, the
 * base point the line comes from; it gives at most one hit. The last test covers the typed
 * abbreviations and stored codes that select the kinds.
 */
#include "tessaro/pointer/snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "point_checks.h"
#include "tessaro/core/entity.h"
#include "tessaro/core/tables.h"
#include "tessaro/geom/angle.h"

namespace tessaro::pointer {
namespace {

using geom::kPi;

// Compares in order, so a right set of points in another order fails. The size check returns from
// this function before an index could run past the shorter list; the caller goes on.
void expectPoints(const std::vector<Point2>& got, const std::vector<Point2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(near(got[i], want[i])) << i << ": " << got[i].x << "," << got[i].y;
}

// A bulge is tan(sweep / 4), negative when clockwise, so -1 is a half circle. Its centre is (10,
// 5), its radius 5 and its mid point (5, 5).
LwPolyline bulgedPolyline() {
  // (0,0) → (10,0) straight, (10,0) → (10,10) a clockwise half circle bulging to the left.
  return LwPolyline{{{0, 0, 0}, {10, 0, -1}, {10, 10, 0}}, false, 0};
}

TEST(SnapPoints, EachKindOnEachEntity) {
  struct Case {
    const char* name;
    Entity e;
    SnapKind kind;
    std::vector<Point2> want;
  };
  // Covers 0° to 90°, so the quadrants at 180° and 270° are off the arc and must not be offered.
  const Arc quarter{{0, 0}, 5, 0, kPi / 2};
  // The minor radius is 4 · 0.5 = 2, and the sweep from 0 to π leaves the upper half, with ends at
  // (4, 0) and (-4, 0) and mid point (0, 2).
  const Ellipse half{{0, 0}, {4, 0}, 0.5, 0, kPi};
  // An empty list means that the entity offers nothing for that kind.
  const std::vector<Case> cases = {
      {"line end", Line{{0, 0}, {10, 0}}, SnapKind::End, {{0, 0}, {10, 0}}},
      {"line mid", Line{{0, 0}, {10, 4}}, SnapKind::Mid, {{5, 2}}},
      {"line has no centre", Line{{0, 0}, {10, 4}}, SnapKind::Cen, {}},
      {"arc ends", quarter, SnapKind::End, {{5, 0}, {0, 5}}},
      {"arc mid", quarter, SnapKind::Mid, {{5 * std::cos(kPi / 4), 5 * std::sin(kPi / 4)}}},
      {"arc centre", quarter, SnapKind::Cen, {{0, 0}}},
      {"arc quadrants on the arc only", quarter, SnapKind::Qua, {{5, 0}, {0, 5}}},
      {"circle centre", Circle{{1, 1}, 2}, SnapKind::Cen, {{1, 1}}},
      {"circle quadrants", Circle{{1, 1}, 2}, SnapKind::Qua, {{3, 1}, {1, 3}, {-1, 1}, {1, -1}}},
      {"circle has no end", Circle{{1, 1}, 2}, SnapKind::End, {}},
      {"polyline vertices", bulgedPolyline(), SnapKind::End, {{0, 0}, {10, 0}, {10, 10}}},
      {"polyline midpoints, arc's on bulged", bulgedPolyline(), SnapKind::Mid, {{5, 0}, {5, 5}}},
      {"polyline centre of bulged segment", bulgedPolyline(), SnapKind::Cen, {{10, 5}}},
      {"point node", Point{{3, 4}}, SnapKind::Nod, {{3, 4}}},
      {"ellipse centre", half, SnapKind::Cen, {{0, 0}}},
      {"open ellipse ends", half, SnapKind::End, {{4, 0}, {-4, 0}}},
      {"open ellipse mid", half, SnapKind::Mid, {{0, 2}}},
      {"open ellipse quadrants in sweep", half, SnapKind::Qua, {{4, 0}, {0, 2}, {-4, 0}}},
      {"closed ellipse has no end", Ellipse{{0, 0}, {4, 0}, 0.5}, SnapKind::End, {}},
      {"closed ellipse quadrants",
       Ellipse{{0, 0}, {4, 0}, 0.5},
       SnapKind::Qua,
       {{4, 0}, {0, 2}, {-4, 0}, {0, -2}}},
      {"ray base", XLine{{2, 2}, {1, 0}, true}, SnapKind::End, {{2, 2}}},
      {"construction line has no end", XLine{{2, 2}, {1, 0}}, SnapKind::End, {}},
      {"text insertion", Text{{{7, 8}}}, SnapKind::Ins, {{7, 8}}},
      {"text gives nothing else", Text{{{7, 8}}}, SnapKind::End, {}},
      {"mtext insertion", MText{{6, 5}}, SnapKind::Ins, {{6, 5}}},
      {"open spline ends",
       Entity(Spline{1, {0, 0, 1, 1}, {{0, 0}, {4, 3}}}),
       SnapKind::End,
       {{0, 0}, {4, 3}}},
      {"leader vertices",
       Leader{{{0, 0}, {5, 5}, {9, 5}}},
       SnapKind::End,
       {{0, 0}, {5, 5}, {9, 5}}},
  };
  for (const auto& c : cases) {
    // The checks fail inside expectPoints, on the same line for each row, so the trace has to name
    // the case.
    SCOPED_TRACE(c.name);
    expectPoints(snapPointsOf(c.e, c.kind), c.want);
  }
}

TEST(SnapPoints, InsertGivesItsInsertionAndItsBlocksPoints) {
  auto block = std::make_shared<Block>();
  block->name = "B";
  block->entities.push_back(makeEntity(Line{{0, 0}, {2, 0}}));
  // The block's points shift by the insertion point: (2, 0) lands at (12, 10). The insertion point
  // itself belongs to Ins; it shows up under End only because the line starts at the block's
  // origin.
  Insert ins;
  ins.block = block;
  ins.p = {10, 10};
  const Entity e(ins);
  expectPoints(snapPointsOf(e, SnapKind::Ins), {{10, 10}});
  expectPoints(snapPointsOf(e, SnapKind::End), {{10, 10}, {12, 10}});
}

// findSnap takes pointers, which point into es and so hold for the length of the call. The
// aperture is in drawing units.
std::optional<SnapHit> snapAt(const std::vector<Entity>& es, Point2 cursor, SnapModes modes,
                              std::optional<Point2> base = {}, double aperture = 1) {
  std::vector<const Entity*> ptrs;
  for (const auto& e : es) ptrs.push_back(&e);
  return findSnap(ptrs, cursor, aperture, modes, base);
}

TEST(FindSnap, DistanceDecidesBetweenModes) {
  const std::vector<Entity> line{Entity(Line{{0, 0}, {1, 0}})};
  const auto endMid = SnapModes::of({SnapKind::End, SnapKind::Mid});
  // Nearer the midpoint than either end.
  auto hit = snapAt(line, {0.45, 0.05}, endMid);
  // The midpoint is about 0.07 away and the near end 0.45; both are within the aperture of 1, so
  // only the distance decides.
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SnapKind::Mid);
  hit = snapAt(line, {0.2, 0.05}, endMid);
  // Here the end is about 0.21 away and the midpoint 0.30.
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SnapKind::End);
  EXPECT_EQ(hit->p, (Point2{0, 0}));
  // Outside the aperture nothing.
  EXPECT_FALSE(snapAt(line, {0.2, 3}, endMid));
}

TEST(FindSnap, NearestOnlyWhenNothingElse) {
  const std::vector<Entity> line{Entity(Line{{0, 0}, {10, 0}})};
  const auto endNea = SnapModes::of({SnapKind::End, SnapKind::Nea});
  // The end is 0.9 away, the nearest point 0.1: the end still wins.
  auto hit = snapAt(line, {0.9, 0.1}, endNea);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SnapKind::End);
  // Both ends are now 5 away, outside the aperture, which leaves the nearest point as the only
  // candidate.
  hit = snapAt(line, {5, 0.1}, endNea);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SnapKind::Nea);
  EXPECT_TRUE(near(hit->p, {5, 0}));
}

TEST(FindSnap, IntersectionPerpendicularTangent) {
  // The lines cross at (1, 0), a point neither offers as an end or a midpoint; it takes the pair
  // to find it.
  const std::vector<Entity> cross{Entity(Line{{-5, 0}, {5, 0}}), Entity(Line{{1, -5}, {1, 5}})};
  auto hit = snapAt(cross, {1.2, 0.3}, SnapModes::of({SnapKind::Int}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SnapKind::Int);
  EXPECT_TRUE(near(hit->p, {1, 0}));

  const std::vector<Entity> line{Entity(Line{{0, 0}, {10, 0}})};
  // Perpendicular and tangent need a base.
  EXPECT_FALSE(snapAt(line, {4, 0.2}, SnapModes::of({SnapKind::Per})));
  // The foot of the perpendicular depends on the base, not on the cursor: x 4.5 comes from the
  // base, and the cursor at x 4 only has to be near enough.
  hit = snapAt(line, {4, 0.2}, SnapModes::of({SnapKind::Per}), Point2{4.5, 7});
  ASSERT_TRUE(hit);
  EXPECT_TRUE(near(hit->p, {4.5, 0}));

  const std::vector<Entity> circle{Entity(Circle{{0, 0}, 5})};
  // From (10, 0) the tangent points are at 60° and -60°.
  const Point2 t1{5 * std::cos(kPi / 3), 5 * std::sin(kPi / 3)};
  // The cursor is about 0.14 from this tangent point. The other one, at −60°, is more than 8 away
  // and can't compete.
  hit = snapAt(circle, t1 + Point2{0.1, 0.1}, SnapModes::of({SnapKind::Tan}), Point2{10, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, SnapKind::Tan);
  EXPECT_TRUE(near(hit->p, t1));
}

TEST(SnapKinds, AbbreviationsAndCodes) {
  // Spanish and English forms both count, in either case. The whole word must match: "FINAL" isn't
  // taken for "FIN", and an empty text gives no kind.
  const std::vector<std::pair<const char*, std::optional<SnapKind>>> cases = {
      {"FIN", SnapKind::End}, {"end", SnapKind::End}, {"MED", SnapKind::Mid},
      {"cen", SnapKind::Cen}, {"PUN", SnapKind::Nod}, {"CUA", SnapKind::Qua},
      {"INS", SnapKind::Ins}, {"INT", SnapKind::Int}, {"PER", SnapKind::Per},
      {"TAN", SnapKind::Tan}, {"CER", SnapKind::Nea}, {"NEA", SnapKind::Nea},
      {"", std::nullopt},     {"FINAL", std::nullopt}};
  for (const auto& [text, want] : cases) EXPECT_EQ(snapKindFromAbbreviation(text), want) << text;
  // An unknown code is skipped and doesn't spoil the others.
  const auto modes = SnapModes::fromCodes({"end", "qua", "bogus"});
  EXPECT_TRUE(modes.has(SnapKind::End));
  EXPECT_TRUE(modes.has(SnapKind::Qua));
  EXPECT_FALSE(modes.has(SnapKind::Mid));
  EXPECT_EQ(snapName(SnapKind::End), "Punto final");
}

}  // namespace
}  // namespace tessaro::pointer
