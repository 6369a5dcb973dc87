// The pointer in a real view widget, driven by synthetic mouse events.
#include "tessaro/pointer/qt/view_pointer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "tessaro/base/scheduler.h"
#include "tessaro/commands/draw_commands.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/testing/qt_app.h"

namespace tessaro::pointer {
namespace {

TEST(ViewPointer, SecondPointClickedNearAnEndSnapsExactlyOntoIt) {
  testing::qtApp();
  Drawing doc;
  ManualScheduler clock;
  CommandEngine engine(doc, clock);
  for (auto& def : drawCommands()) engine.registerCommand(std::move(def));
  const Handle target = doc.transact("línea",
                                     [](Transaction& tx) {
                                       return tx.add(Line{{0, 0}, {100, 0}});
                                     })
                            ->handle;

  view2d::View2DWidget view;
  view.resize(800, 600);
  view.setDrawing(&doc);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.zoomWindow({-50, -100}, {150, 100});
  QApplication::processEvents();
  ViewPointer pointer(view, engine, doc, clock);

  engine.run("LINE");
  auto at = [&](Point2 world, QPoint offset = {}) {
    const QPointF s = view.toScreen(world);
    return QPoint(int(std::lround(s.x())), int(std::lround(s.y()))) + offset;
  };
  QTest::mouseMove(&view, at({20, 60}));
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at({20, 60}));
  // A few pixels off the line's end.
  QTest::mouseMove(&view, at({100, 0}, {4, -3}));
  // The snap's name shows beside the cursor.
  bool tip = false;
  for (QLabel* label : view.findChildren<QLabel*>())
    tip = tip || (label->isVisible() && label->text() == QString("Punto final"));
  EXPECT_TRUE(tip);
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at({100, 0}, {4, -3}));
  QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, at({60, -60}));  // Enter ends LINE
  ASSERT_FALSE(engine.state().command);

  const auto all = doc.entities();
  ASSERT_EQ(all.size(), 2u);
  const Entity& drawn = all[0]->handle == target ? *all[1] : *all[0];
  ASSERT_TRUE(drawn.is<Line>());
  EXPECT_EQ(drawn.get<Line>().b, (Point2{100, 0}));
}

}  // namespace
}  // namespace tessaro::pointer
