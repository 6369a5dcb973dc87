/*
 * Moves the 2D camera in answer to zoom, pan and fit requests, and clips infinite lines to the
 * view. Callers give positions in CSS pixels, which are multiplied by pixelRatio_ before they
 * reach the camera, while fitArea_ is already in camera pixels. The extents and window zooms save
 * the camera in history_ before they change it, and zoomPrevious takes the last one back.
 */
#include "tessaro/view2d/navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro::view2d {

// Narrows the parameter range t of p + d * t by the x and y limits in turn. A ray from (0,0) along
// (1,0) in a view of 0 to 10 runs from t = 0 to 11, because the limits are widened by 1.
std::optional<std::pair<Point2, Point2>> clipXLine(Point2 p, Point2 d, bool ray,
                                                   const Bounds& view) {
  if (view.empty() || (d.x == 0 && d.y == 0)) return std::nullopt;
  const double grow = 0.1 * (view.maxX - view.minX);
  const double lo[2] = {view.minX - grow, view.minY - grow};
  const double hi[2] = {view.maxX + grow, view.maxY + grow};
  const double origin[2] = {p.x, p.y}, dir[2] = {d.x, d.y};
  double t0 = ray ? 0 : -std::numeric_limits<double>::infinity();
  double t1 = std::numeric_limits<double>::infinity();
  for (int k = 0; k < 2; ++k) {
    if (dir[k] == 0) {
      // A line parallel to this pair of limits is either wholly between them or misses the view;
      // dividing by zero is avoided.
      if (origin[k] < lo[k] || origin[k] > hi[k]) return std::nullopt;
      continue;
    }
    double a = (lo[k] - origin[k]) / dir[k], b = (hi[k] - origin[k]) / dir[k];
    // A negative direction meets the upper limit first.
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (!(t0 < t1)) return std::nullopt;
  return std::pair{p + d * t0, p + d * t1};
}

void ViewNavigator::resize(double cssWidth, double cssHeight) {
  camera_.resize(int(std::lround(cssWidth * pixelRatio_)),
                 int(std::lround(cssHeight * pixelRatio_)));
}

Point2 ViewNavigator::toWorld(double x, double y) const {
  return camera_.screenToWorld(x * pixelRatio_, y * pixelRatio_);
}

Point2 ViewNavigator::toScreen(Point2 p) const {
  const Point2 s = camera_.worldToScreen(p);
  return {s.x / pixelRatio_, s.y / pixelRatio_};
}

void ViewNavigator::markViewForPrevious() {
  history_.push_back(camera_);
  // The oldest view goes once the limit is passed.
  if (history_.size() > kZoomHistory) history_.pop_front();
}

void ViewNavigator::fit(const Bounds& b, double margin) {
  if (!fitArea_) {
    camera_.fit(b, margin);
    return;
  }
  render::Camera area;
  // At least one pixel each way, so that the fit has a size to work with.
  area.resize(int(std::lround(std::max(1.0, fitArea_->w))),
              int(std::lround(std::max(1.0, fitArea_->h))));
  area.fit(b, margin);
  // The fitted centre goes to the middle of the area.
  const Point2 at = fitArea_->centre();
  // Shifts the centre so that it lands in the middle of the area. With a width of 1000, an area
  // centre at 600 and scale 2, cx moves by -50 units, which is 100 pixels. The sign differs for y
  // because screen y grows downwards.
  camera_.cx = area.cx - (at.x - camera_.width / 2.0) / area.scale;
  camera_.cy = area.cy + (at.y - camera_.height / 2.0) / area.scale;
  camera_.scale = area.scale;
}

void ViewNavigator::zoomExtents(const Bounds& extents) {
  markViewForPrevious();
  fit(extents.empty() ? kEmptyExtents : extents, 0.05);
}

void ViewNavigator::zoomWindow(Point2 a, Point2 b) {
  // A window without width or height is ignored before anything is saved, so it leaves no step in
  // the history.
  if (a.x == b.x || a.y == b.y) return;
  markViewForPrevious();
  fit(Bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, 0);
}

bool ViewNavigator::zoomPrevious() {
  if (history_.empty()) return false;
  const render::Camera previous = history_.back();
  history_.pop_back();
  // Only centre and scale come back; the pixel size stays current, as the window may have been
  // resized since.
  camera_.cx = previous.cx;
  camera_.cy = previous.cy;
  camera_.scale = previous.scale;
  return true;
}

void ViewNavigator::zoomBy(double factor, std::optional<Point2> cssAt) {
  const Point2 at = cssAt      ? Point2{cssAt->x * pixelRatio_, cssAt->y * pixelRatio_}
                    : fitArea_ ? fitArea_->centre()
                               : Point2{camera_.width / 2.0, camera_.height / 2.0};
  camera_.zoomAt(at.x, at.y, factor);
}

void ViewNavigator::wheel(double delta, double x, double y) {
  // Equal turns forwards and back cancel out. A delta of 100 scales by about 0.86 and -100 by
  // about 1.16.
  zoomBy(std::pow(1.0015, -delta), Point2{x, y});
}

void ViewNavigator::panPx(double dx, double dy) {
  camera_.pan(dx * pixelRatio_, dy * pixelRatio_);
}

bool ViewNavigator::middlePress(double timeMs) {
  if (lastMiddle_ && timeMs - *lastMiddle_ <= kDoubleMiddleClickMs) {
    // Forgetting the press makes a third quick one start a new pair instead of counting as another
    // double click.
    lastMiddle_.reset();
    return true;
  }
  lastMiddle_ = timeMs;
  return false;
}

}  // namespace tessaro::view2d
