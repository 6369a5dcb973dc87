/*
 * Feeds the 2D view's pointer events to the command engine: a left press becomes a point in world
 * coordinates and a right press an enter. Moves only update cursor_ and the optional onCursor
 * callback.
 */
#include "tessaro/app/ui/view_bridge.h"

#include "tessaro/view2d/scene.h"

namespace tessaro::ui {

ViewBridge::ViewBridge(view2d::View2DWidget& view, CommandEngine& engine)
    : view_(view), engine_(engine) {
  view_.setInputHandler(this);
}

ViewBridge::~ViewBridge() {
  // Leaves the view no pointer to a destroyed bridge; the view must outlive it.
  view_.setInputHandler(nullptr);
}

Bounds ViewBridge::extents() const {
  // The scene exists once the view has its OpenGL context.
  auto& view = const_cast<view2d::View2DWidget&>(view_);
  const view2d::Scene* scene = view.scene();
  return scene ? scene->extents() : Bounds{};
}

void ViewBridge::pointerPressed(const view2d::ViewPointerEvent& e) {
  if (e.button == Qt::LeftButton) {
    const bool ctrl = e.modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    engine_.input(InputEvent::point(e.world, std::nullopt, ctrl));
  } else if (e.button == Qt::RightButton) {
    engine_.input(InputEvent::enter());
  }
}

void ViewBridge::pointerMoved(const view2d::ViewPointerEvent& e) {
  cursor_ = e.world;
  if (onCursor) onCursor(e.world);
}

}  // namespace tessaro::ui
