/*
 * Runs the solid worker's query operations by name and checks the JSON they return against values
 * worked out by hand. Solids and regions pass between calls as strings, so the result of one
 * operation feeds the next. Several tests first cast a ray with faceAt and hand the face number it
 * returns to faceDistance, offsetFace or the groups of the display mesh, which works only while
 * those operations number faces alike. A designation that is out of range must give a refusal with
 * its exact Spanish text, while a ray or point that meets nothing gives null.
 */
#include <cmath>

#include "fixtures.h"
#include "tessaro/solid-protocol/wire.h"

namespace tessaro::solid {
namespace {

using namespace testing;

TEST(Query, MassPropsOfSolidsAndRegions) {
  const Json c = run("massProps", {cylinder(1, 2)});
  EXPECT_EQ(c["kind"], "solid");
  EXPECT_NEAR(c["amount"].get<double>(), 2 * M_PI, 1e-9);
  EXPECT_NEAR(c["centroid"][2].get<double>(), 1, 1e-9);
  // About the axis: m r² / 2 with m = volume.
  EXPECT_NEAR(c["inertia"][8].get<double>(), 2 * M_PI / 2, 1e-6);
  // The inertia is a flat 3 × 3 matrix: entries 0, 4 and 8 are the diagonal, and entry 1 is the xy
  // term, which is zero because the rectangle is symmetric about its centroid.
  const Json r = run("massProps", {run("region", {rectangle(0, 0, 4, 2), pt(0, 0, 1)})});
  EXPECT_EQ(r["kind"], "region");
  EXPECT_NEAR(r["amount"].get<double>(), 8, 1e-9);
  EXPECT_NEAR(r["perimeter"].get<double>(), 12, 1e-9);
  EXPECT_NEAR(r["centroid"][0].get<double>(), 2, 1e-9);
  // Rectangle 4 × 2 about its centroid: Ixx = b h³ / 12, Iyy = h b³ / 12, Izz = their sum.
  EXPECT_NEAR(r["inertia"][0].get<double>(), 4.0 * 8 / 12, 1e-9);
  EXPECT_NEAR(r["inertia"][4].get<double>(), 2.0 * 64 / 12, 1e-9);
  EXPECT_NEAR(r["inertia"][8].get<double>(), 4.0 * 8 / 12 + 2.0 * 64 / 12, 1e-9);
  EXPECT_NEAR(r["inertia"][1].get<double>(), 0, 1e-9);
}

TEST(Query, FaceAtPicksTheNearestFaceAlongTheRay) {
  const std::string b = box(10, 10, 10);
  const Json top = run("faceAt", {b, {{"origin", pt(5, 5, 20)}, {"dir", pt(0, 0, -1)}}});
  // With a unit direction t is the distance travelled: from z = 20 down to the top at z = 10.
  EXPECT_NEAR(top["t"].get<double>(), 10, 1e-12);
  EXPECT_EQ(top["normal"], Json::array({0.0, 0.0, 1.0}));
  EXPECT_TRUE(top["planar"].get<bool>());
  EXPECT_EQ(top["outline"].size(), 4u);
  EXPECT_TRUE(run("faceAt", {b, {{"origin", pt(50, 5, 20)}, {"dir", pt(0, 0, -1)}}}).is_null());
  // A curved face: the hit is refined onto the exact cylinder.
  const Json side =
      run("faceAt", {cylinder(2, 4), {{"origin", pt(10, 0.3, 1)}, {"dir", pt(-1, 0, 0)}}});
  EXPECT_FALSE(side["planar"].get<bool>());
  // At y = 0.3 the radius 2 cylinder is met at x = √(4 − 0.3²) ≈ 1.977, so t ≈ 8.023. The
  // tolerance of 1e-9 would reject a hit left on a flat facet.
  EXPECT_NEAR(side["t"].get<double>(), 10 - std::sqrt(4 - 0.09), 1e-9);
  EXPECT_GT(side["normal"][0].get<double>(), 0.9);
}

TEST(Query, EdgesAsCurves) {
  const Json all = run("edges", {cylinder(2, 4)});
  int circles = 0;
  // Only circles are counted, so other edges that the cylinder's side may have do not matter.
  for (const Json& e : all) circles += e["type"] == "circle";
  EXPECT_EQ(circles, 2);
  for (const Json& e : all)
    if (e["type"] == "circle") {
      // Both rims must report an upward normal, whichever way each face runs round its rim.
      EXPECT_GE(e["normal"][2].get<double>(), 0);
    }
  // A region keeps its boundary (its edges are all free).
  EXPECT_EQ(run("edges", {run("region", {rectangle(0, 0, 1, 1), pt(0, 0, 1)})}).size(), 4u);
  EXPECT_EQ(run("edges", {box(1, 1, 1), {{"faces", {0}}}}).size(), 4u);
  // A box has 12 edges and 6 faces numbered from 0, so 12 here and 6 below are the first indices
  // past the end.
  EXPECT_EQ(refusal("edges", {box(1, 1, 1), {{"edges", {12}}}}),
            "Una de las aristas designadas ya no existe en el sólido.");
  EXPECT_EQ(refusal("edges", {box(1, 1, 1), {{"faces", {6}}}}),
            "Una de las caras designadas ya no existe en el sólido.");
}

TEST(Query, EdgeLoopsGiveTheWiresOfBothFaces) {
  // Edge 0 is shared by two faces of the box, and each gives its own loop of four edges.
  const Json loops = run("edgeLoops", {box(1, 1, 1), 0});
  ASSERT_EQ(loops.size(), 2u);
  for (const Json& l : loops) EXPECT_EQ(l["edges"].size(), 4u);
}

TEST(Query, ContactFindsTheFaceUnderASheet) {
  const std::string b = box(10, 10, 10);
  // The rectangle is given by two opposite corners and a height: (2, 2) to (4, 4) at z = 10, flat
  // on the top of the box, hence the area of 4. Raised by 3 it touches nothing.
  const std::string sheet = run("region", {rectangle(2, 2, 4, 4, 10), pt(0, 0, 1)});
  const Json c = run("contact", {b, placed(sheet)});
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NEAR(c[0]["area"].get<double>(), 4, 1e-9);
  EXPECT_TRUE(run("contact", {b, placed(sheet, 0, 0, 3)}).empty());
}

TEST(Query, FaceDistanceIsNegativeInside) {
  const std::string b = box(10, 10, 10);
  const Json top = run("faceAt", {b, {{"origin", pt(5, 5, 20)}, {"dir", pt(0, 0, -1)}}});
  // The distance is measured to the face's outline and ignores height: (5, 2) lies 2 inside the
  // edge y = 0 although the point is at z = 30. Next, x = 13 lies 3 beyond the edge x = 10.
  EXPECT_NEAR(run("faceDistance", {b, top["face"], pt(5, 2, 30)}).get<double>(), -2, 1e-9);
  EXPECT_NEAR(run("faceDistance", {b, top["face"], pt(13, 5, 10)}).get<double>(), 3, 1e-9);
}

TEST(Query, OffsetFaceOutline) {
  const std::string b = box(10, 10, 10);
  const int top = run("faceAt", {b, {{"origin", pt(5, 5, 20)}, {"dir", pt(0, 0, -1)}}})["face"];
  const Json grown = run("offsetFace", {b, top, 1, false});
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_EQ(grown[0].size(), 4u);
  const Json rounded = run("offsetFace", {b, top, 1, true});
  int arcs = 0;
  for (const Json& c : rounded[0]) arcs += c["type"] == "arc";
  EXPECT_EQ(arcs, 4);
  // Moving each side of a 10 × 10 face inwards by 6 passes its centre, 5 away, so no outline is
  // left.
  EXPECT_EQ(refusal("offsetFace", {b, top, -6, false}),
            "Con esa distancia no queda ningún contorno: pruebe con una menor.");
}

TEST(Query, AreaAtFindsTheEnclosedPiece) {
  // Two crossing lines split a square into four; the piece around (1, 1) is a quarter.
  const Json curves = Json::array({line(pt(0, 0, 0), pt(4, 0, 0)), line(pt(4, 0, 0), pt(4, 4, 0)),
                                   line(pt(4, 4, 0), pt(0, 4, 0)), line(pt(0, 4, 0), pt(0, 0, 0)),
                                   line(pt(2, 0, 0), pt(2, 4, 0)), line(pt(0, 2, 0), pt(4, 2, 0))});
  const Json plane = {{"origin", pt(0, 0, 0)}, {"normal", pt(0, 0, 1)}};
  const Json r = run("areaAt", {curves, plane, pt(1, 1, 0)});
  ASSERT_FALSE(r.is_null());
  EXPECT_NEAR(run("massProps", {r["brep"]})["amount"].get<double>(), 4, 1e-9);
  EXPECT_EQ(r["outline"].size(), 4u);
  // Outside every closed boundary: nothing, not the frame between the curves and the
  // helper rectangle.
  EXPECT_TRUE(run("areaAt", {curves, plane, pt(5, 5, 0)}).is_null());
}

}  // namespace
}  // namespace tessaro::solid

