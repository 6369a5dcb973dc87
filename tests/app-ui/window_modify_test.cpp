// The shown window on an X display: objects chosen by a window of two clicks and moved with
// two clicks, the base point snapped to an end point.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "tessaro/app/ui/array_panel.h"
#include "tessaro/app/ui/command_line_widget.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/testing/qt_app.h"

namespace tessaro::ui {
namespace {

class WindowModifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
      GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb)";
    testing::qtApp();
    window = std::make_unique<MainWindow>(settings);
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void type(const char* text) {
    QTest::keyClicks(window->commandLine().input(), text);
    QTest::keyClick(window->commandLine().input(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  QPoint screen(Point2 world) { return window->view().toScreen(world).toPoint(); }
  void clickAt(QPoint p) {
    QTest::mouseMove(&window->view(), p);
    QTest::mouseClick(&window->view(), Qt::LeftButton, Qt::NoModifier, p);
    QCoreApplication::processEvents();
  }
  Handle add(Entity e) {
    return window->drawing()
        .transact("preparar", [&](Transaction& tx) { return tx.add(std::move(e)); })
        ->handle;
  }

  SettingsStore settings;  // in memory
  std::unique_ptr<MainWindow> window;
};

TEST_F(WindowModifyTest, AWindowOfThreeObjectsMovedByTwoSnappedClicks) {
  const Handle a = add(Entity(Line{{0, 0}, {40, 0}}));
  const Handle b = add(Entity(Circle{{20, 15}, 5}));
  const Handle c = add(Entity(Line{{0, 30}, {40, 30}}));
  const Handle target = add(Entity(Line{{100, 40}, {130, 40}}));
  type("z");
  type("e");
  view2d::View2DWidget& view = window->view();
  CommandEngine& engine = window->engine();

  // Left to right around the three, clear of everything: a window.
  clickAt(screen({-5, -8}));
  clickAt(screen({50, 36}));
  auto chosen = engine.selection();
  std::sort(chosen.begin(), chosen.end());
  std::vector<Handle> want{a, b, c};
  std::sort(want.begin(), want.end());
  ASSERT_EQ(chosen, want);

  type("desplaza");
  ASSERT_NE(engine.pendingRequest(), nullptr);
  EXPECT_EQ(engine.pendingRequest()->kind, RequestKind::Point);
  // A few pixels off the first line's start, and then off the far line's start: both clicks
  // snap onto the end points.
  clickAt(screen({0, 0}) + QPoint(3, -2));
  ASSERT_NE(engine.pendingRequest(), nullptr);
  const QPoint offTarget = screen({100, 40}) + QPoint(-2, 3);
  QTest::mouseMove(&view, offTarget);
  QCoreApplication::processEvents();
  // Before the click the moved copy is drawn where it would go.
  EXPECT_FALSE(window->pointer().controller().overlay().previewGeometry.empty());
  window->screen()->grabWindow(0).save(QString(TESSARO_BINARY_DIR) + "/window-move-preview.png");
  clickAt(offTarget);
  EXPECT_FALSE(engine.busy());

  const Drawing& doc = window->drawing();
  EXPECT_EQ(doc.entity(a)->get<Line>().a, (Point2{100, 40}));
  EXPECT_EQ(doc.entity(a)->get<Line>().b, (Point2{140, 40}));
  EXPECT_EQ(doc.entity(b)->get<Circle>().c, (Point2{120, 55}));
  EXPECT_EQ(doc.entity(c)->get<Line>().a, (Point2{100, 70}));
  EXPECT_EQ(doc.entity(target)->get<Line>().a, (Point2{100, 40}));
  // One step back puts them where they were.
  type("h");
  EXPECT_EQ(doc.entity(a)->get<Line>().a, (Point2{0, 0}));
}

TEST_F(WindowModifyTest, TheArrayDialogShowsBesideTheViewWithItsPreview) {
  const Handle a = add(Entity(Circle{{0, 0}, 2}));
  add(Entity(Line{{-10, -10}, {40, 30}}));
  type("z");
  type("e");
  window->engine().setSelection({a});
  type("matriz");
  QCoreApplication::processEvents();
  ArrayPanel& panel = window->arrayPanel();
  ASSERT_TRUE(panel.isVisible());
  QTest::mouseMove(&window->view(), screen({10, 10}));
  QCoreApplication::processEvents();
  EXPECT_EQ(window->pointer().controller().overlay().previewGeometry.size(), 11u);
  QTest::qWait(100);
  window->screen()->grabWindow(0).save(QString(TESSARO_BINARY_DIR) + "/window-array-dialog.png");
  QTest::mouseClick(panel.acceptButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(window->drawing().entityCount(), 13u);
}

}  // namespace
}  // namespace tessaro::ui
