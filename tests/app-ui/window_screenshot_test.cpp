// The real window on an X display with a drawing open: screenshots of the screen where it
// stands, written to the build folder: the model fills the drawing area, and a layout tab
// clicked shows its sheet.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <set>

#include "tessaro/app/ui/layout_tabs.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/testing/qt_app.h"
#include "tessaro/view2d/display_style.h"

namespace tessaro::ui {
namespace {

// Reads the pixels from the screen and not from the widget, so it also catches a view that renders
// correctly but never reaches the display.
TEST(WindowScreenshot, AnOpenedDrawingFillsTheDrawingArea) {
  if (qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
    GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb)";
  testing::qtApp();
  SettingsStore settings;
  MainWindow window(settings);
  window.move(0, 0);
  window.resize(1400, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(window.openPath(std::string(TESSARO_FIXTURES_DIR) + "/dxf/qcad/flange.dxf"));
  // Leaves time for the opened drawing to be painted before the screen is grabbed.
  QTest::qWait(300);

  // What the screen shows, as a person would see it.
  QScreen* screen = window.screen();
  // Window id 0 takes the whole screen, so the shot must be cropped to the view further down.
  const QPixmap shot = screen->grabWindow(0);
  ASSERT_FALSE(shot.isNull());
  shot.save(QString(TESSARO_BINARY_DIR) + "/window-screenshot.png");

  // The streamed part is evaluated only when the assertion fails, so the optional is dereferenced
  // only when it holds a value.
  ASSERT_FALSE(window.view().failure().has_value()) << *window.view().failure();
  const QWidget& view = window.view();
  // The view's rectangle in global coordinates, used directly as pixel positions in the shot. This
  // relies on the screen starting at (0, 0) with one image pixel per logical unit.
  const QRect area(view.mapToGlobal(QPoint(0, 0)), view.size());
  const QImage image = shot.copy(area).toImage();
  std::size_t drawn = 0;
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) {
      // Drops the alpha byte, so the value compares with the plain RGB canvas colour.
      const QRgb c = image.pixel(x, y) & 0xFFFFFF;
      if (c != view2d::kDarkCanvas) ++drawn;
      colours.insert(c);
    }
  // Every second pixel is read both ways. An 800 by 600 view gives 400 * 300 = 120000 samples, so
  // more than 1200 and fewer than 108000 must differ from the canvas.
  const std::size_t samples = static_cast<std::size_t>(image.width() / 2) * (image.height() / 2);
  EXPECT_GT(drawn, samples / 100) << "drawing area nearly empty";
  EXPECT_LT(drawn, samples * 9 / 10) << "drawing area not showing the canvas";
  EXPECT_GT(colours.size(), 3u);
}

// Goes through a real click on the tab, then checks both the space the view reports and what is
// seen on the screen.
TEST(WindowScreenshot, ALayoutTabShowsTheSheet) {
  if (qEnvironmentVariable("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
    GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb)";
  testing::qtApp();
  SettingsStore settings;
  MainWindow window(settings);
  window.move(0, 0);
  window.resize(1400, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(window.openPath(std::string(TESSARO_FIXTURES_DIR) + "/dxf/qcad/flange.dxf"));
  LayoutTabs& tabs = window.layoutTabs();
  // The click below goes to index 1, so the fixture's tabs are checked first.
  ASSERT_EQ(tabs.count(), 3);
  ASSERT_TRUE(tabs.isVisible());
  // Clicked as a person does.
  QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(1).center());
  EXPECT_EQ(window.view().space(), "Layout");
  QTest::qWait(300);

  const QPixmap shot = window.screen()->grabWindow(0);
  ASSERT_FALSE(shot.isNull());
  shot.save(QString(TESSARO_BINARY_DIR) + "/window-layout-screenshot.png");
  const QWidget& view = window.view();
  const QImage image = shot.copy(QRect(view.mapToGlobal(QPoint(0, 0)), view.size())).toImage();
  std::size_t sheet = 0, samples = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2, ++samples)
      if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) ++sheet;
  // Only pure white counts as sheet, so the limit of a fifth leaves room for the surroundings, the
  // lines drawn and their smoothed edges.
  EXPECT_GT(sheet, samples / 5) << "the white sheet should fill much of the view";
}

}  // namespace
}  // namespace tessaro::ui
