/*
 * Breaks overlay shapes into straight segments and adds them to batch_. Points are in world units,
 * while sizes named in pixels are multiplied by px_, the world length of one pixel, so they keep
 * their size on screen at any zoom.
 */
#include "tessaro/view2d/overlay.h"

#include <cmath>
#include <numbers>

namespace tessaro::view2d {

void OverlayBuilder::line(Point2 a, Point2 b, Rgba rgba, float width) {
  batch_.add(a, b, rgba, width);
}

// Each segment takes four numbers, x and y of both ends; an incomplete group at the end is
// ignored.
void OverlayBuilder::pairs(const std::vector<double>& s, Rgba rgba, float width) {
  for (std::size_t i = 0; i + 3 < s.size(); i += 4)
    batch_.add({s[i], s[i + 1]}, {s[i + 2], s[i + 3]}, rgba, width);
}

void OverlayBuilder::dashed(Point2 a, Point2 b, Rgba rgba, double dashPx, double gapPx,
                            float width) {
  const Point2 d = b - a;
  const double len = std::hypot(d.x, d.y);
  const double dash = dashPx * px_, period = (dashPx + gapPx) * px_;
  // Guards the division by len and a step of zero, which would not advance the loop.
  if (len <= 0 || !(period > 0)) return;
  const Point2 u = d / len;
  int n = 0;
  // The last dash is cut at the end point: length 12 with dash 3 and gap 2 gives 0-3, 5-8 and
  // 10-12. The cap bounds the work when a long line is seen from close up.
  for (double t = 0; t < len && n < kMaxOverlayDashes; t += period, ++n)
    batch_.add(a + u * t, a + u * std::min(len, t + dash), rgba, width);
}

void OverlayBuilder::square(Point2 c, double sizePx, Rgba rgba, bool filled, float width) {
  const double h = sizePx * px_ / 2;
  if (filled) {
    // A filled square is one horizontal segment as thick as it is long; the width is in pixels, so
    // sizePx is passed unscaled.
    batch_.add({c.x - h, c.y}, {c.x + h, c.y}, rgba, float(sizePx));
    return;
  }
  const Point2 p[4] = {
      {c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
  for (int i = 0; i < 4; ++i) batch_.add(p[i], p[(i + 1) % 4], rgba, width);
}

void OverlayBuilder::circle(Point2 c, double radiusPx, Rgba rgba, float width, int segments) {
  const double r = radiusPx * px_;
  // Fewer than three sides would not enclose an area.
  segments = std::max(3, segments);
  for (int i = 0; i < segments; ++i) {
    const double a0 = 2 * std::numbers::pi * i / segments,
                 a1 = 2 * std::numbers::pi * (i + 1) / segments;
    batch_.add({c.x + r * std::cos(a0), c.y + r * std::sin(a0)},
               {c.x + r * std::cos(a1), c.y + r * std::sin(a1)}, rgba, width);
  }
}

void OverlayBuilder::px(Point2 p, double dx0, double dy0, double dx1, double dy1, Rgba rgba,
                        float width) {
  // Offsets follow the screen, with y downwards, so they are subtracted from the world y.
  batch_.add({p.x + dx0 * px_, p.y - dy0 * px_}, {p.x + dx1 * px_, p.y - dy1 * px_}, rgba, width);
}

void OverlayBuilder::rect(Point2 a, Point2 b, Rgba fill, Rgba outline, bool dashedOutline) {
  const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  // The fill is one segment along the middle. Its negative width gives the height in world units,
  // in contrast to positive widths in pixels.
  if (fill[3] > 0 && y1 > y0)
    batch_.add({x0, (y0 + y1) / 2}, {x1, (y0 + y1) / 2}, fill, -float(y1 - y0));
  if (outline[3] == 0) return;
  const Point2 c[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int i = 0; i < 4; ++i) {
    if (dashedOutline)
      dashed(c[i], c[(i + 1) % 4], outline);
    else
      batch_.add(c[i], c[(i + 1) % 4], outline, 1);
  }
}

}  // namespace tessaro::view2d
