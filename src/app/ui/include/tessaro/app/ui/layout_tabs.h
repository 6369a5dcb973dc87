// The tabs below the view: "Modelo" first, then the drawing's layouts in their order. Picking
// a tab asks for that space; the window shows it and selects the tab of whatever space the
// view ends up showing.
#pragma once

#include <QTabBar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaro::ui {

class LayoutTabs : public QTabBar {
  Q_OBJECT

 public:
  explicit LayoutTabs(QWidget* parent = nullptr);

  // The layouts after "Modelo"; the tabs are rebuilt only when the list changed. The
  // selection stays on the same space when it is still there, else goes to the model.
  void setLayouts(const std::vector<std::string>& names);
  const std::vector<std::string>& layouts() const { return layouts_; }
  // Selects the tab of a space (none: the model; names compared without case) without
  // reporting a choice.
  void showSpace(const std::optional<std::string>& layout);
  // The space of a tab: none for the model.
  std::optional<std::string> spaceAt(int index) const;
  // The model tab's text in the current language.
  void retranslate();

  // Called when the user picks a tab, with its space.
  std::function<void(const std::optional<std::string>&)> onChosen;

 private:
  std::vector<std::string> layouts_;
  bool quiet_ = false;
};

}  // namespace tessaro::ui
