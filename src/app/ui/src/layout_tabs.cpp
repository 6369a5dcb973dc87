/*
 * Shows model space and the drawing's layouts as a tab bar. Tab 0 is the model and tab i + 1 is
 * layouts_[i]; outside, a space is a layout name, or nullopt for the model. quiet_ is set while
 * setLayouts() or showSpace() moves the tabs, so that onChosen is not called for their changes.
 */
#include "tessaro/app/ui/layout_tabs.h"

#include "tessaro/base/i18n.h"
#include "tessaro/core/text_case.h"

namespace tessaro::ui {

TESSARO_TRANSLATIONS(layoutTabs, {
                                     {"Modelo", "Model"},
                                 });

LayoutTabs::LayoutTabs(QWidget* parent) : QTabBar(parent) {
  setObjectName("layoutTabs");
  setShape(QTabBar::RoundedSouth);
  setDocumentMode(true);
  setExpanding(false);
  setDrawBase(false);
  setFocusPolicy(Qt::NoFocus);  // keys stay with the command line
  addTab(QString::fromStdString(t("Modelo")));
  connect(this, &QTabBar::currentChanged, this, [this](int index) {
    if (!quiet_ && index >= 0 && onChosen) onChosen(spaceAt(index));
  });
}

void LayoutTabs::setLayouts(const std::vector<std::string>& names) {
  if (names == layouts_) return;
  // Remembered by name, since positions may shift when the tabs are rebuilt.
  const std::optional<std::string> shown = spaceAt(currentIndex());
  quiet_ = true;
  while (count() > 1) removeTab(count() - 1);
  layouts_ = names;
  for (const auto& name : layouts_) addTab(QString::fromStdString(name));
  quiet_ = false;
  showSpace(shown);
}

// Names match regardless of case. A layout that is not in the list leaves the index at 0, so the
// model tab is shown.
void LayoutTabs::showSpace(const std::optional<std::string>& layout) {
  int index = 0;
  if (layout) {
    const std::string key = upperName(*layout);
    for (std::size_t i = 0; i < layouts_.size(); ++i)
      if (upperName(layouts_[i]) == key) index = static_cast<int>(i) + 1;
  }
  quiet_ = true;
  setCurrentIndex(index);
  quiet_ = false;
}

std::optional<std::string> LayoutTabs::spaceAt(int index) const {
  // Covers -1, which Qt gives when no tab is current, as well as the model's 0.
  if (index <= 0 || index > static_cast<int>(layouts_.size())) return std::nullopt;
  return layouts_[static_cast<std::size_t>(index) - 1];
}

void LayoutTabs::retranslate() {
  setTabText(0, QString::fromStdString(t("Modelo")));
}

}  // namespace tessaro::ui
