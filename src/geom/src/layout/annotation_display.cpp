/*
 * Lays out multileaders and tables as segments and MText entities, and maps a point or an edit
 * back to a table cell. Layout happens in an unrotated frame around the anchor, and points are
 * turned into the drawing only as they are output. Drawing and cell lookup share the same edge
 * lists, so a change to those affects both alike.
 */
#include "tessaro/geom/layout/annotation_display.h"

#include <algorithm>
#include <cmath>

#include "tessaro/geom/vec.h"

namespace tessaro::layout {
namespace {

// Rotation about an anchor, for records with a frame angle.
struct Frame {
  // The function in takes drawing coordinates to the flat frame and out brings them back. Vectors
  // turn about the origin because they have no position. An angle of exactly 0 skips the rotation
  // and leaves coordinates free of rounding.
  Point2 anchor;
  double angle = 0;
  Point2 in(Point2 p) const { return angle == 0 ? p : geom::rotateAbout(p, anchor, -angle); }
  Point2 out(Point2 p) const { return angle == 0 ? p : geom::rotateAbout(p, anchor, angle); }
  Point2 outVec(Point2 v) const { return angle == 0 ? v : geom::rotateAbout(v, {0, 0}, angle); }
};

// Starting from a copy of the owner carries over everything except the handle and the data.
Entity mtextEntity(const Entity& owner, Handle handle, MText m) {
  Entity e = owner;
  e.handle = std::move(handle);
  e.set(std::move(m));
  return e;
}

}  // namespace

MLeaderDisplay mleaderDisplay(const Entity& e) {
  const MLeader& m = e.get<MLeader>();
  const Frame frame{m.landing, m.hdir.value_or(0)};
  MLeaderDisplay out;
  const Point2 landing = m.landing;  // the anchor: unchanged by the frame
  const Point2 end{landing.x + m.side * m.dogleg, landing.y};
  const auto addSeg = [&](Point2 a, Point2 b) {
    // Drops zero-length pieces, such as the last one of a leader that already ends on the landing.
    if (a == b) return;
    out.lines.push_back({frame.out(a), frame.out(b)});
  };
  for (const std::vector<Point2>& leader : m.leaders) {
    std::vector<Point2> pts;
    for (const Point2& p : leader) pts.push_back(frame.in(p));
    // Every leader ends at the landing, so pts has at least one point and one stored vertex is
    // enough for a line.
    pts.push_back(landing);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) addSeg(pts[i], pts[i + 1]);
    if (m.arrow != "none" && m.arrowSize > 0 && pts.size() >= 2) {
      for (std::size_t i = 1; i < pts.size(); ++i) {
        const Point2 d = pts[i] - pts[0];
        if (std::fabs(d.x) > 1e-12 || std::fabs(d.y) > 1e-12) {
          out.arrows.push_back({frame.out(pts[0]), frame.outVec(geom::unit(d)), m.arrowSize});
          break;
        }
      }
    }
  }
  if (m.dogleg > 0) addSeg(landing, end);
  // With a dogleg of 0 this is the landing point itself.
  out.landingEnd = frame.out(end);
  if (!m.text.empty()) {
    MText t;
    // The text starts one gap beyond the end and half a text height above it: an end at y 10 with
    // height 2 puts it at y 11. The attachment switches with the side.
    t.p = frame.out({end.x + m.side * m.gap, end.y + m.height / 2});
    t.text = m.text;
    t.height = m.height;
    t.width = 0;
    t.rot = frame.angle;
    t.attach = m.side > 0 ? 1 : 3;
    t.style = m.style;
    t.lineSpacing = 1;
    out.text = mtextEntity(e, e.handle.sub("t"), std::move(t));
  }
  return out;
}

// Gives one edge more than there are columns, so column c lies between xs[c] and xs[c + 1]. Start
// 10 with widths 5 and 8 gives 10, 15, 23.
std::vector<double> tableColumnEdges(const Table& t) {
  std::vector<double> xs{t.p.x};
  for (double w : t.cols) xs.push_back(xs.back() + w);
  return xs;
}
// Rows run downwards, so the heights are subtracted: start 20 with heights 3 and 2 gives 20, 17,
// 15.
std::vector<double> tableRowEdges(const Table& t) {
  std::vector<double> ys{t.p.y};
  for (double h : t.rows) ys.push_back(ys.back() - h);
  return ys;
}

namespace {

// With a title, row 0 is the title and row 1 holds the column headings.
bool isHeaderRow(const Table& t, std::size_t row) {
  return t.title ? row < 2 : row == 0;
}

}  // namespace

