/*
 * Checks the basic solids, from box to pyramid, against volumes worked out by hand, and the
 * refusals for sizes that enclose nothing. A primitive comes back as shape text, which is then
 * passed to "view" for its mesh and bounds or to "check" for validity and volume. Signed sizes are
 * part of the contract: a negative length or height builds towards the negative side and still
 * gives a positive volume.
 */
#include <cmath>

#include "fixtures.h"
#include "tessaro/solid-protocol/wire.h"

namespace tessaro::solid {
namespace {

using namespace testing;

TEST(Primitive, BoxViewHasItsVolumeEdgesAndFaces) {
  const Json v = run("view", {box(100, 60, 40)});
  EXPECT_NEAR(v["volume"].get<double>(), 240000, 1e-6);
  // There is one start per edge and no closing entry at the end, so the size is the number of
  // edges; the faces below work the same way.
  EXPECT_EQ(wire::unpackArray<std::int32_t>(v["edgeStarts"]).size(), 12u);
  EXPECT_EQ(wire::unpackArray<std::int32_t>(v["faceStarts"]).size(), 6u);
  EXPECT_EQ(v["box"]["max"], Json::array({100.0, 60.0, 40.0}));
  const auto positions = wire::unpackArray<float>(v["positions"]);
  const auto indices = wire::unpackArray<std::uint32_t>(v["indices"]);
  EXPECT_EQ(indices.size(), 36u);  // two triangles per face
  // An index counts vertices and each vertex takes three floats, so i * 3 is where its x lies in
  // the positions.
  for (auto i : indices) ASSERT_LT(i * 3, positions.size());
}

TEST(Primitive, NegativeSizeSpansBelowTheOriginWithPositiveVolume) {
  const Json v = run("view", {box(-50, 10, 10)});
  // The box reaches from -50 to 0 in x instead of being moved to the positive side.
  EXPECT_EQ(v["box"]["min"][0], -50.0);
  EXPECT_EQ(v["box"]["max"][0], 0.0);
  EXPECT_NEAR(v["volume"].get<double>(), 5000, 1e-6);
  // A cylinder of negative height hangs below z = 0.
  const Json c = run("view", {cylinder(1, -2)});
  EXPECT_NEAR(c["box"]["min"][2].get<double>(), -2, 1e-7);
  EXPECT_NEAR(c["volume"].get<double>(), 2 * M_PI, 1e-6);
}

TEST(Primitive, EveryKindBuildsAValidSolid) {
  struct Case {
    Json spec;
    double volume;
  };
  // Cones use h/3 × π × (r1² + r1 × r2 + r2²): radii 1 and 2 with height 3 give 7π. For the
  // pyramid, r reaches the corners of the base, so with 4 sides the area is 2r². The last case has
  // a base of 8, a top of 2 and a mean term of √(8 × 2) = 4, which gives 14.
  const Case cases[] = {
      {{{"type", "cylinder"}, {"r", 2}, {"h", 3}}, M_PI * 4 * 3},
      {{{"type", "cone"}, {"r1", 2}, {"r2", 0}, {"h", 3}}, M_PI * 4 * 3 / 3},
      {{{"type", "cone"}, {"r1", 1}, {"r2", 2}, {"h", -3}}, M_PI * 3 * (1 + 2 + 4) / 3},
      {{{"type", "sphere"}, {"r", 2}}, 4.0 / 3 * M_PI * 8},
      {{{"type", "torus"}, {"R", 3}, {"r", 1}}, 2 * M_PI * M_PI * 3},
      {{{"type", "wedge"}, {"dx", 2}, {"dy", 3}, {"dz", 4}}, 12},
      {{{"type", "wedge"}, {"dx", 2}, {"dy", -3}, {"dz", 4}}, 12},
      {{{"type", "pyramid"}, {"n", 4}, {"r", 1}, {"h", 3}, {"top", 0}}, 2.0 * 3 / 3},
      {{{"type", "pyramid"}, {"n", 4}, {"r", 2}, {"h", 3}, {"top", 1}}, 3.0 / 3 * (8 + 2 + 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec.dump());
    const Json k = check(run("primitive", Json::array({c.spec})));
    EXPECT_TRUE(k["valid"].get<bool>());
    EXPECT_EQ(k["solids"], 1);
    // The tolerance grows with the volume, so small and large solids are held to the same relative
    // error.
    EXPECT_NEAR(k["volume"].get<double>(), c.volume, 1e-6 * c.volume);
  }
}

TEST(Primitive, RefusesBadSizes) {
  struct Case {
    Json spec;
    const char* message;
  };
  // Many cases sit right on a limit: equal cone radii, a tube as thick as the torus radius, and 2
  // and 33 sides around the accepted 3 to 32.
  const Case cases[] = {
      {{{"type", "box"}, {"dx", 1}, {"dy", 0}, {"dz", 1}},
       "Las tres medidas del prisma deben ser distintas de cero."},
      {{{"type", "cylinder"}, {"r", 0}, {"h", 1}},
       "El radio debe ser positivo y la altura distinta de cero."},
      {{{"type", "cylinder"}, {"r", 1}, {"h", 0}},
       "El radio debe ser positivo y la altura distinta de cero."},
      {{{"type", "cone"}, {"r1", 1}, {"r2", 1}, {"h", 1}},
       "El cono necesita una altura y dos radios distintos, uno de ellos positivo."},
      {{{"type", "cone"}, {"r1", 0}, {"r2", 0}, {"h", 1}},
       "El cono necesita una altura y dos radios distintos, uno de ellos positivo."},
      {{{"type", "sphere"}, {"r", -1}}, "El radio de la esfera debe ser positivo."},
      {{{"type", "torus"}, {"R", 1}, {"r", 1}},
       "El radio del tubo debe ser positivo y menor que el del toroide."},
      {{{"type", "wedge"}, {"dx", 1}, {"dy", 1}, {"dz", 0}},
       "Las tres medidas de la cuña deben ser distintas de cero."},
      {{{"type", "pyramid"}, {"n", 2}, {"r", 1}, {"h", 1}},
       "La pirámide necesita de 3 a 32 lados."},
      {{{"type", "pyramid"}, {"n", 33}, {"r", 1}, {"h", 1}},
       "La pirámide necesita de 3 a 32 lados."},
      {{{"type", "pyramid"}, {"n", 5}, {"r", 0}, {"h", 1}},
       "La pirámide necesita un radio de base positivo y una altura."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec.dump());
    EXPECT_EQ(refusal("primitive", Json::array({c.spec})), c.message);
  }
}

// An unknown name is a caller's mistake and not something to tell the user. It fails while the
// name is looked up, before an operation runs, and with a type that the refusal helper does not
// catch.
TEST(Primitive, UnknownOperationIsNotARefusal) {
  EXPECT_THROW(run("nonsense", Json::array()), std::invalid_argument);
  EXPECT_NE(run("version", Json::array()).get<std::string>().find("7.6"), std::string::npos);
}

}  // namespace
}  // namespace tessaro::solid
