/*
 * Feeds pixel events to a PointerController wired to a Drawing and a CommandEngine, then reads the
 * outcome from the controller's state and overlay, the engine's selection and history, or the
 * drawing itself. Tests give positions in world units, and the fixture turns them into pixels
 * through the camera handed to the controller. Time stands still until a test advances the manual
 * clock, so hover delays can be checked to the millisecond. The usual order is entities and
 * settings first, then a command or a selection, then moves and clicks. Several tests switch off
 * snap or polar so that a click lands exactly where it is aimed.
 */
#include "tessaro/pointer/controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/core/tables.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/command_engine.h"

namespace tessaro::pointer {
namespace {

// Shared setup: an 800 by 600 view centred on the origin, where an offset of 0.3 units is 3 px,
// and the two-point command PT whose answers end up in points.
class PointerTest : public ::testing::Test {
 protected:
  PointerTest() {
    camera.cx = 0;
    camera.cy = 0;
    camera.scale = 10;  // ten pixels per unit
    camera.resize(800, 600);
    // screen() converts with the fixture's camera, so the controller must work with the same
    // values or clicks would land somewhere else.
    pointer.setCamera(camera);
    CommandDef def{"PT", "PT", [this](CommandContext& ctx) -> Task<void> {
                     auto a = co_await ctx.getPoint("Precise primer punto:");
                     // A request ended without a point, as by Enter or cancel, finishes the
                     // command here and leaves points empty.
                     if (!a.hasValue()) co_return;
                     points.push_back(a.value());
                     // The first answer is passed as the base of the second request, so ortho and
                     // polar have an origin from the second point on.
                     auto b = co_await ctx.getPoint("Precise siguiente punto:",
                                                    {.base = Point3{a.value().x, a.value().y, 0}});
                     if (b.hasValue()) points.push_back(b.value());
                   }};
    engine.registerCommand(std::move(def));
  }

  template <class T>
  Handle add(T data) {
    // Each call is a transaction of its own, so tests that count undo steps read the stack size
    // after adding their entities.
    return doc.transact("añadir", [&](Transaction& tx) { return tx.add(std::move(data)); })->handle;
  }
  Point2 screen(Point2 world) const { return camera.worldToScreen(world); }
  void moveTo(Point2 world, Modifiers mods = {}) {
    const Point2 s = screen(world);
    pointer.move(s.x, s.y, mods);
  }
  // Press and release fall on the same pixel, which makes this a click and not a drag. There is no
  // move before it, so the controller has to work out snap and hover from the press itself.
  void clickAt(Point2 world, Modifiers mods = {}) {
    const Point2 s = screen(world);
    pointer.press(Button::Left, s.x, s.y, mods);
    pointer.release(Button::Left, s.x, s.y, mods);
  }
  // Reads the current settings, lets the caller change some fields and writes the whole set back,
  // so whatever a test does not mention keeps its value.
  void settings(const std::function<void(PointerSettings&)>& change) {
    PointerSettings s = pointer.settings();
    change(s);
    pointer.setSettings(s);
  }
  std::string lastLine() const { return engine.history().empty() ? "" : engine.history().back(); }

  // Members are built in this order: the engine needs the drawing and the clock, and the
  // controller needs all three, so none of them can move below its user.
  Drawing doc;
  ManualScheduler clock;
  CommandEngine engine{doc, clock};
  render::Camera camera;
  PointerController pointer{engine, doc, clock, std::make_shared<DrawingCandidates>(doc)};
  std::vector<Point2> points;
};

TEST_F(PointerTest, ClickOffAnEndPointSnapsExactlyOntoIt) {
  add(Line{{0, 0}, {10, 0}});
  engine.run("PT");
  moveTo({10.4, 0.3});  // 4 and 3 pixels off the end
  // The offset of 4 and 3 pixels makes a distance of 5 px, inside the 10 px aperture, and the hit
  // holds the exact end point and not the cursor.
  EXPECT_EQ(pointer.state().snap, (SnapHit{{10, 0}, SnapKind::End}));
  EXPECT_EQ(pointer.state().tooltip, "Punto final");
  const Overlay o = pointer.overlay();
  ASSERT_FALSE(o.markers.empty());
  EXPECT_EQ(o.markers.back().shape, OverlayMarker::Shape::Snap);
  EXPECT_EQ(o.markers.back().p, (Point2{10, 0}));
  EXPECT_EQ(o.markers.back().rgba, (Rgba{255, 176, 0, 255}));
  ASSERT_EQ(o.texts.size(), 2u);
  // The prompt loses its trailing colon and is followed by the snapped coordinates, not by the
  // cursor's 10.4, 0.3.
  EXPECT_EQ(o.texts[1].text, "Precise primer punto 10, 0");
  clickAt({10.4, 0.3});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0], (Point2{10, 0}));
  // Beyond the aperture (ten pixels) the cursor stays where it is.
  settings([](PointerSettings& s) { s.polar = false; });
  // 2 units are 20 px from the end point, twice the aperture.
  clickAt({10, 2});
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1], (Point2{10, 2}));
}

