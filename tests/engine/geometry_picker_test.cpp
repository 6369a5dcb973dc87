// Typed selection by geometry: windows, crossings, the nearest entity and pick points.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tessaro/engine/geometry_picker.h"

namespace tessaro {
namespace {

using ::testing::ElementsAre;
using testing::EngineTest;
using ::testing::UnorderedElementsAre;

// Adds four lines to the drawing: one near the origin, one that starts at (5, 5) and leaves the 10
// by 10 window, a long one at height 3, and one on a locked layer. The long one spans 100 units
// and so sets the tolerance that the nearest-entity test relies on.
class PickerTest : public EngineTest {
 protected:
  PickerTest() {
    doc.transact("preparar", [&](Transaction& tx) {
      Layer locked = newLayer("CERRADA");
      locked.locked = true;
      tx.setLayer(locked);
      inside = tx.add(Line{{1, 1}, {2, 2}})->handle;
      across = tx.add(Line{{5, 5}, {50, 5}})->handle;
      Line high{{0, 40}, {100, 40}};
      high.z = std::array<double, 2>{3, 3};
      far = tx.add(high)->handle;
      lockedInside = tx.add(Line{{1, 2}, {2, 3}}, {.layer = Name("CERRADA")})->handle;
    });
  }
  GeometryPicker picker;
  Handle inside, across, far, lockedInside;
};

TEST_F(PickerTest, WindowTakesWhatLiesInsideCrossingAlsoWhatCrossesAndNeverLockedOnes) {
  // The corners are given in reverse, so the window must not depend on which one comes first.
  EXPECT_THAT(picker.window(doc, {10, 10}, {0, 0}, false), ElementsAre(inside));
  EXPECT_THAT(picker.window(doc, {0, 0}, {10, 10}, true), UnorderedElementsAre(inside, across));
  EXPECT_TRUE(picker.window(doc, {200, 200}, {300, 300}, true).empty());
}

TEST_F(PickerTest, NearestEntityWithinAFractionOfTheLargestExtent) {
  // The largest extent is 100, so the tolerance is 0.2.
  EXPECT_EQ(picker.nearest(doc, {20, 5.15}), across);
  // 0.3 away from the line at y = 5, beyond the tolerance; the 0.15 above was within it.
  EXPECT_EQ(picker.nearest(doc, {20, 5.3}), std::nullopt);
  EXPECT_EQ(picker.nearest(doc, {1.5, 2.5}), std::nullopt);  // only the locked line is there
  EXPECT_EQ(picker.nearest(doc, {1.5, 1.55}), inside);
}

TEST_F(PickerTest, PickPointMeetsThePlaneOfAFlatEntityAlongTheRay) {
  // From height 13 straight down, the ray travels 10 units to reach the entity's plane at z = 3.
  const Ray down{{10, 40, 13}, {0, 0, -1}};
  auto p = picker.pickPoint(*doc.entity(far), {10, 40}, down);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (Point3{10, 40, 3}));
  EXPECT_EQ(picker.pickPoint(*doc.entity(far), {10, 40}, std::nullopt), std::nullopt);
  // There is no point without a ray, nor with a horizontal one, which runs parallel to the plane
  // and never meets it.
  EXPECT_EQ(picker.pickPoint(*doc.entity(far), {10, 40}, Ray{{0, 0, 0}, {1, 0, 0}}), std::nullopt);

  // An entity request asks the engine's picker (by default this one) for the point.
  ASSERT_NE(engine.picker(), nullptr);
  Answer<EntityPick> got;
  define("PICK",
         [&](CommandContext& ctx) -> Task<void> { got = co_await ctx.getEntity("Designe"); });
  type("pick");
  // Ten steps of (0, 1, -1) from (10, 30, 13) lead to (10, 40, 3), the point expected below.
  engine.input(InputEvent::pick(far, {10, 40}, Ray{{10, 30, 13}, {0, 1, -1}}));
  ASSERT_TRUE(got.hasValue());
  EXPECT_EQ(got.value().p, (Point3{10, 40, 3}));
  ASSERT_TRUE(got.value().ray);
  EXPECT_EQ(got.value().ray->dir, (Point3{0, 1, -1}));

  // Without a picker the click point stands.
  engine.setPicker(nullptr);
  type("pick");
  engine.input(InputEvent::pick(far, {10, 40}, Ray{{10, 30, 13}, {0, 1, -1}}));
  EXPECT_EQ(got.value().p, (Point3{10, 40, 0}));
}

}  // namespace
}  // namespace tessaro
