// Commands working in a user coordinate system: the UCS view of the drawing, typed
// coordinates, and the work plane of commands that work in the XY plane.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

namespace tessaro {
namespace {

using ::testing::ElementsAre;
using testing::EngineTest;

// Origin (100, 0, 0), X along world +Y: UCS (x, y) is world (100 - y, x).
const Ucs kTurned{{100, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
// Tilted: X along world X, Y along world Z (the front plane).
const Ucs kFront{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};

// Converting between systems can leave rounding errors, so each axis is compared within 1e-9.
void expectNear(Point3 got, Point3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.z, want.z, 1e-9);
}

TEST_F(EngineTest, PointsAndRecordsAreSeenInTheUcs) {
  engine.setUcs(kTurned);
  std::vector<Point2> got;
  EntityPtr seen, stored;
  // The lambda captures the test's locals by reference, which works because the command finishes
  // before the test body ends.
  define("LINE", [&](CommandContext& ctx) -> Task<void> {
    auto a = co_await ctx.getPoint("Precise primer punto");
    got.push_back(a.value());
    // The command gives its base in UCS coordinates. The pending request shows it in world
    // coordinates, so the conversion happens between the two.
    PointOptions opts{.base = Point3{a.value().x, a.value().y, 0}};
    auto b = co_await ctx.getPoint("Precise punto siguiente", opts);
    got.push_back(b.value());
    seen = ctx.doc().transact("línea", [&](UcsTransaction& tx) {
      return tx.add(Line{a.value(), b.value()});
    });
    // The transaction returns the record as the command sees it, in the UCS. Reading the same
    // handle from the drawing itself gives the stored world record, and the checks at the end
    // compare the two.
    stored = doc.entity(seen->handle);
  });
  type("line");
  EXPECT_EQ(engine.pendingRequest()->base, std::nullopt);
  // World (100, 10) becomes UCS (10, 0), since world is (100 - y, x).
  click(100, 10);  // world
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].x, 10, 1e-9);
  EXPECT_NEAR(got[0].y, 0, 1e-9);
  // The base point is shown to the pointer in world coordinates.
  expectNear(*engine.pendingRequest()->base, {100, 10, 0});
  // From the base (10, 0) this reaches UCS (15, 0), which is world (100, 15). The engine keeps the
  // last point in world coordinates.
  type("5,0");  // dynamic input: relative to the base, along the UCS X axis
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[1].x, 15, 1e-9);
  expectNear(*engine.lastPoint3(), {100, 15, 0});

  ASSERT_TRUE(seen && stored);
  const auto& local = seen->get<Line>();
  EXPECT_NEAR(local.a.x, 10, 1e-9);
  EXPECT_NEAR(local.b.x, 15, 1e-9);
  const auto& world = stored->get<Line>();
  EXPECT_NEAR(world.a.x, 100, 1e-9);
  EXPECT_NEAR(world.a.y, 10, 1e-9);
  EXPECT_NEAR(world.b.y, 15, 1e-9);
}

TEST_F(EngineTest, UcsViewListsConvertedRecordsAndWorldIsTheIdentity) {
  auto h = doc.transact("x", [](Transaction& tx) { return tx.add(Point{{100, 3}})->handle; });
  // The view asks for the UCS through this function, so the setUcs call further down takes effect
  // without building a new view.
  UcsDrawing view(doc, [this]() -> const Ucs& { return engine.ucs(); });
  EXPECT_EQ(view.entity(h), doc.entity(h));  // the same record in the world UCS
  engine.setUcs(kTurned);
  // The point at world (100, 3) is listed as UCS (3, 0), and toWorld takes it back.
  const auto listed = view.entities();
  ASSERT_EQ(listed.size(), 1u);
  const auto& p = listed[0]->get<Point>();
  EXPECT_NEAR(p.p.x, 3, 1e-9);
  EXPECT_NEAR(p.p.y, 0, 1e-9);
  EXPECT_NEAR(view.entitiesInDrawOrder()[0]->get<Point>().p.x, 3, 1e-9);
  expectNear(view.toWorld(Point3{3, 0, 0}), {100, 3, 0});
}

