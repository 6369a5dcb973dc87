// What the pointer draws over the view each frame, as plain data in world coordinates
// (sizes in pixels where named so).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/line-renderer/chunk.h"
#include "tessaro/pointer/snap.h"

namespace tessaro::pointer {

using render::Rgba;

struct OverlaySegment {
  Point2 a, b;
  Rgba rgba{255, 255, 255, 255};
  float width = 1;
  bool dashed = false;
};

struct OverlaySquare {
  Point2 c;
  double sizePx = 9;
  Rgba rgba{255, 255, 255, 255};
  bool filled = true;
};

struct OverlayMarker {
  enum class Shape { Snap, TrackPoint, TrackX };
  Shape shape = Shape::Snap;
  SnapKind kind = SnapKind::End;  // Snap
  Point2 p;
  Rgba rgba{255, 176, 0, 255};
};

struct OverlayRect {
  Point2 a, b;
  Rgba fill, outline;
  bool dashed = false;
};

struct OverlayText {
  double x = 0, y = 0;  // screen pixels of the text's top left
  std::string text;
};

// Layers in drawing order.
struct Overlay {
  std::vector<OverlaySegment> grid;
  std::vector<Handle> highlight;  // selection (or pending selection)
  std::optional<Handle> hover;    // drawn again, two pixels wider
  Rgba highlightRgba{79, 163, 255, 255};
  std::vector<OverlaySquare> grips;
  std::vector<EntityPtr> previewGeometry;
  std::vector<OverlaySegment> guides;  // preview guides, rubber band, polar ray, tracking
  std::vector<OverlayMarker> markers;  // tracking points, snap marker
  std::optional<OverlayRect> window;
  std::vector<OverlaySegment> crosshair;
  std::vector<OverlayText> texts;  // tooltip, dynamic input
};

// A snap marker's strokes as pixel offsets from the point (x0, y0, x1, y1; screen y down).
std::vector<std::array<double, 4>> markerStrokes(OverlayMarker::Shape shape, SnapKind kind);

}  // namespace tessaro::pointer
