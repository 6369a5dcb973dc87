// The pointer in a real view widget, driven by synthetic mouse events.
#include "tessaro/pointer/qt/view_pointer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/command_engine.h"

namespace tessaro::pointer {
namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "pointer_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication instance(argc, argv);
  return instance;
}

TEST(ViewPointer, SecondPointClickedNearAnEndSnapsExactlyOntoIt) {
  app();
  Drawing doc;
  ManualScheduler clock;
  CommandEngine engine(doc, clock);
  // A two-point line command.
  engine.registerCommand(
      CommandDef{"TWOPOINTS", "TWOPOINTS", [](CommandContext& ctx) -> Task<void> {
                   auto a = co_await ctx.getPoint("Precise primer punto:");
                   if (!a.hasValue()) co_return;
                   auto b = co_await ctx.getPoint("Precise siguiente punto:",
                                                  {.base = Point3{a.value().x, a.value().y, 0}});
                   if (!b.hasValue()) co_return;
                   ctx.doc().transact("línea", [&](UcsTransaction& tx) {
                     tx.add(Line{a.value(), b.value()});
                   });
                 }});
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

  engine.run("TWOPOINTS");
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
  ASSERT_FALSE(engine.state().command);

  const auto all = doc.entities();
  ASSERT_EQ(all.size(), 2u);
  const Entity& drawn = all[0]->handle == target ? *all[1] : *all[0];
  ASSERT_TRUE(drawn.is<Line>());
  EXPECT_EQ(drawn.get<Line>().b, (Point2{100, 0}));
}

}  // namespace
}  // namespace tessaro::pointer
