/*
 * Checks union, subtraction and intersection on solids and on flat regions. Each case places
 * copies of simple shapes by a translation, runs the operation and measures the result with a
 * second operation. The result is either the text of a shape or null when nothing is left, so an
 * empty result is a normal answer and not a refusal.
 */
#include <cmath>

#include "fixtures.h"

namespace tessaro::solid {
namespace {

using namespace testing;

// Two unit-ish boxes side by side: touching, barely overlapping, apart.
TEST(Boolean, UnionOfBoxesThatTouchOverlapOrStandApart) {
  struct Case {
    const char* name;
    double shift;
    int solids;
    double volume;
  };
  // A shift of 10 - 0.001 leaves a shared slab of 0.001 × 10 × 10 = 0.1, which counts once, so the
  // volume is 1999.9. Boxes that stand apart stay two solids inside one shape.
  const Case cases[] = {
      {"touch", 10, 1, 2000},
      {"barely intersect", 10 - 1e-3, 1, 2000 - 1e-3 * 100},
      {"apart", 11, 2, 2000},
  };
  const std::string a = box(10, 10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json r = run("boolean", {"union", a, Json::array({placed(a, c.shift)})});
    ASSERT_TRUE(r.is_string());
    const Json k = check(r);
    EXPECT_TRUE(k["valid"].get<bool>());
    EXPECT_EQ(k["solids"], c.solids);
    EXPECT_NEAR(k["volume"].get<double>(), c.volume, 1e-6);
  }
  // Touching boxes of the same section merge into one prism: 6 faces after unification.
  EXPECT_EQ(check(run("boolean", {"union", a, Json::array({placed(a, 10)})}))["faces"], 6);
}

TEST(Boolean, SubtractAndIntersect) {
  const std::string a = box(10, 10, 10);
  const std::string hole = cylinder(2, 20);
  // The cylinder spans z = -5 to 15 and so sticks out of both faces. The cut is exactly 10 long,
  // and no cylinder end lies on a box face.
  const Json drilled = run("boolean", {"subtract", a, Json::array({placed(hole, 5, 5, -5)})});
  EXPECT_NEAR(check(drilled)["volume"].get<double>(), 1000 - M_PI * 4 * 10, 1e-6);
  // The copies share 5 to 10 on each axis, a cube of 5 × 5 × 5 = 125.
  const Json common = run("boolean", {"intersect", a, Json::array({placed(a, 5, 5, 5)})});
  EXPECT_NEAR(check(common)["volume"].get<double>(), 125, 1e-9);
}

TEST(Boolean, NothingLeftGivesNull) {
  const std::string small = box(1, 1, 1);
  // Subtracting a solid that contains the base entirely.
  EXPECT_TRUE(run("boolean", {"subtract", small, Json::array({placed(box(3, 3, 3), -1, -1, -1)})})
                  .is_null());
  // Intersecting solids that stand apart.
  EXPECT_TRUE(run("boolean", {"intersect", small, Json::array({placed(small, 5)})}).is_null());
}

TEST(Boolean, RegionsGiveFaces) {
  const std::string a = run("region", {rectangle(0, 0, 4, 4), pt(0, 0, 1)});
  const std::string b = run("region", {rectangle(2, 2, 6, 6), pt(0, 0, 1)});
  const Json u = run("boolean", {"union", a, Json::array({placed(b)})});
  // Two squares of 16 share a 2 × 2 corner: 16 + 16 - 4 = 28.
  EXPECT_NEAR(run("massProps", {u.get<std::string>()})["amount"].get<double>(), 28, 1e-6);
  EXPECT_TRUE(
      run("boolean", {"subtract", a,
                      Json::array({placed(run("region", {rectangle(-1, -1, 5, 5), pt(0, 0, 1)}))})})
          .is_null());
}

}  // namespace
}  // namespace tessaro::solid
