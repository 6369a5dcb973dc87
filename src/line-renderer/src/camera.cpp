/*
 * Maps between world coordinates and device pixels and moves the view that defines the mapping;
 * boundsVisible builds on viewBBox to test boxes against it.
 */
#include "tessaro/line-renderer/camera.h"

#include <algorithm>

namespace tessaro::render {

void Camera::resize(int w, int h) {
  width = std::max(1, w);
  height = std::max(1, h);
}

Point2 Camera::screenToWorld(double px, double py) const {
  return {cx + (px - width / 2.0) / scale, cy - (py - height / 2.0) / scale};
}

Point2 Camera::worldToScreen(Point2 p) const {
  return {(p.x - cx) * scale + width / 2.0, height / 2.0 - (p.y - cy) * scale};
}

// Shifts the centre by how far the world point under the pixel moved: with width 200, cx 0 and
// scale 1, px 150 maps to 50, then to 25 after factor 2, so cx becomes 25.
void Camera::zoomAt(double px, double py, double factor) {
  const Point2 before = screenToWorld(px, py);
  scale *= factor;
  const Point2 after = screenToWorld(px, py);
  cx += before.x - after.x;
  cy += before.y - after.y;
}

void Camera::pan(double dx, double dy) {
  cx -= dx / scale;
  cy += dy / scale;
}

void Camera::fit(const Bounds& b, double margin) {
  // The floor avoids dividing by zero for a point or an axis-parallel line.
  const double w = std::max(b.maxX - b.minX, 1e-9);
  const double h = std::max(b.maxY - b.minY, 1e-9);
  cx = (b.minX + b.maxX) / 2;
  cy = (b.minY + b.maxY) / 2;
  scale = std::min(width / w, height / h) * (1 - 2 * margin);
}

Bounds Camera::viewBBox() const {
  const double hw = width / 2.0 / scale;
  const double hh = height / 2.0 / scale;
  return {cx - hw, cy - hh, cx + hw, cy + hh};
}

bool boundsVisible(const Bounds& b, const Camera& camera) {
  if (b.empty()) return false;
  const Bounds v = camera.viewBBox();
  return b.minX <= v.maxX && b.maxX >= v.minX && b.minY <= v.maxY && b.maxY >= v.minY;
}

}  // namespace tessaro::render
