// The array dialog beside the view: it shows while ARRAY asks for it, sends every change to
// the engine and finishes the request.
#include "tessaro/app/ui/array_panel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "tessaro/base/scheduler.h"
#include "tessaro/commands/modify_commands.h"
#include "tessaro/core/drawing.h"
#include "tessaro/testing/qt_app.h"

namespace tessaro::ui {
namespace {

// Drives a real ArrayPanel and a CommandEngine over a drawing that holds one square. Each test
// builds the panel first, selects the square and runs ARRAY, so the panel is there when the
// request arrives. Edits go through the panel's own boxes and buttons, while results are read from
// the engine's pending request, its history and the drawing. The modify defaults outlive a
// fixture, so they are reset before the commands are registered; otherwise one test's array values
// would show up in the next.
class ArrayPanelTest : public ::testing::Test {
 protected:
  ArrayPanelTest() {
    testing::qtApp();
    modifyDefaults() = ModifyDefaults{};
    for (auto& def : modifyCommands()) engine.registerCommand(def);
    engine.setRelativeByDefault(false);
    square =
        doc.transact(
               "preparar",
               [](Transaction& tx) {
                 return tx.add(LwPolyline{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true, 0});
               })
            ->handle;
  }
  std::size_t polylines() const {
    std::size_t n = 0;
    for (const auto& e : doc.entities()) n += e->is<LwPolyline>();
    return n;
  }

  Drawing doc;
  ManualScheduler clock;
  // The engine is built on doc and clock, so both stay declared above it: they are constructed
  // first and destroyed last.
  CommandEngine engine{doc, clock};
  Handle square;
};

TEST_F(ArrayPanelTest, ShowsTheRequestAndSendsItsChanges) {
  ArrayPanel panel(engine);
  bool shown = false;
  panel.onShown = [&](bool on) { shown = on; };
  EXPECT_FALSE(shown);
  engine.setSelection({square});
  engine.run("ARRAY");
  EXPECT_TRUE(shown);
  EXPECT_EQ(panel.kindBox()->currentIndex(), 0);
  EXPECT_EQ(panel.rowsBox()->value(), 3);
  EXPECT_EQ(panel.colsBox()->value(), 4);
  panel.rowsBox()->setValue(1);
  panel.colsBox()->setValue(2);
  // The engine has the edited value: its preview shows one copy.
  const InputRequest* r = engine.pendingRequest();
  ASSERT_NE(r, nullptr);
  // A 1 × 2 array has two cells and the square already fills one, so the preview holds a single
  // geometry.
  EXPECT_EQ(r->preview(Point3{0, 0, 0}).geometry.size(), 1u);
  QTest::mouseClick(panel.acceptButton(), Qt::LeftButton);
  EXPECT_FALSE(engine.busy());
  EXPECT_FALSE(shown);
  EXPECT_EQ(engine.history().back(), "Matriz de 1 × 2 creada.");
  EXPECT_EQ(polylines(), 2u);
}

TEST_F(ArrayPanelTest, PickingTheCentreReopensItWithThePoint) {
  ArrayPanel panel(engine);
  engine.setSelection({square});
  engine.run("ARRAY");
  panel.kindBox()->setCurrentIndex(1);
  panel.countBox()->setValue(4);
  QTest::mouseClick(panel.centreButton(), Qt::LeftButton);
  ASSERT_NE(engine.pendingRequest(), nullptr);
  EXPECT_EQ(engine.pendingRequest()->kind, RequestKind::Point);
  // The point answers the Point request, after which the command asks with its dialog again; the
  // kind and count set earlier must survive that round trip.
  engine.input(InputEvent::point({10, 0}));
  ASSERT_NE(engine.pendingRequest(), nullptr);
  EXPECT_EQ(engine.pendingRequest()->kind, RequestKind::Dialog);
  EXPECT_EQ(panel.kindBox()->currentIndex(), 1);
  EXPECT_EQ(panel.countBox()->value(), 4);
  QTest::mouseClick(panel.acceptButton(), Qt::LeftButton);
  EXPECT_EQ(engine.history().back(), "Matriz polar de 4 elementos creada.");
  EXPECT_EQ(modifyDefaults().array.center, (Point2{10, 0}));
}

}  // namespace
}  // namespace tessaro::ui