TableDisplay tableDisplay(const Entity& e) {
  const Table& t = e.get<Table>();
  const Frame frame{t.p, t.hdir.value_or(0)};
  TableDisplay out;
  const std::vector<double> xs = tableColumnEdges(t);
  const std::vector<double> ys = tableRowEdges(t);
  const auto addSeg = [&](Point2 a, Point2 b) {
    out.lines.push_back({frame.out(a), frame.out(b)});
  };
  for (double y : ys) addSeg({xs.front(), y}, {xs.back(), y});
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const bool inner = i > 0 && i + 1 < xs.size();
    // Inner column lines start below the title row, because the title spans the full width.
    const double top = inner && t.title && ys.size() > 1 ? ys[1] : ys.front();
    if (top == ys.back() && inner) continue;  // nothing below the title row
    addSeg({xs[i], top}, {xs[i], ys.back()});
  }
  const double m = 0.5 * t.height;
  // The rows of cells may be uneven or exceed the grid; both limits keep r + 1 and c + 1 within
  // the edge lists.
  for (std::size_t r = 0; r < t.cells.size() && r < t.rows.size(); ++r) {
    for (std::size_t c = 0; c < t.cells[r].size() && c < t.cols.size(); ++c) {
      if (t.cells[r][c].empty()) continue;
      const bool titleRow = t.title && r == 0;
      // The title is taken from the first column; other cells in that row are not drawn.
      if (titleRow && c > 0) continue;
      MText text;
      text.text = t.cells[r][c];
      text.height = titleRow ? t.height * 1.4 : t.height;
      text.width = 0;
      text.rot = frame.angle;
      text.style = t.style;
      text.lineSpacing = 1;
      const double yMid = (ys[r] + ys[r + 1]) / 2;
      // Header text is centred in its cell, or over the whole table for the title. Body text
      // starts half a text height in from the left edge.
      if (isHeaderRow(t, r)) {
        const double x0 = titleRow ? xs.front() : xs[c];
        const double x1 = titleRow ? xs.back() : xs[c + 1];
        text.p = frame.out({(x0 + x1) / 2, yMid});
        text.attach = 5;
      } else {
        text.p = frame.out({xs[c] + m, yMid});
        text.attach = 4;
      }
      out.texts.push_back(mtextEntity(e, e.handle.sub(std::to_string(r) + ":" + std::to_string(c)),
                                      std::move(text)));
    }
  }
  return out;
}

std::optional<TableCell> tableCellAt(const Table& t, Point2 world) {
  const Frame frame{t.p, t.hdir.value_or(0)};
  const Point2 p = frame.in(world);
  const std::vector<double> xs = tableColumnEdges(t);
  const std::vector<double> ys = tableRowEdges(t);
  std::optional<int> col, row;
  // Both edges count as inside and the first match wins, so a point on a shared edge belongs to
  // the left column or the upper row.
  for (std::size_t i = 0; i + 1 < xs.size() && !col; ++i) {
    if (p.x >= std::min(xs[i], xs[i + 1]) && p.x <= std::max(xs[i], xs[i + 1]))
      col = static_cast<int>(i);
  }
  for (std::size_t i = 0; i + 1 < ys.size() && !row; ++i) {
    if (p.y <= std::max(ys[i], ys[i + 1]) && p.y >= std::min(ys[i], ys[i + 1]))
      row = static_cast<int>(i);
  }
  if (!col || !row) return std::nullopt;
  // The title acts as one cell, whichever column the point falls in.
  if (t.title && *row == 0) col = 0;
  return TableCell{*row, *col};
}

// Counts paragraphs by the \P breaks and does not consider wrapping. Two paragraphs at height 2 in
// a body row need 2 * 2 * 1.6 + 2 = 8.4.
double tableRowNeed(const Table& t, int row, std::string_view text) {
  std::size_t paragraphs = 1;
  for (std::size_t pos = text.find("\\P"); pos != std::string_view::npos;
       pos = text.find("\\P", pos + 2))
    ++paragraphs;
  const double h = t.title && row == 0 ? t.height * 1.4 : t.height;
  return static_cast<double>(paragraphs) * h * 1.6 + 2 * (0.5 * t.height);
}

// Works on its own copy and returns it, unchanged for a negative index or a row outside the table.
// The row height grows to fit its tallest cell but does not shrink when text is removed.
Table setTableCell(Table t, int row, int col, std::string text) {
  if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= t.rows.size()) return t;
  const auto r = static_cast<std::size_t>(row);
  if (t.cells.size() <= r) t.cells.resize(r + 1);
  if (t.cells[r].size() <= static_cast<std::size_t>(col))
    t.cells[r].resize(static_cast<std::size_t>(col) + 1);
  t.cells[r][static_cast<std::size_t>(col)] = std::move(text);
  double need = 0;
  for (const std::string& cell : t.cells[r]) need = std::max(need, tableRowNeed(t, row, cell));
  t.rows[r] = std::max(t.rows[r], need);
  return t;
}

}  // namespace tessaro::layout
