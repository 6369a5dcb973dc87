// The window's spaces: the layout tabs, the drawing's edit space, and working in a layout's
// viewports (entered and left by double clicks on the sheet, their views kept as undoable
// changes of the viewport records).
#include "tessaro/app/ui/layout_tabs.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/base/i18n.h"
#include "tessaro/pointer/double_click.h"
#include "tessaro/view2d/sheet.h"

namespace tessaro::ui {

TESSARO_TRANSLATIONS(windowSpaces, {
                                       {"vista de la ventana", "viewport view"},
                                   });

void MainWindow::connectSpaces() {
  connect(view_, &view2d::View2DWidget::spaceChanged, this, [this] { spaceShown(); });
  connect(view_, &view2d::View2DWidget::activeViewportChanged, this, [this] { spaceShown(); });
  // Zooming and panning through an active viewport changes what the viewport shows: a change
  // of the drawing, undone with U and written with the file.
  view_->setOnViewportView([this](const Handle& handle, Point2 view, double scale) {
    const EntityPtr e = doc_.entity(handle);
    if (!e || !e->is<Viewport>()) return;
    Entity changed = *e;
    changed.edit<Viewport>().view = view;
    changed.edit<Viewport>().scale = scale;
    doc_.transact("vista de la ventana", [&](Transaction& tx) { tx.put(std::move(changed)); });
  });
  pointer_->controller().onDoubleClick = [this](const pointer::DoubleClickAction& action) {
    if (action.kind == pointer::DoubleClickAction::Kind::EmptySpace)
      emptySpaceDoubleClicked(action.p);
  };
}

void MainWindow::setSpace(const std::optional<std::string>& layout) {
  view_->setSpace(layout);
  spaceShown();
}

bool MainWindow::enterViewport(std::optional<Handle> viewport) {
  if (!view_->space()) return false;
  if (!view_->setActiveViewport(std::move(viewport))) return false;
  engine_->setSelection({});
  return true;
}

void MainWindow::emptySpaceDoubleClicked(Point2 p) {
  const std::optional<std::string>& layout = view_->space();
  if (!layout) return;
  if (const auto& active = view_->activeViewport()) {
    // Leaves the viewport when the point, taken through it, is off its rectangle.
    const EntityPtr e = doc_.entity(*active);
    if (!e || !e->is<Viewport>()) return;
    const Viewport& vp = e->get<Viewport>();
    const Point2 q = view2d::modelToSheet(vp, p);
    if (std::abs(q.x - vp.c.x) > vp.w / 2 || std::abs(q.y - vp.c.y) > vp.h / 2)
      enterViewport(std::nullopt);
    return;
  }
  if (const EntityPtr vp = view2d::viewportAt(doc_, *layout, p)) enterViewport(vp->handle);
}

void MainWindow::layoutsChanged() {
  tabs_->setLayouts(view2d::layoutNames(doc_));
  // A layout that went away while shown: back to the model.
  const std::optional<std::string>& space = view_->space();
  if (space && tabs_->spaceAt(tabs_->currentIndex()) == std::nullopt) setSpace(std::nullopt);
}

void MainWindow::spaceShown() {
  std::optional<std::string> space = view_->space();
  tabs_->showSpace(space);
  // The layout by its record's name, whatever letter case the view was given.
  if (space)
    if (auto named = tabs_->spaceAt(tabs_->currentIndex())) space = named;
  // New objects go where the user works: the layout's sheet, or the model through an
  // active viewport or in the model tab.
  doc_.setEditSpace(view_->activeViewport() ? std::nullopt : space);
}

}  // namespace tessaro::ui
