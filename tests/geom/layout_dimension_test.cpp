/*
 * Checks how a dimension's measured value becomes text and how its definition points become lines,
 * arcs, arrows and a placed text. The text tests call the formatting functions directly; the
 * geometry tests send a Dimension through dimension(), which attaches a style and entity
 * properties, and then through dimensionGeometry. Several tests change one Dimension step by step
 * and compute it again, so the order of those assignments matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tessaro/core/tables.h"
#include "tessaro/geom/layout/dimension_geometry.h"

namespace tessaro::layout {
namespace {

// The default style fixes the expected numbers: text height and arrow size 2.5, text gap 0.625,
// extension offset 0.625 and overshoot 1.25, a decimal comma and suppressed trailing zeros.
DimStyle iso() {
  return DimStyle{};
}

// Takes the dimension by value, so a test can go on editing its own copy and call this again. The
// handle, layer and colour are there to show what the generated text takes over.
Entity dimension(Dimension d, DimStyle style = iso()) {
  d.style = std::make_shared<const DimStyle>(std::move(style));
  Entity e(std::move(d));
  e.handle = "2F";
  e.layer = "COTAS";
  e.color = Color::aci(2);
  return e;
}

// Points are in world coordinates: p1 and p2 are the measured points, line is a point the
// dimension line passes through, and rot is the direction along which the distance is taken.
Dimension linear(Point2 p1, Point2 p2, Point2 line, double rot = 0) {
  Dimension d;
  d.kind = DimensionKind::Linear;
  d.p1 = p1;
  d.p2 = p2;
  d.line = line;
  d.rot = rot;
  return d;
}

TEST(LayoutDimensionText, ValueFormatting) {
  DimStyle s = iso();
  EXPECT_EQ(formatLinearValue(1234.50, s), "1234,5");
  s.dimdec = 0;
  // A half rounds away from zero, where printf would round this exact tie to the even 1234.
  EXPECT_EQ(formatLinearValue(1234.5, s), "1235");
  struct Case {
    double value;
    // zin is a sum of flags: 4 drops the leading zero, 8 the trailing zeros, 12 both. A value that
    // rounds to zero loses its minus sign as well, so -0.001 gives "0.00".
    int dec, zin;
    // A post containing "<>" puts the value in that place; otherwise it is appended as a suffix.
    const char *sep, *post, *expected;
  } cases[] = {
      {0.5, 2, 0, ".", "", "0.50"},
      {0.5, 2, 4, ".", "", ".50"},
      {0.5, 2, 12, ".", "", ".5"},
      {-0.001, 2, 0, ".", "", "0.00"},
      {-0.001, 2, 8, ",", "", "0"},
      {12, 2, 8, ",", "", "12"},
      {3.14159, 3, 0, ",", "<> mm", "3,142 mm"},
      {2, 1, 0, ".", " m", "2.0 m"},
      {5, 12, 8, ".", "", "5"},
  };
  for (const Case& c : cases) {
    s.dimdec = c.dec;
    s.dimzin = c.zin;
    s.dimdsep = c.sep;
    s.dimpost = c.post;
    EXPECT_EQ(formatLinearValue(c.value, s), c.expected) << c.value << " " << c.zin;
  }
  DimStyle a = iso();
  EXPECT_EQ(formatAngularValue(M_PI / 2, a), "90°");
  a.dimadec = 2;
  a.dimzin = 0;
  EXPECT_EQ(formatAngularValue(M_PI / 3, a), "60,00°");
  // With trailing zeros suppressed, 22,50 is shortened to 22,5; under dimzin 0 the 60 above kept
  // both decimals.
  a.dimzin = 8;
  EXPECT_EQ(formatAngularValue(M_PI / 8, a), "22,5°");

  // An empty override shows the measured value, "<>" is replaced wherever it occurs, and other
  // text stands in for the value. A single space hides the text, reported as nullopt and not as an
  // empty string.
  EXPECT_EQ(shownDimensionText("", "12,5"), "12,5");
  EXPECT_EQ(shownDimensionText("L=<>", "12,5"), "L=12,5");
  EXPECT_EQ(shownDimensionText("<> / <>", "1"), "1 / 1");
  EXPECT_EQ(shownDimensionText(" ", "12,5"), std::nullopt);
  EXPECT_EQ(shownDimensionText("fijo", "12,5"), "fijo");
}

// A dimension's text is MTEXT content, drawn as a one-line TEXT: format codes are resolved,
// paragraphs share the line, "%%" codes are left for the TEXT.
TEST(LayoutDimensionText, FormatCodesResolved) {
  struct Case {
    // The raw strings let the backslashes reach the parser. In the first case "\~" and "\P" both
    // turn into a space, while "\\" is an escaped backslash, so the "P4" after it stays literal. A
    // paragraph break at the end adds nothing, and two in a row give one space.
    const char *override, *value, *shown;
  } cases[] = {
      {R"(%%p2\~3\P\\P4 <>)", "5.0000", R"(%%p2 3 \P4 5.0000)"},
      {R"(\A1;<>)", "12,5", "12,5"},
      {R"({\H0.7x;\C1;<>} mm)", "12,5", "12,5 mm"},
      {R"(\fArial|b1;L=<>)", "5", "L=5"},
      {R"(\Lx\l=<>)", "5", "x=5"},
      {R"(a\{b\})", "5", "a{b}"},
      {R"(<>\P)", "5", "5"},
      {R"(<>\P\PH7)", "5", "5 H7"},
      {R"(<>\S+0,1^-0,2;)", "5", "5+0,1/-0,2"},
      {R"(<>\)", "5", "5"},
      {"50%%%", "5", "50%%%"},
      {"", "%%c20", "%%c20"},
      {"", R"(\A1;5 {\H0.5x;mm})", "5 mm"},  // codes in the style's dimpost
  };
  for (const Case& c : cases)
    EXPECT_EQ(shownDimensionText(c.override, c.value), c.shown) << c.override;

  Dimension d = linear({0, 0}, {5, 0}, {0, 1.5});
  d.text = R"(%%p2\~3\P\\P4 <>)";
  const auto g = dimensionGeometry(dimension(d));
  ASSERT_TRUE(g.text);
  EXPECT_EQ(g.text->get<Text>().text, R"(%%p2 3 \P4 5)");
}

TEST(LayoutDimensionGeometry, LinearTextAboveAndArrowsInside) {
  const auto g = dimensionGeometry(dimension(linear({0, 0}, {100, 0}, {50, 20})));
  EXPECT_DOUBLE_EQ(g.value, 100);
  // The measured points are projected onto the line through (50, 20), giving d1 = (0, 20) and d2 =
  // (100, 20).
  EXPECT_NEAR(g.d1.y, 20, 1e-12);
  EXPECT_NEAR(g.d2.x, 100, 1e-12);
  ASSERT_EQ(g.dimLines.size(), 1u);
  ASSERT_EQ(g.extLines.size(), 2u);
  EXPECT_NEAR(g.extLines[0].a.y, 0.625, 1e-12);  // dimexo from the origin
  EXPECT_NEAR(g.extLines[0].b.y, 21.25, 1e-12);  // dimexe beyond the line
  ASSERT_EQ(g.arrows.size(), 2u);
  // back is a unit direction from the tip towards the tail, not a point.
  EXPECT_NEAR(g.arrows[0].back.x, 1, 1e-12);  // inside: backs point at each other
  EXPECT_NEAR(g.arrows[1].back.x, -1, 1e-12);
  ASSERT_TRUE(g.text);
  const Text& t = g.text->get<Text>();
  EXPECT_EQ(t.text, "100");
  EXPECT_NEAR(t.p.y, 20 + 0.625, 1e-12);  // dimtad 1: lifted by the gap, bottom-aligned
  EXPECT_EQ(t.vAlign, 1);
  EXPECT_EQ(g.text->handle, "2F:t");
  EXPECT_EQ(g.text->layer, "COTAS");
  EXPECT_EQ(g.text->color, Color::aci(2));  // dimclrt byblock
}

TEST(LayoutDimensionGeometry, LinearShortAndCentred) {
  // 3 units with 2.5 arrows: the arrows go outside and the line grows 5 at each end.
  const auto shortDim = dimensionGeometry(dimension(linear({0, 0}, {3, 0}, {1, -10})));
  ASSERT_EQ(shortDim.arrows.size(), 2u);
  EXPECT_NEAR(shortDim.arrows[0].back.x, -1, 1e-12);
  EXPECT_NEAR(shortDim.dimLines[0].a.x, -5, 1e-12);
  EXPECT_NEAR(shortDim.dimLines[0].b.x, 8, 1e-12);
  // The text "3" does not fit either: it sits beyond d2 on a shelf.
  ASSERT_EQ(shortDim.dimLines.size(), 2u);
  // Estimated width of one digit: 0.72 of the text height, here 1.8. The shelf therefore ends at
  // 7.925 and the text is centred at 7.025.
  const double w = 0.72 * 2.5;
  EXPECT_NEAR(shortDim.dimLines[1].b.x, 3 + 0.625 + 2.5 + w, 1e-9);
  EXPECT_NEAR(shortDim.text->get<Text>().p.x, 3 + 0.625 + 2.5 + w / 2, 1e-9);

  // dimtad 0: centred in the line, which is split around the text.
  DimStyle centred = iso();
  centred.dimtad = 0;
  const auto g = dimensionGeometry(dimension(linear({0, 0}, {100, 0}, {50, 20}), centred));
  ASSERT_EQ(g.dimLines.size(), 2u);
  // Half the width of "100", 2.7, plus the gap of 0.625 gives 3.325, so the line is open from
  // 46.675 to 53.325.
  const double half = (0.72 * 3 * 2.5) / 2 + 0.625;
  EXPECT_NEAR(g.dimLines[0].b.x, 50 - half, 1e-9);
  EXPECT_NEAR(g.dimLines[1].a.x, 50 + half, 1e-9);
  EXPECT_NEAR(g.text->get<Text>().p.y, 20, 1e-12);
  EXPECT_EQ(g.text->get<Text>().vAlign, 2);

  // A vertical linear dimension reads upwards; a hidden text leaves no text.
  Dimension v = linear({0, 0}, {0, 40}, {-10, 20}, M_PI / 2);
  v.text = " ";
  const auto vg = dimensionGeometry(dimension(v));
  EXPECT_FALSE(vg.text);
  EXPECT_DOUBLE_EQ(vg.value, 40);
  v.text = "";
  // Measuring downwards must not turn the text over: its rotation stays at +90°.
  v.p2 = {0, -40};
  EXPECT_NEAR(dimensionGeometry(dimension(v)).text->get<Text>().rot, M_PI / 2, 1e-12);
}

TEST(LayoutDimensionGeometry, AlignedAndFrameAngle) {
  Dimension d = linear({0, 0}, {30, 40}, {-8, 6});
  // The unit direction is (0.6, 0.8) and its normal (-0.8, 0.6). The line point lies 10 along that
  // normal, which carries p1 to (-8, 6).
  d.kind = DimensionKind::Aligned;
  const auto g = dimensionGeometry(dimension(d));
  EXPECT_NEAR(g.value, 50, 1e-12);
  EXPECT_NEAR(g.d1.x, -8, 1e-12);
  EXPECT_NEAR(g.d1.y, 6, 1e-12);
  // The same dimension turned by a frame angle gives the same value, its text turned too.
  Dimension h = linear({0, 0}, {100, 0}, {50, 20});
  // The definition points stay in world coordinates, so p2, line and rot have to be turned along
  // with the frame.
  h.hdir = M_PI / 2;
  h.p2 = {0, 100};
  h.line = {-20, 50};
  h.rot = M_PI / 2;
  const auto hg = dimensionGeometry(dimension(h));
  EXPECT_NEAR(hg.value, 100, 1e-9);
  EXPECT_NEAR(hg.text->get<Text>().rot, M_PI / 2, 1e-12);
  EXPECT_NEAR(hg.d2.y, 100, 1e-9);
}

TEST(LayoutDimensionGeometry, RadialKinds) {
  Dimension r;
  r.kind = DimensionKind::Radius;
  r.p1 = {0, 0};
  // For a radius, p1 is the centre, p2 lies on the curve and line is where the text goes.
  r.p2 = {10, 0};
  r.line = {20, 0};  // outside
  auto g = dimensionGeometry(dimension(r));
  EXPECT_EQ(g.text->get<Text>().text, "R10");
  ASSERT_EQ(g.arrows.size(), 1u);
  EXPECT_NEAR(g.arrows[0].tip.x, 10, 1e-12);
  EXPECT_NEAR(g.arrows[0].back.x, 1, 1e-12);  // from outside, tail outward
  // "R" counts 0.82 of the height and each digit 0.72, so "R10" is 5.65 wide. Half of that plus
  // the gap stops the line at 16.55.
  EXPECT_NEAR(g.dimLines[0].b.x, 20 - (0.82 + 0.72 * 2) * 2.5 / 2 - 0.625, 1e-9);
  r.line = {5, 0};  // inside: centre to the curve
  g = dimensionGeometry(dimension(r));
  EXPECT_NEAR(g.dimLines[0].a.x, 0, 1e-12);
  EXPECT_NEAR(g.arrows[0].back.x, -1, 1e-12);

  Dimension d = r;
  d.kind = DimensionKind::Diameter;
  // A diameter has both points on the curve, so p1 moves from the centre to the side opposite p2.
  d.p1 = {-10, 0};
  g = dimensionGeometry(dimension(d));
  EXPECT_EQ(g.text->get<Text>().text, "%%c20");
  ASSERT_EQ(g.arrows.size(), 2u);
  EXPECT_NEAR(g.arrows[0].back.x, 1, 1e-12);
  EXPECT_NEAR(g.arrows[1].back.x, -1, 1e-12);

  Dimension j;
  j.kind = DimensionKind::Jogged;
  j.p1 = {0, 0};
  j.p2 = {20, 0};
  // The drawn line starts at this substitute centre, but the value is still measured from p1 to
  // p2, hence R20.
  j.center = Point2{4, 3};
  j.line = {10, 2};
  g = dimensionGeometry(dimension(j));
  EXPECT_EQ(g.text->get<Text>().text, "R20");
  ASSERT_EQ(g.dimLines.size(), 3u);
  // γ = 4 + (20 - 2.5 - 4 - 3) / 2 = 9.25: J → (9.25, 3) → (12.25, 0) → p2.
  EXPECT_NEAR(g.dimLines[0].b.x, 9.25, 1e-12);
  EXPECT_NEAR(g.dimLines[1].b.x, 12.25, 1e-12);
  EXPECT_NEAR(g.dimLines[1].b.y, 0, 1e-12);
  EXPECT_NEAR(g.arrows[0].back.x, -1, 1e-12);
}

TEST(LayoutDimensionGeometry, AngularAndArcLength) {
  Dimension a;
  a.kind = DimensionKind::Angular;
  a.center = Point2{0, 0};
  a.p1 = {10, 0};
  a.p2 = {0, 10};
  // The line point does two jobs: it selects the sector to measure, and its distance from the
  // centre, √50, becomes the arc radius.
  a.line = {5, 5};
  auto g = dimensionGeometry(dimension(a));
  EXPECT_NEAR(g.value, M_PI / 2, 1e-12);
  EXPECT_EQ(g.text->get<Text>().text, "90°");
  ASSERT_EQ(g.arcs.size(), 1u);
  EXPECT_NEAR(g.arcs[0].r, std::sqrt(50.0), 1e-12);
  // The opposite sector (through the line point) measures the supplement's neighbour.
  a.line = {-5, 5};
  g = dimensionGeometry(dimension(a));
  EXPECT_NEAR(g.value, M_PI / 2, 1e-12);
  EXPECT_NEAR(g.arcs[0].start, M_PI / 2, 1e-12);
  // Legs at 0° and 60°, line point at 150°: the sector between 60° and the opposite of 0°.
  a.p2 = {5, 5 * std::sqrt(3.0)};
  a.line = {-8, 4.6};
  g = dimensionGeometry(dimension(a));
  // From 60° to 180°, the far side of the first leg: 120°.
  EXPECT_NEAR(g.value, 2 * M_PI / 3, 1e-12);

  Dimension arc;
  arc.kind = DimensionKind::Arc;
  arc.center = Point2{0, 0};
  arc.p1 = {10, 0};
  arc.p2 = {0, 10};
  arc.line = {15, 15};
  g = dimensionGeometry(dimension(arc));
  // The length is taken on the measured arc of radius 10, not on the dimension arc, whose radius
  // is √450.
  EXPECT_NEAR(g.value, 10 * M_PI / 2, 1e-12);
  EXPECT_EQ(g.text->get<Text>().text, "15,71");
  ASSERT_EQ(g.extLines.size(), 2u);
  EXPECT_NEAR(g.extLines[0].a.x, 10.625, 1e-12);
  EXPECT_NEAR(g.extLines[0].b.x, std::sqrt(450.0) + 1.25, 1e-12);
  // Readable tangent at 45°: the text runs at -45°.
  EXPECT_NEAR(g.text->get<Text>().rot, 2 * M_PI - M_PI / 4, 1e-12);
}

TEST(LayoutDimensionGeometry, OrdinateWithJog) {
  Dimension o;
  o.kind = DimensionKind::Ordinate;
  o.p1 = {10, 5};
  o.p2 = {30, 8};
  o.line = o.p2;
  auto g = dimensionGeometry(dimension(o));
  EXPECT_NEAR(g.value, 5, 1e-12);  // a Y ordinate: leader along X
  ASSERT_EQ(g.dimLines.size(), 3u);
  EXPECT_NEAR(g.dimLines[0].a.x, 10.625, 1e-12);
  // The leader starts 0.625 away from the point and bends halfway to p2, at x = 20.3125. The bend
  // is needed because p2 lies at y = 8 and the point at y = 5.
  EXPECT_NEAR(g.dimLines[0].b.x, 10.625 + (30 - 10.625) * 0.5, 1e-12);
  EXPECT_NEAR(g.dimLines[1].b.y, 8, 1e-12);
  EXPECT_TRUE(g.arrows.empty());
  EXPECT_NEAR(g.text->get<Text>().p.x, 30 + 0.625 + 0.72 * 2.5 / 2, 1e-12);
  o.xDatum = true;
  // An X ordinate is counted from center, so 10 - 10 must still print "0". With p2 straight above
  // p1 the leader needs no bend and stays one segment.
  o.center = Point2{10, 0};
  o.p2 = {10, 20};
  g = dimensionGeometry(dimension(o));
  EXPECT_EQ(g.text->get<Text>().text, "0");
  ASSERT_EQ(g.dimLines.size(), 1u);
  EXPECT_NEAR(g.text->get<Text>().rot, M_PI / 2, 1e-12);
}

TEST(LayoutDimensionGeometry, Breaks) {
  Dimension d = linear({0, 0}, {100, 0}, {50, 20});
  // The first point lies on the dimension line and the second on the first extension line; each
  // cuts just the line it lies on. The gap is 3.75 wide, from 28.125 to 31.875.
  d.breaks = std::vector<Point2>{{30, 20}, {0, 10}};
  const auto g = dimensionGeometry(dimension(d));
  ASSERT_EQ(g.dimLines.size(), 2u);
  EXPECT_NEAR(g.dimLines[0].b.x, 30 - 1.875, 1e-12);
  EXPECT_NEAR(g.dimLines[1].a.x, 30 + 1.875, 1e-12);
  ASSERT_EQ(g.extLines.size(), 3u);  // the first extension line is cut at y = 10
}

}  // namespace
}  // namespace tessaro::layout
