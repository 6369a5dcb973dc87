/*
 * Turns tables, multileaders, tolerance frames and leaders into drawable parts and checks the
 * lines, arrows and texts that come out. The display tests fill a plain geometry struct, wrap it
 * in an Entity and pass that to a display function, while the table cell functions take the Table
 * directly. Generated texts derive their handle from the entity's handle plus a suffix, so a test
 * that checks one must set the entity's handle first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/geom/layout/annotation.h"
#include "tessaro/geom/layout/annotation_display.h"
#include "tessaro/geom/layout/tolerance_frame.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {
namespace {

// Column edges lie at x = 0, 10 and 30 and row edges at y = 0, -6, -10 and -14, because rows go
// down from p. "ignorado" is covered by the title's span and the last cell is empty, so four of
// the six cells give a text. The expected numbers in both table tests depend on these sizes.
Table titleTable() {
  Table t;
  t.p = {0, 0};
  t.cols = {10, 20};
  t.rows = {6, 4, 4};
  t.cells = {{"Título", "ignorado"}, {"A", "B"}, {"1", ""}};
  t.height = 2;
  t.title = true;
  return t;
}

Entity tableEntity(Table t) {
  Entity e(std::move(t));
  e.handle = "3C";
  e.layer = "TABLAS";
  return e;
}

TEST(LayoutTable, GridLinesAndTitleRow) {
  const TableDisplay d = tableDisplay(tableEntity(titleTable()));
  int vertical = 0, innerVerticalInTitle = 0;
  for (const geom::SegPrim& s : d.lines) {
    if (std::fabs(s.a.x - s.b.x) > 1e-12) continue;
    ++vertical;
    const bool inner = s.a.x > 0 && s.a.x < 30;
    // An inner edge that stops under the title has its upper end exactly at y = -6, so the strict
    // comparison does not count it.
    if (inner && std::max(s.a.y, s.b.y) > -6) ++innerVerticalInTitle;
  }
  EXPECT_EQ(d.lines.size(), 4u + 3u);  // four row edges, three column edges
  EXPECT_EQ(vertical, 3);
  EXPECT_EQ(innerVerticalInTitle, 0);

  // The title cell spans the width; header rows are centred, data rows middle-left.
  ASSERT_EQ(d.texts.size(), 4u);
  const MText& title = d.texts[0].get<MText>();
  EXPECT_EQ(title.text, "Título");
  EXPECT_NEAR(title.p.x, 15, 1e-12);
  EXPECT_NEAR(title.p.y, -3, 1e-12);
  // The title is drawn at 1.4 times the table's text height of 2.
  EXPECT_NEAR(title.height, 2.8, 1e-12);
  EXPECT_EQ(title.attach, 5);
  EXPECT_EQ(d.texts[0].handle, "3C:0:0");
  EXPECT_EQ(d.texts[0].layer, "TABLAS");
  EXPECT_EQ(d.texts[2].get<MText>().attach, 5);  // header row "B"
  EXPECT_NEAR(d.texts[2].get<MText>().p.x, 20, 1e-12);
  const MText& data = d.texts[3].get<MText>();
  EXPECT_EQ(d.texts[3].handle, "3C:2:0");
  EXPECT_EQ(data.attach, 4);
  EXPECT_NEAR(data.p.x, 1, 1e-12);  // margin half the height
  // Middle of the third row: -6 - 4 - 4 / 2.
  EXPECT_NEAR(data.p.y, -12, 1e-12);

  // Without a title every column edge runs the full height.
  Table plain = titleTable();
  plain.title = false;
  int full = 0;
  // The grid is 14 high, so a column edge cut off below the title, only 8 long, would not be
  // counted here.
  for (const geom::SegPrim& s : tableDisplay(tableEntity(plain)).lines)
    full += std::fabs(s.a.x - s.b.x) < 1e-12 && std::fabs(s.a.y - s.b.y) > 13.9;
  EXPECT_EQ(full, 3);
}

TEST(LayoutTable, CellLookupAndGrowth) {
  const Table t = titleTable();
  struct Case {
    Point2 p;
    std::optional<TableCell> cell;
  } cases[] = {
      {{25, -2}, TableCell{0, 0}},  // title row: column 0
      {{5, -8}, TableCell{1, 0}},  {{25, -12}, TableCell{2, 1}}, {{31, -8}, std::nullopt},
      {{5, 1}, std::nullopt},      {{5, -15}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(tableCellAt(t, c.p), c.cell) << c.p.x << "," << c.p.y;
  // A frame angle turns the grid about its corner.
  Table turned = t;
  turned.hdir = M_PI / 2;
  // Undoing the quarter turn maps (12, 25) to (25, -12), which is the cell {2, 1} found in the
  // list above.
  EXPECT_EQ(tableCellAt(turned, {12, 25}), (TableCell{2, 1}));
  EXPECT_EQ(tableCellAt(turned, {8, 25}), (TableCell{1, 1}));

  // Three lines of 2 · 1.6 plus a margin of 1 above and below give 11.6. Row 0 is measured with
  // the larger title height, 2.8 · 1.6 + 2 = 6.48.
  EXPECT_NEAR(tableRowNeed(t, 2, "a\\Pb\\Pc"), 3 * 2 * 1.6 + 2, 1e-12);
  EXPECT_NEAR(tableRowNeed(t, 0, "x"), 2 * 1.4 * 1.6 + 2, 1e-12);
  const Table grown = setTableCell(t, 2, 1, "a\\Pb");
  EXPECT_NEAR(grown.rows[2], 2 * 2 * 1.6 + 2, 1e-12);
  EXPECT_EQ(grown.cells[2][1], "a\\Pb");
  const Table kept = setTableCell(grown, 2, 1, "");
  EXPECT_NEAR(kept.rows[2], grown.rows[2], 1e-12);  // never shrinks
}

TEST(LayoutMLeader, DisplayGeometry) {
  MLeader m;
  // The first point is repeated on purpose: a direction taken from the first two points alone
  // would have zero length, so the arrow has to look further, to (10, 10).
  m.leaders = {{{0, 0}, {0, 0}, {10, 10}}};
  m.landing = {20, 10};
  m.side = -1;
  m.dogleg = 5;
  m.gap = 1;
  m.text = "Nota";
  m.height = 2;
  m.arrowSize = 3;
  Entity e(m);
  e.handle = "4D";
  const MLeaderDisplay d = mleaderDisplay(e);
  EXPECT_NEAR(d.landingEnd.x, 15, 1e-12);
  ASSERT_EQ(d.lines.size(), 3u);  // the zero-length segment skipped, then the landing
  ASSERT_EQ(d.arrows.size(), 1u);
  EXPECT_NEAR(d.arrows[0].back.x, std::sqrt(0.5), 1e-12);  // towards the first other point
  ASSERT_TRUE(d.text);
  const MText& t = d.text->get<MText>();
  EXPECT_EQ(d.text->handle, "4D:t");
  EXPECT_EQ(t.attach, 3);  // text to the left: top right
  // One gap beyond the landing end, 15 - 1, and half the text height above it, 10 + 2 / 2.
  EXPECT_NEAR(t.p.x, 14, 1e-12);
  EXPECT_NEAR(t.p.y, 11, 1e-12);

  m.arrow = "none";
  m.text.clear();
  m.hdir = M_PI / 2;  // the landing runs up in the world
  m.side = 1;
  const MLeaderDisplay turned = mleaderDisplay(Entity(m));
  EXPECT_TRUE(turned.arrows.empty());
  EXPECT_FALSE(turned.text);
  EXPECT_NEAR(turned.landingEnd.x, 20, 1e-12);
  EXPECT_NEAR(turned.landingEnd.y, 15, 1e-12);
}

TEST(LayoutAnnotation, ToleranceFrames) {
  Tolerance tol;
  tol.p = {0, 0};
  tol.height = 1;
  // "%%v" separates cells and "^J" separates rows, so this gives three cells and then two. Text
  // handles count on across the rows, which makes the last one number 4.
  tol.text = "{\\Fgdt;j}%%v{\\Fgdt;n}0.05{\\Fgdt;m}%%vA^J{\\Fgdt;c}%%v0.1";
  Entity e(tol);
  e.handle = "5E";
  const ToleranceDisplay d = toleranceDisplay(e);
  ASSERT_EQ(d.texts.size(), 5u);
  EXPECT_EQ(d.texts[0].get<Text>().text, "⌖");
  EXPECT_EQ(d.texts[1].get<Text>().text, "Ø0.05Ⓜ");
  EXPECT_EQ(d.texts[4].handle, "5E:4");
  EXPECT_NEAR(d.texts[0].get<Text>().p.y, 0, 1e-12);  // first row centred on p
  EXPECT_NEAR(d.texts[3].get<Text>().p.y, -2, 1e-12);
  // Row 1: top, bottom and four edges; row 2: top, bottom and three edges.
  EXPECT_EQ(d.lines.size(), 6u + 5u);
  EXPECT_EQ(annotationDisplay(e).lines.size(), d.lines.size());
}

TEST(LayoutAnnotation, LeaderArrowAndKinds) {
  Leader l;
  l.vertices = {{0, 0}, {0, 0}, {0, 10}, {5, 10}};
  const AnnotationDisplay d = annotationDisplay(Entity(l));
  ASSERT_EQ(d.lines.size(), 1u);
  ASSERT_EQ(d.arrows.size(), 1u);
  const ArrowShape& a = d.arrows[0];
  EXPECT_TRUE(a.filled);
  ASSERT_EQ(a.points.size(), 3u);
  EXPECT_NEAR(a.points[1].y, 2.5, 1e-12);  // closed: tip + b·size ± side·size/6
  EXPECT_NEAR(a.points[1].x, -2.5 / 6, 1e-12);
  // The tick is as long as the arrow size, 2. At 45° a half length of 1 from the tip ends at x =
  // √0.5.
  const ArrowShape tick = arrowShape("oblique", {{0, 0}, {1, 0}, 2});
  ASSERT_EQ(tick.points.size(), 2u);
  EXPECT_NEAR(geom::distance(tick.points[0], tick.points[1]), 2, 1e-12);
  EXPECT_NEAR(tick.points[1].x, std::sqrt(0.5), 1e-12);
  EXPECT_EQ(arrowShape("dot", {{0, 0}, {1, 0}, 2}).points.size(), 12u);
  EXPECT_TRUE(arrowShape("none", {{0, 0}, {1, 0}, 2}).points.empty());
  l.arrow = false;
  EXPECT_TRUE(annotationDisplay(Entity(l)).arrows.empty());
}

}  // namespace
}  // namespace tessaro::layout