TEST_F(PointerTest, AnnotationPointsSnapUnderTheCursor) {
  // Without tracking, the points found under the cursor are left as the one aid being tested here.
  settings([](PointerSettings& s) { s.otrack = false; });
  Dimension d;
  d.p1 = {0, 0};
  d.p2 = {10, 0};
  // The dimension line passes through (5, 5) parallel to p1-p2, so it runs from (0, 5) to (10, 5)
  // with its middle at (5, 5).
  d.line = {5, 5};
  add(d);
  MLeader ml;
  ml.leaders = {{{30, 0}, {32, 4}}};
  ml.landing = {35, 4};
  ml.dogleg = 2;
  add(ml);
  Table tb;
  // The table hangs down from its insertion point: one row of 5 puts the bottom at y = 5, and the
  // first column of 10 puts the inner edge at x = 60.
  tb.p = {50, 10};
  tb.cols = {10, 10};
  tb.rows = {5};
  add(tb);
  struct Case {
    const char* name;
    Point2 cursor;
    SnapHit want;
  };
  // Each cursor is about 3 to 5 px from the wanted point, well within the aperture and far from
  // the other candidates.
  const std::vector<Case> cases = {
      {"dimension line end", {10.3, 5.4}, {{10, 5}, SnapKind::End}},
      {"dimension line middle", {5.2, 5.3}, {{5, 5}, SnapKind::Mid}},
      {"dimension definition point", {0.3, -0.2}, {{0, 0}, SnapKind::Nod}},
      {"multileader arrow point", {30.2, -0.3}, {{30, 0}, SnapKind::End}},
      {"multileader landing", {35.3, 3.8}, {{35, 4}, SnapKind::End}},
      {"table column edge at the bottom", {60.4, 4.7}, {{60, 5}, SnapKind::End}},
  };
  engine.run("PT");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    moveTo(c.cursor);
    // The optional is dereferenced below, so a missing snap must stop the test here. That also
    // skips the remaining cases.
    ASSERT_TRUE(pointer.state().snap);
    EXPECT_EQ(pointer.state().snap->kind, c.want.kind);
    EXPECT_NEAR(pointer.state().snap->p.x, c.want.p.x, 1e-9);
    EXPECT_NEAR(pointer.state().snap->p.y, c.want.p.y, 1e-9);
  }
  // The cursor is still on the last case, so the click has to deliver the same snapped point that
  // the move showed.
  clickAt({60.4, 4.7});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].x, 60, 1e-9);
  EXPECT_NEAR(points[0].y, 5, 1e-9);
}

TEST_F(PointerTest, TypedSnapWorksOnceWithObjectSnapOff) {
  add(Line{{0, 0}, {10, 0}});
  // Polar has to be off as well: for the second click the base is (10, 0), and an offset of (0.4,
  // 0.3) lies just 0.7 px from the 45° ray, which could pull the point away.
  settings([](PointerSettings& s) {
    s.osnap = false;
    s.polar = false;
  });
  EXPECT_FALSE(pointer.typed("FIN"));  // no request open
  engine.run("PT");
  // An unknown word returns false and sets no snap, so the caller can tell that it was not used
  // here.
  EXPECT_FALSE(pointer.typed("XYZ"));
  // Lower case is accepted, and the override works although object snap is off in the settings.
  EXPECT_TRUE(pointer.typed("fin"));
  EXPECT_EQ(lastLine(), "Referencia temporal: Punto final");
  clickAt({10.4, 0.3});
  // The first click uses the override up, so the second click at the same place returns the bare
  // cursor position.
  EXPECT_FALSE(pointer.state().override);
  clickAt({10.4, 0.3});
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], (Point2{10, 0}));
  // An unsnapped point has gone from world to pixels and back, so it is compared with a tolerance.
  // The snapped one above comes from the geometry and can be compared exactly.
  EXPECT_NEAR(points[1].x, 10.4, 1e-9);
  EXPECT_NEAR(points[1].y, 0.3, 1e-9);
}

TEST_F(PointerTest, FunctionKeysToggleOrthoAgainstPolar) {
  engine.run("PT");
  // Ortho needs a base, and this first point supplies it at the origin.
  clickAt({0, 0});
  EXPECT_TRUE(pointer.key(Key::F8));
  EXPECT_EQ(lastLine(), "<ORTHO activado>");
  EXPECT_TRUE(pointer.settings().ortho);
  // Ortho and polar exclude each other: switching one on switches the other off, in both
  // directions.
  EXPECT_FALSE(pointer.settings().polar);
  // The larger offset from the base picks the axis. (10, 3) drops to the horizontal and gives (10,
  // 0), while (3, 10) goes to the vertical and gives (0, 10).
  moveTo({10, 3});
  EXPECT_EQ(pointer.state().point, (Point2{10, 0}));
  moveTo({3, 10});
  EXPECT_EQ(pointer.state().point, (Point2{0, 10}));
  pointer.key(Key::F10);
  EXPECT_EQ(lastLine(), "<POLAR activado>");
  EXPECT_FALSE(pointer.settings().ortho);
  pointer.key(Key::F10);
  EXPECT_EQ(lastLine(), "<POLAR desactivado>");
}

