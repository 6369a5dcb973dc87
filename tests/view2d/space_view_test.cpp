// What the view shows without a GPU: layout sheets and their viewports, the cameras of an
// active viewport and of tiled model views, and the view of each space kept on the way.
#include "tessaro/view2d/space_view.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "scene_fixture.h"
#include "tessaro/view2d/pending_chunks.h"

namespace tessaro::view2d {
namespace {

Viewport viewportRecord(Point2 c, double w, double h, Point2 view, double scale) {
  return Viewport{c, w, h, view, scale, {}};
}

// Adds an entity to a layout (new entities go to the space being edited).
EntityPtr addTo(Drawing& doc, const char* layout, Entity e) {
  doc.setEditSpace(layout ? std::optional<std::string>(layout) : std::nullopt);
  const EntityPtr out = doc.transact("x", [&](Transaction& tx) { return tx.add(std::move(e)); });
  doc.setEditSpace(std::nullopt);
  return out;
}

void setLayouts(Drawing& doc, nlohmann::json layouts) {
  doc.transact("x", [&](Transaction& tx) {
    tx.setHeader([&](Header& h) { h.layouts = std::move(layouts); });
  });
}

void expectNear(Point2 a, Point2 b, double tol = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

TEST(Sheet, SizesViewportsAndScales) {
  Drawing doc;
  setLayouts(doc, {{{"name", "Planta"}, {"paper", "A4"}, {"w", 297}, {"h", 210}},
                   {{"name", "Roto"}, {"w", -1}, {"h", 0}}});
  EXPECT_DOUBLE_EQ(sheetSize(doc, "PLANTA").w, 297);  // names compare without case
  EXPECT_DOUBLE_EQ(sheetSize(doc, "Roto").w, 420);    // an unusable size: the default sheet
  EXPECT_DOUBLE_EQ(sheetSize(doc, "Otra").h, 297);
  EXPECT_EQ(layoutNames(doc), (std::vector<std::string>{"Planta", "Roto"}));

  const Handle below = addTo(doc, "Planta", viewportRecord({100, 100}, 100, 100, {}, 0.01))->handle;
  const Handle above = addTo(doc, "planta", viewportRecord({140, 100}, 60, 60, {}, 0.02))->handle;
  addTo(doc, "Otra", viewportRecord({140, 100}, 60, 60, {}, 0.02));
  ASSERT_EQ(layoutViewports(doc, "Planta").size(), 2u);
  EXPECT_EQ(viewportAt(doc, "Planta", {140, 100})->handle, above);  // the last one drawn
  EXPECT_EQ(viewportAt(doc, "Planta", {60, 100})->handle, below);
  EXPECT_EQ(viewportAt(doc, "Planta", {300, 100}), nullptr);

  // 1:N from millimetres per unit and the stored scale.
  struct Case {
    int insunits;
    double scale, n;
  };
  for (const Case& c : {Case{4, 0.01, 100}, Case{6, 10, 100}, Case{5, 0.2, 50}}) {
    doc.transact(
        "x", [&](Transaction& tx) { tx.setHeader([&](Header& h) { h.insunits = c.insunits; }); });
    EXPECT_NEAR(viewportDenominator(doc, Viewport{{}, 1, 1, {}, c.scale, {}}), c.n, 1e-9)
        << c.insunits;
  }
  const Viewport vp{{100, 50}, 80, 40, {1000, 2000}, 0.5, {}};
  expectNear(sheetToModel(vp, {110, 50}), {1020, 2000});
  expectNear(modelToSheet(vp, sheetToModel(vp, {123, 45})), {123, 45});
}

class SpaceViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLayouts(doc, {{{"name", "Planta"}, {"w", 420}, {"h", 297}}});
    // A 1:100 viewport in the sheet's left half looking at (5000, 3000).
    vp = addTo(doc, "Planta", viewportRecord({110, 150}, 200, 200, {5000, 3000}, 0.01))->handle;
    Viewport l = viewportRecord({320, 150}, 100, 100, {0, 0}, 0.05);
    l.locked = true;
    locked = addTo(doc, "Planta", l)->handle;
    line = addTo(doc, nullptr, Line{{0, 0}, {1, 1}})->handle;
    view.navigator().resize(800, 600);
    view.navigator().camera() = cameraShowing({210, 148.5}, {400, 300}, 2, 800, 600);
  }
  const Viewport& record(const Handle& h) { return doc.entity(h)->get<Viewport>(); }

