// Display geometry of multileaders and tables, and table cell lookup and sizing.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/geom/layout/arrowhead.h"
#include "tessaro/geom/primitive.h"

namespace tessaro::layout {

struct MLeaderDisplay {
  std::vector<geom::SegPrim> lines;
  std::vector<Arrowhead> arrows;
  std::optional<Entity> text;  // MTEXT "{handle}:t" with the entity's properties
  Point2 landingEnd;
};
// `e` must be an MLEADER.
MLeaderDisplay mleaderDisplay(const Entity& e);

struct TableDisplay {
  std::vector<geom::SegPrim> lines;
  std::vector<Entity> texts;  // MTEXT "{handle}:{row}:{column}"
};
// `e` must be a TABLE.
TableDisplay tableDisplay(const Entity& e);

// The grid edges in the table's own frame (before hdir turns it about `p`): x from `p.x`
// adding each column width, y from `p.y` down by each row height.
std::vector<double> tableColumnEdges(const Table& table);
std::vector<double> tableRowEdges(const Table& table);

struct TableCell {
  int row = 0;
  int col = 0;
  bool operator==(const TableCell&) const = default;
};
// The cell under a world point; in the title row the column is 0; none outside the grid.
std::optional<TableCell> tableCellAt(const Table& table, Point2 p);

// The row height a cell text needs.
double tableRowNeed(const Table& table, int row, std::string_view text);

// The table with the cell's text set; its row grows to the largest need of the row's cells
// (it never shrinks).
Table setTableCell(Table table, int row, int col, std::string text);

}  // namespace tessaro::layout
