/*
 * Checks the operations that edit a solid through its faces: pushing, hollowing, tapering,
 * deleting, moving, offsetting, imprinting, and also separating and cleaning. Faces are named by
 * index, and the tests mostly find that index by shooting a ray at the shape instead of assuming
 * an order. The index is then passed to the operation with the same shape text, and the outcome is
 * measured by volume, face count or another ray. Bad input is matched against the exact refusal
 * sentence.
 */
#include <cmath>

#include "fixtures.h"

namespace tessaro::solid {
namespace {

using namespace testing;

// A 10 × 10 × 10 box with a blind hole of radius 2 and depth 5 from the top.
std::string drilledBox() {
  // The cylinder spans z = 5 to 15, so it enters the box by 5 and sticks out above the top. The
  // hole is therefore open at z = 10 and has its floor at z = 5.
  return run("boolean",
             {"subtract", box(10, 10, 10), Json::array({placed(cylinder(2, 10), 5, 5, 5)})});
}

// Gives the index of the face that the ray reports, or -1 when it hits nothing. The index belongs
// to this shape text only and must be looked up again after an edit.
int faceHit(const std::string& shape, Json origin, Json dir) {
  const Json hit = run("faceAt", {shape, {{"origin", origin}, {"dir", dir}}});
  return hit.is_null() ? -1 : hit["face"].get<int>();
}

TEST(Faces, PressPullGrowsOrCutsAPlanarFace) {
  const std::string b = box(10, 10, 10);
  const int top = faceHit(b, pt(5, 5, 20), pt(0, 0, -1));
  ASSERT_GE(top, 0);
  EXPECT_NEAR(check(run("pressPull", {b, top, 2}))["volume"].get<double>(), 1200, 1e-6);
  EXPECT_NEAR(check(run("pressPull", {b, top, -2}))["volume"].get<double>(), 800, 1e-6);
  // Pushing in by 20 goes right through a box 10 high.
  EXPECT_EQ(refusal("pressPull", {b, top, -20}), "Con esa distancia no queda nada del sólido.");
  EXPECT_EQ(refusal("pressPull", {b, top, 0}), "La distancia debe ser distinta de cero.");
  // A box has faces 0 to 5, so 6 is the first index past the end.
  EXPECT_EQ(refusal("pressPull", {b, 6, 1}), "La cara designada ya no existe en el sólido.");
  const std::string c = cylinder(1, 1);
  // The ray comes in from x = 5 at half the height, so it meets the curved side and neither flat
  // end.
  const int side = faceHit(c, pt(5, 0, 0.5), pt(-1, 0, 0));
  EXPECT_EQ(refusal("pressPull", {c, side, 1}), "Solo se puede pulsar o tirar de caras planas.");
}

// An open top leaves a cavity of 8 × 8 × 9 = 576, because only the floor keeps its thickness in z.
// With no face removed the cavity is 8 × 8 × 8 = 512.
TEST(Faces, ShellOpenAndClosed) {
  const std::string b = box(10, 10, 10);
  const int top = faceHit(b, pt(5, 5, 20), pt(0, 0, -1));
  // Open at the top, walls of 1: 1000 - 8 × 8 × 9.
  EXPECT_NEAR(check(run("shell", {b, {top}, 1}))["volume"].get<double>(), 1000 - 8 * 8 * 9, 1e-6);
  // Closed: a cavity inside.
  EXPECT_NEAR(check(run("shell", {b, Json::array(), 1}))["volume"].get<double>(), 1000 - 512, 1e-6);
  EXPECT_EQ(refusal("shell", {b, {top}, 0}), "El grosor debe ser distinto de cero.");
  EXPECT_EQ(refusal("shell", {b, {0, 1, 2, 3, 4, 5}, 1}),
            "No se pueden quitar todas las caras del sólido.");
  EXPECT_EQ(refusal("shell", {b, {9}, 1}),
            "Una de las caras designadas ya no existe en el sólido.");
  // Walls of 6 from both sides would need 12, more than the box's 10.
  EXPECT_EQ(refusal("shell", {b, Json::array(), 6}),
            "No se puede vaciar con ese grosor: pruebe con uno menor (o quite otras caras).");
}

TEST(Faces, TaperASide) {
  const std::string b = box(10, 10, 10);
  const int side = faceHit(b, pt(20, 5, 5), pt(-1, 0, 0));
  // The face turns about its line in this plane, so the bottom edge at z = 0 stays where it is.
  const Json neutral = {{"origin", pt(0, 0, 0)}, {"normal", pt(0, 0, 1)}};
  const Json r = check(run("taper", {b, {side}, 5, pt(0, 0, 1), neutral}));
  EXPECT_TRUE(r["valid"].get<bool>());
  // The top edge shifts by 10 × tan 5°, about 0.875, which makes a wedge of about 43.7 over the 10
  // × 10 face. The absolute value accepts a lean either way.
  EXPECT_NEAR(std::abs(r["volume"].get<double>() - 1000),
              0.5 * 10 * 10 * 10 * std::tan(5 * M_PI / 180), 1e-6);
  EXPECT_EQ(refusal("taper", {b, {side}, 89, pt(0, 0, 1), neutral}),
            "El ángulo debe estar entre −89° y 89° y no ser cero.");
  EXPECT_EQ(refusal("taper", {b, Json::array(), 5, pt(0, 0, 1), neutral}),
            "No hay caras que inclinar.");
}

TEST(Faces, DeleteTheWallsOfABlindHoleTakesItsBottom) {
  const std::string d = drilledBox();
  // The ray starts on the hole's axis, in the empty part above its floor, and so meets the wall
  // from inside.
  const int wall = faceHit(d, pt(5, 5, 7), pt(1, 0, 0));
  ASSERT_GE(wall, 0);
  const Json r = run("deleteFaces", {d, {wall}});
  // Only the wall was named; the count of 1 is the hole's floor, which has to go with it for the
  // box to close up again.
  EXPECT_EQ(r["added"], 1);
  EXPECT_NEAR(check(r["brep"])["volume"].get<double>(), 1000, 1e-6);
  // A plain box cannot lose its top: the four sides are upright and would never meet, however far
  // they were extended.
  const int top = faceHit(box(10, 10, 10), pt(5, 5, 20), pt(0, 0, -1));
  EXPECT_EQ(refusal("deleteFaces", {box(10, 10, 10), {top}}),
            "No se pueden quitar esas caras: las vecinas no llegan a cerrar el sólido. Elija todas "
            "las caras del "
            "agujero, del saliente o del redondeo.");
  EXPECT_EQ(refusal("deleteFaces", {d, Json::array()}), "No hay caras designadas.");
}

TEST(Faces, MoveAHole) {
  const std::string d = drilledBox();
  const int wall = faceHit(d, pt(5, 5, 7), pt(1, 0, 0));
  const Json r = run("moveFaces", {d, {wall}, moved(-2, 0, 0)});
  // Again only the wall is named, and the floor of the hole moves along with it.
  EXPECT_EQ(r["added"], 1);
  EXPECT_NEAR(check(r["brep"])["volume"].get<double>(), check(d)["volume"].get<double>(), 1e-6);
  // The hole now runs at x = 3: a ray there drops to its bottom at z = 5.
  const Json hit = run("faceAt", {r["brep"], {{"origin", pt(3, 5, 20)}, {"dir", pt(0, 0, -1)}}});
  // From z = 20 down to the floor at z = 5 is 15; a ray that missed the moved hole would stop at
  // the top after 10.
  EXPECT_NEAR(hit["t"].get<double>(), 15, 1e-9);
}

TEST(Faces, OffsetFacesMovesAPlane) {
  const std::string b = box(10, 10, 10);
  const int top = faceHit(b, pt(5, 5, 20), pt(0, 0, -1));
  EXPECT_NEAR(check(run("offsetFaces", {b, {top}, 3}))["volume"].get<double>(), 1300, 1e-6);
  EXPECT_NEAR(check(run("offsetFaces", {b, {top}, -3}))["volume"].get<double>(), 700, 1e-6);
  EXPECT_EQ(refusal("offsetFaces", {b, {top}, -30}), "Con esa distancia no queda nada del sólido.");
}

TEST(Faces, ImprintSplitsTheTopFace) {
  const std::string b = box(10, 10, 10);
  // The line lies in the top face and runs from edge to edge, so one face becomes two and the
  // count goes from 6 to 7.
  const Json across = Json::array({line(pt(5, 0, 10), pt(5, 10, 10))});
  EXPECT_EQ(check(run("imprint", {b, across, Json::array()}))["faces"], 7);
  const Json away = Json::array({line(pt(50, 0, 10), pt(50, 10, 10))});
  EXPECT_EQ(refusal("imprint", {b, away, Json::array()}),
            "El objeto no parte ninguna cara del sólido: tiene que estar sobre una cara y cruzarla "
            "o cerrarse en ella.");
  const std::string face = run("region", {rectangle(0, 0, 1, 1), pt(0, 0, 1)});
  EXPECT_EQ(refusal("imprint", {face, across, Json::array()}),
            "Solo se puede estampar en sólidos 3D.");
}

TEST(Faces, SeparateAndClean) {
  const std::string a = box(1, 1, 1);
  const std::string two = run("boolean", {"union", a, Json::array({placed(a, 3)})});
  EXPECT_EQ(run("separate", {two}).size(), 2u);
  EXPECT_EQ(refusal("separate", {a}), "El sólido es de una sola pieza: no hay nada que separar.");
  // A plain box has nothing to merge, so both counts are zero.
  const Json c = run("clean", {a});
  EXPECT_EQ(c["faces"], 0);
  EXPECT_EQ(c["edges"], 0);
}

}  // namespace
}  // namespace tessaro::solid
