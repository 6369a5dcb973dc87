/*
 * Checks how a Scene keeps a chunk store in step with a Drawing. The scene packs what the drawing
 * holds when it is built and follows later transactions by itself, so the tests change the
 * document and then look at chunkOf(), rendered() and the RecordingStore. An entity's chunk
 * depends on its cell, draw order, space and kind. The spatial index, which answers box queries
 * and picks, is also tested alone.
 */
#include "tessaro/view2d/scene.h"

#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace tessaro::view2d {
namespace {

using testing::RecordingStore;

EntityPtr lineRecord(double x0, double y0, double x1, double y1) {
  return makeEntity(Line{{x0, y0}, {x1, y1}});
}

Entity squareHatch(double x0, double y0, double size) {
  Hatch h;
  h.loops =
      std::vector<HatchLoop>{{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}}};
  return Entity(std::move(h));
}

TEST(Scene, AddingOneLineToALargeDrawingRepacksOnlyItsCell) {
  Drawing doc;
  DrawingData data;
  for (int i = 0; i < 100000; ++i) {
    // Gives 400 columns and 250 rows at a spacing of 10, with the last line ending at (3995,
    // 2495).
    const double x = (i % 400) * 10.0, y = (i / 400) * 10.0;
    data.entities.push_back(lineRecord(x, y, x + 5, y + 5));
  }
  doc.load(data);
  RecordingStore store;
  Scene scene(doc, store);
  EXPECT_EQ(scene.grid().n, 6);         // ceil(sqrt(100000 / 3000))
  // Six columns make cells about 666 wide, and 2495 / 666 rounds up to four rows: 6 × 4 = 24.
  EXPECT_EQ(store.chunks.size(), 24u);  // square cells over a 4,000 × 2,500 drawing
  // Drops the writes of the first packing, so that the count below covers the transaction alone.
  store.writes.clear();

  const EntityPtr added = doc.transact("Línea", [](Transaction& tx) {
    return tx.add(Line{{1001, 1001}, {1002, 1003}});
  });
  ASSERT_EQ(store.writes.size(), 1u);
  const auto [group, id] = store.writes[0];
  EXPECT_EQ(group, group::kCells);
  EXPECT_EQ(id, *scene.chunkOf(added->handle));
  // The re-packed cell holds the new line at the end (draw order).
  const render::Chunk* chunk = store.find(group, id);
  ASSERT_NE(chunk, nullptr);
  // Coordinates in a chunk are relative to its origin, which has to be added back before
  // comparing.
  EXPECT_FLOAT_EQ(float(chunk->data.back().x1 + chunk->originX), 1002);

  store.writes.clear();
  doc.transact("Color", [&](Transaction& tx) {
    // The change is made on a copy that keeps its handle, so put() replaces the entity instead of
    // adding another.
    Entity e = *added;
    e.color = Color::aci(1);
    tx.put(e);
  });
  EXPECT_EQ(store.writes.size(), 1u);  // an entity's colour: one chunk
  EXPECT_EQ(scene.rendered(added->handle)->rgba, (Rgba{255, 0, 0, 255}));
}

TEST(Scene, ALayerColourChangeRestylesEveryEntity) {
  Drawing doc;
  DrawingData data;
  for (int i = 0; i < 50; ++i) data.entities.push_back(lineRecord(i, 0, i, 1));
  data.entities.push_back(makeEntity(Circle{{0, 0}, 1}));
  doc.load(data);
  RecordingStore store;
  Scene scene(doc, store);
  store.writes.clear();
  doc.transact("Capa", [](Transaction& tx) {
    // The entities were added without naming a layer or a colour, so they take both from layer 0,
    // and redefining it must reach them all.
    Layer l = newLayer("0");
    l.color = Color::aci(3);
    tx.setLayer(l);
  });
  EXPECT_FALSE(store.writes.empty());
  for (const EntityPtr& e : doc.entities())
    EXPECT_EQ(scene.rendered(e->handle)->rgba, (Rgba{0, 255, 0, 255}));
  // The packed data is checked as well, because the new colour has to reach the store and not just
  // the scene's own records.
  for (const auto& [key, chunk] : store.chunks)
    for (const auto& in : chunk->data) EXPECT_EQ(in.g, 255);
}

