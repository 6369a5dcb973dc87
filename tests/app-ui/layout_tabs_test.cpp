// The layout tabs below the view: "Modelo" and the drawing's layouts, picking one shows it
// and new objects go there, and the tabs follow the view, new drawings and the language.
#include <gtest/gtest.h>

#include <QTabBar>

#include "tessaro/app/ui/layout_tabs.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/base/i18n.h"
#include "tessaro/testing/qt_app.h"

namespace tessaro::ui {
namespace {

const std::string kFlange = std::string(TESSARO_FIXTURES_DIR) + "/dxf/qcad/flange.dxf";

std::vector<std::string> tabTexts(const QTabBar& tabs) {
  std::vector<std::string> out;
  for (int i = 0; i < tabs.count(); ++i) out.push_back(tabs.tabText(i).toStdString());
  return out;
}

class LayoutTabsTest : public ::testing::Test {
 protected:
  ~LayoutTabsTest() override { setLanguage("es"); }

  bool qt_ = (testing::qtApp(), true);  // before any widget
  SettingsStore settings;               // in memory
  std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(settings);
  LayoutTabs& tabs = window->layoutTabs();
};

TEST_F(LayoutTabsTest, ListTheDrawingsLayoutsAndPickingOneShowsIt) {
  EXPECT_EQ(tabTexts(tabs), std::vector<std::string>{"Modelo"});
  ASSERT_TRUE(window->openPath(kFlange));
  EXPECT_EQ(tabTexts(tabs), (std::vector<std::string>{"Modelo", "Layout", "Layout2"}));
  EXPECT_EQ(tabs.currentIndex(), 0);

  tabs.setCurrentIndex(2);  // as a click does
  EXPECT_EQ(window->view().space(), "Layout2");
  EXPECT_EQ(window->drawing().editSpace(), "Layout2");
  const auto line = window->drawing().transact("Línea", [](Transaction& tx) {
    return tx.add(Line{{0, 0}, {10, 0}});
  });
  ASSERT_TRUE(line->layout().has_value());
  EXPECT_EQ(line->layout()->str(), "Layout2");

  tabs.setCurrentIndex(0);
  EXPECT_FALSE(window->view().space().has_value());
  EXPECT_FALSE(window->drawing().editSpace().has_value());

  // The view switched by other means (a command): the tab follows, in any letter case.
  window->view().setSpace("layout");
  EXPECT_EQ(tabs.currentIndex(), 1);
  EXPECT_EQ(window->drawing().editSpace(), "Layout");  // the record's name
}

TEST_F(LayoutTabsTest, FollowNewDrawingsRemovedLayoutsAndTheLanguage) {
  ASSERT_TRUE(window->openPath(kFlange));
  window->setSpace("Layout2");
  // The shown layout's record goes: the view is back on the model.
  window->drawing().transact("x", [](Transaction& tx) {
    tx.setHeader([](Header& h) { h.layouts = nlohmann::json::array({{{"name", "Layout"}}}); });
  });
  EXPECT_EQ(tabTexts(tabs), (std::vector<std::string>{"Modelo", "Layout"}));
  EXPECT_FALSE(window->view().space().has_value());
  EXPECT_EQ(tabs.currentIndex(), 0);

  window->setSpace("Layout");
  window->drawing().setModified(false);
  window->newDrawing();
  EXPECT_EQ(tabTexts(tabs), std::vector<std::string>{"Modelo"});
  EXPECT_FALSE(window->drawing().editSpace().has_value());

  settings.update([](AppSettings& s) { s.language = "en"; });
  EXPECT_EQ(tabTexts(tabs), std::vector<std::string>{"Model"});
}

}  // namespace
}  // namespace tessaro::ui
