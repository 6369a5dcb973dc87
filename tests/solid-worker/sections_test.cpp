/*
 * Checks operations that cut or flatten solids, and the exchange of solids as STEP text. The cuts
 * are verified by measuring what comes back, with check for the volume of a solid and massProps
 * for the area of a face, and the projections by counting visible and hidden curves.
 */
#include <cmath>

#include "fixtures.h"

namespace tessaro::solid {
namespace {

using namespace testing;

TEST(Section, SliceKeepsBothSides) {
  const std::string b = box(10, 10, 10);
  const Json s = run("slice", {b, {{"origin", pt(0, 0, 3)}, {"normal", pt(0, 0, 1)}}});
  // The front is the side the normal points to: z from 3 to 10 gives 700, and the 300 below is the
  // back. With the plane above the box the front is null and the whole solid is the back.
  EXPECT_NEAR(check(s["front"])["volume"].get<double>(), 700, 1e-6);
  EXPECT_NEAR(check(s["back"])["volume"].get<double>(), 300, 1e-6);
  const Json above = run("slice", {b, {{"origin", pt(0, 0, 30)}, {"normal", pt(0, 0, 1)}}});
  EXPECT_TRUE(above["front"].is_null());
  EXPECT_NEAR(check(above["back"])["volume"].get<double>(), 1000, 1e-6);
}

TEST(Section, FacesOfEachItemMovedToThePlaneOrigin) {
  const std::string c = cylinder(2, 10);
  const Json plane = {{"origin", pt(0, 0, 5)}, {"normal", pt(0, 0, 1)}};
  const Json r = run("section", {Json::array({placed(c), placed(c, 0, 0, 50)}), plane});
  // The result keeps one list per item, in order, so an item the plane misses still holds its
  // place with an empty list.
  ASSERT_EQ(r.size(), 2u);
  ASSERT_EQ(r[0].size(), 1u);
  EXPECT_TRUE(r[1].empty());
  const Json m = run("massProps", {r[0][0]});
  EXPECT_NEAR(m["amount"].get<double>(), 4 * M_PI, 1e-2);  // from a fine tessellation
  // The cut was made at z = 5, but the face comes back relative to the plane's origin, hence a
  // centroid at z = 0.
  EXPECT_NEAR(m["centroid"][2].get<double>(), 0, 1e-9);
}

TEST(Section, ProjectDropsHiddenLinesUnderVisibleOnes) {
  // A box seen from the front: its outline only; the hidden back edges coincide with
  // visible ones and are dropped.
  const Json r = run("project", {Json::array({placed(box(10, 10, 10))}),
                                 {{"dir", pt(0, 1, 0)}, {"xAxis", pt(1, 0, 0)}},
                                 Json::object()});
  int visible = 0, hidden = 0;
  for (const Json& c : r) (c["visible"].get<bool>() ? visible : hidden)++;
  EXPECT_EQ(hidden, 0);
  EXPECT_GE(visible, 4);
  // A hole drilled from behind shows as hidden lines.
  const std::string d = run(
      "boolean", {"subtract", box(10, 10, 10), Json::array({placed(cylinder(2, 20), 5, 5, -5)})});
  const Json top = run(
      "project",
      {Json::array({placed(d)}), {{"dir", pt(0, 1, 0)}, {"xAxis", pt(1, 0, 0)}}, Json::object()});
  int hiddenLines = 0;
  for (const Json& c : top)
    hiddenLines += !c["visible"].get<bool>() && c["curve"]["type"] == "line";
  // The hole runs along z and is seen along y, so its sides appear at x = 3 and x = 7. Its rims
  // are seen edge-on and fall on the box's outline, so they must not add hidden lines.
  EXPECT_EQ(hiddenLines, 2);
}

TEST(Exchange, StepWrittenAndReadBack) {
  const std::string step =
      run("exportStep", Json::array({Json::array({placed(box(10, 20, 30), 5, 5, 5)})}));
  EXPECT_NE(step.find("AUTOMOTIVE_DESIGN"), std::string::npos);
  const Json bodies = run("importStep", {step});
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_TRUE(bodies[0]["solid"].get<bool>());
  // The placement comes back as an origin beside the shape.
  EXPECT_NEAR(bodies[0]["origin"][0].get<double>(), 5, 1e-7);
  EXPECT_NEAR(check(bodies[0]["brep"])["volume"].get<double>(), 6000, 1e-6);
  EXPECT_EQ(refusal("importStep", {"not a step file"}), "El archivo STEP no se ha podido leer.");
}

}  // namespace
}  // namespace tessaro::solid