TEST_F(EngineTest, PlaneCommandsSkipEntitiesInOtherPlanesAndDrawAtTheWorkHeight) {
  Handle raised, tilted;
  doc.transact("x", [&](Transaction& tx) {
    Line l{{0, 0}, {1, 0}};
    // Both ends at height 7 keep this line parallel to the XY plane. The other one rises from 0 to
    // 5, so it lies in no such plane.
    l.z = std::array<double, 2>{7, 7};
    raised = tx.add(l)->handle;
    Line up{{0, 0}, {1, 0}};
    up.z = std::array<double, 2>{0, 5};
    tilted = tx.add(up)->handle;
  });
  EntityPtr made;
  // The last field, true, marks a command that works in the XY plane. The filtering of tilted
  // entities and the work height below are checked for such a command.
  defineDef(CommandDef{"OFFSET", "DESFASE",
                       [&](CommandContext& ctx) -> Task<void> {
                         auto picked = co_await ctx.getSelection();
                         EXPECT_THAT(picked, ElementsAre(raised));
                         made = ctx.doc().transact("copia", [](UcsTransaction& tx) {
                           return tx.add(Line{{0, 5}, {1, 5}});
                         });
                       },
                       true});
  type("offset");
  engine.input(InputEvent::select({raised, tilted}));
  // The tilted line is counted as found but not kept. The reason is only written after Enter,
  // unlike the locked-layer note, which appears at once.
  EXPECT_EQ(lastLine(), "Se han encontrado 2, total 1");
  EXPECT_FALSE(engine.canPick(tilted));
  enter();
  ASSERT_TRUE(made);
  EXPECT_EQ(engine.history()[engine.history().size() - 1],
            "1 objeto está en otro plano (de un dibujo 3D) y no se usa: este comando trabaja en "
            "el plano XY.");
  // The new line sits at the height of the selection.
  auto stored = doc.entity(made->handle);
  ASSERT_TRUE(stored->get<Line>().z);
  // The command added its line without a height, so 7 can only come from the selected line.
  EXPECT_EQ(*stored->get<Line>().z, (std::array<double, 2>{7, 7}));
  EXPECT_FALSE(doc.heightHook());  // removed at the end of the command
}

TEST_F(EngineTest, PlaneCommandsKeepTheHeightOfARecordTheyReplace) {
  auto h = doc.transact("x", [](Transaction& tx) {
    Line l{{0, 0}, {1, 0}};
    l.z = std::array<double, 2>{3, 3};
    return tx.add(l)->handle;
  });
  defineDef(CommandDef{"MOVE", "DESPLAZA",
                       [&](CommandContext& ctx) -> Task<void> {
                         ctx.doc().transact("mover", [&](UcsTransaction& tx) {
                           // The record is copied before editing, so the stored one changes only
                           // through put.
                           Entity moved = *doc.entity(h);
                           moved.edit<Line>() = Line{{5, 5}, {6, 5}};  // drops the height
                           tx.put(moved);
                         });
                         co_return;
                       },
                       true});
  // No selection is made here, so the height 3 comes from the record being replaced and not from
  // picked entities.
  type("move");
  const auto& line = doc.entity(h)->get<Line>();
  EXPECT_EQ(line.a, (Point2{5, 5}));
  ASSERT_TRUE(line.z);
  EXPECT_EQ(*line.z, (std::array<double, 2>{3, 3}));
}

