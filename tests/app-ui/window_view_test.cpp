// The shown window on an X display: ZOOM typed on the command line moves the view, the status
// bar follows the pointer.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "fixture_drawings.h"
#include "scripted_dialogs.h"
#include "tessaro/app/ui/command_line_widget.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/app/ui/view_bridge.h"
#include "tessaro/engine/numbers.h"
#include "tessaro/testing/qt_app.h"
#include "tessaro/view2d/sheet.h"

namespace tessaro::ui {
namespace {

// Makes the window but does not show it: each test sets the size and shows it, since the camera
// and the pixel positions depend on the view's size. Without an X display SetUp skips, the window
// stays null and the test body is not run.
class ShownWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
      GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb)";
    testing::qtApp();
    window = std::make_unique<MainWindow>(settings);
  }
  // Sends real key events to the input box, so what is typed takes the same way as a user's text,
  // ending with Return.
  void type(const char* text) {
    QTest::keyClicks(window->commandLine().input(), text);
    QTest::keyClick(window->commandLine().input(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }

  SettingsStore settings;  // in memory
  std::unique_ptr<MainWindow> window;
};

TEST_F(ShownWindowTest, ZoomTypedOnTheCommandLineMovesTheViewAndPreviousReturns) {
  window->resize(1000, 700);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(window->openPath(kFlange));
  QCoreApplication::processEvents();
  // A copy, not a reference, so it still holds the first camera after the zooms.
  const auto start = window->view().camera();
  type("z");
  type("s");
  type("2x");
  // The tolerance is relative to the starting scale, so the check is equally strict however large
  // the drawing is.
  EXPECT_NEAR(window->view().camera().scale, start.scale * 2, 1e-9 * start.scale);
  type("z");
  type("p");
  // Held to almost exact equality, tighter than the check above: the earlier view should come back
  // as it was and not be worked out again by halving.
  EXPECT_DOUBLE_EQ(window->view().camera().scale, start.scale);
  EXPECT_FALSE(window->engine().busy());
}

TEST_F(ShownWindowTest, TheStatusBarShowsTheCursorInWorldCoordinates) {
  window->resize(1000, 700);
  window->show();
  view2d::View2DWidget& view = window->view();
  const QPoint at(view.width() / 2, view.height() / 2);
  QTest::mouseMove(&view, at);
  QCoreApplication::processEvents();
  // Converted from the same whole pixel the mouse was moved to, and formatted below with
  // formatNumber, so both texts round alike.
  const Point2 w = view.toWorld(at);
  ASSERT_TRUE(window->viewBridge().cursor().has_value());
  EXPECT_EQ(window->coordinates().text().toStdString(),
            formatNumber(w.x) + ", " + formatNumber(w.y));
}

// Enters a viewport by double click, zooms the model inside it, leaves by double click on the bare
// sheet, and then undoes the new view as a single step.
TEST_F(ShownWindowTest, ADoubleClickOnTheSheetWorksThroughAViewportWhoseNewViewIsUndoable) {
  window->resize(1000, 700);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(window->openPath(kFlange));
  window->setSpace("Layout");
  QCoreApplication::processEvents();
  view2d::View2DWidget& view = window->view();
  const auto viewports = view2d::layoutViewports(window->drawing(), "Layout");
  ASSERT_FALSE(viewports.empty());
  const Viewport before = viewports[0]->get<Viewport>();
  // The viewport found at that point need not be viewports[0] if several overlap, so everything
  // after this goes by target. It also serves as the state before the zoom: the comparisons below
  // count on an edit giving the drawing a new entity and leaving this one unchanged.
  const EntityPtr target = view2d::viewportAt(window->drawing(), "Layout", before.c);
  ASSERT_NE(target, nullptr);
  auto screen = [&](Point2 p) { return view.toScreen(p).toPoint(); };

  QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, screen(before.c));
  ASSERT_EQ(view.activeViewport(), target->handle);
  // An empty edit space means the model; once the viewport is left it is "Layout" again.
  EXPECT_FALSE(window->drawing().editSpace().has_value()) << "new objects go to the model";

  type("z");
  type("s");
  type("2x");
  // A sheet corner, off every viewport, seen through the active one: leaves it.
  const Point2 corner = view2d::sheetToModel(target->get<Viewport>(), {1, 1});
  QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, screen(corner));
  EXPECT_FALSE(view.activeViewport().has_value());
  EXPECT_EQ(window->drawing().editSpace(), "Layout");
  const Viewport zoomed = window->drawing().entity(target->handle)->get<Viewport>();
  // The zoom is kept in the viewport's own scale, which is what makes it part of the drawing,
  // marks it modified and lets it be undone.
  EXPECT_NEAR(zoomed.scale, target->get<Viewport>().scale * 2, 1e-9 * zoomed.scale);
  EXPECT_TRUE(window->modified());
  // undo() returns the label of the step it took back, so this both performs the undo and checks
  // which step it was.
  ASSERT_EQ(window->drawing().undo(), "vista de la ventana");
  EXPECT_EQ(window->drawing().entity(target->handle)->get<Viewport>(), target->get<Viewport>());
}

TEST_F(ShownWindowTest, TiledModelViewsAreSavedWithTheDrawingAndComeBackOnOpening) {
  window->resize(1000, 700);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(window->openPath(kFlange));
  QCoreApplication::processEvents();
  // Two halves side by side, with the second, the right one, active.
  window->view().setTiles({{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}, 1);
  ASSERT_EQ(window->view().tileViews().size(), 2u);
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/tiles.dxf";
  auto dialogs = std::make_unique<ScriptedDialogs>();
  // Set before the dialogs are handed over, as the pointer is empty after the move.
  dialogs->saveAnswer = path;
  window->setDialogs(std::move(dialogs));
  ASSERT_TRUE(window->save(true));

  // Clears the tiling first; otherwise the two tiles found after opening could be left over from
  // before the save.
  window->newDrawing();
  EXPECT_LT(window->view().tileViews().size(), 2u) << "one view again";
  ASSERT_TRUE(window->openPath(path));
  QCoreApplication::processEvents();
  const auto tiles = window->view().tileViews();
  ASSERT_EQ(tiles.size(), 2u);
  // The right half was index 1 when saved and is index 0 now, so the tile starting at 0.5 is
  // expected first.
  EXPECT_EQ(window->view().activeTile(), 0u);  // the saved active tile comes first
  EXPECT_NEAR(tiles[0].x, 0.5, 1e-9);
}

}  // namespace
}  // namespace tessaro::ui