TEST_F(PointerTest, PolarRayAndTooltipFromTheBase) {
  engine.run("PT");
  clickAt({0, 0});
  // 44° at 20 units: 20·sin(1°) = 0.35 units = 3.5 px off the 45° ray.
  const double a = 44 * std::numbers::pi / 180;
  moveTo({20 * std::cos(a), 20 * std::sin(a)});
  ASSERT_TRUE(pointer.state().polarAngle);
  // The state holds the angle of the ray, exactly 45°, and not the 44° at which the cursor stands.
  EXPECT_NEAR(*pointer.state().polarAngle, std::numbers::pi / 4, 1e-12);
  // On the 45° ray from the origin x equals y, which shows the point was projected onto the ray.
  EXPECT_NEAR(pointer.state().point.x, pointer.state().point.y, 1e-9);
  EXPECT_EQ(pointer.state().tooltip.rfind("Polar: ", 0), 0u);
  EXPECT_NE(pointer.state().tooltip.find("< 45°"), std::string::npos);
  // Grid snap does not fight the polar ray; off the ray it rounds.
  settings([](PointerSettings& s) { s.gridSnap = true; });
  // No mouse event comes in between, so this reads the state as the settings change left it.
  EXPECT_TRUE(pointer.state().polarAngle);
  moveTo({14, 6});
  // (14, 6) is more than 50 px from both the 0° and the 45° ray, so the grid decides: 14 goes down
  // to 10 and 6 goes up to 10.
  EXPECT_EQ(pointer.state().point, (Point2{10, 10}));
}

TEST_F(PointerTest, TrackingFromAnAcquiredPoint) {
  add(Line{{0, 0}, {10, 0}});
  settings([](PointerSettings& s) { s.polar = false; });
  engine.run("PT");
  moveTo({10.2, 0.2});
  // The cursor has to rest on a snap point for 400 ms before the point is acquired: nothing at
  // 399, the end point one millisecond later.
  clock.advance(399);
  EXPECT_TRUE(pointer.state().tracked.empty());
  clock.advance(1);
  // What is stored is the snapped end point (10, 0), not the cursor at (10.2, 0.2).
  EXPECT_EQ(pointer.state().tracked, (std::vector<Point2>{{10, 0}}));
  // 3 px beside the vertical through the acquired point. The result moves onto that vertical, and
  // the tooltip gives distance and angle from the acquired point.
  moveTo({10.3, 30});
  ASSERT_TRUE(pointer.state().track);
  EXPECT_EQ(pointer.state().point, (Point2{10, 30}));
  EXPECT_EQ(pointer.state().tooltip, "Rastreo: 30 < 90°");
  clickAt({10.3, 30});
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0], (Point2{10, 30}));
  // Acquired points end with the command.
  engine.cancel();
  EXPECT_TRUE(pointer.state().tracked.empty());
}

TEST_F(PointerTest, WindowSelectsInsideCrossingAlsoTouching) {
  const Handle inside = add(Line{{1, 1}, {4, 1}});
  // Starts inside the window used below but ends at x = 30, beyond its edge at x = 10, so a window
  // must leave it out and a crossing must take it.
  const Handle crossing = add(Line{{3, 2}, {30, 2}});
  // Left to right, click-click: a window.
  clickAt({0, 0});
  ASSERT_TRUE(pointer.state().windowStart);
  ASSERT_TRUE(pointer.overlay().window);
  EXPECT_FALSE(pointer.overlay().window->dashed);
  clickAt({10, 5});
  EXPECT_EQ(engine.selection(), (std::vector<Handle>{inside}));
  // Emptied so that the crossing below has to find both lines by itself.
  engine.setSelection({});
  // Right to left, dragged: a crossing.
  const Point2 a = screen({10, 5}), b = screen({0, 0});
  pointer.press(Button::Left, a.x, a.y);
  pointer.move(b.x, b.y);
  ASSERT_TRUE(pointer.overlay().window);
  EXPECT_TRUE(pointer.overlay().window->dashed);
  pointer.release(Button::Left, b.x, b.y);
  auto sel = engine.selection();
  // Both lists are sorted because the order of the selection is no part of what is tested.
  std::sort(sel.begin(), sel.end());
  auto want = std::vector<Handle>{inside, crossing};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(sel, want);
  // Shift takes out.
  clickAt({0, 0}, {.shift = true});
  clickAt({10, 5}, {.shift = true});
  EXPECT_EQ(engine.selection(), (std::vector<Handle>{crossing}));
  // Escape drops a window in progress.
  clickAt({0, 0});
  pointer.key(Key::Escape);
  EXPECT_FALSE(pointer.state().windowStart);
}

