/*
 * Checks the operations that round or bevel the edges of a solid, and the one that gathers a chain
 * of tangent edges. Shapes travel between operations as text, and edges are named by their index
 * in that text, so an index holds only for the shape it was read from. Results are judged by the
 * volume that is cut away, and bad input by the exact Spanish refusal.
 */
#include <cmath>

#include "fixtures.h"

namespace tessaro::solid {
namespace {

using namespace testing;

TEST(Blend, FilletAndChamferCutTheEdge) {
  const std::string b = box(10, 10, 10);
  const double v = check(b)["volume"];
  // Edge 0 of a box is 10 long; a fillet of radius 1 removes (1 - π/4) × 10.
  EXPECT_NEAR(check(run("fillet", {b, {0}, 1}))["volume"].get<double>(), v - (1 - M_PI / 4) * 10,
              1e-3);
  // Edge 0 is listed twice and must be cut once: a triangle with legs 1 and 1 along 10 units
  // removes 0.5 × 10 = 5.
  EXPECT_NEAR(check(run("chamfer", {b, {0, 0}, 1, 1}))["volume"].get<double>(), v - 0.5 * 10, 1e-6);
  // Legs of 1 and 2 make a triangle of area 1, so 10 is removed.
  EXPECT_NEAR(check(run("chamfer", {b, {0}, 1, 2}))["volume"].get<double>(), v - 1.0 * 10, 1e-6);
  // At 45° the second leg equals the first, which gives the same cut as equal distances of 1.
  EXPECT_NEAR(check(run("chamferAngle", {b, {0}, 1, 45}))["volume"].get<double>(), v - 0.5 * 10,
              1e-6);
  const Json variable =
      run("filletVariable", {b, Json::array({{{"edge", 0}, {"start", 1}, {"end", 2}}})});
  EXPECT_TRUE(check(variable)["valid"].get<bool>());
  EXPECT_LT(check(variable)["volume"].get<double>(), v);
}

TEST(Blend, Refusals) {
  const std::string b = box(10, 10, 10);
  // A flat face has edges but is no solid, which is what the solids-only refusal needs.
  const std::string face = run("region", {rectangle(0, 0, 1, 1), pt(0, 0, 1)});
  struct Case {
    const char* method;
    Json args;
    const char* message;
  };
  // Several cases sit right on a limit: a box has edges 0 to 11, so 12 is the first index past the
  // end, and 90 is the first angle too large.
  const Case cases[] = {
      {"fillet",
       {b, {0}, 20},
       "No se puede empalmar con ese radio: es demasiado grande para las caras que tocan esas "
       "aristas."},
      {"fillet", {b, {0}, 0}, "El radio del empalme debe ser positivo."},
      // An index from an older, bigger shape text.
      {"fillet", {b, {12}, 1}, "Las aristas designadas ya no existen en el sólido."},
      {"fillet", {face, {0}, 1}, "Solo se pueden empalmar o achaflanar aristas de sólidos."},
      {"chamfer", {b, {0}, 1, 0}, "Las distancias del chaflán deben ser positivas."},
      {"chamfer",
       {b, {0}, 20, 20},
       "No se puede achaflanar con esas distancias: son demasiado grandes para las caras que tocan "
       "esas aristas."},
      {"filletVariable",
       {b, Json::array({{{"edge", 0}, {"start", 0}, {"end", 0}}})},
       "Los radios del empalme deben ser positivos (uno de los dos puede ser 0 en un extremo "
       "libre)."},
      {"chamferAngle", {b, {0}, 0, 45}, "La distancia del chaflán debe ser positiva."},
      {"chamferAngle",
       {b, {0}, 1, 90},
       "El ángulo del chaflán va de más de 0 a menos de 90 grados."},
  };
  for (const Case& c : cases) {
    // The empty substring is a std::string, which makes the + signs join text; two bare char
    // pointers could not be added.
    SCOPED_TRACE(c.args.dump().substr(0, 0) + c.method + " " + c.message);
    EXPECT_EQ(refusal(c.method, c.args), c.message);
  }
}

TEST(Blend, EdgeChainFollowsTangentEdges) {
  // After filleting one vertical edge of a box, the top edges either side of it and the
  // fillet's top arc form a tangent chain.
  const std::string b = box(10, 10, 10);
  const std::string f = run("fillet", {b, {0}, 2});
  const Json edges = run("edges", {f});
  int arc = -1;
  // The fillet leaves one arc at each end of the cut edge and the loop keeps the last one found.
  // Either serves, as both run into a straight edge on each side.
  for (std::size_t i = 0; i < edges.size(); ++i)
    if (edges[i]["type"] == "arc") arc = int(i);
  ASSERT_GE(arc, 0);
  const Json chain = run("edgeChain", {f, arc});
  // The chain starts with the edge that was asked for, followed by its two neighbours.
  EXPECT_EQ(chain[0], arc);
  EXPECT_EQ(chain.size(), 3u);
  EXPECT_EQ(refusal("edgeChain", {f, 99}), "La arista designada ya no existe en el sólido.");
}

}  // namespace
}  // namespace tessaro::solid
