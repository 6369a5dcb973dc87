/*
 * Checks the curve geometry: arcs from bulges and from three points, ellipses, splines evaluated
 * and fitted, and the flattening of them all into polylines. Expected values come from
 * test::oracleCases, from hand-worked examples, or from a property the result must have, such as
 * passing through the fit points. The tests share no state; viewOf unpacks an oracle case for the
 * spline test. Many cases sit near 440000, 4474000, where doubles are coarser, so tolerances there
 * are often scaled by magnitude().
 */
#include <gtest/gtest.h>

#include "expect_near.h"
#include "oracle.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/geom/curves.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {
namespace {

using test::expectNear;

TEST(Bulge, ArcsMatchOracle) {
  const auto cases = test::oracleCases("bulge");
  ASSERT_GE(cases.size(), 8u);
  for (const auto& c : cases) {
    const Point2 a{c.in[0], c.in[1]}, b{c.in[2], c.in[3]};
    const auto arc = bulgeArc(a, b, c.in[4]);
    ASSERT_TRUE(arc);
    // The tolerance grows with the coordinates, since doubles near 4474000 are about 1e-9 apart
    // and a fixed small limit would fail on rounding alone.
    const double tol = 1e-9 * magnitude(a);
    expectNear(arc->c, {c.out[0], c.out[1]}, tol);
    EXPECT_NEAR(arc->r, c.out[2], tol);
    // Angles compared as points on the circle (0 and 2pi are one angle).
    expectNear(polar(arc->c, arc->start, 1) - arc->c,
               polar({0, 0}, c.out[3], 1), 1e-9);
    expectNear(polar(arc->c, arc->end, 1) - arc->c, polar({0, 0}, c.out[4], 1), 1e-9);
  }
}

TEST(Bulge, StraightLimitsHalfCircleAndMidpoint) {
  // No arc is returned for a bulge this close to zero or, in the next line, for a chord this
  // short; callers have to treat the segment as straight.
  EXPECT_FALSE(bulgeArc({0, 0}, {10, 0}, 1e-13));
  EXPECT_FALSE(bulgeArc({0, 0}, {1e-10, 0}, 1));
  // A bulge is the tangent of a quarter of the sweep, so 1 = tan(45 degrees) stands for a sweep of
  // 180 degrees.
  const auto half = bulgeArc({0, 0}, {10, 0}, 1);
  ASSERT_TRUE(half);
  EXPECT_NEAR(ccwSweep(half->start, half->end), kPi, 1e-12);
  // A positive bulge runs counter-clockwise, so along +X it bows below the chord.
  expectNear(bulgeMidpoint({0, 0}, {10, 0}, 1), {5, -5});
  expectNear(bulgeMidpoint({0, 0}, {10, 0}, -1), {5, 5});
  EXPECT_NEAR(bulgeOfSweep(kPi), 1, 1e-15);
  EXPECT_NEAR(bulgeOfSweep(-kPi / 2), -std::tan(kPi / 8), 1e-15);
  // The midpoint of a bulged segment lies on its arc.
  const auto arc = bulgeArc({1, 2}, {4, 7}, -0.4);
  ASSERT_TRUE(arc);
  EXPECT_NEAR(distance(arc->c, bulgeMidpoint({1, 2}, {4, 7}, -0.4)), arc->r, 1e-12);
}

TEST(ThreePoints, CircleAndArcDirection) {
  const auto c = circleThrough({1, 0}, {0, 1}, {-1, 0});
  ASSERT_TRUE(c);
  expectNear(c->c, {0, 0});
  EXPECT_NEAR(c->r, 1, 1e-12);
  EXPECT_FALSE(circleThrough({0, 0}, {1, 1}, {2, 2}));
  const auto big = circleThrough({440000, 4474000}, {440010, 4474010}, {440020, 4474000});
  ASSERT_TRUE(big);
  expectNear(big->c, {440010, 4474000}, 1e-8);
  const auto ccw = arcThrough({1, 0}, {0, 1}, {-1, 0});
  ASSERT_TRUE(ccw);
  EXPECT_NEAR(ccw->start, 0, 1e-12);
  EXPECT_NEAR(ccw->end, kPi, 1e-12);
  // Arcs are stored counter-clockwise, so points given clockwise yield the same start and end as
  // the run before, and the drawing direction is lost.
  const auto cw = arcThrough({-1, 0}, {0, 1}, {1, 0});  // clockwise, stored reversed
  ASSERT_TRUE(cw);
  EXPECT_NEAR(cw->start, 0, 1e-12);
  EXPECT_NEAR(cw->end, kPi, 1e-12);
}

TEST(ThreePoints, MatchOracleAndPassThroughTheMiddlePoint) {
  const auto cases = test::oracleCases("arc3p");
  ASSERT_GE(cases.size(), 8u);
  for (const auto& c : cases) {
    const Point2 p1{c.in[0], c.in[1]}, p2{c.in[2], c.in[3]}, p3{c.in[4], c.in[5]};
    const auto arc = arcThrough(p1, p2, p3);
    ASSERT_TRUE(arc);
    const double tol = 1e-9 * magnitude(p1);
    expectNear(arc->c, {c.out[0], c.out[1]}, tol);
    EXPECT_NEAR(arc->r, c.out[2], tol);
    EXPECT_TRUE(angleOnArc(angleTo(arc->c, p2), arc->start, arc->end));
    // The ends are p1 and p3, in whichever order runs counter-clockwise.
    const Point2 s = polar(arc->c, arc->start, arc->r), e = polar(arc->c, arc->end, arc->r);
    // Both pairings of the ends are measured and the smaller sum counts, because an arc through
    // clockwise points comes back with its ends swapped.
    EXPECT_LT(std::min(distance(s, p1) + distance(e, p3), distance(s, p3) + distance(e, p1)),
              1e-8 * magnitude(p1));
  }
  for (const auto& c : test::oracleCases("ellipse")) {
    const EllipseGeom e{{c.in[0], c.in[1]}, {c.in[2], c.in[3]}, c.in[4], 0, kTwoPi};
    expectNear(ellipsePoint(e, c.in[5]), {c.out[0], c.out[1]}, 1e-9 * magnitude(e.c));
  }
}

TEST(ArcFlattening, SegmentCounts) {
  // A full circle takes 50 segments and other sweeps a share rounded up: a quarter is 12.5, so 13.
  // The count is held between 4 and 1024. With 50 segments the chord sags by 1 - cos(pi / 50) =
  // 0.00197 of the radius.
  EXPECT_EQ(arcSegmentCount(kTwoPi), 50);
  EXPECT_EQ(arcSegmentCount(kPi / 2), 13);
  EXPECT_EQ(arcSegmentCount(0.01), 4);
  EXPECT_EQ(arcSegmentCount(1e6), 1024);
  const Polyline full = flattenArc({{0, 0}, 2, 0, 0});  // start == end: full circle
  ASSERT_EQ(full.size(), 51u);
  expectNear(full.front(), {2, 0});
  expectNear(full.back(), {2, 0});
  for (Point2 p : full) EXPECT_NEAR(length(p), 2, 1e-12);
  // The arc runs from 270 degrees through 0, so its end is numerically below its start. The sweep
  // must wrap to 90 degrees: 13 segments, 14 points.
  const Polyline quarter = flattenArc({{440000, 4474000}, 5, 1.5 * kPi, 0});
  ASSERT_EQ(quarter.size(), 14u);
  expectNear(quarter.front(), {440000, 4473995}, 1e-9);
  expectNear(quarter.back(), {440005, 4474000}, 1e-9);
  // Chordal deviation stays within 0.2 % of the radius.
  for (size_t i = 1; i < full.size(); ++i)
    EXPECT_LE(2 - length(midpoint(full[i - 1], full[i])), 0.002 * 2 + 1e-12);
}

TEST(ArcFlattening, NegativeBulgeRunsFromAToB) {
  // The polyline already holds the segment's start. appendBulgeSegment adds only what follows it,
  // so that segments can be chained without repeated points.
  Polyline out{{0, 0}};
  appendBulgeSegment(out, {0, 0}, {10, 0}, -1);
  ASSERT_EQ(out.size(), 51u / 2 + 1);  // half circle: 25 segments
  // The centre is (5, 0) and the start lies at angle pi. A negative bulge turns clockwise, so the
  // first of 25 steps lowers the angle by pi / 25.
  expectNear(out[1], polar({5, 0}, kPi - kPi / 25, 5), 1e-12);
  EXPECT_GT(out[12].y, 4.9);  // bows above the chord
  EXPECT_EQ(out.back(), (Point2{10, 0}));
  Polyline straight{{0, 0}};
  appendBulgeSegment(straight, {0, 0}, {10, 0}, 1e-13);
  EXPECT_EQ(straight.size(), 2u);
}

TEST(Ellipse, PointsSweepAndFlattening) {
  // The major half-axis is 4 long and the ratio 0.5 makes the minor one 2. Turned 90 degrees from
  // +Y it points along -X, which puts parameter pi / 2 at (1 - 2, 1) = (-1, 1).
  const EllipseGeom e{{1, 1}, {0, 4}, 0.5, 0, kTwoPi};  // major axis along +Y
  expectNear(ellipsePoint(e, 0), {1, 5});
  expectNear(ellipsePoint(e, kPi / 2), {-1, 1});  // minor axis turned +90 from major
  EXPECT_TRUE(ellipseClosed(e));
  EXPECT_TRUE(ellipseClosed({{0, 0}, {1, 0}, 0.5, 1, 1}));
  EXPECT_EQ(ellipseSegmentCount(e), static_cast<int>(std::ceil(50 / std::sqrt(0.5))));
  // Flat ellipses need more segments, but the divisor stops at 0.15. The square root of 0.001 is
  // only 0.032 and would ask for about 1580 segments instead of 334.
  EXPECT_EQ(ellipseSegmentCount({{0, 0}, {1, 0}, 0.001, 0, kTwoPi}),
            static_cast<int>(std::ceil(50 / 0.15)));
  const EllipseGeom half{{0, 0}, {2, 0}, 0.5, 0, kPi};
  EXPECT_FALSE(ellipseClosed(half));
  const Polyline pts = flattenEllipse(half);
  expectNear(pts.front(), {2, 0});
  expectNear(pts.back(), {-2, 0});
  // The parameter differs from the angle seen from the centre: its tangent is the angle's tangent
  // divided by the ratio. At 45 degrees and ratio 0.5 that is 2, about 63.4 degrees. Negative
  // results are brought into 0 to 2 pi.
  EXPECT_NEAR(ellipseParamOfAngle(0.5, kPi / 4), std::atan2(1, 0.5), 1e-15);
  EXPECT_NEAR(ellipseParamOfAngle(0.5, -kPi / 2), 1.5 * kPi, 1e-15);
}

SplineView viewOf(const test::OracleCase& c, std::vector<Point2>& ctrl, std::vector<double>& knots,
                  std::vector<double>& weights, double& t) {
  // i walks along a flat list of numbers, and the reading order is the format: degree, point
  // count, points, knot count, knots, weight count, weights, parameter. A weight count of 0 leaves
  // weights empty. The caller supplies the vectors the view is built from and keeps them while it
  // uses the view.
  size_t i = 0;
  const int degree = static_cast<int>(c.in[i++]);
  const size_t nc = static_cast<size_t>(c.in[i++]);
  for (size_t k = 0; k < nc; ++k, i += 2) ctrl.push_back({c.in[i], c.in[i + 1]});
  const size_t nk = static_cast<size_t>(c.in[i++]);
  knots.assign(c.in.begin() + i, c.in.begin() + i + nk);
  i += nk;
  const size_t nw = static_cast<size_t>(c.in[i++]);
  weights.assign(c.in.begin() + i, c.in.begin() + i + nw);
  i += nw;
  t = c.in[i];
  return {degree, knots, ctrl, weights};
}

TEST(Spline, DeBoorMatchesOracle) {
  const auto cases = test::oracleCases("spline");
  ASSERT_GE(cases.size(), 50u);
  for (const auto& c : cases) {
    std::vector<Point2> ctrl;
    std::vector<double> knots, weights;
    double t = 0;
    const SplineView s = viewOf(c, ctrl, knots, weights, t);
    ASSERT_TRUE(splineWellFormed(s));
    SCOPED_TRACE(testing::Message() << "degree " << s.degree << " t " << t);
    expectNear(splinePoint(s, t), {c.out[0], c.out[1]}, 1e-9 * magnitude(ctrl[0]));
  }
}

TEST(Spline, FlatteningPointCountsAndMalformedSplines) {
  const std::vector<Point2> ctrl{{0, 0}, {1, 2}, {3, 1}, {4, 0}, {6, 2}};
  // A well-formed spline has as many knots as control points plus degree plus one: 5 + 3 + 1 = 9.
  // The knots make two intervals of 16 steps each, and the starting point brings the total to 33.
  const std::vector<double> knots{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
  const Polyline pts = flattenSpline({3, knots, ctrl, {}});
  EXPECT_EQ(pts.size(), 1u + 2 * 16);
  expectNear(pts.front(), {0, 0});
  expectNear(pts.back(), {6, 2});
  // A wrong knot count draws the control polygon.
  const std::vector<double> wrong{0, 0, 0, 0, 1, 1, 1, 1};
  EXPECT_EQ(flattenSpline({3, wrong, ctrl, {}}), ctrl);
  EXPECT_EQ(flattenSpline({0, knots, ctrl, {}}), ctrl);
  // No more control points than the degree: no knot span exists, so the polygon is drawn.
  const std::vector<Point2> three{{0, 0}, {1, 2}, {3, 1}};
  const std::vector<double> k7{0, 0, 0, 0, 1, 1, 1};
  // The knot count is right here, 3 + 3 + 1 = 7, so the spline is rejected for its number of
  // control points alone.
  EXPECT_FALSE(splineWellFormed({3, std::vector<double>(7, 0.0), three, {}}));
  EXPECT_EQ(flattenSpline({3, k7, three, {}}), three);
  // Degree 1: one point per interval.
  const std::vector<Point2> poly{{0, 0}, {3, 1}, {4, 4}};
  const std::vector<double> k1{0, 0, 1, 2, 2};
  EXPECT_EQ(flattenSpline({1, k1, poly, {}}), poly);
  // A repeated interior knot has no interval of its own.
  const std::vector<double> doubled{0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1};
  const std::vector<Point2> ctrl6{{0, 0}, {1, 2}, {3, 1}, {4, 0}, {6, 2}, {7, 0}};
  EXPECT_EQ(flattenSpline({3, doubled, ctrl6, {}}).size(), 1u + 2 * 16);
  // Flattened points are the curve's points, for low and high (heap-evaluated) degrees.
  for (int degree : {1, 2, 3, 5, 10}) {
    SCOPED_TRACE(degree);
    const Point2 at = degree % 2 ? Point2{440000, 4474000} : Point2{0, 0};
    const double tol = 1e-8;  // absolute, also at survey coordinates
    std::vector<Point2> c;
    // Built to be well formed for each degree d: d + 1 zeros, one knot at 0.4 and d + 1 ones make
    // 2d + 3 knots, which suits the d + 2 control points. The uneven weights make the curve
    // rational.
    std::vector<double> k(degree + 1, 0.0), w;
    for (int i = 0; i <= degree + 1; ++i) {
      c.push_back(at + Point2{i * 1.0, (i * 7 % 5) - 2.0});
      w.push_back(1 + (i % 3));
    }
    k.push_back(0.4);
    k.insert(k.end(), degree + 1, 1.0);
    const SplineView s{degree, k, c, w};
    ASSERT_TRUE(splineWellFormed(s));
    const Polyline flat = flattenSpline(s);
    const int steps = degree == 1 ? 1 : 16;
    ASSERT_EQ(flat.size(), 1u + 2 * steps);
    for (int j = 0; j <= steps; ++j) expectNear(flat[j], splinePoint(s, 0.4 * j / steps), tol);
    for (int j = 1; j <= steps; ++j)
      expectNear(flat[steps + j], splinePoint(s, 0.4 + 0.6 * j / steps), tol);
  }
}

TEST(Spline, FitThroughPoints) {
  const std::vector<Point2> pts{{0, 0}, {3, 4}, {7, 3}, {10, 8}, {12, 1}};
  const auto s = fitSpline(pts, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->degree, 3);
  // A cubic through n points has n + 2 control points, the two extra ones shaping the ends: 5
  // points give 7, with 7 + 4 = 11 knots.
  EXPECT_EQ(s->ctrl.size(), pts.size() + 2);
  EXPECT_EQ(s->knots.size(), s->ctrl.size() + 4);
  // The curve passes through every fit point at its chord-length parameter.
  double total = 0;
  for (size_t i = 1; i < pts.size(); ++i) total += distance(pts[i - 1], pts[i]);
  double u = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i > 0) u += distance(pts[i - 1], pts[i]) / total;
    // The last parameter is given as exactly 1, because the summed fractions may end slightly
    // above or below it.
    expectNear(splinePoint(s->view(), i + 1 == pts.size() ? 1 : u), pts[i], 1e-9);
  }
  // Start derivative: 2 * chord derivative - the blended derivative at the next point.
  const double u1 = distance(pts[0], pts[1]) / total;
  const double u2 = u1 + distance(pts[1], pts[2]) / total;
  const Point2 c1 = pts[1] / u1, c2 = (pts[2] - pts[1]) / (u2 - u1);
  const Point2 d1 = (c1 * (u2 - u1) + c2 * u1) / u2;
  // On the first interval of a clamped cubic, the first two control points differ by the start
  // derivative times a third of the interval's length.
  expectNear(s->ctrl[1] - s->ctrl[0], (c1 * 2 - d1) * (u1 / 3), 1e-9);
}