TEST_F(PointerTest, WindowDuringACommandCountsLockedEntitiesAndTheChoiceStaysLit) {
  doc.transact("capa", [&](Transaction& tx) {
    Layer l = newLayer("FIJA");
    l.locked = true;
    tx.setLayer(l);
  });
  const Handle free = add(Line{{1, 1}, {4, 1}});
  // add() has no way to name a layer, so this entity gets its own transaction. It lies inside the
  // same window as the free line, so the lock is the difference that counts.
  const Handle fixed = doc.transact("añadir",
                                    [&](Transaction& tx) {
                                      return tx.add(Line{{1, 2}, {4, 2}}, {.layer = Name("FIJA")});
                                    })
                           ->handle;
  // At rest a window takes only what a command may change.
  clickAt({0, 0});
  clickAt({10, 5});
  EXPECT_EQ(engine.selection(), (std::vector<Handle>{free}));
  // Cleared so that the command's selection comes from the two clicks that follow.
  engine.setSelection({});

  CommandDef def{"SELPT", "SELPT", [](CommandContext& ctx) -> Task<void> {
                   auto chosen = co_await ctx.getSelection();
                   if (chosen.empty()) co_return;
                   co_await ctx.getPoint("Precise punto base");
                 }};
  engine.registerCommand(std::move(def));
  engine.run("SELPT");
  clickAt({0, 0});
  clickAt({10, 5});
  // The locked line is counted and reported, but it does not join the choice, as the highlight
  // below shows.
  EXPECT_EQ(lastLine(), "1 objeto está en una capa bloqueada y no se usa.");
  EXPECT_EQ(pointer.overlay().highlight, (std::vector<Handle>{free}));
  // The right button acts as Enter: it closes the selection request, and the command goes on to
  // ask for its base point.
  pointer.press(Button::Right, 0, 0);
  // Asking for the base point, the selection is still lit.
  ASSERT_NE(engine.pendingRequest(), nullptr);
  EXPECT_EQ(engine.pendingRequest()->kind, RequestKind::Point);
  EXPECT_EQ(pointer.overlay().highlight, (std::vector<Handle>{free}));
  engine.cancel();
  // The highlight lasts as long as the command does, so cancelling has to clear it.
  EXPECT_TRUE(pointer.overlay().highlight.empty());
  EXPECT_TRUE(doc.entity(fixed));
}

TEST_F(PointerTest, DialogAndTextRequestsShowTheirPreviews) {
  CommandDef def{"DLG", "DLG", [](CommandContext& ctx) -> Task<void> {
                   // Ignores the point it is given and returns one fixed line, so a preview count
                   // of 1 shows that the function was called, wherever the cursor is.
                   const PreviewFn shown = [](Point3) {
                     Preview p;
                     p.geometry.push_back(makeEntity(Line{{0, 0}, {5, 5}}));
                     return p;
                   };
                   co_await ctx.getDialog("prueba", "Ajuste", DialogValue::object(), {}, shown);
                   TextOptions<> opts;
                   opts.shown = shown;
                   co_await ctx.getText("Escriba", std::nullopt, opts);
                 }};
  engine.registerCommand(std::move(def));
  engine.run("DLG");
  moveTo({1, 1});
  EXPECT_EQ(pointer.overlay().previewGeometry.size(), 1u);
  EXPECT_TRUE(pointer.overlay().guides.empty());  // no rubber band outside point requests
  // Enter accepts the dialog and the command moves on to its text request, which has the same
  // preview function.
  engine.input(InputEvent::enter());
  moveTo({2, 1});
  EXPECT_EQ(pointer.overlay().previewGeometry.size(), 1u);
  // With the text request answered the command is over, and its preview must not stay on the
  // screen.
  engine.input(InputEvent::enter());
  EXPECT_TRUE(pointer.overlay().previewGeometry.empty());
}

TEST_F(PointerTest, PickingTheHoveredEntity) {
  const Handle h = add(Line{{0, 0}, {10, 0}});
  moveTo({3, 0.3});  // 3 px away, within the 5 px pick box
  EXPECT_EQ(pointer.state().hover, h);
  EXPECT_EQ(pointer.overlay().hover, h);
  clickAt({3, 0.3});
  EXPECT_EQ(engine.selection(), (std::vector<Handle>{h}));
  // Away from the grips, Shift takes it out again.
  clickAt({3, 0.3}, {.shift = true});
  EXPECT_TRUE(engine.selection().empty());
  // 7 px away and therefore outside the 5 px pick box, so the hover is dropped.
  moveTo({3, 0.7});
  EXPECT_FALSE(pointer.state().hover);
}

TEST_F(PointerTest, ClickInsideSolidHatchesPicksTheTopmost) {
  auto square = [](double s) {
    Hatch h;
    h.loops = std::vector<HatchLoop>{{{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}}};
    return h;
  };
  add(square(20));
  // Added last, so it lies on top. It is also the larger square, so choosing the smallest area
  // around the cursor would give the wrong answer.
  const Handle top = add(square(30));
  // The nearest edge of either square is 10 units or 100 px away, so the pick can come from the
  // filled area alone.
  moveTo({10, 10});  // far from every edge
  EXPECT_EQ(pointer.state().hover, top);
  clickAt({10, 10});
  EXPECT_EQ(engine.selection(), (std::vector<Handle>{top}));
}

TEST_F(PointerTest, GripsShownForUpToAHundredEntities) {
  std::vector<Handle> hs;
  // A point has a single grip, so the number of grips equals the number of entities and the limit
  // can be read off directly.
  for (int i = 0; i < 101; ++i) hs.push_back(add(Point{{double(i), 0}}));
  engine.setSelection({hs.begin(), hs.begin() + 100});
  EXPECT_EQ(pointer.shownGrips().size(), 100u);
  EXPECT_EQ(pointer.overlay().grips.size(), 100u);
  // One entity over the limit hides all grips, not just those of the last one.
  engine.setSelection(hs);
  EXPECT_TRUE(pointer.shownGrips().empty());
}

