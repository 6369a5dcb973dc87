// Camera operations of the 2D view: wheel zoom about the cursor, panning, extents, window,
// previous views, and the double middle click. Positions are in CSS pixels.
#pragma once

#include <deque>
#include <optional>
#include <utility>

#include "tessaro/line-renderer/camera.h"

namespace tessaro::view2d {

inline constexpr std::size_t kZoomHistory = 50;
inline constexpr double kDoubleMiddleClickMs = 350;
// A rectangle of the canvas in device pixels, y down.
struct ScreenRect {
  double x = 0, y = 0, w = 0, h = 0;
  Point2 centre() const { return {x + w / 2, y + h / 2}; }
  bool contains(Point2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// The box an empty drawing zooms to.
inline constexpr Bounds kEmptyExtents{0, 0, 420, 297};

// The part of a construction line (a ray when `ray`) inside the view grown by 10 % of its
// width; none when it misses it or a ray points away.
std::optional<std::pair<Point2, Point2>> clipXLine(Point2 p, Point2 d, bool ray,
                                                   const Bounds& view);

class ViewNavigator {
 public:
  render::Camera& camera() { return camera_; }
  const render::Camera& camera() const { return camera_; }
  double pixelRatio() const { return pixelRatio_; }
  void setPixelRatio(double r) { pixelRatio_ = r > 0 ? r : 1; }
  // World units per CSS pixel.
  double pxToWorld() const { return pixelRatio_ / camera_.scale; }

  // CSS-pixel size; the device size follows the pixel ratio.
  void resize(double cssWidth, double cssHeight);
  Point2 toWorld(double x, double y) const;
  Point2 toScreen(Point2 p) const;

  // The part of the canvas that extents and windows are fitted into, and that zooming
  // without a cursor keeps centred (a tile, an active viewport); none = the whole canvas.
  void setFitArea(std::optional<ScreenRect> area) { fitArea_ = area; }
  const std::optional<ScreenRect>& fitArea() const { return fitArea_; }
  // Centres the bounds in the fit area and fits them with a margin on every side.
  void fit(const Bounds& b, double margin);

  // The previous view is pushed first; empty bounds use kEmptyExtents.
  void zoomExtents(const Bounds& extents);
  // Ignored when the corners share an x or a y.
  void zoomWindow(Point2 a, Point2 b);
  bool zoomPrevious();
  void zoomBy(double factor, std::optional<Point2> cssAt = std::nullopt);
  void wheel(double delta, double x, double y);  // 1.0015^(−delta) about the cursor
  void panPx(double dx, double dy);
  void markViewForPrevious();
  void clearHistory() { history_.clear(); }
  std::size_t historySize() const { return history_.size(); }

  // A middle press at a time in milliseconds: true when it completes a double click.
  bool middlePress(double timeMs);

 private:
  render::Camera camera_;
  double pixelRatio_ = 1;
  std::deque<render::Camera> history_;
  std::optional<double> lastMiddle_;
  std::optional<ScreenRect> fitArea_;
};

}  // namespace tessaro::view2d
