// The 2D camera: the world point at the viewport centre, device pixels per world unit and
// the viewport size. Screen y grows downwards, world y upwards.
#pragma once

#include "tessaro/core/types.h"

namespace tessaro::render {

struct Camera {
  double cx = 0;
  double cy = 0;
  double scale = 1;  // device pixels per world unit
  int width = 1;     // device pixels, at least 1
  int height = 1;

  void resize(int w, int h);
  Point2 screenToWorld(double px, double py) const;
  Point2 worldToScreen(Point2 p) const;
  // Multiplies the scale; the world point under (px, py) stays there.
  void zoomAt(double px, double py, double factor);
  // Moves the view by device pixels (the drawing follows the pointer).
  void pan(double dx, double dy);
  // Centres on the bounds and fits them with a margin on every side.
  void fit(const Bounds& b, double margin = 0.05);
  // The world rectangle shown.
  Bounds viewBBox() const;
};

// Whether bounds overlap the camera's view (empty bounds never do).
bool boundsVisible(const Bounds& b, const Camera& camera);

}  // namespace tessaro::render
