/*
 * Pins down the geometry primitives, from vectors and angles through 2D and 4x4 transforms to
 * object and user coordinate systems. Expected values are mostly small hand-computed cases; the
 * arbitrary-axis frames are compared with stored oracle rows instead. Conversions are also run
 * there and back, so a forward and inverse pair must agree with each other as well as with the
 * numbers. Singular matrices and degenerate axes must yield an empty result, which is why
 * successful results are asserted before being dereferenced. The tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include "expect_near.h"
#include "oracle.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/matrix4.h"
#include "tessaro/geom/ocs.h"
#include "tessaro/geom/ucs.h"

namespace tessaro::geom {
namespace {

using test::expectNear;

TEST(Vectors, UnitOfZeroStaysZeroAndRotateAboutPoint) {
  EXPECT_EQ(unit(Point2{0, 0}), (Point2{0, 0}));
  EXPECT_EQ(unit(Point3{0, 0, 0}), (Point3{0, 0, 0}));
  expectNear(unit(Point2{3, 4}), {0.6, 0.8});
  // The offset (1, 0) from the pivot turns to (0, 1), giving (1, 2).
  expectNear(rotateAbout({2, 1}, {1, 1}, kPi / 2), {1, 2});
  expectNear(polar({1, 1}, kPi, 2), {-1, 1});
  EXPECT_DOUBLE_EQ(cross(Point2{1, 0}, Point2{0, 1}), 1);
  expectNear(cross(Point3{1, 0, 0}, Point3{0, 1, 0}), {0, 0, 1});
}

TEST(Angles, NormaliseSweepAndArcMembership) {
  EXPECT_DOUBLE_EQ(normalizeAngle(-kPi / 2), 1.5 * kPi);
  EXPECT_DOUBLE_EQ(normalizeAngle(kTwoPi), 0);
  // Adding a full turn to -1e-17 rounds to exactly kTwoPi in double, so the half-open range [0,
  // kTwoPi) needs more than a plain wrap.
  EXPECT_GE(normalizeAngle(-1e-17), 0);
  EXPECT_LT(normalizeAngle(-1e-17), kTwoPi);
  // Equal start and end angles mean a full circle, not an empty arc.
  EXPECT_DOUBLE_EQ(ccwSweep(1, 1), kTwoPi);
  EXPECT_NEAR(ccwSweep(1.5 * kPi, 0.5 * kPi), kPi, 1e-15);
  EXPECT_TRUE(angleOnArc(0, 1.5 * kPi, 0.5 * kPi));  // arc across 0
  EXPECT_FALSE(angleOnArc(kPi, 1.5 * kPi, 0.5 * kPi));
  EXPECT_TRUE(angleOnArc(0.5 * kPi + 1e-13, 0, 0.5 * kPi));
  EXPECT_TRUE(angleOnArc(-1e-13, 0, 0.5 * kPi));  // a hair before the start
  EXPECT_FALSE(angleOnArc(0.5 * kPi + 1e-6, 0, 0.5 * kPi));
}

TEST(Matrix2D, ComposeInverseAndConstructors) {
  const Matrix2D r = rotation2D(kPi / 2, {1, 1});
  expectNear(apply(r, {2, 1}), {1, 2});
  // The first argument acts first: (-1, 1) moves to (2, 1), then turns about (1, 1) to (1, 2).
  const Matrix2D m = compose(translation2D({3, 0}), r);  // first translate, then rotate
  expectNear(apply(m, {-1, 1}), {1, 2});
  const Matrix2D skew{2, 0.5, -1, 3, 4, 5};
  const auto inv = inverse(skew);
  ASSERT_TRUE(inv);
  expectNear(apply(*inv, apply(skew, {7, -3})), {7, -3});
  EXPECT_FALSE(inverse(Matrix2D{1, 2, 2, 4, 0, 0}));
  // The determinant is about 1e-320: not zero, but its reciprocal overflows.
  EXPECT_FALSE(inverse(Matrix2D{1e-160, 0, 0, 1e-160, 0, 0}));
  expectNear(apply(scaling2D(2, {1, 1}), {2, 2}), {3, 3});
  EXPECT_DOUBLE_EQ(uniformScale(scaling2D(-3)), 3);
}

TEST(Matrix2D, MirrorAcrossLine) {
  const Matrix2D m = mirror2D({1, 0}, {1, 5});  // the line x = 1
  EXPECT_TRUE(mirrors(m));
  EXPECT_TRUE(isSimilarity(m));
  expectNear(apply(m, {3, 2}), {-1, 2});
  // With map-sized coordinates doubles are spaced about 1e-9 apart, hence the looser 1e-8. The
  // offset (2, 0) from the first point swaps to (0, 2).
  const Matrix2D diag = mirror2D({440000, 4474000}, {440001, 4474001});
  expectNear(apply(diag, {440002, 4474000}), {440000, 4474002}, 1e-8);
  // Coincident points define no line, so the result is the identity.
  EXPECT_TRUE(isIdentity(mirror2D({2, 2}, {2, 2})));
}

TEST(Matrix2D, SimilarityTest) {
  struct Case {
    Matrix2D m;
    bool similar;
  };
  // The two failing matrices break one condition each: unequal axis lengths (2 and 1), then axes
  // that are not perpendicular.
  const Case cases[] = {{rotation2D(0.3), true},
                        {compose(scaling2D(1e6), rotation2D(1)), true},
                        {Matrix2D{2, 0, 0, 1, 0, 0}, false},
                        {Matrix2D{1, 0, 0.5, 1, 0, 0}, false},
                        {mirror2D({0, 0}, {1, 2}), true}};
  for (const Case& c : cases) EXPECT_EQ(isSimilarity(c.m), c.similar);
}

TEST(Matrix4, MultiplyInverseRotation) {
  const Matrix4 r = rotation4(unit(Point3{1, 1, 1}), 2 * kPi / 3);
  expectNear(apply(r, {1, 0, 0}), {0, 1, 0});  // cycles the axes
  const Matrix4 t = translation4({1, 2, 3});
  // Unlike compose, the right-hand factor acts first: (1, 0, 0) rotates to (0, 1, 0), then moves
  // to (1, 3, 3).
  const Matrix4 m = multiply(t, r);
  expectNear(apply(m, {1, 0, 0}), {1, 3, 3});
  const auto inv = inverse(m);
  ASSERT_TRUE(inv);
  expectNear(apply(*inv, apply(m, {5, -7, 9})), {5, -7, 9});
  expectNear(applyLinear(t, {1, 1, 1}), {1, 1, 1});
  Matrix4 flat = kIdentity4;
  flat.m[10] = 0;
  EXPECT_FALSE(inverse(flat));
  Matrix4 nan = kIdentity4;
  nan.m[0] = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(inverse(nan));
  // A projective matrix still inverts.
  Matrix4 proj = kIdentity4;
  // This entry makes w depend on z, so an inverse that assumed an affine matrix would fail the
  // product check below.
  proj.m[11] = 0.5;
  const auto pinv = inverse(proj);
  ASSERT_TRUE(pinv);
  const Matrix4 id = multiply(proj, *pinv);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(id.m[i], kIdentity4.m[i], 1e-12);
}

TEST(Ocs, ArbitraryAxisMatchesOracle) {
  const auto cases = test::oracleCases("ocs");
  // Keeps a nearly empty fixture from passing unnoticed.
  ASSERT_GE(cases.size(), 10u);
  for (const auto& c : cases) {
    const Frame3 f = arbitraryAxis({c.in[0], c.in[1], c.in[2]});
    SCOPED_TRACE(testing::Message() << c.in[0] << " " << c.in[1] << " " << c.in[2]);
    expectNear(f.x, {c.out[0], c.out[1], c.out[2]}, 1e-12);
    expectNear(f.y, {c.out[3], c.out[4], c.out[5]}, 1e-12);
    expectNear(f.z, {c.out[6], c.out[7], c.out[8]}, 1e-12);
  }
  for (const auto& c : test::oracleCases("ocs_point")) {
    const Point3 w = ocsToWorld(Point3{c.in[0], c.in[1], c.in[2]}, {c.in[3], c.in[4], c.in[5]});
    expectNear(w, {c.out[0], c.out[1], c.out[2]}, 1e-10);
    expectNear(worldToOcs({c.in[0], c.in[1], c.in[2]}, w), {c.in[3], c.in[4], c.in[5]}, 1e-10);
  }
}

TEST(Ocs, PlaneMatrixProjectsTiltedPlaneOnXY) {
  const Ocs ocs{unit(Point3{1, 0, 1}), 2};
  const Matrix2D m = ocsPlaneMatrix(ocs);
  const Point3 w = ocsToWorld(ocs, {3, 4});
  expectNear(apply(m, {3, 4}), {w.x, w.y});
  EXPECT_TRUE(isTrivialOcs({{0, 0, 1}, 0}));
  EXPECT_FALSE(isTrivialOcs({{0, 0, 1}, 1}));
  // A downward normal still lies on the Z axis, but its arbitrary X axis is (-1, 0, 0), so
  // coordinates are mirrored.
  EXPECT_FALSE(isWorldNormal({0, 0, -1}));
}

TEST(Ucs, FrameFromPointsAndConversions) {
  const auto u = makeUcsFromPoints({10, 0, 0}, {10, 5, 0}, {0, 0, 0});  // X along +Y, Y along -X
  ASSERT_TRUE(u);
  expectNear(u->x, {0, 1, 0});
  expectNear(u->y, {-1, 0, 0});
  expectNear(ucsZ(*u), {0, 0, 1});
  const Point3 w{7, 3, 2};
  const Point3 l = toUcs(*u, w);
  // The offset from the origin is (-3, 3, 2); its dot products with the axes give (3, 3, 2).
  expectNear(l, {3, 3, 2});
  expectNear(fromUcs(*u, l), w);
  expectNear(apply(ucsMatrix(*u), l), w);
  expectNear(apply(ucsInverseMatrix(*u), w), l);
  // The hint need not be perpendicular; Y is made orthogonal.
  const auto tilted = makeUcs({0, 0, 0}, {2, 0, 0}, {1, 1, 1});
  ASSERT_TRUE(tilted);
  EXPECT_NEAR(dot(tilted->x, tilted->y), 0, 1e-15);
  // Removing the X component from the hint (1, 1, 1) leaves (0, 1, 1), which is then normalised.
  expectNear(tilted->y, unit(Point3{0, 1, 1}));
  EXPECT_FALSE(makeUcs({0, 0, 0}, {0, 0, 0}, {0, 1, 0}));
  // A hint parallel to X leaves nothing to build Y from.
  EXPECT_FALSE(makeUcs({0, 0, 0}, {1, 0, 0}, {-3, 0, 0}));
  EXPECT_TRUE(isWorldUcs(kWorldUcs));
  EXPECT_TRUE(isWorldUcs(Ucs{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_FALSE(isWorldUcs(*u));
}

}  // namespace
}  // namespace tessaro::geom
