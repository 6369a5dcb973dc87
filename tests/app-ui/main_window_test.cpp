// The window as the program starts it: start-up, opening a drawing, the title, the status
// bar, ZOOM on the view, and the language following the settings.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <algorithm>

#include "qt_app.h"
#include "tessaro/app/ui/command_line_widget.h"
#include "tessaro/app/ui/view_bridge.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/base/i18n.h"
#include "tessaro/engine/numbers.h"

namespace tessaro::ui {
namespace {

const std::string kFlange = std::string(TESSARO_FIXTURES_DIR) + "/dxf/qcad/flange.dxf";

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() { testing::qtApp(); }
  ~MainWindowTest() override { setLanguage("es"); }

  bool historyHas(std::string_view start) const {
    const auto& h = window->engine().history();
    return std::any_of(h.begin(), h.end(), [&](const std::string& l) { return l.starts_with(start); });
  }
  void type(const char* text) {
    QTest::keyClicks(window->commandLine().input(), text);
    QTest::keyClick(window->commandLine().input(), Qt::Key_Return);
    QCoreApplication::processEvents();
  }

  SettingsStore settings;  // in memory
  std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(settings);
};

TEST_F(MainWindowTest, StartsWithTheGreetingAndTheStandardCommands) {
  EXPECT_EQ(window->engine().history().back(),
            "Tessaro. Escribe un comando (LINEA, CIRCULO, POL…) o AYUDA.");
  EXPECT_EQ(window->windowTitle(), "Dibujo1.dxf — Tessaro");
  ASSERT_NE(window->engine().resolve("Z"), nullptr);
  EXPECT_EQ(window->engine().resolve("Z")->name, "ZOOM");
}

TEST_F(MainWindowTest, TheUsersAliasProfileAndAliasesApply) {
  settings.update([](AppSettings& s) {
    s.aliasProfile = "en";
    s.userAliases = {{"ZZ", "ZOOM"}};
  });
  window = std::make_unique<MainWindow>(settings);
  ASSERT_NE(window->engine().resolve("ZZ"), nullptr);
  EXPECT_EQ(window->engine().resolve("ZZ")->name, "ZOOM");
  EXPECT_EQ(window->engine().resolve("Z")->name, "ZOOM");
}

TEST_F(MainWindowTest, OpeningPrintsTheReportAndNamesTheWindow) {
  ASSERT_TRUE(window->openPath(kFlange));
  EXPECT_TRUE(historyHas("Abierto flange.dxf ("));
  EXPECT_GT(window->drawing().entityCount(), 0u);
  EXPECT_EQ(window->windowTitle(), "flange.dxf — Tessaro");

  EXPECT_FALSE(window->openPath("/nonexistent/plano.dxf"));
  EXPECT_TRUE(historyHas("No se pudo abrir plano.dxf"));
  EXPECT_EQ(window->windowTitle(), "flange.dxf — Tessaro");
}

TEST_F(MainWindowTest, AnEditMarksTheTitleAsModified) {
  window->drawing().transact("Línea", [](Transaction& tx) { tx.add(Line{{0, 0}, {10, 5}}); });
  EXPECT_EQ(window->windowTitle(), "• Dibujo1.dxf — Tessaro");
  EXPECT_EQ(MainWindow::titleFor("a.dxf", false), "a.dxf — Tessaro");
}

TEST_F(MainWindowTest, ZoomTypedOnTheCommandLineMovesTheViewAndPreviousReturns) {
  window->resize(1000, 700);
  window->show();
  ASSERT_TRUE(window->openPath(kFlange));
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

TEST_F(MainWindowTest, TheStatusBarShowsTheCursorInWorldCoordinates) {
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

TEST_F(MainWindowTest, TheLanguageFollowsTheSettings) {
  settings.update([](AppSettings& s) { s.language = "en"; });
  EXPECT_EQ(window->menuBar()->actions().front()->text(), "&File");
  EXPECT_EQ(window->commandLine().promptLabel()->text(), "Command:");
  settings.update([](AppSettings& s) { s.language = "es"; });
  EXPECT_EQ(window->menuBar()->actions().front()->text(), "&Archivo");
}

}  // namespace
}  // namespace tessaro::ui