TEST(Scene, AHatchIsInFrontOnlyWhenEverythingUnderItIsOlder) {
  Drawing doc;
  RecordingStore store;
  Scene scene(doc, store);
  Handle line, hatch, far;
  doc.transact("x", [&](Transaction& tx) {
    // The order of these calls is the draw order: one line under the hatch, and one above it but
    // too far away to touch it.
    line = tx.add(Line{{0, 0}, {10, 10}})->handle;
    hatch = tx.add(squareHatch(0, 0, 10))->handle;
    far = tx.add(Line{{100, 100}, {110, 100}})->handle;
  });
  EXPECT_EQ(scene.chunkOf(hatch), chunk_id::kHatchFront);
  EXPECT_TRUE(store.find(group::kHatchFront, chunk_id::kHatchFront));

  // The far line (drawn after the hatch) moves onto it: the hatch goes behind.
  doc.transact("Desplazar", [&](Transaction& tx) {
    Entity e = *doc.entity(far);
    // Editing the geometry keeps the place in the draw order, so this line is still newer than the
    // hatch it now crosses.
    e.edit<Line>() = Line{{2, 2}, {8, 3}};
    tx.put(e);
  });
  EXPECT_EQ(scene.chunkOf(hatch), chunk_id::kHatchBehind);
  // The front chunk has to go once its last hatch leaves, or the hatch would still be drawn over
  // the line.
  EXPECT_FALSE(store.find(group::kHatchFront, chunk_id::kHatchFront));

  // Sent back under the hatch in draw order: in front again.
  doc.transact("Orden", [&](Transaction& tx) { tx.moveDrawOrder({far}, DrawOrderMove::Back); });
  EXPECT_EQ(scene.chunkOf(hatch), chunk_id::kHatchFront);

  // A hatch over nothing, or over texts only, stays behind.
  Handle lonely;
  doc.transact("x", [&](Transaction& tx) {
    tx.add(Text{{{50, 50}, "abc"}});
    lonely = tx.add(squareHatch(49, 49, 5))->handle;
  });
  EXPECT_EQ(scene.chunkOf(lonely), chunk_id::kHatchBehind);
}

TEST(Scene, HiddenLayersPaperSpaceAnnotativeAndHighlightGoToTheirOwnChunks) {
  Drawing doc;
  RecordingStore store;
  Scene scene(doc, store);
  Handle off, paper, anno, plain;
  doc.transact("x", [&](Transaction& tx) {
    Layer l = newLayer("APAGADA");
    l.on = false;
    tx.setLayer(l);
    off = tx.add(Line{{0, 0}, {1, 1}}, {.layer = Name("APAGADA")})->handle;
    Entity t(Text{{{0, 0}, "cota"}});
    t.setAnno(50);
    anno = tx.add(t)->handle;
    plain = tx.add(Circle{{3, 3}, 1})->handle;
  });
  // Entities added from here on belong to this layout, until the edit space is set back to the
  // model.
  doc.setEditSpace("Presentación1");
  Handle shownVp;
  doc.transact("x", [&](Transaction& tx) {
    paper = tx.add(Line{{0, 0}, {5, 5}})->handle;
    shownVp = tx.add(Viewport{{50, 50}, 40, 30, {0, 0}, 1, {}})->handle;
    // The same rectangle on a layer that is off, so viewports() must leave it out.
    tx.add(Viewport{{50, 50}, 40, 30, {0, 0}, 1, {}}, {.layer = Name("APAGADA")});
  });
  doc.setEditSpace(std::nullopt);
  // The layout's visible viewports, whatever the case of its name.
  ASSERT_EQ(scene.viewports("PRESENTACIÓN1").size(), 1u);
  EXPECT_EQ(scene.viewports("presentación1")[0]->handle, shownVp);
  EXPECT_EQ(scene.rendered(off), nullptr);
  // A layout's chunk id is the base plus its group number, which keeps the ids of different
  // layouts apart.
  EXPECT_EQ(scene.chunkOf(paper), chunk_id::kPaperBase + group::kFirstPaper);
  EXPECT_EQ(scene.paperGroup("Presentación1"), group::kFirstPaper);
  EXPECT_EQ(scene.chunkOf(anno), chunk_id::kAnnotative);
  EXPECT_EQ(scene.textsIn(Bounds{-1, -1, 1, 1}), std::vector<Handle>{anno});
  EXPECT_GT(scene.maxTextHeight(), 0);

  scene.setHighlight({plain}, {255, 200, 0, 255});
  // Cleared between the two calls, so the writes checked below come from the flush alone, which
  // must leave the cells untouched.
  store.writes.clear();
  scene.flushHighlight();
  const render::Chunk* hl = store.find(group::kHighlight, 0);
  ASSERT_NE(hl, nullptr);
  EXPECT_EQ(hl->count(), scene.rendered(plain)->segmentCount());
  EXPECT_FLOAT_EQ(hl->data[0].width, 2);  // one pixel wider
  for (const auto& [group, key] : store.writes) EXPECT_EQ(group, group::kHighlight);

  doc.transact("x", [&](Transaction& tx) { tx.remove(anno); });
  EXPECT_TRUE(scene.textsIn(Bounds{-1, -1, 1, 1}).empty());
  // The maximum has to shrink when the last text goes, so it cannot be a value that just grows.
  EXPECT_DOUBLE_EQ(scene.maxTextHeight(), 0);
}

