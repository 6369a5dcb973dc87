/*
 * Checks how single DXF objects become entities: their geometry, common properties, hatch
 * boundaries, dimensions, polylines and block attributes. Most tests pass the pairs of one object
 * to only(), which reads them through readEntities and returns the entity; tests that expect none
 * or several, or look at warnings and counters, use the whole DxfReadResult. Objects that are not
 * modelled either survive as Raw pairs and are counted in preserved, or are lost and counted in
 * unsupported. Expected numbers are worked out by hand from the pairs, so a changed input needs
 * new results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "read_test_util.h"
#include "tessaro/dxf/decode_entity.h"
#include "tessaro/dxf/reader.h"

namespace tessaro {
namespace {

using dxftest::file;
using dxftest::Pairs;

constexpr double kPi = std::numbers::pi;

DxfReadResult readEntities(const Pairs& entities, const Pairs& blocks = {}) {
  return readDxf(file(entities, blocks));
}

// The only entity of a one-entity file.
Entity only(const Pairs& entity) {
  const DxfReadResult r = readEntities(entity);
  EXPECT_EQ(r.entities.size(), 1u);
  // Returns a copy, since r ends with this function. With no entity read, the failed check above
  // is reported and a default Entity stands in, so that an empty list is not indexed.
  return r.entities.empty() ? Entity() : *r.entities[0];
}

// Searches for a part of a message, for warnings that carry more text than the test cares about.
bool hasWarningContaining(const DxfReadResult& r, const std::string& part) {
  for (const std::string& w : r.warnings) {
    if (w.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(ReadEntities, MirroredExtrusionGivesPlainEntities) {
  const Entity c = only({{0, "CIRCLE"}, {5, "A1"}, {10, "5"}, {20, "2"}, {40, "1"}, {210, "0"}, {220, "0"}, {230, "-1"}});
  // With extrusion (0, 0, -1) the x axis points the other way: x changes sign, y stays. The circle
  // is then fully described in world coordinates, so it keeps no ocs.
  EXPECT_EQ(c.get<Circle>().c, (Point2{-5, 2}));
  EXPECT_FALSE(c.ocs());
  const Entity a = only({{0, "ARC"}, {5, "A2"}, {10, "5"}, {20, "2"}, {40, "1"}, {50, "0"}, {51, "90"}, {230, "-1"}});
  // Mirroring takes an angle a to 180 - a and reverses the direction. 0 to 90 degrees becomes 180
  // to 90, and the ends swap to keep the arc counter-clockwise: 90 to 180.
  EXPECT_NEAR(a.get<Arc>().start, kPi / 2, 1e-12);
  EXPECT_NEAR(a.get<Arc>().end, kPi, 1e-12);
  // An elevation under a mirrored extrusion is negated.
  const Entity e = only({{0, "CIRCLE"}, {5, "A3"}, {10, "0"}, {20, "0"}, {30, "4"}, {40, "1"}, {230, "-1"}});
  ASSERT_TRUE(e.ocs());
  EXPECT_EQ(e.ocs()->elevation, -4);
}

TEST(ReadEntities, CommonFields) {
  // Unusual spellings of common values: a handle with leading zeros in lower case, an empty layer
  // name that stands for layer 0, and a negative colour of which the magnitude counts.
  const Entity l = only({{0, "LINE"}, {5, "00ab"}, {8, ""}, {62, "-3"}, {6, "DASHED"}, {48, "2"}, {370, "50"},
                         {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {31, "2"}});
  EXPECT_EQ(l.handle.str(), "AB");
  EXPECT_EQ(l.layer.str(), "0");
  EXPECT_EQ(l.color, Color::aci(3));
  EXPECT_EQ(l.linetype.str(), "DASHED");
  EXPECT_EQ(l.ltscale, 2);
  EXPECT_EQ(l.lineweight, 50);
  ASSERT_TRUE(l.get<Line>().z);
  EXPECT_EQ((*l.get<Line>().z)[1], 2);
  const Entity rgb = only({{0, "POINT"}, {5, "B"}, {62, "1"}, {420, "16711935"}, {10, "1"}, {20, "2"}});
  // The true colour in 420 wins over the index in 62; 16711935 is 0xFF00FF.
  EXPECT_EQ(rgb.color, Color::rgb(0xFF00FF));
  EXPECT_EQ(only({{0, "POINT"}, {5, "C"}, {62, "0"}}).color, Color::byBlock());
  EXPECT_EQ(only({{0, "POINT"}, {5, "D"}, {62, "256"}}).color, Color::byLayer());
}

TEST(ReadEntities, TextJustification) {
  const Entity centred = only({{0, "TEXT"}, {5, "1"}, {10, "1"}, {20, "1"}, {11, "5"}, {21, "6"}, {72, "1"}, {1, "x"}});
  // Centred text is placed by its second point, 11/21, and 10/20 is ignored. Aligned text (72 = 3)
  // runs between both points, so it alone fills p2 here.
  EXPECT_EQ(centred.get<Text>().p, (Point2{5, 6}));
  EXPECT_FALSE(centred.get<Text>().p2);
  const Entity aligned = only({{0, "TEXT"}, {5, "2"}, {10, "1"}, {20, "1"}, {11, "5"}, {21, "6"}, {72, "3"}, {1, "x"}});
  EXPECT_EQ(aligned.get<Text>().p, (Point2{1, 1}));
  EXPECT_EQ(aligned.get<Text>().p2, (Point2{5, 6}));
  const Entity escaped = only({{0, "TEXT"}, {5, "3"}, {1, "caf\\U+00E9"}, {40, "0"}});
  EXPECT_EQ(escaped.get<Text>().text, "caf\xC3\xA9");
  EXPECT_EQ(escaped.get<Text>().height, 1);
}

TEST(ReadEntities, MTextJoinsPiecesKeepingBlanks) {
  const Entity m = only({{0, "MTEXT"}, {5, "1"}, {10, "0"}, {20, "0"}, {3, "uno "}, {3, "dos "}, {1, "tres"}, {71, "12"}});
  EXPECT_EQ(m.get<MText>().text, "uno dos tres");
  // Attachment points run from 1 to 9. 12 falls back to 1 and is not clamped to 9.
  EXPECT_EQ(m.get<MText>().attach, 1);
}

TEST(ReadEntities, SkippedPreservedAndDropped) {
  // One vertex: skipped without a warning.
  DxfReadResult r = readEntities({{0, "LWPOLYLINE"}, {5, "1"}, {90, "1"}, {10, "0"}, {20, "0"}});
  EXPECT_TRUE(r.entities.empty());
  EXPECT_TRUE(r.warnings.empty());
  // A spline with a wrong knot count and an MLINE are kept; a proxy entity is lost.
  r = readEntities({{0, "SPLINE"}, {5, "2"}, {100, "AcDbEntity"}, {100, "AcDbSpline"}, {71, "3"}, {40, "0"}, {40, "1"},
                    {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "0"}, {10, "3"}, {20, "1"},
                    {0, "MLINE"}, {5, "3"}, {100, "AcDbEntity"}, {100, "AcDbMline"}, {340, "0"},
                    {0, "ACAD_PROXY_ENTITY"}, {5, "4"}});
  // Four control points of degree 3 need 4 + 3 + 1 = 8 knots and the spline has two, so it stays
  // Raw. The MLINE's 340 is 0, a null handle that points to nothing, and does not stop it from
  // being kept.
  ASSERT_EQ(r.entities.size(), 2u);
  EXPECT_EQ(r.entities[0]->get<Raw>().dxfType, "SPLINE");
  EXPECT_EQ(r.preserved.at("SPLINE"), 1);
  EXPECT_EQ(r.preserved.at("MLINE"), 1);
  EXPECT_EQ(r.unsupported.at("ACAD_PROXY_ENTITY"), 1);
  EXPECT_TRUE(hasWarningContaining(r, "2 objetos todavía no compatibles (MLINE ×1, SPLINE ×1) no se muestran, pero se conservan intactos al guardar."));
  EXPECT_TRUE(hasWarningContaining(r, "1 objetos todavía no compatibles (ACAD_PROXY_ENTITY ×1) no se muestran y se perderán al guardar."));
}

TEST(ReadEntities, RawPairsLeaveOutHandlesReactorsAndXdata) {
  const Entity raw = only({{0, "SOLID"}, {5, "9"}, {102, "{ACAD_REACTORS"}, {330, "7"}, {102, "}"}, {330, "1F"},
                           {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbTrace"}, {10, "1 "}, {1001, "APP"}, {1000, "x"}});
  const RawPairs& p = *raw.get<Raw>().pairs;
  // Left are the two subclass markers, the layer and the point. The entity's own handle, the whole
  // 102 group, the owner in 330 and all from 1001 on are gone.
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], (RawPair{100, "AcDbEntity"}));
  EXPECT_EQ(p[3], (RawPair{10, "1 "}));  // the untrimmed value
  // Without subclass markers an old SOLID is completed.
  const Entity old = only({{0, "SOLID"}, {5, "A"}, {8, "L"}, {10, "1"}});
  const RawPairs& q = *old.get<Raw>().pairs;
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0], (RawPair{100, "AcDbEntity"}));
  EXPECT_EQ(q[1], (RawPair{8, "L"}));
  EXPECT_EQ(q[2], (RawPair{100, "AcDbTrace"}));
  // A handle that points elsewhere cannot be kept.
  DxfReadResult r = readEntities({{0, "SHAPE"}, {5, "B"}, {100, "AcDbEntity"}, {100, "AcDbShape"}, {340, "2A"}});
  EXPECT_TRUE(r.entities.empty());
  // The reference 2A cannot be carried over as raw data, so the SHAPE counts as lost instead of
  // preserved.
  EXPECT_EQ(r.unsupported.at("SHAPE"), 1);
}

Pairs hatchWith(const Pairs& boundary) {
  // The codes of a HATCH take their meaning from their order: 10 is the elevation point here but a
  // vertex or centre inside the boundary. The boundary therefore goes exactly between the head and
  // the closing 75, 76 and 98.
  Pairs p = {{0, "HATCH"}, {5, "H1"}, {100, "AcDbHatch"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"}};
  p.insert(p.end(), boundary.begin(), boundary.end());
  p.insert(p.end(), {{75, "0"}, {76, "1"}, {98, "0"}});
  return p;
}

TEST(ReadEntities, HatchEdges) {
  // One full-circle arc edge: two vertices with bulge 1.
  Entity h = only(hatchWith({{91, "1"}, {92, "1"}, {93, "1"}, {72, "2"}, {10, "0"}, {20, "0"}, {40, "2"},
                             {50, "0"}, {51, "360"}, {73, "1"}, {97, "0"}}));
  const HatchLoop& circle = (*h.get<Hatch>().loops)[0];
  // The full circle is split into two half turns, from (2, 0) to (-2, 0) and back. A bulge is the
  // tangent of a quarter of the angle: tan(180 / 4) = 1.
  ASSERT_EQ(circle.size(), 2u);
  EXPECT_NEAR(circle[0].x, 2, 1e-12);
  EXPECT_NEAR(circle[1].x, -2, 1e-12);
  EXPECT_EQ(circle[0].bulge, 1);
  EXPECT_EQ(circle[1].bulge, 1);
  // A spline edge of 4 control points: max(16, 32) + 1 samples, the last dropped.
  h = only(hatchWith({{91, "1"}, {92, "1"}, {93, "1"}, {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "8"}, {96, "4"},
                      {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"},
                      {10, "0"}, {20, "0"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "2"}, {10, "4"}, {20, "0"}, {97, "0"}}));
  const HatchLoop& spline = (*h.get<Hatch>().loops)[0];
  ASSERT_EQ(spline.size(), 32u);
  EXPECT_NEAR(spline[0].x, 0, 1e-12);
  // Sample 16 of 0 to 32 lies at t = 0.5, where the control points weigh 1, 3, 3 and 1 eighths: x
  // = (0 + 3 + 9 + 4) / 8 = 2 and y = (6 + 6) / 8 = 1.5.
  EXPECT_NEAR(spline[16].x, 2, 1e-12);  // the middle of the symmetric curve
  EXPECT_NEAR(spline[16].y, 1.5, 1e-12);
  // A polyline loop with a bulge, a clockwise arc.
  h = only(hatchWith({{91, "2"}, {92, "3"}, {72, "1"}, {73, "1"}, {93, "3"}, {10, "0"}, {20, "0"}, {42, "0.5"},
                      {10, "1"}, {20, "0"}, {10, "1"}, {20, "1"}, {97, "0"},
                      {92, "1"}, {93, "1"}, {72, "2"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"},
                      {73, "0"}, {97, "0"}}));
  const auto& loops = *h.get<Hatch>().loops;
  ASSERT_EQ(loops.size(), 1u);  // the one-vertex arc loop is not kept
  // The 42 belongs to the vertex written before it, here the first.
  EXPECT_EQ(loops[0][0].bulge, 0.5);
}

TEST(ReadEntities, HatchSplineEdgeWithTooFewControlPointsUsesThem) {
  // Degree 3 over 2 control points is no curve: the control points stand in (without the last).
  const std::vector<Point2> pts = hatchSplinePoints(3, {0, 0, 0, 0, 1, 1}, {{0, 0}, {1, 1}}, {});
  // The six knots fit 2 + 3 + 1, so it is the number of control points that rules the curve out:
  // degree 3 needs at least four.
  EXPECT_EQ(pts, (std::vector<Point2>{{0, 0}}));
}

TEST(ReadEntities, HatchWithAbsurdCountsStopsAtItsPairs) {
  Entity h = only(hatchWith({{91, "1000000000"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "99999999999"},
                             {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "1"}, {20, "1"}}));
  // The boundary announces 99999999999 vertices and holds three. The pairs present decide, so the
  // count must not set the size of a loop or a buffer.
  EXPECT_EQ((*h.get<Hatch>().loops)[0].size(), 3u);
}

TEST(ReadEntities, ImageClipOfTheFullFrameIsDropped) {
  Pairs image = {{0, "IMAGE"}, {5, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "0"}, {22, "1"},
                 {13, "100"}, {23, "50"}, {70, "1"}, {280, "1"}, {71, "1"}, {91, "2"},
                 {14, "-0.5"}, {24, "-0.5"}, {14, "99.5"}, {24, "49.5"}};
  // Pixel centres lie at whole numbers, so an image of 100 × 50 spans -0.5 to 99.5 and -0.5 to
  // 49.5. A clip of just that size hides nothing. Below, the right edge moves to 50 and the clip
  // stays.
  EXPECT_FALSE(only(image).get<Image>().clip);
  image[image.size() - 2].second = "50";
  EXPECT_TRUE(only(image).get<Image>().clip);
}

TEST(ReadEntities, Dimensions) {
  // Two parallel lines: no angle to measure.
  DxfReadResult r = readEntities({{0, "DIMENSION"}, {5, "1"}, {70, "2"}, {13, "0"}, {23, "0"}, {14, "1"}, {24, "0"},
                                  {15, "0"}, {25, "1"}, {10, "1"}, {20, "1"}, {16, "0"}, {26, "0"}});
  // The lines run from (0, 0) to (1, 0) and from (0, 1) to (1, 1). They never meet, so there is no
  // vertex for an angle and the dimension is left out.
  EXPECT_TRUE(r.entities.empty());
  const Entity lin = only({{0, "DIMENSION"}, {5, "2"}, {70, "160"}, {1, "<>"}, {10, "0"}, {20, "5"},
                           {11, "3"}, {21, "6"}, {13, "0"}, {23, "0"}, {14, "10"}, {24, "0"}});
  const Dimension& d = lin.get<Dimension>();
  // The kind is in the low bits of 70: 160 = 128 + 32 leaves 0, linear. The 128 marks text placed
  // by the user, which is why 11/21 is kept as textPos.
  EXPECT_EQ(d.kind, DimensionKind::Linear);
  EXPECT_EQ(d.p2, (Point2{10, 0}));
  // A bare <> stands for the measured value, the same as no text of its own.
  EXPECT_EQ(d.text, "");
  EXPECT_EQ(d.textPos, (Point2{3, 6}));
  const Entity arc = only({{0, "DIMENSION"}, {5, "3"}, {70, "5"}, {15, "0"}, {25, "0"}, {13, "1"}, {23, "0"},
                           {14, "0"}, {24, "1"}, {1001, "TSRO"}, {1000, "ARCO"}, {1000, "<> mm"}});
  // 70 = 5 alone is an angular dimension by three points. The ARCO in the TSRO extended data makes
  // it an arc length, and the string after it is the text.
  EXPECT_EQ(arc.get<Dimension>().kind, DimensionKind::Arc);
  EXPECT_EQ(arc.get<Dimension>().text, "<> mm");
}

TEST(ReadEntities, Polylines) {
  // A polyface mesh becomes a MESH.
  DxfReadResult r = readEntities({{0, "POLYLINE"}, {5, "1"}, {66, "1"}, {70, "64"},
                                  {0, "VERTEX"}, {5, "2"}, {10, "1"}, {20, "1"}, {30, "1"}, {70, "192"},
                                  {0, "VERTEX"}, {5, "3"}, {10, "2"}, {20, "1"}, {30, "1"}, {70, "192"},
                                  {0, "VERTEX"}, {5, "4"}, {10, "2"}, {20, "2"}, {30, "1"}, {70, "192"},
                                  {0, "VERTEX"}, {5, "5"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "-3"},
                                  {0, "SEQEND"}, {5, "6"}});
  ASSERT_EQ(r.entities.size(), 1u);
  const Mesh& m = r.entities[0]->get<Mesh>();
  // Face indices count from 1 in the file and from 0 here, and a minus sign marks a hidden edge:
  // 1, 2, -3 gives 0, 1, 2.
  EXPECT_EQ(*m.faces, (std::vector<std::int32_t>{0, 1, 2}));
  // The minimum corner (1, 1, 1) moves into the matrix, where element 12 is the x translation. The
  // second vertex, x = 2, is then stored as 2 - 1 = 1.
  EXPECT_EQ(m.m[12], 1);
  EXPECT_EQ((*m.positions)[3], 1);  // relative to the minimum corner
  EXPECT_EQ(m.wire->size(), 2u);    // the hidden third edge is no feature edge
  // A polygon mesh is kept as it is.
  r = readEntities({{0, "POLYLINE"}, {5, "7"}, {100, "AcDbEntity"}, {100, "AcDbPolygonMesh"}, {66, "1"}, {70, "16"},
                    {0, "VERTEX"}, {5, "8"}, {100, "AcDbEntity"}, {100, "AcDbVertex"}, {10, "0"}, {70, "64"},
                    {0, "SEQEND"}, {5, "9"}});
  ASSERT_EQ(r.entities.size(), 1u);
  // The VERTEX is the one child; the SEQEND that closes the list is not stored as another.
  EXPECT_EQ(r.entities[0]->get<Raw>().children->get().size(), 1u);
  EXPECT_EQ(r.preserved.at("POLYLINE malla"), 1);
  // A 2D polyline without SEQEND before the next entity.
  r = readEntities({{0, "POLYLINE"}, {5, "A"}, {70, "1"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {42, "1"},
                    {0, "VERTEX"}, {10, "1"}, {20, "0"}, {0, "LINE"}, {5, "B"}});
  // The LINE both ends the polyline and is read as an entity itself.
  ASSERT_EQ(r.entities.size(), 2u);
  const LwPolyline& pl = r.entities[0]->get<LwPolyline>();
  EXPECT_TRUE(pl.closed);
  EXPECT_EQ(pl.vertices[0].bulge, 1);
}

TEST(ReadEntities, InsertAttributesMoveIntoTheBlockFrame) {
  const DxfReadResult r = readEntities(
      {{0, "INSERT"}, {5, "1"}, {66, "1"}, {2, "B"}, {10, "10"}, {20, "0"}, {41, "2"}, {42, "2"},
       {0, "ATTRIB"}, {5, "2"}, {10, "12"}, {20, "4"}, {40, "5"}, {1, "v"}, {2, "tag"},
       {0, "ATTRIB"}, {5, "3"}, {1, "c"}, {2, "K"}, {70, "2"},  // constant: skipped
       {0, "SEQEND"}, {5, "4"}},
      {{0, "BLOCK"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}});
  ASSERT_EQ(r.entities.size(), 1u);
  const Insert& ins = r.entities[0]->get<Insert>();
  ASSERT_TRUE(ins.attribs);
  ASSERT_EQ(ins.attribs->size(), 1u);
  const Attrib& a = (*ins.attribs)[0].get<Attrib>();
  EXPECT_EQ(a.tag, "TAG");
  // The attribute is written in drawing coordinates and stored in those of the block. Undoing the
  // insert at (10, 0) with scale 2 gives ((12 - 10) / 2, 4 / 2) = (1, 2), and the height 5 becomes
  // 2.5.
  EXPECT_EQ(a.p, (Point2{1, 2}));
  EXPECT_EQ(a.height, 2.5);
  // The handle 2 of the ATTRIB is not taken over: inside an insert an attribute has none.
  EXPECT_TRUE((*ins.attribs)[0].handle.empty());
}

}  // namespace
}  // namespace tessaro
