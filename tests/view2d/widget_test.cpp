// The widget under a real window system (Xvfb): frames, wheel zoom, middle-button pan and
// double click, the pointer events handed to the handler, drawings opened while shown,
// layouts with an active viewport and tiled views.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include <nlohmann/json.hpp>

#include "tessaro/dxf/reader.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/layout/text_box.h"
#include "tessaro/testing/qt_app.h"
#include "tessaro/view2d/view2d_widget.h"

namespace tessaro::view2d {
namespace {

struct Recorder : ViewInputHandler {
  std::vector<Point2> presses;
  int moves = 0;
  void pointerPressed(const ViewPointerEvent& e) override { presses.push_back(e.world); }
  void pointerMoved(const ViewPointerEvent&) override { ++moves; }
};

void send(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button,
          Qt::MouseButtons buttons, quint64 timestamp) {
  QMouseEvent e(type, at, w.mapToGlobal(at), button, buttons, Qt::NoModifier);
  e.setTimestamp(timestamp);
  QApplication::sendEvent(&w, &e);
}

TEST(View2DWidget, ShowsTheDrawingAndHandlesTheCamera) {
  testing::qtApp();
  Drawing doc;
  doc.transact("x", [](Transaction& tx) { tx.add(Line{{0, 0}, {100, 50}}); });
  View2DWidget view;
  view.resize(400, 200);
  view.setDrawing(&doc);
  Recorder input;
  view.setInputHandler(&input);
  int overlays = 0;
  view.setOverlayHook([&](OverlayBuilder& b) {
    ++overlays;
    b.square({50, 25}, 8, {255, 0, 0, 255}, true);
  });
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QImage frame = view.grabFramebuffer();
  ASSERT_FALSE(view.failure()) << *view.failure();
  ASSERT_NE(view.scene(), nullptr);
  EXPECT_GT(overlays, 0);
  // Zoomed to extents when it first got a size: the line's middle is in the middle.
  const QPointF mid = view.toScreen({50, 25});
  EXPECT_NEAR(mid.x(), 200, 1);
  EXPECT_NEAR(mid.y(), 100, 1);
  EXPECT_EQ(qRed(frame.pixel(int(mid.x()), int(mid.y()))), 255);  // the overlay square

  const double scale = view.camera().scale;
  QWheelEvent wheel(QPointF(100, 100), view.mapToGlobal(QPointF(100, 100)), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&view, &wheel);
  EXPECT_NEAR(view.camera().scale, scale * std::pow(1.0015, 120), 1e-9);

  const Point2 before = view.toWorld({10, 10});
  send(view, QEvent::MouseButtonPress, {10, 10}, Qt::MiddleButton, Qt::MiddleButton, 1000);
  send(view, QEvent::MouseMove, {30, 10}, Qt::NoButton, Qt::MiddleButton, 1010);
  send(view, QEvent::MouseButtonRelease, {30, 10}, Qt::MiddleButton, Qt::NoButton, 1020);
  EXPECT_NEAR(view.toWorld({30, 10}).x, before.x, 1e-9);  // the drawing followed the pointer

  send(view, QEvent::MouseButtonPress, {30, 10}, Qt::MiddleButton, Qt::MiddleButton, 2000);
  send(view, QEvent::MouseButtonRelease, {30, 10}, Qt::MiddleButton, Qt::NoButton, 2010);
  send(view, QEvent::MouseButtonPress, {30, 10}, Qt::MiddleButton, Qt::MiddleButton, 2200);
  EXPECT_NEAR(view.toScreen({50, 25}).x(), 200, 1);  // double middle click: extents again
  EXPECT_TRUE(view.zoomPrevious());

  send(view, QEvent::MouseButtonPress, {200, 100}, Qt::LeftButton, Qt::LeftButton, 3000);
  ASSERT_EQ(input.presses.size(), 1u);
  EXPECT_NEAR(input.presses[0].x, view.toWorld({200, 100}).x, 1e-9);
  EXPECT_TRUE(input.presses.size() == 1 && input.moves >= 1);

  const QImage shot = view.snapshot(200);
  EXPECT_EQ(shot.width(), 200);
  view.setDrawing(nullptr);
}

// The drawing's load event reaches the view outside its GL context (the file is read
// between frames); the view is drawn whole afterwards, dimension texts included, and shows
// the new drawing to its extents.
TEST(View2DWidget, ADrawingOpenedWhileShownIsDrawnWholeWithItsTexts) {
  testing::qtApp();
  Drawing doc;
  View2DWidget view;
  view.resize(640, 480);
  view.setDrawing(&doc);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.grabFramebuffer();
  ASSERT_FALSE(openDxfFile(doc, TESSARO_FIXTURES_DIR "/dxf/gdal/dimension.dxf").empty());
  const QImage frame = view.grabFramebuffer();
  ASSERT_NE(view.scene(), nullptr);
  EXPECT_FALSE(view.zoomPrevious());  // a load starts a new zoom history

  // Zoomed to the extents of the new drawing.
  const Bounds ext = view.scene()->extents();
  const Bounds shown = view.visibleBBox();
  EXPECT_TRUE(shown.minX <= ext.minX && shown.maxX >= ext.maxX && shown.minY <= ext.minY &&
              shown.maxY >= ext.maxY);
  EXPECT_LT(shown.maxX - shown.minX, 2 * (ext.maxX - ext.minX) + 1e-9);

  // Every dimension's text shows glyphs inside its box (the dimension line stops short of it).
  int dimensions = 0;
  for (const EntityPtr& e : doc.entities()) {
    if (!e->is<Dimension>()) continue;
    const RenderedEntity* r = view.scene()->rendered(e->handle);
    ASSERT_NE(r, nullptr);
    ASSERT_FALSE(r->texts.empty());
    const auto box = layout::entityTextBox(r->texts.front());
    ASSERT_TRUE(box);
    Bounds screen;
    for (const Point2 corner : {Point2{box->minX, box->minY}, Point2{box->maxX, box->minY},
                                Point2{box->maxX, box->maxY}, Point2{box->minX, box->maxY}}) {
      const QPointF p = view.toScreen(layout::boxPoint(*box, corner));
      geom::extend(screen, Point2{p.x(), p.y()});
    }
    int lit = 0;
    for (int y = int(screen.minY); y <= int(screen.maxY); ++y)
      for (int x = int(screen.minX); x <= int(screen.maxX); ++x)
        if (frame.rect().contains(x, y)) lit += qGray(frame.pixel(x, y)) > 120;
    EXPECT_GT(lit, 15) << "no text drawn for dimension " << e->handle;
    ++dimensions;
  }
  EXPECT_GE(dimensions, 3);
  view.setDrawing(nullptr);
}

struct LayoutDrawing {
  Drawing doc;
  Handle vp;
  LayoutDrawing() {
    doc.transact("x", [](Transaction& tx) {
      tx.setHeader([](Header& h) {
        h.layouts = nlohmann::json::array({{{"name", "Planta"}, {"w", 420}, {"h", 297}}});
      });
      tx.add(Line{{0, 0}, {10000, 5000}});
    });
    doc.setEditSpace("Planta");
    vp = doc.transact("x", [](Transaction& tx) {
      return tx.add(Viewport{{210, 148.5}, 300, 200, {5000, 2500}, 0.02, {}})->handle;
    });
    doc.setEditSpace(std::nullopt);
  }
};

TEST(View2DWidget, CameraChangesInAnActiveViewportAreHandedOnOnceTheyStop) {
  testing::qtApp();
  LayoutDrawing d;
  View2DWidget view;
  view.resize(600, 400);
  view.setDrawing(&d.doc);
  struct Commit {
    Handle vp;
    Point2 view;
    double scale;
  };
  std::vector<Commit> commits;
  view.setOnViewportView([&](const Handle& h, Point2 v, double s) {
    commits.push_back({h, v, s});
    // What the application does: one transaction with the new view.
    d.doc.transact("vista de la ventana", [&](Transaction& tx) {
      Entity e = *d.doc.entity(h);
      e.edit<Viewport>().view = v;
      e.edit<Viewport>().scale = s;
      tx.put(e);
    });
  });
  int spaceSignals = 0;
  QObject::connect(&view, &View2DWidget::spaceChanged, [&] { ++spaceSignals; });
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  view.setSpace(std::string("PLANTA"));
  EXPECT_EQ(spaceSignals, 1);
  ASSERT_EQ(view.space(), std::optional<std::string>("PLANTA"));
  // The sheet is shown whole: zoomed to its extents on the first visit.
  EXPECT_NEAR(view.toScreen({210, 148.5}).x(), 300, 1);
  ASSERT_FALSE(view.setActiveViewport(Handle("FFFF")));
  ASSERT_TRUE(view.setActiveViewport(d.vp));
  const QPointF centre = view.toScreen({5000, 2500});
  EXPECT_NEAR(centre.x(), 300, 1);  // the viewport's view sits at its centre
  const Point2 sheet = *view.toSheet(centre);
  EXPECT_NEAR(sheet.x, 210, 1e-6);  // the sheet point under it is the viewport's centre

  view.zoomBy(2, centre);
  view.zoomBy(2, centre);
  QTest::qWait(View2DWidget::kViewportCommitMs / 3);
  EXPECT_TRUE(commits.empty());  // still moving
  ASSERT_TRUE(QTest::qWaitFor([&] { return !commits.empty(); }, 3000));
  ASSERT_EQ(commits.size(), 1u);  // one commit for both steps
  EXPECT_EQ(commits[0].vp, d.vp);
  EXPECT_NEAR(commits[0].scale, 0.08, 1e-12);
  EXPECT_NEAR(commits[0].view.x, 5000, 1e-6);
  QTest::qWait(View2DWidget::kViewportCommitMs + 100);
  EXPECT_EQ(commits.size(), 1u);  // nothing more once the record matches the camera

  // Leaving before the time is up hands the view on at once.
  view.panPx(30, 0);
  view.setActiveViewport(std::nullopt);
  ASSERT_EQ(commits.size(), 2u);
  EXPECT_NEAR(commits[1].view.x, 5000 - 30 / (view.camera().scale * 0.08), 1e-6);
  EXPECT_EQ(d.doc.entity(d.vp)->get<Viewport>().view, commits[1].view);

  view.setSpace(std::nullopt);
  EXPECT_EQ(spaceSignals, 2);
  EXPECT_FALSE(view.toSheet(centre));
  view.setDrawing(nullptr);
}

TEST(View2DWidget, APressInAnotherTileActivatesItBeforeTheHandlerSeesIt) {
  testing::qtApp();
  Drawing doc;
  doc.transact("x", [](Transaction& tx) { tx.add(Line{{0, 0}, {100, 50}}); });
  View2DWidget view;
  view.resize(400, 200);
  view.setDrawing(&doc);
  Recorder input;
  view.setInputHandler(&input);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.setTiles({{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}, 1,
                std::vector<TileView>{{1000, 1000, 1}, {50, 25, 2}});
  EXPECT_EQ(view.activeTile(), 1u);
  send(view, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton, 1000);
  EXPECT_EQ(view.activeTile(), 0u);
  ASSERT_EQ(input.presses.size(), 1u);
  // The press lands at the centre of the first tile, which shows (1000, 1000).
  EXPECT_NEAR(input.presses[0].x, 1000, 1e-9);
  EXPECT_NEAR(input.presses[0].y, 1000, 1e-9);
  EXPECT_EQ(view.dxfViewports().size(), 2u);
  view.setDrawing(nullptr);
}

}  // namespace
}  // namespace tessaro::view2d
