#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/geom/layout/text_box.h"

namespace tessaro::layout {
namespace {

Text text(const char* s, double h, int hAlign = 0, int vAlign = 0) {
  Text t;
  t.p = {10, 20};
  t.text = s;
  t.height = h;
  t.hAlign = hAlign;
  t.vAlign = vAlign;
  return t;
}

TEST(LayoutTextBox, JustificationOffsets) {
  // "Hola" at height 10 measures 24.8.
  struct Case {
    int hAlign, vAlign;
    double dx, dy;  // origin offset from p
  } cases[] =
      {
          {0, 0, 0, 0},   {1, 0, -12.4, 0},  {2, 0, -24.8, 0},   {4, 0, -12.4, -5},
          {0, 1, 0, 2.5}, {1, 2, -12.4, -5}, {2, 3, -24.8, -10}, {3, 0, 0, 0},
          {5, 0, 0, 0},  // aligned and fit without p2: left on p
      };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hAlign << "," << c.vAlign);
    const TextBox box = textBox(text("Hola", 10, c.hAlign, c.vAlign), "Hola");
    EXPECT_NEAR(box.origin.x, 10 + c.dx, 1e-9);
    EXPECT_NEAR(box.origin.y, 20 + c.dy, 1e-9);
    EXPECT_NEAR(box.maxX, 24.8, 1e-9);
    EXPECT_NEAR(box.minY, -2.5, 1e-9);
    EXPECT_NEAR(box.maxY, 10, 1e-9);
  }
}

TEST(LayoutTextBox, AlignedAndFitUseTheBaseline) {
  Text t = text("Hola", 10, 3);
  t.p2 = Point2{10, 20 + 49.6};  // vertical baseline twice the natural width
  TextBox aligned = textBox(t, t.text);
  EXPECT_NEAR(aligned.rot, M_PI / 2, 1e-12);
  EXPECT_NEAR(aligned.height, 20, 1e-9);  // aligned scales the height
  EXPECT_NEAR(aligned.maxX, 49.6, 1e-9);
  EXPECT_NEAR(aligned.maxY, 20, 1e-9);
  t.hAlign = 5;
  TextBox fit = textBox(t, t.text);
  EXPECT_NEAR(fit.height, 10, 1e-9);  // fit scales the width factor
  EXPECT_NEAR(fit.widthFactor, 2, 1e-9);
  EXPECT_NEAR(fit.maxX, 49.6, 1e-9);
}

TEST(LayoutTextBox, RotatedBoxCornersAndInside) {
  Text t = text("Hola", 10);
  t.rot = M_PI / 2;
  const TextBox box = textBox(t, t.text);
  const auto c = boxCorners(box);
  EXPECT_NEAR(c[1].x, 12.5, 1e-9);  // (maxX, minY) turned a quarter turn
  EXPECT_NEAR(c[1].y, 20 + 24.8, 1e-9);
  EXPECT_NEAR(c[3].x, 0, 1e-9);  // (minX, maxY)
  EXPECT_NEAR(c[3].y, 20, 1e-9);
  EXPECT_TRUE(insideBox(box, {5, 30}));
  EXPECT_FALSE(insideBox(box, {15, 30}));
  EXPECT_FALSE(insideBox(box, {5, 19}));
}

MText mtext(const char* s, double width, int attach = 1) {
  MText m;
  m.p = {0, 0};
  m.text = s;
  m.height = 1;
  m.width = width;
  m.attach = attach;
  return m;
}

TEST(LayoutMTextLayout, Wrapping) {
  // Width 0 never wraps.
  EXPECT_EQ(layoutMText(mtext("uno dos tres cuatro cinco seis siete", 0)).lines.size(), 1u);
  // Each word wider than the width stands on its own line.
  const MTextLayout narrow = layoutMText(mtext("mmmmmmmmmmmm wwwwwwwwwwww mmmmmmmmmmmm", 10));
  ASSERT_EQ(narrow.lines.size(), 3u);
  EXPECT_EQ(narrow.lines[1].runs[0].text, "wwwwwwwwwwww ");
  EXPECT_NEAR(narrow.lines[1].start.y, -5.0 / 3.0, 1e-12);
  // Words that fit share a line: "aa aa" is 0.68*4 + 0.35 = 3.07 wide.
  EXPECT_EQ(layoutMText(mtext("aa aa aa", 3.1)).lines.size(), 2u);
  EXPECT_EQ(layoutMText(mtext("aa aa aa", 4.8)).lines.size(), 1u);
  // Paragraphs, empty ones included, are lines.
  EXPECT_EQ(layoutMText(mtext("a\\P\\Pb", 0)).lines.size(), 3u);
}

TEST(LayoutMTextLayout, BoxAndAttachment) {
  const MText m = mtext("{\\H2x;Hola}\\Pmundo", 0, 5);
  const MTextLayout l = layoutMText(m);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_NEAR(l.lines[0].height, 2, 1e-12);  // the group's height
  EXPECT_NEAR(l.lines[1].height, 1, 1e-12);
  const double P = 5.0 / 3.0, H = 2 * P - (P - 1);
  const double W = (0.82 + 0.68 + 0.3 + 0.68) * 2;
  EXPECT_NEAR(l.box.pitch, P, 1e-12);
  EXPECT_NEAR(l.box.maxX, W, 1e-9);
  EXPECT_NEAR(l.box.minY, -(H - 1) - 0.25, 1e-9);
  EXPECT_NEAR(l.box.maxY, 1, 1e-12);
  // Middle centre: the first baseline starts at (-W/2, H/2 - height).
  EXPECT_NEAR(l.box.origin.x, -W / 2, 1e-9);
  EXPECT_NEAR(l.box.origin.y, H / 2 - 1, 1e-9);
  // Centred lines.
  EXPECT_NEAR(l.lines[1].start.x, (W - l.lines[1].width) / 2, 1e-9);
  // Right column aligns lines on the right edge; a line spacing of 2 doubles the pitch.
  MText right = mtext("a\\Pbbb", 0, 9);
  right.lineSpacing = 2;
  const MTextLayout r = layoutMText(right);
  EXPECT_NEAR(r.lines[0].start.x + r.lines[0].width, r.box.maxX, 1e-9);
  EXPECT_NEAR(r.box.pitch, 10.0 / 3.0, 1e-12);
}

TEST(LayoutTextBox, ReadableFrameAngles) {
  struct Case {
    double in, out;
  } cases[] = {
      {0, 0},
      {M_PI / 2, M_PI / 2},
      {-M_PI / 2, M_PI / 2},
      {M_PI, 0},
      {3 * M_PI / 4, -M_PI / 4},
      {-3 * M_PI / 4, M_PI / 4},
      {5 * M_PI / 2, M_PI / 2},
  };
  for (const Case& c : cases) EXPECT_NEAR(readableFrameAngle(c.in), c.out, 1e-12) << c.in;
}

TEST(LayoutTextBox, EntityBoxes) {
  AttDef def;
  def.p = {0, 0};
  def.text = "valor largo";
  def.tag = "TAG";
  def.height = 1;
  const auto box = entityTextBox(Entity(def));
  ASSERT_TRUE(box);
  EXPECT_NEAR(box->maxX, 0.82 * 3, 1e-12);  // an ATTDEF shows its tag
  EXPECT_FALSE(entityTextBox(Entity(Line{})));
}

}  // namespace
}  // namespace tessaro::layout
