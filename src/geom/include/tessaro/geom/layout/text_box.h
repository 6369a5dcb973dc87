// Layout boxes of TEXT, ATTDEF, ATTRIB and MTEXT records, MTEXT line layout, and the
// readable-angle rules for texts.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/geom/layout/mtext_codes.h"

namespace tessaro::layout {

// A text's box in its own frame (origin at the first baseline's start, x along the text),
// rotated by `rot` and moved to `origin`.
struct TextBox {
  Point2 origin;
  double rot = 0;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  double height = 0;
  double widthFactor = 1;
  double pitch = 0;  // MTEXT line pitch; 0 for single-line texts
};

// Corners (minX, minY), (maxX, minY), (maxX, maxY), (minX, maxY) in world coordinates.
std::array<Point2, 4> boxCorners(const TextBox& box);
Point2 boxCentre(const TextBox& box);
// Whether the point, turned back about `origin` by -rot, lies within the box.
bool insideBox(const TextBox& box, Point2 p);
// The point of the box frame (x along the text, y up) in world coordinates.
Point2 boxPoint(const TextBox& box, Point2 local);

// TEXT, ATTDEF and ATTRIB: `shown` is the measured string (the text, or an ATTDEF's tag).
TextBox textBox(const TextFields& text, std::string_view shown);

// One laid-out MTEXT line: its runs (neighbours with equal format merged), where its
// baseline starts in the box frame, its width (trailing blanks left out) and height.
struct MTextLine {
  std::vector<MTextRun> runs;
  Point2 start;
  double width = 0;
  double height = 0;
};
struct MTextLayout {
  TextBox box;
  std::vector<MTextLine> lines;
};
MTextLayout layoutMText(const MText& mtext);

// The box of a text kind (TEXT, MTEXT, ATTDEF showing its tag, ATTRIB); none otherwise.
std::optional<TextBox> entityTextBox(const Entity& e);

// Dimension and frame texts: folded into (-π/2, π/2] (with 1e-9 slack at both ends).
double readableFrameAngle(double a);

}  // namespace tessaro::layout