TEST_F(EngineTest, ClicksLieOnTheUcsPlane) {
  engine.setUcs(Ucs{{0, 0, 4}, {1, 0, 0}, {0, 1, 0}});
  Answer<Point3> got;
  define("P",
         [&](CommandContext& ctx) -> Task<void> { got = co_await ctx.getPoint3("Precise punto"); });
  type("p");
  // The UCS origin is at height 4, so a click on its plane is (2, 3, 0) locally and (2, 3, 4) in
  // the world.
  click(2, 3);
  expectNear(got.value(), {2, 3, 0});
  expectNear(*engine.lastPoint3(), {2, 3, 4});

  // A vertical UCS: the click keeps its world XY, at height 0.
  engine.setUcs(kFront);
  type("p");
  // The plane's normal, X cross Y, is (0, -1, 0). World (2, 3, 0) therefore has local y = 0, its
  // world height, and local z = -3.
  click(2, 3);
  expectNear(*engine.lastPoint3(), {2, 3, 0});
  expectNear(got.value(), {2, 0, -3});
}

TEST_F(EngineTest, PreviewsWorkInTheUcsAndAreDrawnInTheWorld) {
  engine.setUcs(kTurned);
  define("MOVE", [&](CommandContext& ctx) -> Task<void> {
    // The preview function works in UCS coordinates on both sides; the caller of the pending
    // request passes a world cursor and gets world shapes back.
    PointOptions opts{
        .preview =
            [](Point3 cursor) {
              Preview p;
              p.guides.push_back({{0, 0}, {cursor.x, cursor.y}});
              p.geometry.push_back(std::make_shared<const Entity>(Point{{cursor.x, 0}}));
              p.transform = Preview::Transform{{"1A"}, Matrix2D{1, 0, 0, 1, 5, 0}};
              return p;
            },
        .base = Point3{0, 0, 0}};
    co_await ctx.getPoint("Precise punto", opts);
  });
  type("move");
  const InputRequest* r = engine.pendingRequest();
  ASSERT_TRUE(r && r->preview);
  Preview p = r->preview({100, 10, 0});  // world cursor = UCS (10, 0)
  ASSERT_EQ(p.guides.size(), 1u);
  // The guide from UCS (0, 0) to (10, 0) runs in the world from (100, 0) to (100, 10), so x stays
  // at 100.
  EXPECT_NEAR(p.guides[0].first.x, 100, 1e-9);
  EXPECT_NEAR(p.guides[0].second.x, 100, 1e-9);
  EXPECT_NEAR(p.guides[0].second.y, 10, 1e-9);
  ASSERT_EQ(p.geometry.size(), 1u);
  EXPECT_NEAR(p.geometry[0]->get<Point>().p.y, 10, 1e-9);
  // A move of 5 along the UCS X axis is a move of 5 along world Y.
  ASSERT_TRUE(p.transform);
  // The offset turns with the axes, from (5, 0) to (0, 5), but the linear part stays the identity:
  // a plain move must not gain a rotation.
  EXPECT_NEAR(p.transform->m.e, 0, 1e-9);
  EXPECT_NEAR(p.transform->m.f, 5, 1e-9);
  EXPECT_NEAR(p.transform->m.a, 1, 1e-9);
}

TEST_F(EngineTest, RaysComeFromTheViewOrStraightDownTheUcs) {
  engine.setUcs(Ucs{{0, 0, 2}, {1, 0, 0}, {0, 1, 0}});
  Answer<Ray> got;
  define("RAY",
         [&](CommandContext& ctx) -> Task<void> { got = co_await ctx.getRay("Designe cara"); });
  type("ray");
  // The ray comes in world coordinates. Its origin at height 12 is 10 above a UCS plane at height
  // 2, and that local value is what the command gets.
  engine.input(InputEvent::pick(std::nullopt, {1, 1}, Ray{{1, 1, 12}, {0, 0, -1}}));
  ASSERT_TRUE(got.hasValue());
  expectNear(got.value().origin, {1, 1, 10});
  type("ray");
  // A click without a ray gives one that starts on the UCS plane and points along its negative Z
  // axis.
  click(3, 4);
  expectNear(got.value().origin, {3, 4, 0});
  expectNear(got.value().dir, {0, 0, -1});
  type("ray");
  enter();
  EXPECT_TRUE(got.isNone());
}

}  // namespace
}  // namespace tessaro