TEST(Spline, FitThroughManyPointsAtSurveyCoordinates) {
  std::vector<Point2> pts;
  for (int i = 0; i < 3000; ++i)
    pts.push_back({440000 + i * 0.5, 4474000 + 20 * std::sin(i * 0.01) + (i % 7) * 0.1});
  const auto s = fitSpline(pts, false);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->ctrl.size(), pts.size() + 2);
  // Each interior fit point is hit at the knot where its interval starts.
  for (size_t i = 1; i + 1 < pts.size(); i += 97) {
    // The first four knots are zero, so index 3 belongs to fit point 0 and index i + 3 to fit
    // point i.
    const Point2 p = splinePoint(s->view(), s->knots[i + 3]);
    EXPECT_NEAR(p.x, pts[i].x, 1e-6);
    EXPECT_NEAR(p.y, pts[i].y, 1e-6);
  }
  // Closing the loop repeats the first point at the end, so 3 points count as 4 and give 4 + 2 = 6
  // control points.
  const auto loop = fitSpline(std::vector<Point2>{{0, 0}, {1, 0}, {0, 1}}, true);
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->ctrl.size(), 6u);
}

TEST(Spline, FitPointCleanupAndDegenerateInput) {
  // A duplicate point leaves two points: a straight cubic.
  const std::vector<Point2> dup{{0, 0}, {1, 1}, {1, 1}};
  const auto two = fitSpline(dup, false);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->fit.size(), 2u);
  EXPECT_EQ(two->ctrl.size(), 4u);
  expectNear(two->ctrl[1], {1.0 / 3, 1.0 / 3});
  expectNear(two->ctrl[2], {2.0 / 3, 2.0 / 3});
  // Points 1e-10 apart count as duplicates. One point is then left, and no curve can be fitted
  // through it.
  EXPECT_FALSE(fitSpline(std::vector<Point2>{{2, 2}, {2, 2 + 1e-10}}, false));
  EXPECT_FALSE(fitSpline(std::vector<Point2>{}, true));
  // Closed: a repeated first point is dropped, then the loop is closed smoothly.
  const std::vector<Point2> loop{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
  const auto closed = fitSpline(loop, true);
  ASSERT_TRUE(closed);
  EXPECT_TRUE(closed->closed);
  EXPECT_EQ(closed->fit.size(), 4u);
  EXPECT_EQ(closed->ctrl.size(), 7u);
  expectNear(closed->ctrl.front(), closed->ctrl.back());
  // The first and last control legs must be parallel where the loop closes; a cross product away
  // from zero would mean a corner there.
  const Point2 dStart = closed->ctrl[1] - closed->ctrl[0];
  const Point2 dEnd = closed->ctrl[6] - closed->ctrl[5];
  EXPECT_NEAR(cross(dStart, dEnd), 0, 1e-12);  // same tangent at the seam
  // Closed with only two points is built open.
  const auto open = fitSpline(std::vector<Point2>{{0, 0}, {1, 0}}, true);
  ASSERT_TRUE(open);
  EXPECT_FALSE(open->closed);
}

TEST(Spline, ReverseKeepsTheCurve) {
  const std::vector<Point2> pts{{0, 0}, {3, 4}, {7, 3}, {10, 8}};
  auto s = *fitSpline(pts, false);
  // One weight is needed per control point, and 4 fit points give 6. The list is deliberately not
  // symmetric, so a reversal that forgot the weights would change the curve and fail below.
  s.weights = {1, 2, 1, 1, 3, 1};
  const SplineGeom r = reverseSpline(s);
  EXPECT_EQ(r.fit.front(), pts.back());
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0})
    expectNear(splinePoint(r.view(), 1 - t), splinePoint(s.view(), t), 1e-12);
}

}  // namespace
}  // namespace tessaro::geom