namespace tessaro::solid {
namespace {

using namespace testing;

TEST(Query, ViewFaceGroupsFollowTheFaceIndices) {
  // The face picked by a ray is the same face in the display mesh.
  const std::string d = run(
      "boolean", {"subtract", box(10, 10, 10), Json::array({placed(cylinder(2, 20), 5, 5, -5)})});
  const Json v = run("view", {d});
  const auto starts = wire::unpackArray<std::int32_t>(v["faceStarts"]);
  const auto indices = wire::unpackArray<std::uint32_t>(v["indices"]);
  const auto positions = wire::unpackArray<float>(v["positions"]);
  const int top = run("faceAt", {d, {{"origin", pt(1, 1, 20)}, {"dir", pt(0, 0, -1)}}})["face"];
  // faceStarts holds the first triangle of each face, so a face ends where the next one starts.
  // The last face has no successor and ends at the total number of triangles.
  const std::size_t end = std::size_t(top) + 1 < starts.size()
                              ? std::size_t(starts[std::size_t(top) + 1])
                              : indices.size() / 3;
  // Guards against an empty group, for which the loop below would pass without checking a vertex.
  ASSERT_LT(std::size_t(starts[std::size_t(top)]), end);
  for (std::size_t t = std::size_t(starts[std::size_t(top)]); t < end; ++t)
    for (int k = 0; k < 3; ++k)
      EXPECT_FLOAT_EQ(positions[indices[t * 3 + std::size_t(k)] * 3 + 2], 10);
}

}  // namespace
}  // namespace tessaro::solid
