// The 2D view widget: shows a drawing's model space through OpenGL with the text layer on
// top, follows the drawing's events, zooms with the wheel, pans with the middle button
// (double middle click: extents) and forwards pointer events to a handler (the pointer
// controller), which draws its overlay through the overlay hook.
#pragma once

#include <QOpenGLWidget>
#include <QPointF>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "tessaro/view2d/view_frame.h"

namespace tessaro::view2d {

struct ViewPointerEvent {
  Point2 world;  // the pointer in world coordinates
  QPointF css;   // in widget (CSS) pixels
  Qt::MouseButton button = Qt::NoButton;
  Qt::MouseButtons buttons;
  Qt::KeyboardModifiers modifiers;
};

// Receives the pointer events the view does not consume itself. Return true to stop the
// view's own handling (the wheel zoom).
class ViewInputHandler {
 public:
  virtual ~ViewInputHandler() = default;
  virtual void pointerPressed(const ViewPointerEvent&) {}
  virtual void pointerMoved(const ViewPointerEvent&) {}
  virtual void pointerReleased(const ViewPointerEvent&) {}
  virtual void pointerDoubleClicked(const ViewPointerEvent&) {}
  virtual bool wheelTurned(const ViewPointerEvent&, double) { return false; }
  virtual void pointerLeft() {}
};

class View2DWidget : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit View2DWidget(QWidget* parent = nullptr);
  ~View2DWidget() override;

  // The drawing shown (null: none). The widget never owns it; call with null before the
  // drawing goes away.
  void setDrawing(Drawing* doc);
  // The canvas setting ("auto" or "#rrggbb") with the theme, and the lineweight switch.
  void setBackground(const std::string& setting, bool darkTheme);
  void setLineweightDisplay(bool on);
  void setHighlight(std::vector<Handle> handles, Rgba rgba);
  void setOverlayHook(OverlayHook hook);
  void setInputHandler(ViewInputHandler* handler) { input_ = handler; }
  void setHoverText(std::optional<Handle> h);
  // Texts of the running command drawn last, and entities whose texts are not drawn.
  void setPreviewTexts(std::vector<Entity> texts);
  void setHiddenTexts(std::unordered_set<Handle> handles);

  // Why the view cannot draw (no OpenGL 3.3, shader failure); none when it works.
  const std::optional<std::string>& failure() const { return failure_; }

  // Camera operations (CSS pixels).
  void zoomExtents();
  void zoomWindow(Point2 a, Point2 b);
  bool zoomPrevious();
  void zoomBy(double factor, std::optional<QPointF> at = std::nullopt);
  void panPx(double dx, double dy);
  void markViewForPrevious();
  Point2 toWorld(QPointF css) const;
  QPointF toScreen(Point2 p) const;
  double pxToWorld() const;
  Bounds visibleBBox() const;
  render::Camera camera() const { return nav().camera(); }
  // The view (centre and scale) to keep and restore, e.g. per document tab.
  struct ViewState {
    double cx = 0, cy = 0, scale = 1;
  };
  ViewState viewState() const;
  void setViewState(const ViewState& state);

  // The scene (null before the GL context exists or without a drawing).
  Scene* scene();
  const SpatialIndex* index();

  // The current frame scaled onto a background-filled image at most maxWidth wide.
  QImage snapshot(int maxWidth = 1280);
  // Requests one frame (requests coalesce).
  void invalidate() { update(); }

 Q_SIGNALS:
  void viewChanged();

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  void buildFrame();
  ViewPointerEvent pointerEvent(QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                                Qt::KeyboardModifiers mods) const;
  void changed();
  ViewNavigator& nav() { return frame_ ? frame_->navigator() : nav_; }
  const ViewNavigator& nav() const { return frame_ ? frame_->navigator() : nav_; }

  Drawing* doc_ = nullptr;
  DisplayContext style_;
  std::unique_ptr<ViewFrame> frame_;
  ViewNavigator nav_;  // kept here so that camera calls work before the GL context exists
  OverlayHook overlay_;
  ViewInputHandler* input_ = nullptr;
  std::optional<std::string> failure_;
  std::vector<Handle> highlight_;
  Rgba highlightRgba_{79, 163, 255, 255};
  TextPlanOptions textOptions_;
  std::optional<QPointF> panFrom_;
  bool sized_ = false;
  bool glReady_ = false;
};

}  // namespace tessaro::view2d
