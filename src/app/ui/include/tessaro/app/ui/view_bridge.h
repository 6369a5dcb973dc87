// Ties the 2D view widget to the engine: left clicks become points (Ctrl kept), a right
// click is Enter, the pointer's world position is the command line's cursor; and offers the
// view's camera operations to commands (ZOOM). In the window the pointer controller takes
// the pointer events over and reports the cursor through setCursor().
#pragma once

#include <functional>
#include <optional>

#include "tessaro/commands/view_camera.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/view2d/view2d_widget.h"

namespace tessaro::ui {

class ViewBridge final : public ViewCamera, public view2d::ViewInputHandler {
 public:
  ViewBridge(view2d::View2DWidget& view, CommandEngine& engine);
  ~ViewBridge() override;

  void zoomExtents() override { view_.zoomExtents(); }
  void zoomWindow(Point2 a, Point2 b) override { view_.zoomWindow(a, b); }
  bool zoomPrevious() override { return view_.zoomPrevious(); }
  void zoomBy(double factor) override { view_.zoomBy(factor); }
  Bounds extents() const override;
  Bounds visibleBBox() const override { return view_.visibleBBox(); }

  // The world point under the pointer while it is over the view.
  std::optional<Point2> cursor() const { return cursor_; }
  // Called with each new pointer position (world).
  std::function<void(Point2)> onCursor;
  // The pointer position as the pointer controller has it (snapped), or none off the view.
  void setCursor(std::optional<Point2> p) {
    cursor_ = p;
    if (p && onCursor) onCursor(*p);
  }

  void pointerPressed(const view2d::ViewPointerEvent& e) override;
  void pointerMoved(const view2d::ViewPointerEvent& e) override;
  void pointerLeft() override { cursor_.reset(); }

 private:
  view2d::View2DWidget& view_;
  CommandEngine& engine_;
  std::optional<Point2> cursor_;
};

}  // namespace tessaro::ui
