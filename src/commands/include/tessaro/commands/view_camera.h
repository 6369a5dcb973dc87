// The camera operations a drawing view offers to commands. The 2D view implements it; the
// commands see only this, so they run against a stand-in without a display.
#pragma once

#include "tessaro/core/types.h"

namespace tessaro {

class ViewCamera {
 public:
  virtual ~ViewCamera() = default;

  // Each operation that moves the camera keeps the view before it for zoomPrevious().
  // Fits the visible drawing with a margin.
  virtual void zoomExtents() = 0;
  // Fits the box (world coordinates) with no margin.
  virtual void zoomWindow(Point2 a, Point2 b) = 0;
  // Goes back to the view before the last change; false when there is none.
  virtual bool zoomPrevious() = 0;
  // Multiplies the magnification about the view centre (2 = twice as close).
  virtual void zoomBy(double factor) = 0;

  // The bounds of the visible drawing (empty when there is nothing).
  virtual Bounds extents() const = 0;
  // The world rectangle shown now.
  virtual Bounds visibleBBox() const = 0;
};

}  // namespace tessaro
