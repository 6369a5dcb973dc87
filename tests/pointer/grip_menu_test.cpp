// The grip menu's entries per grip and the polyline vertex edits behind them.
#include "tessaro/pointer/grip_menu.h"

#include <gtest/gtest.h>

#include "tessaro/pointer/polyline_grips.h"

namespace tessaro::pointer {
namespace {

std::vector<GripAction> actions(const Entity& e, int index) {
  std::vector<GripAction> out;
  for (const auto& item : gripMenu(e, index)) out.push_back(item.action);
  return out;
}

const std::vector<BulgePoint>& verticesOf(const Entity& e) {
  return e.get<LwPolyline>().vertices;
}

TEST(GripMenu, EntriesPerGrip) {
  using A = GripAction;
  // Vertices 0..2; segment 0 straight (grip 3), segment 1 an arc (grip 4).
  const Entity pl(LwPolyline{{{0, 0, 0}, {10, 0, 1}, {10, 10, 0}}, false, 0});
  const Entity two(LwPolyline{{{0, 0, 0}, {10, 0, 0}}, false, 0});
  struct Case {
    const char* name;
    const Entity& e;
    int grip;
    std::vector<GripAction> want;
  };
  const Entity line(Line{{0, 0}, {1, 0}});
  const std::vector<Case> cases = {
      {"vertex", pl, 1, {A::Stretch, A::AddVertex, A::RemoveVertex}},
      {"vertex of a two-vertex polyline", two, 0, {A::Stretch, A::AddVertex}},
      {"straight segment", pl, 3, {A::Stretch, A::AddVertex, A::ConvertToArc}},
      {"arc segment", pl, 4, {A::Stretch, A::AddVertex, A::ConvertToLine}},
      {"no closing segment when open", pl, 5, {}},
      {"negative index", pl, -1, {}},
      {"other kinds have none", line, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(actions(c.e, c.grip), c.want);
  }
  const auto labels = gripMenu(pl, 1);
  EXPECT_EQ(labels[0].label, "Estirar vértice");
  EXPECT_EQ(labels[2].label, "Quitar vértice");
  EXPECT_EQ(gripMenu(pl, 3)[0].label, "Estirar");
  EXPECT_EQ(gripMenu(pl, 4)[2].label, "Convertir en línea");
}

TEST(PolylineGrips, VertexEdits) {
  const Entity pl(LwPolyline{{{0, 0, 0}, {10, 0, 1}, {10, 10, 0}}, true, 0});
  // After vertex 1, whose arc segment becomes straight.
  EXPECT_EQ(verticesOf(addPolylineVertex(pl, 1, {12, 5})),
            (std::vector<BulgePoint>{{0, 0, 0}, {10, 0, 0}, {12, 5, 0}, {10, 10, 0}}));
  // Segment grip of segment 0 (index 3): after its start.
  EXPECT_EQ(verticesOf(addPolylineVertex(pl, 3, {5, -1}))[1], (BulgePoint{5, -1, 0}));
  // The closing segment (index 5) of a closed polyline: at the end.
  EXPECT_EQ(verticesOf(addPolylineVertex(pl, 5, {-1, 5})).back(), (BulgePoint{-1, 5, 0}));
  EXPECT_EQ(addPolylineVertex(pl, 6, {0, 0}), pl);

  EXPECT_EQ(verticesOf(removePolylineVertex(pl, 0)),
            (std::vector<BulgePoint>{{10, 0, 1}, {10, 10, 0}}));
  const Entity two(LwPolyline{{{0, 0, 0}, {10, 0, 0}}, false, 0});
  EXPECT_EQ(removePolylineVertex(two, 0), two);
  EXPECT_EQ(removePolylineVertex(pl, 3), pl);  // a segment grip

  EXPECT_EQ(verticesOf(straightenPolylineSegment(pl, 4))[1].bulge, 0);
  EXPECT_EQ(straightenPolylineSegment(pl, 1), pl);  // a vertex grip
  // Sagitta 2 below a chord of 10 along +x: counter-clockwise, tan(sweep/4) = 2/5.
  EXPECT_NEAR(verticesOf(bendPolylineSegment(pl, 3, {5, -2}))[0].bulge, 0.4, 1e-12);
  EXPECT_EQ(verticesOf(bendPolylineSegment(pl, 3, {5, 0}))[0].bulge, 0);
}

TEST(PolylineGrips, EditsInAFlippedPlane) {
  // Seen from below: OCS x runs along world -x.
  Entity pl(LwPolyline{{{0, 0, 0}, {10, 0, 0}}, false, 0});
  pl.setOcs(Ocs{{0, 0, -1}, 0});
  EXPECT_EQ(verticesOf(addPolylineVertex(pl, 0, {-4, 3}))[1], (BulgePoint{4, 3, 0}));
}

}  // namespace
}  // namespace tessaro::pointer
