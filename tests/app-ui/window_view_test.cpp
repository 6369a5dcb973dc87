// The shown window on an X display: ZOOM typed on the command line moves the view, the status
// bar follows the pointer.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "tessaro/app/ui/command_line_widget.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/app/ui/view_bridge.h"
#include "tessaro/engine/numbers.h"
#include "tessaro/testing/qt_app.h"

namespace tessaro::ui {
namespace {

const std::string kFlange = std::string(TESSARO_FIXTURES_DIR) + "/dxf/qcad/flange.dxf";

class ShownWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
      GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb)";
    testing::qtApp();
    window = std::make_unique<MainWindow>(settings);
  }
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
  const auto start = window->view().camera();
  type("z");
  type("s");
  type("2x");
  EXPECT_NEAR(window->view().camera().scale, start.scale * 2, 1e-9 * start.scale);
  type("z");
  type("p");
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
  const Point2 w = view.toWorld(at);
  ASSERT_TRUE(window->viewBridge().cursor().has_value());
  EXPECT_EQ(window->coordinates().text().toStdString(),
            formatNumber(w.x) + ", " + formatNumber(w.y));
}

}  // namespace
}  // namespace tessaro::ui
