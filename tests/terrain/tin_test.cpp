#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "tessaro/terrain/tin.h"

namespace tessaro::terrain {
namespace {

bool hasEdge(const Surface& s, Point2 a, Point2 b) {
  for (const Triangle& t : s.triangles)
    for (int e = 0; e < 3; ++e) {
      const Point3& p = s.points[t[e]];
      const Point3& q = s.points[t[(e + 1) % 3]];
      if ((p.x == a.x && p.y == a.y && q.x == b.x && q.y == b.y) ||
          (p.x == b.x && p.y == b.y && q.x == a.x && q.y == a.y))
        return true;
    }
  return false;
}

TEST(Tin, SquareOfFourPointsGivesTwoCounterClockwiseTriangles) {
  const TinResult r = triangulate({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}});
  ASSERT_EQ(r.surface.triangles.size(), 2u);
  for (const Triangle& t : r.surface.triangles) {
    const auto& p = r.surface.points;
    EXPECT_GT(doubledArea({p[t[0]].x, p[t[0]].y}, {p[t[1]].x, p[t[1]].y}, {p[t[2]].x, p[t[2]].y}),
              0);
  }
}

TEST(Tin, CollinearOrTooFewPointsGiveNoTriangle) {
  EXPECT_TRUE(triangulate({{0, 0, 0}, {1, 1, 0}, {2, 2, 5}, {3, 3, 1}}).surface.triangles.empty());
  EXPECT_TRUE(triangulate({{0, 0, 0}, {1, 0, 0}}).surface.triangles.empty());
}

TEST(Tin, PointsAtTheSamePlanPositionCountOnce) {
  // 1e-6 of an extent of 100 is 1e-4: the second point is a repeat, the third is not.
  const TinResult r = triangulate(
      {{0, 0, 1}, {100, 0, 1}, {0, 100, 1}, {0.00005, 0.00005, 9}, {100, 100, 1}, {50, 50.01, 2}});
  EXPECT_EQ(r.duplicates, 1u);
  EXPECT_EQ(r.surface.points.size(), 5u);
  EXPECT_EQ(r.surface.points[0].z, 1);  // the first one is kept
}

TEST(Tin, BreaklineBecomesAnEdge) {
  // A long thin rhombus: Delaunay joins the short diagonal; the breakline along the long one
  // must replace it.
  const std::vector<Point3> pts{{0, 0, 0}, {10, -1, 0}, {20, 0, 0}, {10, 1, 0}};
  const TinResult plain = triangulate(pts);
  EXPECT_FALSE(hasEdge(plain.surface, {0, 0}, {20, 0}));
  const TinResult r = triangulate(pts, {{Point3{0, 0, 0}, Point3{20, 0, 0}}});
  EXPECT_TRUE(hasEdge(r.surface, {0, 0}, {20, 0}));
  EXPECT_EQ(r.pieces, 1u);
  EXPECT_EQ(r.failed, 0u);
}

TEST(Tin, BreaklineIsSplitAtPointsOnItAndItsVerticesJoinThePoints) {
  // The middle point lies on the breakline within 1e-9 of the extent: two pieces. The
  // breakline's far end is a new point.
  const std::vector<Point3> pts{{0, 0, 0}, {10, 5e-10, 1}, {10, -4, 0}, {10, 4, 0}};
  const TinResult r = triangulate(pts, {{Point3{0, 0, 0}, Point3{20, 0, 3}}});
  EXPECT_EQ(r.surface.points.size(), 5u);
  EXPECT_EQ(r.pieces, 2u);
  EXPECT_TRUE(hasEdge(r.surface, {0, 0}, {10, 5e-10}));
  EXPECT_TRUE(hasEdge(r.surface, {10, 5e-10}, {20, 0}));
}

TEST(Tin, CrossingBreaklineCannotBeForced) {
  const std::vector<Point3> pts{{0, 0, 0},  {10, 0, 0}, {10, 10, 0},
                                {0, 10, 0}, {5, 1, 0},  {5, 9, 0}};
  const TinResult r =
      triangulate(pts, {{Point3{0, 5, 0}, Point3{10, 5, 0}}, {Point3{5, 1, 0}, Point3{5, 9, 0}}});
  EXPECT_EQ(r.pieces, 1u);
  EXPECT_EQ(r.failed, 1u);
  EXPECT_TRUE(hasEdge(r.surface, {0, 5}, {10, 5}));
}

// The unconstrained triangulation of a random survey has as many triangles as scipy's
// Delaunay triangulation of the same points.
TEST(Tin, TriangleCountMatchesScipyOnARandomSurvey) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> u(0, 1000);
  std::vector<Point3> pts(100000);
  for (auto& p : pts) p = {450000 + u(rng), 4480000 + u(rng), 600 + u(rng) / 20};
  const auto file = std::filesystem::temp_directory_path() / "tessaro_tin_points.txt";
  {
    std::ofstream out(file);
    out.precision(17);
    // Relative to the survey's corner: Qhull loses points of surveys far from the origin.
    for (const auto& p : pts) out << p.x - 450000 << ' ' << p.y - 4480000 << '\n';
  }
  const std::string cmd =
      "/usr/bin/python3 -c \"import sys, numpy; from scipy.spatial import Delaunay; "
      "print(len(Delaunay(numpy.loadtxt(sys.argv[1])).simplices))\" " +
      file.string() + " 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buf[64] = {};
  const bool read = std::fgets(buf, sizeof buf, pipe) != nullptr;
  const int status = pclose(pipe);
  std::filesystem::remove(file);
  if (!read || status != 0) GTEST_SKIP() << "scipy is not available";
  const TinResult r = triangulate(pts);
  EXPECT_EQ(r.duplicates, 0u);
  EXPECT_EQ(r.surface.triangles.size(), std::stoul(buf));
}

}  // namespace
}  // namespace tessaro::terrain
