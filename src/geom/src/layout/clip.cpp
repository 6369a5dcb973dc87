/*
 * Cuts entities against a boundary polygon and keeps what is inside, or outside when inverted.
 * Text, points and images are kept or dropped whole by one reference point, hatches are cut as
 * areas, and the other drawn kinds as lines. An entity that the cut leaves whole passes through
 * with its type and handle; otherwise its pieces are copies with numbered handles.
 */
#include "tessaro/geom/layout/clip.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "tessaro/geom/bounds.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/layout/hatch_lines.h"
#include "tessaro/geom/layout/text_box.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {
namespace {

Entity piece(const Entity& e, std::size_t n, auto data) {
  Entity out = e;
  out.handle = e.handle.piece(n);
  out.set(std::move(data));
  return out;
}

// The display polylines used for cutting; an XLINE as a segment 1e9 long each way, a ray
// from its base point.
std::vector<geom::Polyline> cutLines(const Entity& e) {
  if (const auto* x = e.as<XLine>()) {
    const Point2 far = x->d * 1e9;
    if (x->ray.value_or(false)) return {{x->p, x->p + far}};
    return {{x->p - far, x->p + far}};
  }
  return geom::displayPolylines(e);
}

}  // namespace

std::optional<Entity> clipHatch(const Entity& e, const PointList& boundary, bool inverted) {
  const Hatch& hatch = e.get<Hatch>();
  std::vector<PointList> loops;
  bool allInside = true;
  for (const HatchLoop& loop : hatch.loops.get()) {
    PointList pts = flattenLoop(loop);
    if (pts.empty()) continue;
    PointList closed = pts;
    // Repeats the first point so that the closing edge is tested as well.
    closed.push_back(pts.front());
    if (!cutPolyline(closed, boundary, false).whole) allInside = false;
    loops.push_back(std::move(pts));
  }
  // This also holds for a hatch without usable loops, which is then kept by a normal clip and
  // dropped by an inverted one.
  if (allInside) {
    if (inverted) return std::nullopt;
    return e;
  }
  std::vector<HatchLoop> pieces;
  // clipToConvex takes one convex region at a time, so a concave boundary is cut up first. A loop
  // that spans two parts comes out as two pieces.
  for (const PointList& part : convexParts(boundary)) {
    for (const PointList& loop : loops) {
      const PointList clipped = clipToConvex(loop, part);
      // Drops slivers with next to no area, such as those left where a loop merely touches the
      // boundary.
      if (clipped.size() < 3 || std::fabs(signedArea(clipped)) <= 1e-9) continue;
      HatchLoop out;
      out.reserve(clipped.size());
      for (const Point2& p : clipped) out.push_back({p.x, p.y, 0});
      pieces.push_back(std::move(out));
    }
  }
  // Nothing overlaps the boundary, so the hatch lies outside it.
  if (pieces.empty()) {
    if (inverted) return e;
    return std::nullopt;
  }
  Entity out = e;
  Hatch& h = out.edit<Hatch>();
  if (inverted) {
    // The overlap is added as extra loops on top of the originals. This relies on an even-odd
    // fill, where an area covered twice turns into a hole.
    std::vector<HatchLoop> all = hatch.loops.get();
    all.insert(all.end(), pieces.begin(), pieces.end());
    h.loops = std::move(all);
  } else {
    h.loops = std::move(pieces);
  }
  return out;
}

void appendClipped(std::vector<Entity>& out, const Entity& e, const PointList& boundary,
                   bool inverted) {
  const auto keep = [&](Point2 p) {
    if (keptByClip(p, boundary, inverted)) out.push_back(e);
  };
  switch (e.type()) {
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
    case EntityType::Attrib:
      // Text for which no box can be found is dropped.
      if (const auto box = entityTextBox(e)) keep(boxCentre(*box));
      return;
    case EntityType::Point:
      keep(e.get<Point>().p);
      return;
    case EntityType::Image: {
      const Image& im = e.get<Image>();
      // The centre decides. With p at 0, u (0.5, 0) and a width of 100, it lies 25 along x.
      keep(im.p + im.u * (im.size.w / 2) + im.v * (im.size.h / 2));
      return;
    }
    case EntityType::Raw:
    case EntityType::Viewport:
      out.push_back(e);
      return;
    case EntityType::Line: {
      const Line& l = e.get<Line>();
      const CutResult cut = cutPolyline({l.a, l.b}, boundary, inverted);
      if (cut.whole) {
        out.push_back(e);
        return;
      }
      // A cut line stays a line, one per piece; with no pieces it disappears.
      for (std::size_t n = 0; n < cut.pieces.size(); ++n) {
        Line p = l;
        p.a = cut.pieces[n].front();
        p.b = cut.pieces[n].back();
        out.push_back(piece(e, n, std::move(p)));
      }
      return;
    }
    case EntityType::Hatch:
      if (auto h = clipHatch(e, boundary, inverted)) out.push_back(std::move(*h));
      return;
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::XLine:
    case EntityType::Ellipse:
    case EntityType::Insert:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::Spline:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
    case EntityType::Polyline3D:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
      break;
  }
  const std::vector<geom::Polyline> lines = cutLines(e);
  // Quick answer for an entity wholly away from the boundary's box: all of it is outside.
  Bounds box;
  for (const geom::Polyline& line : lines) geom::extend(box, std::span<const Point2>(line));
  // Without any points there is no box to compare, so the quick test is skipped.
  if (!box.empty()) {
    Bounds area = geom::boundsOf(boundary);
    // The margin grows with the coordinates, 0.001 at 1000, so that entities close to the boundary
    // still get the exact cut.
    const double margin = 1e-6 * std::max({1.0, std::fabs(area.minX), std::fabs(area.maxX),
                                           std::fabs(area.minY), std::fabs(area.maxY)});
    if (box.minX > area.maxX + margin || box.maxX < area.minX - margin ||
        box.minY > area.maxY + margin || box.maxY < area.minY - margin) {
      if (inverted) out.push_back(e);
      return;
    }
  }
  std::vector<PointList> pieces;
  bool whole = true;
  for (const geom::Polyline& line : lines) {
    CutResult cut = cutPolyline(line, boundary, inverted);
    // One cut line is enough to turn the whole entity into polylines. With no display lines at
    // all, whole stays true and the entity is kept.
    whole = whole && cut.whole;
    for (PointList& p : cut.pieces) pieces.push_back(std::move(p));
  }
  if (whole) {
    out.push_back(e);
    return;
  }
  std::size_t n = 0;
  for (const PointList& p : pieces) {
    // The number advances only for pieces that are output, so the handles run on without gaps.
    if (p.size() < 2) continue;
    LwPolyline pl;
    pl.vertices.reserve(p.size());
    for (const Point2& q : p) pl.vertices.push_back({q.x, q.y, 0});
    Entity r = piece(e, n++, std::move(pl));
    r.setOcs(std::nullopt);
    out.push_back(std::move(r));
  }
}

}  // namespace tessaro::layout
