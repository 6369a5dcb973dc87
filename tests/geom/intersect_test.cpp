/*
 * Checks where pairs of primitives meet, against hand-worked tables and against cases read through
 * the oracle helper. Each result goes through expectPoints, which ignores the order of the hits
 * but not their number. The segment and hand-worked tests swap the arguments as well, since the
 * answer must not depend on which primitive comes first. Tolerances for oracle cases scale with
 * the coordinates, while the hand-worked table uses a fixed one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "oracle.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/intersect.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {
namespace {

// Works on its own copy and orders by x, then y, so two hit lists can be compared pair by pair.
std::vector<Point2> sorted(std::vector<Point2> pts) {
  std::sort(pts.begin(), pts.end(),
            [](Point2 a, Point2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  return pts;
}

void expectPoints(const std::vector<Point2>& got, const std::vector<Point2>& want, double tol) {
  // The fatal check leaves this helper before the loop could index past the shorter list. It also
  // catches a tangent point that is reported twice.
  ASSERT_EQ(got.size(), want.size());
  const auto g = sorted(got), w = sorted(want);
  for (size_t i = 0; i < g.size(); ++i) {
    EXPECT_NEAR(g[i].x, w[i].x, tol);
    EXPECT_NEAR(g[i].y, w[i].y, tol);
  }
}

TEST(Intersect, SegmentsMatchOracle) {
  const auto cases = test::oracleCases("segseg");
  // Without a lower limit, an empty case list would let the loop pass without checking anything.
  ASSERT_GE(cases.size(), 10u);
  for (const auto& c : cases) {
    const SegPrim s1{{c.in[0], c.in[1]}, {c.in[2], c.in[3]}};
    const SegPrim s2{{c.in[4], c.in[5]}, {c.in[6], c.in[7]}};
    std::vector<Point2> want;
    // The first output value says whether there is a hit, and only then do the next two hold its
    // point.
    if (c.out[0] == 1) want.push_back({c.out[1], c.out[2]});
    SCOPED_TRACE(testing::Message() << s1.a.x << "," << s1.a.y << " case");
    expectPoints(intersect(s1, s2), want, 1e-9 * magnitude(s1.a));
    expectPoints(intersect(s2, s1), want, 1e-9 * magnitude(s1.a));
  }
}

struct PairCase {
  const char* name;
  Primitive p, q;
  // Extends segments to full lines and arcs to full circles before the hits are chosen.
  bool unbounded;
  std::vector<Point2> want;
};

TEST(Intersect, EveryPrimitivePair) {
  // Half the chord of a unit circle at distance 0.5 from its centre: √(1 - 0.25), about 0.866. It
  // serves both for the line y = 0.5 and for two unit circles whose centres are 1 apart.
  const double h = std::sqrt(0.75);
  const PairCase cases[] = {
      {"seg-seg end touch", SegPrim{{0, 0}, {1, 0}}, SegPrim{{1, 0}, {1, 1}}, false, {{1, 0}}},
      {"seg-seg parallel", SegPrim{{0, 0}, {1, 0}}, SegPrim{{0, 1}, {1, 1}}, false, {}},
      {"seg-seg collinear overlap", SegPrim{{0, 0}, {2, 0}}, SegPrim{{1, 0}, {3, 0}}, false, {}},
      {"seg-seg apart, unbounded", SegPrim{{0, 0}, {1, 0}}, SegPrim{{5, 1}, {5, 2}}, true, {{5, 0}}},
      {"seg-line", SegPrim{{0, -1}, {0, 1}}, LinePrim{{-5, 0.5}, {1, 0}}, false, {{0, 0.5}}},
      {"seg-ray behind", SegPrim{{0, -1}, {0, 1}}, RayPrim{{1, 0}, {1, 0}}, false, {}},
      {"seg-ray ahead", SegPrim{{3, -1}, {3, 1}}, RayPrim{{1, 0}, {1, 0}}, false, {{3, 0}}},
      {"line-line", LinePrim{{0, 0}, {1, 1}}, LinePrim{{2, 0}, {0, 1}}, false, {{2, 2}}},
      {"ray-ray", RayPrim{{0, 0}, {1, 0}}, RayPrim{{5, -5}, {0, 1}}, false, {{5, 0}}},
      {"line-ray backwards", LinePrim{{0, 0}, {1, 0}}, RayPrim{{5, 5}, {0, 1}}, false, {}},
      {"line-circle two", LinePrim{{-5, 0}, {2, 0}}, CirclePrim{{0, 0}, 1}, false, {{-1, 0}, {1, 0}}},
      {"seg-circle one end inside", SegPrim{{0, 0}, {5, 0}}, CirclePrim{{0, 0}, 1}, false, {{1, 0}}},
      {"seg-circle tangent", SegPrim{{-3, 1}, {3, 1}}, CirclePrim{{0, 0}, 1}, false, {{0, 1}}},
      {"seg-circle near tangent", SegPrim{{-3, 1 + 5e-10}, {3, 1 + 5e-10}}, CirclePrim{{0, 0}, 1},
       false, {{0, 1 + 5e-10}}},
      {"seg-circle just outside", SegPrim{{-3, 1 + 1e-8}, {3, 1 + 1e-8}}, CirclePrim{{0, 0}, 1},
       false, {}},
      {"seg-circle inside", SegPrim{{-0.5, 0}, {0.5, 0}}, CirclePrim{{0, 0}, 1}, false, {}},
      {"zero seg-circle", SegPrim{{1, 0}, {1, 0}}, CirclePrim{{0, 0}, 1}, false, {}},
      {"ray-circle", RayPrim{{0, 0}, {0, 3}}, CirclePrim{{0, 0}, 2}, false, {{0, 2}}},
      {"seg-arc upper half", SegPrim{{-2, 0.5}, {2, 0.5}}, ArcPrim{{0, 0}, 1, 0, kPi}, false,
       {{-h, 0.5}, {h, 0.5}}},
      {"seg-arc lower half only", SegPrim{{-2, 0.5}, {2, 0.5}}, ArcPrim{{0, 0}, 1, kPi, 0}, false,
       {}},
      {"seg-arc unbounded", SegPrim{{-2, 0.5}, {-1.5, 0.5}}, ArcPrim{{0, 0}, 1, kPi, 0}, true,
       {{-h, 0.5}, {h, 0.5}}},
      {"arc across 0", LinePrim{{0, 0}, {1, 0}}, ArcPrim{{0, 0}, 1, 1.5 * kPi, 0.5 * kPi}, false,
       {{1, 0}}},
      {"circle-circle two", CirclePrim{{0, 0}, 1}, CirclePrim{{1, 0}, 1}, false,
       {{0.5, h}, {0.5, -h}}},
      {"circle-circle external tangent", CirclePrim{{0, 0}, 1}, CirclePrim{{2, 0}, 1}, false,
       {{1, 0}}},
      {"circle-circle internal tangent", CirclePrim{{0, 0}, 2}, CirclePrim{{1, 0}, 1}, false,
       {{2, 0}}},
      {"circle-circle identical", CirclePrim{{3, 3}, 1}, CirclePrim{{3, 3}, 1}, false, {}},
      {"circle-circle apart", CirclePrim{{0, 0}, 1}, CirclePrim{{3, 0}, 1}, false, {}},
      {"circle-circle nested", CirclePrim{{0, 0}, 3}, CirclePrim{{0.5, 0}, 1}, false, {}},
      {"circle-arc", CirclePrim{{0, 0}, 1}, ArcPrim{{1, 0}, 1, 0, kPi}, false, {{0.5, h}}},
      {"arc-arc", ArcPrim{{0, 0}, 1, 0, kPi}, ArcPrim{{1, 0}, 1, kPi / 2, 3 * kPi / 2}, false,
       {{0.5, h}}},
      {"arc-arc unbounded", ArcPrim{{0, 0}, 1, 0, kPi}, ArcPrim{{1, 0}, 1, kPi / 2, 3 * kPi / 2},
       true, {{0.5, h}, {0.5, -h}}},
      {"arc end on arc", ArcPrim{{0, 0}, 1, 0, kPi / 3}, CirclePrim{{1, 0}, 1}, false,
       {{0.5, h}}},
      {"huge coordinates", SegPrim{{440000, 4474000}, {440100, 4474000}},
       CirclePrim{{440050, 4474000}, 30}, false, {{440020, 4474000}, {440080, 4474000}}},
      {"huge circle-circle", CirclePrim{{440000, 4474000}, 5}, CirclePrim{{440008, 4474000}, 5},
       false, {{440004, 4474003}, {440004, 4473997}}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The tolerance of 1e-7 cannot tell y = 1 from 1 + 5e-10, so the near-tangent rows rest on the
    // number of hits.
    expectPoints(intersect(c.p, c.q, c.unbounded), c.want, 1e-7);
    expectPoints(intersect(c.q, c.p, c.unbounded), c.want, 1e-7);
  }
}

// Reads a count followed by x, y pairs: hit 0 is at indices 1 and 2, hit 1 at 3 and 4. The count
// is stored as a double, hence the cast.
std::vector<Point2> expectedHits(const std::vector<double>& out) {
  std::vector<Point2> pts;
  for (size_t i = 0; i < static_cast<size_t>(out[0]); ++i)
    pts.push_back({out[1 + 2 * i], out[2 + 2 * i]});
  return pts;
}

TEST(Intersect, LinesAndCirclesMatchOracle) {
  const auto lc = test::oracleCases("linecircle");
  ASSERT_GE(lc.size(), 10u);
  for (const auto& c : lc) {
    // The oracle gives a line by two points, but LinePrim takes a point and a direction, so the
    // second becomes p2 - p1 below.
    const Point2 p1{c.in[0], c.in[1]}, p2{c.in[2], c.in[3]};
    const CirclePrim circle{{c.in[4], c.in[5]}, c.in[6]};
    SCOPED_TRACE(testing::Message() << p1.x << "," << p1.y << " r " << circle.r);
    expectPoints(intersect(LinePrim{p1, p2 - p1}, circle), expectedHits(c.out),
                 1e-8 * magnitude(p1));
  }
  const auto cc = test::oracleCases("circlecircle");
  ASSERT_GE(cc.size(), 10u);
  for (const auto& c : cc) {
    // Each circle takes three inputs, centre x, centre y and radius, so the second starts at index
    // 3.
    const CirclePrim a{{c.in[0], c.in[1]}, c.in[2]}, b{{c.in[3], c.in[4]}, c.in[5]};
    SCOPED_TRACE(testing::Message() << a.c.x << "," << a.c.y << " r " << a.r);
    expectPoints(intersect(a, b), expectedHits(c.out), 1e-8 * magnitude(a.c));
  }
}

}  // namespace
}  // namespace tessaro::geom
