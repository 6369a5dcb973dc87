// Linetype dashes and .lin files.
#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/core/linetype.h"

using namespace tessaro;

namespace {
// Exactly 0 for a dot, whose two ends coincide.
double len(const Segment2& s) {
  return std::hypot(s.second.x - s.first.x, s.second.y - s.first.y);
}
}  // namespace

TEST(LinetypeDashes, PatternStartsAtTheFirstPointAndCarriesAcrossVertices) {
  // DASHED (12, -6) at scale 0.5: dash 6, gap 3. A corner at 8 cuts the second dash.
  const std::vector<Point2> pts = {{0, 0}, {8, 0}, {8, 10}};
  // The period is 9, so the second dash runs from 9 to 15 along the path. The last gap, 15 to 18,
  // ends exactly at the path's end and leaves no third dash.
  auto segs = linetypeDashes(pts, {12, -6}, 0.5);
  // Dash 0..6; the gap 6..8 goes on 1 unit past the corner; dash (8, 1)–(8, 7); gap to the end.
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0], (Segment2{{0, 0}, {6, 0}}));
  EXPECT_EQ(segs[1], (Segment2{{8, 1}, {8, 7}}));
}

TEST(LinetypeDashes, DotsAreZeroLengthAtAnyScale) {
  for (double scale : {0.1, 1.0, 7.0}) {
    auto segs = linetypeDashes({{0, 0}, {100, 0}}, {0, -6}, scale);
    ASSERT_FALSE(segs.empty());
    for (const auto& s : segs) EXPECT_EQ(len(s), 0) << scale;
    // A dot takes up no length, so the distance between dots is the gap alone: 0.6 at scale 0.1
    // and 42 at scale 7.
    EXPECT_NEAR(segs[1].first.x - segs[0].first.x, 6 * scale, 1e-9);
  }
}

// One segment means solid. An empty pattern, a pattern of zeros and a scale of 0 have no length to
// advance by. In the last case the 556th cycle starts at 9990, so its dash is cut at 10,000 but
// still counts.
TEST(LinetypeDashes, SolidWhenEmptyWithoutLengthOrTooFine) {
  const std::vector<Point2> pts = {{0, 0}, {1000000, 0}};
  EXPECT_EQ(linetypeDashes(pts, {}, 1).size(), 1u);
  EXPECT_EQ(linetypeDashes(pts, {0, 0}, 1).size(), 1u);
  EXPECT_EQ(linetypeDashes(pts, {12, -6}, 0).size(), 1u);
  // 1,000,000 / 18 cycles is over the limit: drawn solid.
  EXPECT_EQ(linetypeDashes(pts, {12, -6}, 1).size(), 1u);
  // 10,000 units is 556 cycles: dashed.
  EXPECT_EQ(linetypeDashes({{0, 0}, {10000, 0}}, {12, -6}, 1).size(), 556u);
}

TEST(LinetypeDashes, NegativeFirstElementStartsWithAGap) {
  // The period is 5: gap 0 to 2, dash 2 to 5, gap 5 to 7, dash 7 to 10.
  auto segs = linetypeDashes({{0, 0}, {10, 0}}, {-2, 3}, 1);
  ASSERT_EQ(segs.size(), 2u);
  EXPECT_EQ(segs[0], (Segment2{{2, 0}, {5, 0}}));
  EXPECT_EQ(segs[1], (Segment2{{7, 0}, {10, 0}}));
}

TEST(LinFile, DefinitionsCommentsAndSkippedComplexTypes) {
  // Mixes line endings, full-line and trailing comments, a blank line, a complex type, an orphan
  // pattern and a header without a description.
  const char* text =
      ";; A file with comments\r\n"
      "*BORDE,Borde __ __ . __ __ . ; trailing comment\n"
      "A,.5,-.25,.5,-.25,0,-.25\n"
      "\n"
      "*GAS_LINE,Gas line ----GAS----\n"
      "A,.5,-.2,[\"GAS\",STANDARD,S=.1,R=0.0,X=-0.1,Y=-.05],-.25\n"
      "a , 1 , x , -2\n"  // pattern line with no header before it
      "*SIN_DESCRIPCION\n"
      "  A,2, -1 ,junk, 0\n";
  auto r = parseLinFile(text);
  ASSERT_EQ(r.linetypes.size(), 2u);
  EXPECT_EQ(r.linetypes[0].name, "BORDE");
  EXPECT_EQ(r.linetypes[0].description, "Borde __ __ . __ __ .");
  EXPECT_EQ(r.linetypes[0].pattern, (std::vector<double>{.5, -.25, .5, -.25, 0, -.25}));
  EXPECT_EQ(r.linetypes[1].name, "SIN_DESCRIPCION");
  EXPECT_EQ(r.linetypes[1].description, "");
  // The word "junk" is dropped and the numbers around it stay, as does the final 0, which is a
  // dot.
  EXPECT_EQ(r.linetypes[1].pattern, (std::vector<double>{2, -1, 0}));
  // The bracketed element makes the type complex, so its name is reported instead of a partial
  // pattern being returned.
  EXPECT_EQ(r.skipped, (std::vector<std::string>{"GAS_LINE"}));
}

TEST(Linetype, BuiltinsAndReservedNames) {
  const auto& b = builtinLinetypes();
  // Count and positions are both fixed here, so adding or reordering a built-in type means
  // changing this test.
  ASSERT_EQ(b.size(), 7u);
  EXPECT_EQ(b[0]->name, "Continuous");
  EXPECT_TRUE(b[0]->pattern.empty());
  EXPECT_EQ(b[3]->name, "CENTER");
  EXPECT_EQ(b[3]->pattern, (std::vector<double>{32, -6, 6, -6}));
  // Letter case does not matter for the three translated names; other names, such as "DASHED",
  // come back as they are.
  EXPECT_EQ(linetypeDisplayName("BYLAYER"), "PorCapa");
  EXPECT_EQ(linetypeDisplayName("byblock"), "PorBloque");
  EXPECT_EQ(linetypeDisplayName("continuous"), "Continua");
  EXPECT_EQ(linetypeDisplayName("DASHED"), "DASHED");
  EXPECT_TRUE(isReservedLinetypeName("ByLayer"));
  EXPECT_FALSE(isReservedLinetypeName("DASHED"));
}