  Drawing doc;
  SpaceView view;
  Handle vp, locked, line;
};

TEST_F(SpaceViewTest, AnActiveViewportTurnsCameraChangesIntoItsViewAndScale) {
  bool first = false;
  ASSERT_TRUE(view.setSpace(std::string("planta"), doc, &first));
  EXPECT_TRUE(first);
  view.navigator().camera() = cameraShowing({210, 148.5}, {400, 300}, 2, 800, 600);
  const render::Camera sheet = view.camera();

  // Refused: not a viewport, and nothing is active in the model.
  EXPECT_FALSE(view.setActiveViewport(line, doc));
  ASSERT_TRUE(view.setActiveViewport(vp, doc));
  // The main camera is the viewport's model camera: its view at its centre on the screen,
  // at sheet scale × viewport scale; the sheet camera is kept aside.
  const Point2 centre = sheet.worldToScreen({110, 150});
  expectNear(view.camera().screenToWorld(centre.x, centre.y), {5000, 3000});
  EXPECT_DOUBLE_EQ(view.camera().scale, 2 * 0.01);
  EXPECT_DOUBLE_EQ(view.sheetCamera(doc).scale, 2);
  EXPECT_FALSE(view.viewportViewChange(doc));  // nothing moved yet
  // Extents and windows fit the viewport's rectangle on the screen.
  const ScreenRect area = *view.navigator().fitArea();
  EXPECT_NEAR(area.w, 400, 1e-9);
  EXPECT_NEAR(area.x, centre.x - 200, 1e-9);

  // Zooming in twice about the viewport centre doubles the scale (1:50); a pan by 20 device
  // pixels to the right moves the view 20 / 0.04 model units to the left.
  view.navigator().camera().zoomAt(centre.x, centre.y, 2);
  auto change = view.viewportViewChange(doc);
  ASSERT_TRUE(change);
  EXPECT_NEAR(change->scale, 0.02, 1e-12);
  expectNear(change->view, {5000, 3000}, 1e-6);
  view.navigator().camera().pan(20, 0);
  change = view.viewportViewChange(doc);
  expectNear(change->view, {5000 - 20 / 0.04, 3000}, 1e-6);

  // Leaving gives the sheet camera back.
  ASSERT_TRUE(view.setActiveViewport(std::nullopt, doc));
  EXPECT_DOUBLE_EQ(view.camera().scale, 2);
  EXPECT_FALSE(view.navigator().fitArea());
  EXPECT_FALSE(view.viewportViewChange(doc));
}

TEST_F(SpaceViewTest, ALockedViewportKeepsItsViewAndTheSheetFollows) {
  view.setSpace(std::string("Planta"), doc);
  ASSERT_TRUE(view.setActiveViewport(locked, doc));
  const render::Camera before = view.camera();
  view.navigator().camera().zoomAt(400, 300, 3);
  EXPECT_FALSE(view.viewportViewChange(doc));
  // The sheet is zoomed with the camera, so the viewport still shows the same model view.
  const render::Camera sheet = view.sheetCamera(doc);
  EXPECT_NEAR(sheet.scale, 3 * before.scale / 0.05, 1e-9);
  const Point2 c = sheet.worldToScreen({320, 150});
  expectNear(view.camera().screenToWorld(c.x, c.y), {0, 0}, 1e-9);
}

TEST_F(SpaceViewTest, EachSpaceKeepsItsViewAndAGoneViewportIsLeft) {
  view.navigator().camera().cx = 77;  // the model view
  view.setSpace(std::string("Planta"), doc);
  view.navigator().camera().cx = 210;
  view.setActiveViewport(vp, doc);
  EXPECT_FALSE(view.setSpace(std::string("PLANTA"), doc));  // already shown

  bool first = true;
  ASSERT_TRUE(view.setSpace(std::nullopt, doc, &first));  // leaves the viewport first
  EXPECT_FALSE(first);
  EXPECT_FALSE(view.activeViewport());
  EXPECT_DOUBLE_EQ(view.camera().cx, 77);
  view.setSpace(std::string("Planta"), doc);
  EXPECT_DOUBLE_EQ(view.camera().cx, 210);  // the sheet view, not the viewport's

  view.setActiveViewport(vp, doc);
  doc.transact("x", [&](Transaction& tx) { tx.remove(vp); });
  EXPECT_TRUE(view.dropStaleViewport(doc));
  EXPECT_FALSE(view.activeViewport());
  EXPECT_DOUBLE_EQ(view.camera().cx, 210);
}

TEST(SpaceViewTiles, TilesKeepTheirViewsAndRoundTripThroughTheFileRecords) {
  Drawing doc;
  SpaceView view;
  view.navigator().resize(800, 400);
  render::Camera& cam = view.navigator().camera();
  cam.cx = 10;
  cam.cy = 20;
  cam.scale = 2;
  // Two columns; the first gets its own view, the second the current one.
  view.setTiles({{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}, 1, std::vector<TileView>{{100, 200, 4}});
  ASSERT_TRUE(view.tiled());
  EXPECT_EQ(view.activeTile(), 1u);
  // The active tile's view sits at its centre (600, 200).
  expectNear(view.camera().screenToWorld(600, 200), {10, 20});
  EXPECT_NEAR(view.navigator().fitArea()->x, 400, 1e-9);

  // A press in the first tile (CSS pixels = device pixels here) makes its view the camera.
  EXPECT_FALSE(view.activateTileAt({700, 100}));  // already active
  view.navigator().camera().pan(-40, 0);          // moves the second tile's view
  ASSERT_TRUE(view.activateTileAt({100, 100}));
  EXPECT_EQ(view.activeTile(), 0u);
  expectNear(view.camera().screenToWorld(200, 200), {100, 200});
  EXPECT_DOUBLE_EQ(view.camera().scale, 4);
  EXPECT_NEAR(view.tileViews()[1].cx, 10 + 40 / 2.0, 1e-9);

  // Saved active tile first, then read back in another view of the same size.
  const std::vector<TileRecord> records = view.dxfViewports();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_DOUBLE_EQ(records[0].x2, 0.5);  // the active (first) tile
  EXPECT_DOUBLE_EQ(records[0].height, 400 / 4.0);
  SpaceView other;
  other.navigator().resize(800, 400);
  ASSERT_TRUE(other.applyDxfViewports(records));
  EXPECT_EQ(other.dxfViewports(), records);
  expectNear(other.camera().screenToWorld(200, 200), {100, 200});

  // The reader's JSON list gives the same records.
  nlohmann::json list = nlohmann::json::array();
  for (const TileRecord& r : records)
    list.push_back({{"x1", r.x1},
                    {"y1", r.y1},
                    {"x2", r.x2},
                    {"y2", r.y2},
                    {"cx", r.cx},
                    {"cy", r.cy},
                    {"height", r.height},
                    {"aspect", r.aspect}});
  list.push_back(42);  // not a record
  EXPECT_EQ(tileRecordsFromJson(list), records);

  // One record or none: back to a single view with the active tile's view.
  EXPECT_FALSE(other.applyDxfViewports({records[0]}));
  EXPECT_FALSE(other.tiled());
  expectNear(other.camera().screenToWorld(400, 200), {100, 200});
  EXPECT_FALSE(other.navigator().fitArea());
  EXPECT_TRUE(other.dxfViewports().empty());
}

TEST(SpaceViewTiles, ExtentsFitTheActiveTile) {
  SpaceView view;
  view.navigator().resize(800, 400);
  view.setTiles({{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}, 1);
  view.navigator().zoomExtents(Bounds{});  // an empty drawing: the 420 × 297 box
  const render::Camera& cam = view.camera();
  expectNear(cam.worldToScreen({210, 148.5}), {600, 200}, 1e-9);
  EXPECT_NEAR(cam.scale, 400.0 / 420 * 0.9, 1e-12);
}

TEST(PendingChunks, ChangesWaitCoalesceAndKeepClearsBeforeSets) {
  testing::RecordingStore store;
  PendingChunks pending;
  const auto chunk = std::make_shared<const render::Chunk>();
  pending.setChunk(1, chunk, 0);
  pending.setChunk(1, nullptr, 0);  // the last change of a chunk wins
  pending.setChunk(2, chunk, 0);
  pending.clearChunks(4);
  pending.setChunk(7, chunk, 4);
  EXPECT_TRUE(store.writes.empty());
  store.chunks[{4, 3}] = chunk;  // already on the GPU, gone with the group's clearing
  pending.applyTo(store);
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(store.writes, (std::vector<std::pair<int, long>>{{0, 1}, {0, 2}, {4, 7}}));
  EXPECT_EQ(store.chunks.size(), 2u);
  EXPECT_TRUE(store.find(4, 7) && store.find(0, 2) && !store.find(4, 3));
}

}  // namespace
}  // namespace tessaro::view2d