TEST(Scene, AnnotativeEntitiesAtAnotherScaleAreRenderedAgainAndDroppedOnChange) {
  Drawing doc;
  RecordingStore store;
  Scene scene(doc, store);
  EXPECT_FALSE(scene.hasAnnotative());
  Handle text, circle;
  doc.transact("x", [&](Transaction& tx) {
    tx.setHeader([](Header& h) { h.cannoscale = 100; });
    Entity t(Text{{{0, 0}, "Salón", 250}});  // 2.5 mm at 1:100
    t.setAnno(100);
    text = tx.add(t)->handle;
    circle = tx.add(Circle{{0, 0}, 5})->handle;
  });
  EXPECT_TRUE(scene.hasAnnotative());
  const AnnotativeAtScale& at50 = scene.annotativeAt(50);
  // Results for other scales get negative groups, counted down from -1 as scales are asked for,
  // which keeps them apart from the drawing's own chunks.
  EXPECT_EQ(at50.group, -1);
  EXPECT_EQ(at50.handles, std::unordered_set<Handle>{text});
  ASSERT_EQ(at50.texts.size(), 1u);
  EXPECT_DOUBLE_EQ(at50.texts[0].texts.at(0).get<Text>().height, 125);  // 2.5 mm at 1:50
  EXPECT_LT(at50.texts[0].bounds.maxX, scene.index().boundsOf(text).maxX);
  EXPECT_EQ(&scene.annotativeAt(50), &at50);  // cached per scale
  EXPECT_EQ(scene.annotativeAt(200).group, -2);
  // at50 is a reference held by the caller, so storing the result for 1:200 must not move the one
  // for 1:50.
  EXPECT_EQ(&scene.annotativeAt(50), &at50);  // still there after another scale was added
  // The drawing's own record keeps its size.
  EXPECT_DOUBLE_EQ(scene.rendered(text)->texts.at(0).get<Text>().height, 250);

  // Placed by hand, so that group -1 has a chunk whose clearing can be seen.
  store.chunks[{-1, 0}] = std::make_shared<const render::Chunk>();
  // The circle is not annotative, yet removing it drops the results of all scales, and numbering
  // then starts again at -1. at50 must not be read after this.
  doc.transact("x", [&](Transaction& tx) { tx.remove(circle); });
  EXPECT_FALSE(store.find(-1, 0));  // any drawing event drops the cache
  EXPECT_EQ(scene.annotativeAt(20).group, -1);
}

