// The window as the program starts it, not shown (the OpenGL view needs a display): start-up,
// opening a drawing, the title, and the language following the settings.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenuBar>
#include <algorithm>

#include "fixture_drawings.h"
#include "tessaro/app/ui/command_line_widget.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/base/i18n.h"
#include "tessaro/testing/qt_app.h"

namespace tessaro::ui {
namespace {

// Builds the main window on in-memory settings without showing it, and checks its history, title,
// menu and drawing after each step. Settings changes are made through the store and must reach a
// living window, except for the alias test, which builds a second window from the changed
// settings. The language is shared beyond the window, so the destructor puts Spanish back for the
// tests that follow.
class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() = default;
  ~MainWindowTest() override { setLanguage("es"); }

  // Compares only the start of each entry, because the rest of a report depends on the file or on
  // the system's error text.
  bool historyHas(std::string_view start) const {
    const auto& h = window->engine().history();
    return std::any_of(h.begin(), h.end(),
                       [&](const std::string& l) { return l.starts_with(start); });
  }

  bool qt_ = (testing::qtApp(), true);  // before any widget
  // Declared before window so that the store is still alive when the window is destroyed.
  SettingsStore settings;               // in memory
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
  // The new window is complete before the old one is destroyed, so for a moment both use the same
  // settings.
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

  // A failed open returns false and leaves the title on the drawing opened before.
  EXPECT_FALSE(window->openPath("/nonexistent/plano.dxf"));
  EXPECT_TRUE(historyHas("No se pudo abrir plano.dxf"));
  EXPECT_EQ(window->windowTitle(), "flange.dxf — Tessaro");
}

TEST_F(MainWindowTest, AnEditMarksTheTitleAsModified) {
  window->drawing().transact("Línea", [](Transaction& tx) { tx.add(Line{{0, 0}, {10, 5}}); });
  EXPECT_EQ(window->windowTitle(), "• Dibujo1.dxf — Tessaro");
  EXPECT_EQ(MainWindow::titleFor("a.dxf", false), "a.dxf — Tessaro");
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
