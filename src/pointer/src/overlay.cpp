/*
 * Describes each overlay marker as a list of line segments, stored as {x1, y1, x2, y2} in small
 * offsets around the origin. The track shapes have fixed strokes of their own; other shapes are
 * chosen by the kind of snap.
 */
#include "tessaro/pointer/overlay.h"

#include <cmath>
#include <numbers>

namespace tessaro::pointer {

namespace {

using Strokes = std::vector<std::array<double, 4>>;

// Approximates the circle with n chords; the default 16 gives steps of 22.5 degrees. The last
// chord ends at a full turn, which closes the ring.
void addCircle(Strokes& s, double cx, double cy, double r, int n = 16) {
  for (int i = 0; i < n; ++i) {
    const double a0 = 2 * std::numbers::pi * i / n, a1 = 2 * std::numbers::pi * (i + 1) / n;
    s.push_back({cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1),
                 cy + r * std::sin(a1)});
  }
}
// `h` is half the side: 6 gives a square from -6 to 6.
void addSquare(Strokes& s, double cx, double cy, double h) {
  s.push_back({cx - h, cy - h, cx + h, cy - h});
  s.push_back({cx + h, cy - h, cx + h, cy + h});
  s.push_back({cx + h, cy + h, cx - h, cy + h});
  s.push_back({cx - h, cy + h, cx - h, cy - h});
}

}  // namespace

std::vector<std::array<double, 4>> markerStrokes(OverlayMarker::Shape shape, SnapKind kind) {
  Strokes s;
  // Track shapes return before the switch, so `kind` has no effect on them.
  if (shape == OverlayMarker::Shape::TrackPoint) return {{-4, 0, 4, 0}, {0, -4, 0, 4}};
  if (shape == OverlayMarker::Shape::TrackX) return {{-5, -5, 5, 5}, {-5, 5, 5, -5}};
  switch (kind) {
    case SnapKind::End:
      addSquare(s, 0, 0, 6);
      break;
    case SnapKind::Mid:
      s = {{-7, 5, 7, 5}, {7, 5, 0, -7}, {0, -7, -7, 5}};
      break;
    case SnapKind::Cen:
      addCircle(s, 0, 0, 6);
      break;
    case SnapKind::Nod:
      addCircle(s, 0, 0, 6);
      s.push_back({-4, -4, 4, 4});
      s.push_back({-4, 4, 4, -4});
      break;
    case SnapKind::Qua:
      s = {{0, -7, 7, 0}, {7, 0, 0, 7}, {0, 7, -7, 0}, {-7, 0, 0, -7}};
      break;
    case SnapKind::Ins:
      // The two squares span -6 to 2 and -2 to 6, overlapping in the middle.
      addSquare(s, -2, -2, 4);
      addSquare(s, 2, 2, 4);
      break;
    case SnapKind::Int:
      s = {{-6, -6, 6, 6}, {-6, 6, 6, -6}};
      break;
    case SnapKind::Per:
      s = {{-6, -6, -6, 6}, {-6, 6, 6, 6}, {-6, 0, 0, 0}, {0, 0, 0, 6}};
      break;
    case SnapKind::Tan:
      addCircle(s, 0, 1, 5);
      s.push_back({-6, -5, 6, -5});
      break;
    case SnapKind::Nea:
      s = {{-6, -6, 6, -6}, {6, -6, -6, 6}, {-6, 6, 6, 6}, {6, 6, -6, -6}};
      break;
    case SnapKind::Curve:  // no object snap: no marker
      break;
  }
  return s;
}

}  // namespace tessaro::pointer