TEST(Scene, ModelEntitiesAreColouredForTheSheetWhileALayoutIsShown) {
  Drawing doc;
  RecordingStore store;
  Scene scene(doc, store);  // dark canvas
  const Handle h = doc.transact("x", [](Transaction& tx) {
    return tx.add(Line{{0, 0}, {1, 1}}, {.color = Color::aci(7)})->handle;
  });
  EXPECT_EQ(scene.rendered(h)->rgba, (Rgba{255, 255, 255, 255}));
  // No transaction takes place here, so the scene itself has to restyle the model entities and
  // send their chunks again.
  scene.setPaperShown(true);
  EXPECT_EQ(scene.rendered(h)->rgba, (Rgba{0, 0, 0, 255}));  // black on the white sheet
  ASSERT_TRUE(scene.chunkOf(h));
  EXPECT_EQ(store.find(group::kCells, *scene.chunkOf(h))->data[0].r, 0);  // re-packed
  scene.setPaperShown(false);
  EXPECT_EQ(scene.rendered(h)->rgba, (Rgba{255, 255, 255, 255}));
}

TEST(Scene, AGrowingDrawingIsRebuiltWithAFreshGrid) {
  Drawing doc;
  RecordingStore store;
  Scene scene(doc, store);
  EXPECT_EQ(scene.grid().n, 1);
  doc.transact("x", [&](Transaction& tx) {
    // The grid made for the empty drawing has one cell, which would hold all 20001 lines and be
    // packed whole at each change.
    for (int i = 0; i < 20001; ++i) tx.add(Line{{double(i), 0}, {double(i), 1}});
  });
  EXPECT_EQ(scene.grid().n, 3);  // ceil(sqrt(20001 / 3000))
  // The lines span x = 0 to 20000, divided into three columns.
  EXPECT_NEAR(scene.grid().cell, 20000.0 / 3, 1e-6);
}

TEST(SpatialIndex, QueriesWithinAndPick) {
  Drawing doc;
  Handle a, b, x, hatch;
  doc.transact("x", [&](Transaction& tx) {
    hatch = tx.add(squareHatch(0, 0, 10))->handle;
    a = tx.add(Line{{0, 0}, {10, 0}})->handle;
    b = tx.add(Line{{0, 0.5}, {10, 0.5}})->handle;
    x = tx.add(XLine{{0, 0}, {0, 1}})->handle;
  });
  SpatialIndex index;
  index.rebuild(doc);
  EXPECT_EQ(index.size(), 4u);
  // The box is far from all the entities with finite bounds, so the XLine alone is left.
  const auto hits = index.query(Bounds{20, 20, 30, 30});
  EXPECT_EQ(hits, std::vector<Handle>{x});  // construction lines come with every query
  // within() wants the whole entity inside the box: the line at y = 0.5 and the hatch, which
  // reaches y = 10, stick out.
  EXPECT_EQ(index.within(Bounds{-1, -1, 11, 0.2}), std::vector<Handle>{a});
  // The distances are 0.1 to the first line and 0.4 to the second, which is beyond the limit of
  // 0.3.
  EXPECT_EQ(index.pick(doc, {5, 0.1}, 0.3), a);
  EXPECT_EQ(index.pick(doc, {5, 0.25}, 0.3), b);   // equal distance: the later one
  EXPECT_EQ(index.pick(doc, {5, 5}, 0.3), hatch);  // inside the hatch, near nothing else
  EXPECT_EQ(index.pick(doc, {50, 50}, 0.3), std::nullopt);
  // The filter takes out the nearer lines, and the hatch is found because the point lies inside
  // it.
  EXPECT_EQ(index.pick(doc, {5, 0.1}, 0.3, [](const Entity& e) { return !e.is<Line>(); }), hatch);

  Entity moved = *doc.entity(a);
  moved.edit<Line>() = Line{{20, 20}, {25, 25}};
  // The index is changed directly, without a transaction, and takes the new geometry from the
  // pointer. A null pointer, as below, removes the entry.
  index.update(a, &moved);
  // queryBounded() leaves construction lines out, so the XLine is missing from this result.
  EXPECT_EQ(index.queryBounded(Bounds{21, 21, 22, 22}), std::vector<Handle>{a});
  index.update(a, nullptr);
  EXPECT_TRUE(index.queryBounded(Bounds{21, 21, 22, 22}).empty());
}

}  // namespace
}  // namespace tessaro::view2d