TEST_F(PointerTest, GripEditsAreOneUndoStepEach) {
  // Clicks have to give exact coordinates here, because the checks compare with == and a snap or a
  // polar ray could move them.
  settings([](PointerSettings& s) {
    s.osnap = false;
    s.polar = false;
  });
  auto block = std::make_shared<Block>();
  block->name = "B";
  Insert ins;
  ins.block = block;
  ins.p = {2, 2};
  struct Case {
    const char* name;
    Entity entity;
    int grip;
    Point2 to;
    std::function<void(const Entity&)> check;
  };
  // An open polyline with three vertices has grips 0 to 2 on the vertices, followed by the segment
  // middles: 3 at (5, 0) and 4 at (10, 5).
  const LwPolyline pl{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, 0};
  Dimension dimension;
  dimension.p1 = {0, 0};
  dimension.p2 = {10, 0};
  dimension.line = {5, 5};
  MLeader mleader;
  mleader.leaders = {{{0, 0}}};
  mleader.landing = {8, 4};
  mleader.dogleg = 3;
  const std::vector<Case> cases = {
      {"line end",
       Entity(Line{{0, 0}, {10, 0}}),
       2,
       {12, 5},
       [](const Entity& e) {
         EXPECT_EQ(e.get<Line>().b, (Point2{12, 5}));
       }},
      {"circle quadrant",
       Entity(Circle{{0, 0}, 5}),
       1,
       {8, 0},
       [](const Entity& e) { EXPECT_DOUBLE_EQ(e.get<Circle>().r, 8); }},
      {"polyline vertex",
       Entity(pl),
       2,
       {12, 12},
       [](const Entity& e) {
         EXPECT_EQ(e.get<LwPolyline>().vertices[2], (BulgePoint{12, 12, 0}));
       }},
      {"polyline midpoint",
       Entity(pl),
       4,
       {12, 5},
       [](const Entity& e) {
         // Dragging the middle from (10, 5) to (12, 5) shifts both ends of the segment by (2, 0)
         // and keeps its length and direction.
         EXPECT_EQ(e.get<LwPolyline>().vertices[1], (BulgePoint{12, 0, 0}));
         EXPECT_EQ(e.get<LwPolyline>().vertices[2], (BulgePoint{12, 10, 0}));
       }},
      {"insert point",
       Entity(ins),
       0,
       {7, -3},
       [](const Entity& e) {
         EXPECT_EQ(e.get<Insert>().p, (Point2{7, -3}));
       }},
      {"dimension text",
       Entity(dimension),
       4,
       {14, 9},
       [](const Entity& e) {
         EXPECT_EQ(e.get<Dimension>().textPos, (Point2{14, 9}));
         // Moving the text leaves the dimension line where it was.
         EXPECT_EQ(e.get<Dimension>().line, (Point2{5, 5}));
       }},
      {"multileader landing",
       Entity(mleader),
       1,
       {12, 7},
       [](const Entity& e) {
         EXPECT_EQ(e.get<MLeader>().landing, (Point2{12, 7}));
         // The arrow point stays put while the landing moves.
         EXPECT_EQ(e.get<MLeader>().leaders[0][0], (Point2{0, 0}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Handle h =
        doc.transact("añadir", [&](Transaction& tx) { return tx.add(c.entity); })->handle;
    // Holds the entity as it was before the edit, for comparison once the edit has been undone.
    const EntityPtr before = doc.entity(h);
    engine.setSelection({h});
    const auto grips = gripsOf(*before);
    // Looked up by index, so the cases do not depend on the order in which gripsOf lists the
    // grips.
    const auto it =
        std::find_if(grips.begin(), grips.end(), [&](const Grip& g) { return g.index == c.grip; });
    ASSERT_NE(it, grips.end());
    const Grip g = *it;
    moveTo(g.p + Point2{0.3, -0.3});  // 3 px off the grip
    ASSERT_EQ(pointer.state().hoverGrip, g);
    const std::size_t undoBefore = doc.undoStack().size();
    // The first click on a grip starts the edit command, and the second, at the target, ends it.
    clickAt(g.p);
    ASSERT_TRUE(engine.state().command);
    moveTo(c.to);
    EXPECT_FALSE(pointer.overlay().previewGeometry.empty());
    clickAt(c.to);
    EXPECT_FALSE(engine.state().command);
    c.check(*doc.entity(h));
    EXPECT_EQ(doc.undoStack().size(), undoBefore + 1);
    doc.undo();
    EXPECT_EQ(*doc.entity(h), *before);
    // Takes the entity away so that its geometry and grips cannot get in the way of the next case.
    doc.transact("quitar", [&](Transaction& tx) { tx.remove(h); });
  }
}

TEST_F(PointerTest, GripStretchCarriesTheSelectedEntitiesSharingThePoint) {
  settings([](PointerSettings& s) {
    s.osnap = false;
    s.polar = false;
  });
  // Ends that agree but for the last bit, and one a little further off.
  const Handle a = add(Line{{0, 0}, {10.1 + 0.2, 0}});
  const Handle b = add(Line{{10.3, 0}, {20, 10}});
  // 0.01 units are a tenth of a pixel. It looks joined on the screen but is no shared point, so
  // this line must stay behind.
  const Handle c = add(Line{{10.31, 0}, {20, -10}});
  engine.setSelection({a, b, c});
  clickAt({10.1 + 0.2, 0});
  ASSERT_TRUE(engine.state().command);
  clickAt({12, 5});
  EXPECT_EQ(doc.entity(a)->get<Line>().b, (Point2{12, 5}));
  EXPECT_EQ(doc.entity(b)->get<Line>().a, (Point2{12, 5}));
  EXPECT_EQ(doc.entity(c)->get<Line>().a, (Point2{10.31, 0}));
}

TEST_F(PointerTest, MoveModeOfGripEditingPreviewsTheMovedSelection) {
  settings([](PointerSettings& s) {
    s.osnap = false;
    s.polar = false;
  });
  const Handle h = add(Line{{0, 0}, {10, 0}});
  engine.setSelection({h});
  clickAt({10, 0});
  // The position of the right click has no part in the result, which depends on the grip and the
  // cursor.
  const Point2 s = screen({20, 20});
  pointer.press(Button::Right, s.x, s.y);  // Enter: on to moving
  EXPECT_EQ(lastLine(), "** DESPLAZAR **");
  moveTo({13, 4});
  const Overlay o = pointer.overlay();
  ASSERT_EQ(o.previewGeometry.size(), 1u);
  // The offset is taken from the grip at (10, 0) to (13, 4), so both ends move by (3, 4).
  EXPECT_EQ(o.previewGeometry[0]->get<Line>(), (Line{{3, 4}, {13, 4}}));
}

TEST_F(PointerTest, GripMenuOpensOnAPolylineGripAndRunsItsEntries) {
  settings([](PointerSettings& s) {
    s.osnap = false;
    s.polar = false;
  });
  const Handle h = add(LwPolyline{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, 0});
  const Handle line = add(Line{{30, 0}, {40, 0}});
  int redraws = 0;
  // The menu opens from a timer and not from a mouse event, so without this call nothing would
  // tell the view to draw it.
  pointer.onRedraw = [&] { ++redraws; };
  auto hoverGrip = [&](Point2 p) {
    // Leaving first makes the next move a new hover, so the delay starts again even when the same
    // grip was used before.
    moveTo({-50, -50});  // off every grip first
    moveTo(p + Point2{0.2, 0.2});
    clock.advance(PointerController::kGripMenuMs);
  };
  std::vector<GripAction> entries;
  auto menu = [&] {
    entries.clear();
    for (const auto& item : pointer.gripMenuItems()) entries.push_back(item.action);
    return entries;
  };

  // Lines have no menu; a vertex grip opens one after hovering, and a redraw is asked for.
  engine.setSelection({line});
  hoverGrip({30, 0});
  EXPECT_FALSE(pointer.state().gripMenuOpen);
  engine.setSelection({h});
  moveTo({10.2, 0.2});
  clock.advance(PointerController::kGripMenuMs - 1);
  EXPECT_FALSE(pointer.state().gripMenuOpen);
  clock.advance(1);
  EXPECT_TRUE(pointer.state().gripMenuOpen);
  // Exactly one request also shows that hovering over the grip of the plain line asked for none.
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(menu(), (std::vector<GripAction>{GripAction::Stretch, GripAction::AddVertex,
                                             GripAction::RemoveVertex}));
  // It stays open over its area right and below the grip, closes further away and by Escape.
  moveTo({10 + 15, -10});  // 150 px right, 100 px below
  EXPECT_TRUE(pointer.state().gripMenuOpen);
  moveTo({10 + 25, 0});
  EXPECT_FALSE(pointer.state().gripMenuOpen);
  EXPECT_TRUE(pointer.gripMenuItems().empty());
  hoverGrip({10, 0});
  ASSERT_TRUE(pointer.state().gripMenuOpen);
  pointer.key(Key::Escape);
  EXPECT_FALSE(pointer.state().gripMenuOpen);

  // Remove the vertex: one undo step.
  const std::size_t undo0 = doc.undoStack().size();
  hoverGrip({10, 0});
  // Removing needs no further point, so the change is made at once, without a request.
  pointer.chooseGripAction(GripAction::RemoveVertex);
  EXPECT_FALSE(pointer.state().gripMenuOpen);
  EXPECT_EQ(doc.entity(h)->get<LwPolyline>().vertices.size(), 2u);
  EXPECT_EQ(doc.undoStack().size(), undo0 + 1);
  doc.undo();

  // Convert the straight segment 0 (grip 3, at (5, 0)) to an arc through a clicked point.
  hoverGrip({5, 0});
  EXPECT_EQ(menu().back(), GripAction::ConvertToArc);
  pointer.chooseGripAction(GripAction::ConvertToArc);
  ASSERT_TRUE(engine.pendingRequest());
  EXPECT_FALSE(pointer.state().gripMenuOpen);
  moveTo({5, -2});
  EXPECT_FALSE(pointer.overlay().previewGeometry.empty());
  clickAt({5, -2});
  EXPECT_FALSE(engine.state().command);
  // The bulge is the arc's height over half the chord: the point lies 2 below a chord of 10, so 2
  // / 5 = 0.4. It is positive because the arc runs counterclockwise from (0, 0) to (10, 0).
  EXPECT_NEAR(doc.entity(h)->get<LwPolyline>().vertices[0].bulge, 0.4, 1e-12);
  EXPECT_EQ(doc.undoStack().size(), undo0 + 1);

  // Add a vertex after vertex 2 by clicking.
  hoverGrip({10, 10});
  pointer.chooseGripAction(GripAction::AddVertex);
  // Vertex 2 is the last one of the open polyline, so the new vertex goes to the end.
  clickAt({0, 10});
  EXPECT_EQ(doc.entity(h)->get<LwPolyline>().vertices.back(), (BulgePoint{0, 10, 0}));
  EXPECT_EQ(doc.undoStack().size(), undo0 + 2);

  // An entry the grip does not offer does nothing.
  hoverGrip({10, 10});
  pointer.chooseGripAction(GripAction::ConvertToLine);
  EXPECT_FALSE(engine.state().command);
  EXPECT_EQ(doc.undoStack().size(), undo0 + 2);
}

TEST_F(PointerTest, StretchingAPolylineGripOffersItsVertexEditsAsKeywords) {
  const Handle h = add(LwPolyline{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, 0});
  engine.setSelection({h});
  // Reads the pending request directly, so each use comes after a check that there is one.
  const auto names = [&] {
    std::vector<std::string> out;
    for (const Keyword& k : engine.pendingRequest()->keywords) out.push_back(k.name);
    return out;
  };
  clickAt({10, 0});  // vertex 1
  ASSERT_TRUE(engine.pendingRequest());
  EXPECT_EQ(names(), (std::vector<std::string>{"Añadir vértice", "Quitar vértice", "Punto base",
                                               "Copiar", "Salir"}));
  const std::size_t undo0 = doc.undoStack().size();
  // Q stands for the removal entry, which acts at once and ends the command.
  engine.input(InputEvent::typed("Q"));
  EXPECT_FALSE(engine.state().command);
  EXPECT_EQ(doc.entity(h)->get<LwPolyline>().vertices.size(), 2u);
  EXPECT_EQ(doc.undoStack().size(), undo0 + 1);

  // The segment grip of the remaining straight segment converts it through a point.
  engine.setSelection({h});
  // With the corner gone the polyline runs straight from (0, 0) to (10, 10), and its middle grip
  // is at (5, 5).
  clickAt({5, 5});
  ASSERT_TRUE(engine.pendingRequest());
  EXPECT_EQ(names(), (std::vector<std::string>{"Añadir vértice", "Convertir en arco", "Punto base",
                                               "Copiar", "Salir"}));
  engine.input(InputEvent::typed("V"));
  ASSERT_TRUE(engine.pendingRequest());
  // Given straight to the engine, so no snap applies. (7, 3) is off the line y = x, so the bulge
  // cannot be zero.
  engine.input(InputEvent::point({7, 3}));
  EXPECT_FALSE(engine.state().command);
  EXPECT_NE(doc.entity(h)->get<LwPolyline>().vertices[0].bulge, 0);
  EXPECT_EQ(doc.undoStack().size(), undo0 + 2);

  // Other entities keep the plain prompt.
  const Handle line = add(Line{{30, 0}, {40, 0}});
  engine.setSelection({line});
  clickAt({30, 0});
  ASSERT_TRUE(engine.pendingRequest());
  EXPECT_EQ(names(), (std::vector<std::string>{"Punto base", "Copiar", "Salir"}));
}

TEST_F(PointerTest, RemovingAVertexOfATwoVertexPolylineIsRefused) {
  const Handle h = add(LwPolyline{{{0, 0, 0}, {10, 0, 0}}, false, 0});
  const std::size_t undo0 = doc.undoStack().size();
  // Runs the command without the pointer: the grip is given as entity, index and position,
  // followed by the selection.
  engine.run(gripActionCommand(GripAction::RemoveVertex, {h, 0, {0, 0}}, {h}));
  EXPECT_EQ(lastLine(), "La polilínea necesita al menos dos vértices.");
  // A refusal must leave no empty undo step behind.
  EXPECT_EQ(doc.undoStack().size(), undo0);
}

TEST_F(PointerTest, EscapeDeleteAndGroupKeys) {
  const Handle h = add(Line{{0, 0}, {10, 0}});
  engine.setSelection({h});
  EXPECT_TRUE(pointer.key(Key::Delete));
  EXPECT_FALSE(doc.entity(h));
  // The starting state is read and not assumed, so the test holds whichever way the default is
  // set.
  const bool groups = engine.groupSelect();
  pointer.key(Key::GroupToggle);
  EXPECT_NE(engine.groupSelect(), groups);
  EXPECT_EQ(lastLine(), groups ? "<Grupos desactivados>" : "<Grupos activados>");
  engine.run("PT");
  pointer.key(Key::Escape);
  EXPECT_FALSE(engine.state().command);
}

TEST_F(PointerTest, DoubleClickStartsTheEditorOfEachKind) {
  using Kind = DoubleClickAction::Kind;
  const Handle text = add(Text{{{0, 30}, "Hola", 2.5}});
  const Handle mtext = add(MText{{20, 32}, "Nota", 2.5});
  MLeader ml;
  ml.leaders = {{{40, 20}, {45, 25}}};
  ml.landing = {45, 25};
  const Handle mleader = add(ml);
  Table tb;
  tb.p = {40, 0};
  tb.cols = {10, 10};
  tb.rows = {5, 5};
  tb.cells = {{"a", "b"}, {"c", "d"}};
  const Handle table = add(tb);
  auto block = std::make_shared<Block>();
  block->name = "B";
  // The block's line becomes (80, 0) to (82, 0) in the first insert, so the double click at (81,
  // 0) hits it in the middle.
  block->entities.push_back(makeEntity(Line{{0, 0}, {2, 0}}));
  Insert withAttribs;
  withAttribs.block = block;
  withAttribs.p = {80, 0};
  Attrib att;
  att.tag = "NOMBRE";
  att.p = {80, -2};
  withAttribs.attribs = std::vector<Entity>{Entity(att)};
  const Handle attributed = add(withAttribs);
  Insert plain = withAttribs;
  plain.p = {80, 10};
  // Same block without attributes: the insert is still hit, but there is nothing to edit and so no
  // action.
  plain.attribs.reset();
  add(plain);
  Dimension d;
  d.p1 = {0, -30};
  d.p2 = {10, -30};
  d.line = {5, -25};
  const Handle driving = add(d);
  d.p1 = {0, -50};
  d.p2 = {10, -50};
  d.line = {5, -45};
  add(d);
  // A dimension counts as driving when a relation in the header names its handle, so the dimension
  // has to exist before the relation is written.
  doc.transact("relación", [&](Transaction& tx) {
    tx.setHeader([&](Header& h) {
      h.relations = nlohmann::json::array(
          {{{"id", "r1"}, {"kind", "length"}, {"value", 10}, {"dim", driving.str()}}});
    });
  });
  add(Line{{0, 60}, {10, 60}});
  Viewport vp;
  vp.c = {100, 100};
  vp.w = 20;
  vp.h = 10;
  add(vp);

  std::vector<DoubleClickAction> seen;
  pointer.onDoubleClick = [&](const DoubleClickAction& a) { seen.push_back(a); };
  struct Case {
    const char* name;
    Point2 at;
    std::optional<DoubleClickAction> want;
  };
  // The table cell can be worked out: columns of 10 from x = 40 put 55 in column 1, and rows of 5
  // down from y = 0 put -7 in row 1, both counted from zero. The viewport is hit on its left
  // border, x = 100 - 10, and still counts as empty space.
  const std::vector<Case> cases = {
      {"text", {1, 31}, DoubleClickAction{Kind::EditText, text, {}, {1, 31}}},
      {"mtext", {21, 31}, DoubleClickAction{Kind::EditText, mtext, {}, {21, 31}}},
      {"multileader", {42.5, 22.5}, DoubleClickAction{Kind::EditText, mleader, {}, {42.5, 22.5}}},
      {"table cell", {55, -7}, DoubleClickAction{Kind::EditTableCell, table, {{1, 1}}, {55, -7}}},
      {"insert with attributes",
       {81, 0},
       DoubleClickAction{Kind::EditAttributes, attributed, {}, {81, 0}}},
      {"driving dimension",
       {3, -25},
       DoubleClickAction{Kind::EditParamDimension, driving, {}, {3, -25}}},
      {"viewport border", {90, 100}, DoubleClickAction{Kind::EmptySpace, {}, {}, {90, 100}}},
      {"empty space", {-40, -40}, DoubleClickAction{Kind::EmptySpace, {}, {}, {-40, -40}}},
      {"insert without attributes", {81, 10}, std::nullopt},
      {"plain dimension", {3, -45}, std::nullopt},
      {"line", {5, 60}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    const Point2 s = screen(c.at);
    pointer.doubleClick(s.x, s.y);
    if (c.want) {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].kind, c.want->kind);
      EXPECT_EQ(seen[0].handle, c.want->handle);
      EXPECT_EQ(seen[0].cell, c.want->cell);
      EXPECT_NEAR(seen[0].p.x, c.want->p.x, 1e-9);
      EXPECT_NEAR(seen[0].p.y, c.want->p.y, 1e-9);
    } else {
      EXPECT_TRUE(seen.empty());
    }
    // A double click must not leave a selection window hanging, even on empty space.
    EXPECT_FALSE(pointer.state().windowStart);
  }
  EXPECT_EQ(doubleClickCommand(Kind::EditTableCell), "TABLECELL1");
  EXPECT_EQ(doubleClickCommand(Kind::EmptySpace), "");

  // A grip of the selected text does not hide the text from the double click.
  engine.setSelection({text});
  seen.clear();
  const Point2 grip = screen({0, 30});
  pointer.doubleClick(grip.x, grip.y);
  ASSERT_TRUE(pointer.state().hoverGrip);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].handle, text);
  // Not while a command runs.
  engine.run("PT");
  seen.clear();
  pointer.doubleClick(grip.x, grip.y);
  EXPECT_TRUE(seen.empty());
}

TEST_F(PointerTest, RightButtonIsEnterAndEntityRequestsPick) {
  engine.run("PT");
  const Point2 s = screen({1, 1});
  pointer.press(Button::Right, s.x, s.y);
  EXPECT_FALSE(engine.state().command);
  // Enter at the first prompt ends PT before any point is recorded.
  EXPECT_TRUE(points.empty());

  const Handle h = add(Line{{0, 0}, {10, 0}});
  std::optional<Handle> picked;
  engine.registerCommand(CommandDef{"ENT", "ENT", [&](CommandContext& ctx) -> Task<void> {
                                      auto e = co_await ctx.getEntity("Designe un objeto:");
                                      if (e.hasValue()) picked = e.value().handle;
                                    }});
  engine.run("ENT");
  // 3 px from the line, so the request is answered with the entity in the pick box.
  clickAt({4, 0.3});
  EXPECT_EQ(picked, h);
}

}  // namespace
}  // namespace tessaro::pointer
