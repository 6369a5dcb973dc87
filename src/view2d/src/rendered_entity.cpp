/*
 * Holds the segments and texts of one drawn entity and copies them into render batches. One colour
 * and width serve all segments until a different one arrives; from then on each segment has its
 * own.
 */
#include "tessaro/view2d/rendered_entity.h"

#include <algorithm>

#include "tessaro/geom/layout/text_box.h"

namespace tessaro::view2d {

void RenderedEntity::add(Point2 a, Point2 b, Rgba c, float w) {
  const bool first = segs.empty();
  if (first) {
    rgba = c;
    width = w;
  } else if (!perSegment() && (c != rgba || w != width)) {
    const std::size_t n = segmentCount();
    colors.reserve((n + 1) * 4);
    for (std::size_t i = 0; i < n; ++i) colors.insert(colors.end(), rgba.begin(), rgba.end());
    widths.assign(n, width);
  }
  segs.insert(segs.end(), {a.x, a.y, b.x, b.y});
  if (perSegment()) {
    colors.insert(colors.end(), c.begin(), c.end());
    widths.push_back(w);
  }
}

void RenderedEntity::addPolyline(const std::vector<Point2>& pts, Rgba c, float w) {
  // A single point becomes a segment of zero length, so that it is not lost.
  if (pts.size() == 1) add(pts[0], pts[0], c, w);
  for (std::size_t i = 1; i < pts.size(); ++i) add(pts[i - 1], pts[i], c, w);
}

void RenderedEntity::append(const RenderedEntity& other) {
  for (std::size_t i = 0; i < other.segmentCount(); ++i) {
    const double* s = &other.segs[i * 4];
    const Rgba c = other.perSegment() ? Rgba{other.colors[i * 4], other.colors[i * 4 + 1],
                                             other.colors[i * 4 + 2], other.colors[i * 4 + 3]}
                                      : other.rgba;
    // Going through add keeps the shared style where both sides agree and expands it where they do
    // not.
    add({s[0], s[1]}, {s[2], s[3]}, c, other.perSegment() ? other.widths[i] : other.width);
  }
  texts.insert(texts.end(), other.texts.begin(), other.texts.end());
}

void RenderedEntity::appendTo(render::SegmentBatch& out) const {
  out.segments.insert(out.segments.end(), segs.begin(), segs.end());
  if (perSegment()) {
    out.colors.insert(out.colors.end(), colors.begin(), colors.end());
    out.widths.insert(out.widths.end(), widths.begin(), widths.end());
    return;
  }
  // The batch needs a style for each segment, so the shared one is repeated.
  for (std::size_t i = 0; i < segmentCount(); ++i) {
    out.colors.insert(out.colors.end(), rgba.begin(), rgba.end());
    out.widths.push_back(width);
  }
}

void RenderedEntity::appendHighlighted(render::SegmentBatch& out, Rgba highlight) const {
  for (std::size_t i = 0; i < segmentCount(); ++i) {
    const double* s = &segs[i * 4];
    const float w = perSegment() ? widths[i] : width;
    // Pixel widths grow by one to stand out; zero and negative widths pass unchanged, since adding
    // one would alter their meaning.
    out.add({s[0], s[1]}, {s[2], s[3]}, highlight, w > 0 ? w + 1 : w);
  }
}

// Texts without a box are skipped; the result is 0 when none has one.
double RenderedEntity::maxTextHeight() const {
  double h = 0;
  for (const Entity& t : texts)
    if (auto box = layout::entityTextBox(t)) h = std::max(h, box->height);
  return h;
}

}  // namespace tessaro::view2d
