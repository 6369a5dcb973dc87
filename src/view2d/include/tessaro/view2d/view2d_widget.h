// The 2D view widget: shows a drawing's model space (one view or tiled views) or one of its
// layouts through OpenGL with the text layer on top, follows the drawing's events (at any
// time: the GPU side is brought up to date in the next frame), zooms with the wheel, pans
// with the middle button (double middle click: extents) and forwards pointer events to a
// handler (the pointer controller), which draws its overlay through the overlay hook. A
// press in another tile activates that tile before the handler sees it.
#pragma once

#include <QOpenGLWidget>
#include <QPointF>
#include <QTimer>
#include <functional>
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

  // Camera operations (CSS pixels). Extents, window and zoomBy keep the view before them
  // for zoomPrevious (the wheel and panning do not).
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

  // ---- Spaces: the model or a layout (name compared without case; a name without a
  // layout record shows a 420 × 297 sheet). Each space keeps its view; the first visit
  // zooms to extents. Leaving a space leaves its active viewport.
  void setSpace(std::optional<std::string> layout);
  const std::optional<std::string>& space() const { return view().space(); }
  // Works in a viewport of the shown layout (none: back on the sheet). While a viewport is
  // active the camera operations move its model view; 500 ms after the last change (or at
  // once when the viewport is left, the space changes or the drawing goes) the new view
  // and scale go to the viewport-view hook, which the application turns into the
  // transaction "vista de la ventana". Locked viewports keep their view (the sheet moves).
  // Returns false for anything but a visible VIEWPORT of the shown layout.
  bool setActiveViewport(std::optional<Handle> handle);
  const std::optional<Handle>& activeViewport() const { return view().activeViewport(); }
  // The sheet point under a widget point while a layout is shown (through the sheet's
  // camera, also while a viewport is active); none in the model.
  std::optional<Point2> toSheet(QPointF css) const;
  using ViewportViewHook = std::function<void(const Handle& viewport, Point2 view, double scale)>;
  void setOnViewportView(ViewportViewHook hook) { onViewportView_ = std::move(hook); }
  static constexpr int kViewportCommitMs = 500;

  // ---- Tiled model views: rectangles in view fractions (y down); each tile gets its view
  // from `views` or else the current one. Fewer than two rectangles: one view again, with
  // the active tile's view.
  void setTiles(const std::vector<TileRect>& rects, std::size_t active,
                const std::optional<std::vector<TileView>>& views = std::nullopt);
  // Activates the tile under a widget point; true when another tile became active.
  bool activateTileAt(QPointF css);
  std::vector<Tile> tileViews() const { return view().tileViews(); }
  std::size_t activeTile() const { return view().activeTile(); }
  // The tiles as the file's active viewport records (active first; none when not tiled),
  // and back (fewer than two records: one view zoomed to extents). Records applied before
  // the widget has a size wait for it.
  std::vector<TileRecord> dxfViewports() const { return view().dxfViewports(); }
  void applyDxfViewports(const std::vector<TileRecord>& records);

  // The scene (null before the GL context exists or without a drawing).
  Scene* scene();
  const SpatialIndex* index();

  // The current frame scaled onto a background-filled image at most maxWidth wide.
  QImage snapshot(int maxWidth = 1280);
  // Requests one frame (requests coalesce).
  void invalidate() { update(); }

 Q_SIGNALS:
  void viewChanged();
  // The shown space changed (setSpace, or back to the model after a drawing was loaded).
  void spaceChanged();
  // A viewport became active or was left.
  void activeViewportChanged();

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
  void commitViewportView();
  const Drawing& drawing() const;
  SpaceView& view() { return frame_ ? frame_->view() : view_; }
  const SpaceView& view() const { return frame_ ? frame_->view() : view_; }
  ViewNavigator& nav() { return view().navigator(); }
  const ViewNavigator& nav() const { return view().navigator(); }

  Drawing* doc_ = nullptr;
  DisplayContext style_;
  std::unique_ptr<ViewFrame> frame_;
  SpaceView view_;  // kept here so that the view works before the GL context exists
  ViewportViewHook onViewportView_;
  QTimer commitTimer_;
  std::optional<std::vector<TileRecord>> pendingTiles_;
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
