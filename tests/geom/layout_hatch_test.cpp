#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "tessaro/geom/layout/hatch_lines.h"
#include "tessaro/geom/layout/hatch_patterns.h"

namespace tessaro::layout {
namespace {

HatchLoop square(double x0, double y0, double size) {
  return {{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}};
}

Hatch patternHatch(const char* name, std::vector<HatchLoop> loops, double scale = 1) {
  Hatch h;
  h.pattern = name;
  h.solid = false;
  h.loops = std::move(loops);
  h.scale = scale;
  h.lines = patternFamilies(*findPattern(name), scale, 0);
  return h;
}

TEST(LayoutHatch, PatternLookupAndFamilies) {
  ASSERT_NE(findPattern("ladrillo"), nullptr);
  EXPECT_EQ(findPattern("ladrillo")->name, "LADRILLO");
  EXPECT_EQ(findPattern("NOEXISTE"), nullptr);
  EXPECT_TRUE(findPattern("Solido")->solid());
  // At scale 2 and 90°, LINEAS-H runs vertically, lines 6 apart.
  const auto lines = patternFamilies(*findPattern("LINEAS-H"), 2, M_PI / 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].angle, M_PI / 2, 1e-12);
  EXPECT_NEAR(lines[0].offset.x, -6, 1e-12);
  EXPECT_NEAR(lines[0].offset.y, 0, 1e-12);
  // Bases are scaled and rotated about the origin; dashes scaled.
  const auto acero = patternFamilies(*findPattern("ACERO"), 2, M_PI / 2);
  EXPECT_NEAR(acero[1].base.x, -1.6, 1e-12);
  EXPECT_NEAR(acero[1].base.y, 0, 1e-12);
  const auto brick = patternFamilies(*findPattern("LADRILLO"), 2, 0);
  EXPECT_EQ(brick[1].dashes, (std::vector<double>{12, -12}));
}

TEST(LayoutHatch, BrickCourses) {
  const auto segs = hatchSegments(patternHatch("LADRILLO", {square(0.5, 0.5, 23)}));
  std::set<double> rows;
  std::map<double, std::vector<double>> jointsByCourse;  // joint x by course start y
  for (const HatchSegment& s : segs) {
    if (std::fabs(s.a.y - s.b.y) < 1e-9) {
      rows.insert(s.a.y);
      EXPECT_NEAR(s.a.x, 0.5, 1e-9);
      EXPECT_NEAR(s.b.x, 23.5, 1e-9);
    } else {
      const double y0 = std::min(s.a.y, s.b.y), y1 = std::max(s.a.y, s.b.y);
      const double course = std::floor(y0 / 6 + 1e-9) * 6;
      if (y0 > course + 1e-9 || y1 < course + 6 - 1e-9) continue;  // clipped at the edge
      jointsByCourse[course].push_back(std::round(s.a.x * 1e6) / 1e6);
    }
  }
  EXPECT_EQ(rows, (std::set<double>{6, 12, 18}));
  ASSERT_GE(jointsByCourse.size(), 2u);
  for (auto& [course, xs] : jointsByCourse) std::sort(xs.begin(), xs.end());
  // Joints 12 apart within a course, shifted by 6 from one course to the next.
  EXPECT_EQ(jointsByCourse[6], (std::vector<double>{6, 18}));
  EXPECT_EQ(jointsByCourse[12], (std::vector<double>{12}));
}

TEST(LayoutHatch, DotsAndIslands) {
  // PUNTOS: dots every 3 along rows 3 apart, each row shifted 1.5.
  const auto dots = hatchSegments(patternHatch("PUNTOS", {square(0.1, 0.1, 8.8)}));
  std::map<double, std::vector<double>> rows;
  for (const HatchSegment& s : dots) {
    EXPECT_EQ(s.a.x, s.b.x);
    EXPECT_EQ(s.a.y, s.b.y);
    rows[std::round(s.a.y * 1e6) / 1e6].push_back(std::round(s.a.x * 1e6) / 1e6);
  }
  EXPECT_EQ(rows[3], (std::vector<double>{1.5, 4.5, 7.5}));
  EXPECT_EQ(rows[6], (std::vector<double>{3, 6}));

  // A circle (two half-circle bulges) inside a square is an island: no dash inside it.
  HatchLoop circle = {{3, 5, 1}, {7, 5, 1}};
  const auto segs = hatchSegments(patternHatch("LINEAS-H", {square(0, 0, 10), circle}));
  for (const HatchSegment& s : segs) {
    const double mx = (s.a.x + s.b.x) / 2, my = (s.a.y + s.b.y) / 2;
    EXPECT_GT(std::hypot(mx - 5, my - 5), 2 - 1e-6);
  }
  // y = 3 and y = 9 rows whole; y = 6 split around the circle.
  int atSix = 0;
  for (const HatchSegment& s : segs) atSix += std::fabs(s.a.y - 6) < 1e-9;
  EXPECT_EQ(atSix, 2);
}

TEST(LayoutHatch, TooDense) {
  EXPECT_THROW(hatchSegments(patternHatch("LINEAS", {square(0, 0, 1000)}, 0.001)), HatchTooDense);
  EXPECT_NO_THROW(hatchSegments(patternHatch("LINEAS", {square(0, 0, 1000)}, 1)));
  // A degenerate loop gives nothing.
  EXPECT_TRUE(hatchSegments(patternHatch("LINEAS", {{{0, 0, 0}, {1, 1, 0}}})).empty());
}

TEST(LayoutHatch, AreaAndInside) {
  Hatch ring = patternHatch("LINEAS", {square(0, 0, 10), square(2, 2, 4)});
  EXPECT_NEAR(hatchArea(ring), 100 - 16, 1e-9);
  EXPECT_TRUE(pointInHatch(ring, {1, 1}));
  EXPECT_FALSE(pointInHatch(ring, {4, 4}));
  EXPECT_FALSE(pointInHatch(ring, {11, 4}));
  // Bulged loops count their circular segments: a circle of radius 2 from two bulges.
  Hatch disc = patternHatch("LINEAS", {{{3, 5, 1}, {7, 5, 1}}});
  EXPECT_NEAR(hatchArea(disc), M_PI * 4, 1e-9);
  // Clockwise loops give the same area.
  HatchLoop cw = square(0, 0, 10);
  std::reverse(cw.begin(), cw.end());
  EXPECT_NEAR(hatchArea(patternHatch("LINEAS", {cw})), 100, 1e-9);
}

}  // namespace
}  // namespace tessaro::layout
