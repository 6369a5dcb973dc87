/*
 * Adapts the layout module's results to the plain polylines and quads of the geometry code. Each
 * layout call answers for one entity, and the wrapper unpacks what comes back. The text entities
 * that layout derives for an annotation go through textBox as well, so their boxes are built the
 * same way as those of text that stands alone.
 */
#include "derived.h"

#include "tessaro/geom/layout/annotation.h"
#include "tessaro/geom/layout/block_expand.h"
#include "tessaro/geom/layout/hatch_lines.h"
#include "tessaro/geom/layout/text_box.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom::derived {

std::optional<Quad> textBox(const Entity& e) {
  if (auto box = layout::entityTextBox(e)) return layout::boxCorners(*box);
  return std::nullopt;
}

std::vector<Entity> expandInsert(const Entity& e) { return layout::expandInsert(e); }

Annotation annotation(const Entity& e) {
  layout::AnnotationDisplay d = layout::annotationDisplay(e);
  Annotation a;
  a.lines = std::move(d.lines);
  for (Polyline& line : d.extLines) a.lines.push_back(std::move(line));
  for (const layout::ArrowShape& shape : d.arrows) {
    // A single point has no edge to draw, and an empty shape must not reach the front() call
    // below.
    if (shape.points.size() < 2) continue;
    Polyline outline = shape.points;
    // Repeating the first point closes the outline: a triangle of three points becomes a polyline
    // of four.
    if (shape.closed) outline.push_back(outline.front());
    a.arrows.push_back(std::move(outline));
  }
  for (const Entity& text : d.texts)
    if (auto box = textBox(text)) a.boxes.push_back(*box);
  return a;
}

std::vector<Polyline> hatchDashes(const Hatch& h) {
  std::vector<Polyline> out;
  if (h.solid) return out;
  try {
    for (const layout::HatchSegment& s : layout::hatchSegments(h)) out.push_back({s.a, s.b});
  } catch (const layout::HatchTooDense&) {
    // Too fine to draw as dashes: the hatch shows its fill only.
  }
  return out;
}

bool insideQuad(const Quad& q, Point2 p) {
  // Inside a convex quad: on the same side of all four edges.
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const double c = cross(q[(i + 1) % 4] - q[i], p - q[i]);
    // A zero cross product puts p on the edge's line and votes for neither side, so points on the
    // border count as inside. Comparing signs with each other makes either winding of the corners
    // work.
    if (c == 0) continue;
    const int s = c > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return true;
}

}  // namespace tessaro::geom::derived
