/*
 * Gives the snap points and grips of dimensions, multileaders and tables, and applies a grip's new
 * position to a copy of the record. The three functions at the end choose by record type; the ones
 * above them do the work for one type. What ties a list of grips to its move function is the grip
 * index, so the two must number alike. Derived points are laid out again on each call, and a move
 * that does not apply returns the record as it was.
 */
#include "annotation_points.h"

#include <algorithm>
#include <cmath>

#include "tessaro/geom/layout/annotation_display.h"
#include "tessaro/geom/layout/dimension_geometry.h"
#include "tessaro/geom/layout/text_box.h"
#include "tessaro/geom/vec.h"

namespace tessaro::pointer::detail {

namespace {

// Points of a record with a frame angle, into its frame and back (turned about its anchor).
Point2 intoFrame(Point2 p, Point2 anchor, std::optional<double> hdir) {
  // Without an hdir the frame is the world's and the point passes through unchanged. The anchor
  // itself is the same point in both.
  return hdir ? geom::rotateAbout(p, anchor, -*hdir) : p;
}
Point2 outOfFrame(Point2 p, Point2 anchor, std::optional<double> hdir) {
  return hdir ? geom::rotateAbout(p, anchor, *hdir) : p;
}

// ---- DIMENSION

bool hasDimensionLine(DimensionKind k) {
  // These kinds get grips 2 and 3 at the two ends of the dimension line.
  return k == DimensionKind::Linear || k == DimensionKind::Aligned || k == DimensionKind::Angular ||
         k == DimensionKind::Arc;
}
bool isRadial(DimensionKind k) {
  // For these kinds grip 4 edits d.line; for the others it edits the text position.
  return k == DimensionKind::Radius || k == DimensionKind::Diameter || k == DimensionKind::Jogged;
}

// Where the text sits: the centre of its box, else the middle of the dimension line.
Point2 dimensionTextPoint(const layout::DimensionGeometry& g) {
  if (g.text)
    if (auto box = layout::entityTextBox(*g.text)) return layout::boxCentre(*box);
  return geom::midpoint(g.d1, g.d2);
}

std::vector<Point2> dimensionSnapPoints(const Entity& e, SnapKind kind) {
  const Dimension& d = e.get<Dimension>();
  switch (kind) {
    case SnapKind::End: {
      const auto g = layout::dimensionGeometry(e);
      return {g.d1, g.d2};
    }
    case SnapKind::Mid: {
      if (d.kind == DimensionKind::Angular) return {};
      const auto g = layout::dimensionGeometry(e);
      return {geom::midpoint(g.d1, g.d2)};
    }
    case SnapKind::Cen:
      // A radius dimension keeps its centre in p1, while p1 and p2 of a diameter lie opposite each
      // other: (0,0) and (10,0) give the centre (5,0).
      if (d.kind == DimensionKind::Radius) return {d.p1};
      if (d.kind == DimensionKind::Diameter) return {geom::midpoint(d.p1, d.p2)};
      return {};
    case SnapKind::Nod: {
      std::vector<Point2> out{d.p1, d.p2};
      if (d.center) out.push_back(*d.center);
      return out;
    }
    default:
      return {};
  }
}

std::vector<Grip> dimensionGrips(const Entity& e) {
  const Dimension& d = e.get<Dimension>();
  std::vector<Grip> out;
  // The index names a role, not a place in the list: 0 and 1 are the defining points, 2 and 3 the
  // dimension line's ends, 4 the text or line point, 5 the centre. A kind that lacks a role skips
  // its number, so a jogged dimension starts at 1.
  const auto add = [&](int i, Point2 p) { out.push_back({e.handle, i, p}); };
  if (d.kind != DimensionKind::Jogged) add(0, d.p1);
  add(1, d.p2);
  if (hasDimensionLine(d.kind)) {
    const auto g = layout::dimensionGeometry(e);
    add(2, g.d1);
    add(3, g.d2);
    add(4, dimensionTextPoint(g));
  } else if (d.kind == DimensionKind::Ordinate) {
    add(4, dimensionTextPoint(layout::dimensionGeometry(e)));
  } else {
    add(4, d.line);
  }
  if (d.center && (hasDimensionLine(d.kind) || d.kind == DimensionKind::Jogged)) add(5, *d.center);
  return out;
}

Entity moveDimensionGrip(const Entity& e, int index, Point2 p) {
  // Only the grips the dimension shows can move.
  const auto grips = dimensionGrips(e);
  // An index the kind skips would otherwise still write a field, such as p1 of a jogged dimension.
  if (std::none_of(grips.begin(), grips.end(), [&](const Grip& g) { return g.index == index; }))
    return e;
  Entity r = e;
  Dimension& d = r.edit<Dimension>();
  switch (index) {
    case 0:
      d.p1 = p;
      break;
    case 1:
      d.p2 = p;
      break;
    case 2:
    case 3:
      // Both ends write the one point that places the line, so dragging either moves the whole
      // dimension line.
      d.line = p;
      break;
    case 4:
      // Mirrors dimensionGrips, where grip 4 of these kinds sits at d.line and not at the text.
      if (isRadial(d.kind))
        d.line = p;
      else
        d.textPos = p;
      break;
    case 5:
      d.center = p;
      break;
    default:
      break;
  }
  return r;
}

// ---- MLEADER

std::vector<Grip> mleaderGrips(const Entity& e) {
  const MLeader& m = e.get<MLeader>();
  std::vector<Grip> out;
  // One count runs through all leaders. With leaders of 3 and 2 points, the points are 0–2 and
  // 3–4, the landing is 5 and the landing's end is 6.
  int i = 0;
  for (const auto& leader : m.leaders)
    for (Point2 p : leader) out.push_back({e.handle, i++, p});
  out.push_back({e.handle, i++, m.landing});
  out.push_back({e.handle, i, layout::mleaderDisplay(e).landingEnd});
  return out;
}

Entity moveMLeaderGrip(const Entity& e, int index, Point2 p) {
  if (index < 0) return e;
  Entity r = e;
  MLeader& m = r.edit<MLeader>();
  // Undoes the numbering of mleaderGrips by taking off each leader's size. For leaders of 3 and 2
  // points, index 4 becomes 1 in the second leader, and index 6 is left as 1, the landing's end.
  std::size_t i = std::size_t(index);
  for (auto& leader : m.leaders) {
    if (i < leader.size()) {
      leader[i] = p;
      return r;
    }
    i -= leader.size();
  }
  if (i == 0) {
    m.landing = p;
    return r;
  }
  if (i == 1) {
    // Only the distance along the frame's x axis counts. A landing at x 10 with the grip dragged
    // to x 4 gives dx −6: side −1 and dogleg 6.
    const double dx = intoFrame(p, m.landing, m.hdir).x - m.landing.x;
    // With no distance there is no side to choose, so the record stays as it was.
    if (std::fabs(dx) <= 1e-12) return e;
    m.side = dx > 0 ? 1 : -1;
    m.dogleg = std::fabs(dx);
    return r;
  }
  return e;
}

// ---- TABLE

std::vector<Point2> tableSnapPoints(const Table& t) {
  const auto xs = layout::tableColumnEdges(t);
  // The last row edge is the table's bottom, so the list must hold at least one edge.
  const double bottom = layout::tableRowEdges(t).back();
  std::vector<Point2> out;
  for (double x : xs) out.push_back(outOfFrame({x, t.p.y}, t.p, t.hdir));
  for (double x : xs) out.push_back(outOfFrame({x, bottom}, t.p, t.hdir));
  return out;
}

std::vector<Grip> tableGrips(const Entity& e) {
  const Table& t = e.get<Table>();
  const auto xs = layout::tableColumnEdges(t);
  const auto ys = layout::tableRowEdges(t);
  std::vector<Grip> out{{e.handle, 0, t.p}};
  // Column edges come first, then row edges, each without edge 0, which is level with the anchor.
  // With 3 columns and 2 rows the columns are 1–3 and the rows 4–5.
  int i = 1;
  for (std::size_t k = 1; k < xs.size(); ++k)
    out.push_back({e.handle, i++, outOfFrame({xs[k], t.p.y}, t.p, t.hdir)});
  for (std::size_t k = 1; k < ys.size(); ++k)
    out.push_back({e.handle, i++, outOfFrame({t.p.x, ys[k]}, t.p, t.hdir)});
  return out;
}

Entity moveTableGrip(const Entity& e, int index, Point2 p) {
  if (index < 0) return e;
  Entity r = e;
  Table& t = r.edit<Table>();
  if (index == 0) {
    t.p = p;
    return r;
  }
  const Point2 q = intoFrame(p, t.p, t.hdir);
  const std::size_t cols = t.cols.size();
  // With 3 columns, index 5 gives k = 4, and 4 − 3 = 1 is the second row.
  const std::size_t k = std::size_t(index) - 1;
  if (k < cols) {
    const double left = layout::tableColumnEdges(t)[k];
    // Only this width changes, so the columns after it shift along. The lower limit t.height stops
    // a drag past the left edge from giving a zero or negative width.
    t.cols[k] = std::max(t.height, q.x - left);
    return r;
  }
  if (k - cols < t.rows.size()) {
    // Rows run downwards, so the height is top minus y: a top of 20 and a grip at 14 give 6.
    const double top = layout::tableRowEdges(t)[k - cols];
    t.rows[k - cols] = std::max(t.height, top - q.y);
    return r;
  }
  return e;
}

}  // namespace

std::optional<std::vector<Point2>> annotationSnapPoints(const Entity& e, SnapKind kind) {
  if (e.is<Dimension>()) return dimensionSnapPoints(e, kind);
  if (auto* m = e.as<MLeader>()) {
    std::vector<Point2> out;
    // An empty list means an annotation with no point for this mode; nullopt is kept for records
    // of other types.
    if (kind != SnapKind::End) return out;
    for (const auto& leader : m->leaders)
      if (!leader.empty()) out.push_back(leader.front());
    out.push_back(m->landing);
    return out;
  }
  if (auto* t = e.as<Table>()) {
    if (kind != SnapKind::End) return std::vector<Point2>{};
    return tableSnapPoints(*t);
  }
  return std::nullopt;
}

std::optional<std::vector<Grip>> annotationGrips(const Entity& e) {
  if (e.is<Dimension>()) return dimensionGrips(e);
  if (e.is<MLeader>()) return mleaderGrips(e);
  if (e.is<Table>()) return tableGrips(e);
  return std::nullopt;
}

std::optional<Entity> moveAnnotationGrip(const Entity& e, int index, Point2 p) {
  if (e.is<Dimension>()) return moveDimensionGrip(e, index, p);
  if (e.is<MLeader>()) return moveMLeaderGrip(e, index, p);
  if (e.is<Table>()) return moveTableGrip(e, index, p);
  return std::nullopt;
}

}  // namespace tessaro::pointer::detail
