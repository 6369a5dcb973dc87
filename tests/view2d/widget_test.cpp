// The widget under a real window system (Xvfb): frames, wheel zoom, middle-button pan and
// double click, and the pointer events handed to the handler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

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

}  // namespace
}  // namespace tessaro::view2d
