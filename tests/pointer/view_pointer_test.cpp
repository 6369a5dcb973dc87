// The pointer in a real view widget, driven by synthetic mouse events.
#include "tessaro/pointer/qt/view_pointer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "tessaro/base/scheduler.h"
#include "tessaro/commands/draw_commands.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/testing/qt_app.h"

namespace tessaro::pointer {
namespace {

// A drawing shown in a view of 800 × 600 pixels over x −50 … 150.
class ShownView : public ::testing::Test {
 protected:
  // The size is set before the zoom, since the mapping to pixels depends on it. If the window is
  // never exposed, the failed assertion keeps the test body from running. Pending events are
  // handled last, so that positions read by the tests are settled.
  void SetUp() override {
    view.resize(800, 600);
    view.setDrawing(&doc);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.zoomWindow({-50, -100}, {150, 100});
    QApplication::processEvents();
  }
  template <class T>
  Handle add(T data) {
    return doc.transact("añadir", [&](Transaction& tx) { return tx.add(std::move(data)); })->handle;
  }

  QApplication& qt = testing::qtApp();  // before any widget
  Drawing doc;
  ManualScheduler clock;
  CommandEngine engine{doc, clock};
  // Declared last and so destroyed first, while the drawing it points to still exists.
  view2d::View2DWidget view;
};

TEST_F(ShownView, SecondPointClickedNearAnEndSnapsExactlyOntoIt) {
  for (auto& def : drawCommands()) engine.registerCommand(std::move(def));
  // The handle is kept to tell this line from the one drawn below.
  const Handle target = add(Line{{0, 0}, {100, 0}});
  ViewPointer pointer(view, engine, doc, clock);

  engine.run("LINE");
  // Mouse events take whole pixels, so a world point is rounded and a plain click would miss it by
  // a fraction.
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
  // The view may own other labels, so only a visible one with the snap's name counts.
  for (QLabel* label : view.findChildren<QLabel*>())
    tip = tip || (label->isVisible() && label->text() == QString("Punto final"));
  EXPECT_TRUE(tip);
  QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at({100, 0}, {4, -3}));
  QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, at({60, -60}));  // Enter ends LINE
  ASSERT_FALSE(engine.state().command);

  const auto all = doc.entities();
  ASSERT_EQ(all.size(), 2u);
  // Picks the new line by handle and assumes nothing about the order of the entities.
  const Entity& drawn = all[0]->handle == target ? *all[1] : *all[0];
  ASSERT_TRUE(drawn.is<Line>());
  // Compared without tolerance: a click 5 pixels off can give exactly (100, 0) only through the
  // snap.
  EXPECT_EQ(drawn.get<Line>().b, (Point2{100, 0}));
}

TEST_F(ShownView, HoveredPolylineGripShowsItsMenu) {
  const Handle h = add(LwPolyline{{{0, 0, 0}, {50, 0, 0}, {50, 50, 0}}, false, 0});
  ViewPointer pointer(view, engine, doc, clock);
  engine.setSelection({h});

  const QPointF g = view.toScreen({50, 0});
  // Vertex 1, pointed at 2 pixels off its centre.
  const QPoint grip(int(std::lround(g.x())) + 2, int(std::lround(g.y())) + 2);
  QTest::mouseMove(&view, grip);
  QMenu* menu = view.findChild<QMenu*>();
  ASSERT_TRUE(menu);
  // Hovering alone doesn't open the menu; it waits for the delay, which the manual clock passes at
  // once.
  EXPECT_FALSE(menu->isVisible());
  clock.advance(PointerController::kGripMenuMs);
  ASSERT_TRUE(menu->isVisible());
  QStringList labels;
  for (QAction* a : menu->actions()) labels << a->text();
  EXPECT_EQ(labels, (QStringList{"Estirar vértice", "Añadir vértice", "Quitar vértice"}));
  // Clicked like a user does: the menu hides itself before the entry is triggered.
  QAction* remove = menu->actions()[2];
  QTest::mouseMove(menu, menu->actionGeometry(remove).center());
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(remove).center());
  EXPECT_FALSE(menu->isVisible());
  // The entry must still know its grip after the menu has hidden: three vertices become two.
  EXPECT_EQ(doc.entity(h)->get<LwPolyline>().vertices.size(), 2u);
}

}  // namespace
}  // namespace tessaro::pointer
