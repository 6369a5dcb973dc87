// Connects a PointerController to the 2D view widget: the widget's pointer events and the
// drafting keys go to the controller, the controller's overlay is drawn through the view's
// overlay hook, and picking uses the view's spatial index.
#pragma once

#include <QLabel>
#include <QMenu>
#include <QObject>
#include <array>
#include <memory>

#include "tessaro/pointer/controller.h"
#include "tessaro/view2d/view2d_widget.h"

namespace tessaro::pointer {

class ViewPointer : public QObject, public view2d::ViewInputHandler {
  Q_OBJECT

 public:
  ViewPointer(view2d::View2DWidget& view, CommandEngine& engine, Drawing& doc,
              Scheduler& scheduler);
  ~ViewPointer() override;

  PointerController& controller() { return *controller_; }
  // Each new pointer position (world, as snapped), and none when the pointer leaves the view.
  std::function<void(std::optional<Point2>)> onCursor;

  void pointerPressed(const view2d::ViewPointerEvent& e) override;
  void pointerMoved(const view2d::ViewPointerEvent& e) override;
  void pointerReleased(const view2d::ViewPointerEvent& e) override;
  void pointerDoubleClicked(const view2d::ViewPointerEvent& e) override;
  void pointerLeft() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void syncCamera();
  void changed();
  void draw(view2d::OverlayBuilder& out) const;
  void placeTexts();
  void syncGripMenu();

  view2d::View2DWidget& view_;
  Drawing& doc_;
  std::unique_ptr<PointerController> controller_;
  std::function<void()> unsubscribe_;
  // The tooltip and the dynamic input readout, over the view.
  std::array<QLabel*, 2> labels_{};
  // The hovered grip's menu, drawn inside the view so that the pointer keeps moving over
  // the view (the controller closes it when the pointer leaves its area).
  QMenu* gripMenu_ = nullptr;
};

}  // namespace tessaro::pointer
