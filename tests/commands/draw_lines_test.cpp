// LINE, XLINE, RAY, POINT, PLINE, RECTANG and POLYGON typed at the command line, and U/REDO.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "draw_fixture.h"

namespace tessaro {
namespace {

using testing::DrawTest;

// The coordinates are compared one by one with an absolute tolerance of 1e-9, so computed sines
// and roots pass. A miss is reported at these lines, not at the caller's, and the test goes on.
void expectNear(Point2 p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST_F(DrawTest, LineAddsOneRecordPerSegmentAndHeightsOnlyWhenRaised) {
  // The empty string stands for Enter, which ends the command. The first segment lies at height 0
  // and stores no z; the second rises from 0 to 5, so its pair of heights ends in 5.
  type({"line", "0,0", "10,0", "10,10,5", ""});
  auto lines = all<Line>();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_FALSE(lines[0].z);
  ASSERT_TRUE(lines[1].z);
  EXPECT_EQ((*lines[1].z)[1], 5);
  EXPECT_FALSE(engine.busy());
}

TEST_F(DrawTest, LineClickingTheStartEndsOnlyAfterThreeSegments) {
  type({"line", "0,0", "10,0", "0,0"});  // two segments: goes on
  EXPECT_TRUE(engine.busy());
  EXPECT_EQ(all<Line>().size(), 2u);
  // Cancelling keeps the two segments already drawn. The count of 5 further down is these 2 plus
  // the 3 of the closed triangle.
  escape();
  type({"line", "0,0", "10,0", "10,10", "0,0"});
  EXPECT_FALSE(engine.busy());
  EXPECT_EQ(all<Line>().size(), 5u);
}

TEST_F(DrawTest, LineCloseAndUndoOptions) {
  type({"line", "0,0", "h"});
  EXPECT_TRUE(logged("Todo se ha deshecho."));
  EXPECT_EQ(prompt(), "Precise punto siguiente o [desHacer]:");
  type({"10,0", "10,10"});
  EXPECT_EQ(prompt(), "Precise punto siguiente o [Cerrar/desHacer]:");
  type({"h"});  // drops the segment to 10,10
  EXPECT_EQ(all<Line>().size(), 1u);
  // After the undo the line goes on from (10,0), so this draws (10,0) to (5,5), and closing adds
  // (5,5) to (0,0). With the surviving first segment that makes three.
  type({"5,5", "c"});
  auto lines = all<Line>();
  ASSERT_EQ(lines.size(), 3u);
  expectNear(lines[2].a, 5, 5);
  expectNear(lines[2].b, 0, 0);
  EXPECT_FALSE(engine.busy());
}

TEST_F(DrawTest, LineRepeatedPointIsIgnoredAndEnterAtFirstPointCancels) {
  type({"line", "0,0", "0,0", "1,0", ""});
  EXPECT_EQ(all<Line>().size(), 1u);
  type({"line", ""});
  EXPECT_TRUE(logged("*Cancelar*"));
}

TEST_F(DrawTest, UndoOfACancelledLineRemovesWhatItCommittedInOneStep) {
  type({"line", "0,0", "10,0", "10,10"});
  escape();
  EXPECT_EQ(all<Line>().size(), 2u);
  type({"u"});
  EXPECT_EQ(all<Line>().size(), 0u);
  EXPECT_TRUE(logged("Deshecho: LINEA"));
  type({"redo"});
  EXPECT_EQ(all<Line>().size(), 2u);
  EXPECT_TRUE(logged("Rehecho: LINEA"));
  type({"redo"});
  EXPECT_TRUE(logged("No hay nada que rehacer."));
  // The redo put the line back, so the first u takes it away again and the second finds the undo
  // stack empty.
  type({"u", "u"});
  EXPECT_TRUE(logged("No hay nada que deshacer."));
}

TEST_F(DrawTest, XlineThroughPointsAndFixedDirections) {
  type({"xline", "0,0", "10,10", "0,0", ""});  // the coinciding point adds nothing
  auto first = only<XLine>();
  expectNear(first.d, std::sqrt(0.5), std::sqrt(0.5));
  EXPECT_FALSE(first.ray);
  type({"xline", "v", "5,0", "7,0", ""});
  auto lines = all<XLine>();
  ASSERT_EQ(lines.size(), 3u);
  expectNear(lines[1].d, 0, 1);
  expectNear(lines[2].p, 7, 0);
  type({"xline", "a", "30", "1,1", ""});
  // An angle of 30° gives the unit direction (cos 30°, sin 30°), and sin 30° is the 0.5 expected
  // here.
  expectNear(all<XLine>().back().d, std::cos(M_PI / 6), 0.5);
  type({"xline", "0,0,0", "0,10,10", ""});
  // A line with height keeps two directions. The 3D one is (0, √½, √½), from (0,10,10) at unit
  // length; d is the plan direction, made unit length on its own, hence (0,1) and not (0, √½).
  auto raised = all<XLine>().back();
  ASSERT_TRUE(raised.dir);
  EXPECT_NEAR(raised.dir->z, std::sqrt(0.5), 1e-12);
  expectNear(raised.d, 0, 1);
}

TEST_F(DrawTest, RayStartsAtItsPointInOneStepEach) {
  type({"ray", "1,1", "2,1", "1,3", ""});
  auto rays = all<XLine>();
  ASSERT_EQ(rays.size(), 2u);
  EXPECT_EQ(rays[0].ray, true);
  expectNear(rays[0].p, 1, 1);
  expectNear(rays[1].d, 0, 1);
  EXPECT_EQ(doc.undoStack().back().label, "RAYO");
}

TEST_F(DrawTest, PointKeepsItsHeightWhenNotZero) {
  type({"point", "1,2", "3,4,5", ""});
  auto pts = all<Point>();
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_FALSE(pts[0].z);
  EXPECT_EQ(pts[1].z, 5);
}

TEST_F(DrawTest, PlineWithOnlyItsStartCreatesNothing) {
  type({"pline", "0,0", ""});
  EXPECT_TRUE(doc.entities().empty());
  EXPECT_TRUE(logged("La anchura de línea actual es 0"));
}

TEST_F(DrawTest, PlineArcModeContinuesTangentiallyAndClosesWithATangentArc) {
  type({"pline", "0,0", "10,0", "a", "10,10", "c"});
  auto pl = only<LwPolyline>();
  // A bulge is the tangent of a quarter of the arc's sweep and sits on the vertex where the
  // segment starts. The 180° arc gives tan 45° = 1, and the closing arc of 90° gives tan 22.5°.
  ASSERT_EQ(pl.vertices.size(), 3u);
  EXPECT_TRUE(pl.closed);
  EXPECT_EQ(pl.vertices[0].bulge, 0);
  // Tangent to +X at (10,0) and ending at (10,10): a half circle turning left.
  EXPECT_NEAR(pl.vertices[1].bulge, 1, 1e-12);
  // Leaving (10,10) along -X towards (0,0): the tangent arc turns left by 45° each way.
  EXPECT_NEAR(pl.vertices[2].bulge, std::tan(M_PI / 4 / 2), 1e-12);
}

TEST_F(DrawTest, PlineWidthUndoClickOnStartAndElevation) {
  // The h drops 20,20, and the last point falls on the start, which closes the polyline without
  // adding a vertex: (0,0), (10,0), (10,10), (0,10). The 3 of the first point becomes the
  // elevation.
  type({"pline", "0,0,3", "n", "2", "10,0", "10,10", "20,20", "h", "0,10", "0,0"});
  auto pl = only<LwPolyline>();
  EXPECT_EQ(pl.width, 2);
  EXPECT_TRUE(pl.closed);
  ASSERT_EQ(pl.vertices.size(), 4u);
  auto e = doc.entities().front();
  ASSERT_TRUE(e->ocs());
  EXPECT_EQ(e->ocs()->elevation, 3);
}

TEST_F(DrawTest, RectangFromCornersDimensionsAndRotation) {
  type({"rectang", "0,0", "4,-2"});
  auto r = only<LwPolyline>();
  ASSERT_EQ(r.vertices.size(), 4u);
  EXPECT_TRUE(r.closed);
  expectNear({r.vertices[1].x, r.vertices[1].y}, 4, 0);
  expectNear({r.vertices[3].x, r.vertices[3].y}, 0, -2);
  // The length 0 is refused and asked for again, so 6 and 3 are the dimensions. The last point
  // only picks the quadrant: (-1,-1) sends the opposite corner to (-6,-3).
  type({"rectang", "0,0", "d", "0", "6", "3", "-1,-1"});
  EXPECT_TRUE(logged("El valor debe ser positivo y distinto de cero."));
  auto d = all<LwPolyline>().back();
  expectNear({d.vertices[2].x, d.vertices[2].y}, -6, -3);
  // With the sides turned by 90°, the first side runs up from the origin to (0,5), and the second
  // goes right to the picked corner (2,5).
  type({"rectang", "0,0", "r", "90", "2,5"});
  auto rot = all<LwPolyline>().back();
  expectNear({rot.vertices[2].x, rot.vertices[2].y}, 2, 5);
  expectNear({rot.vertices[1].x, rot.vertices[1].y}, 0, 5);
}

TEST_F(DrawTest, PolygonSideCountIsCheckedAndRemembered) {
  for (const char* bad : {"2", "1025", "abc"}) {
    type({"polygon", bad});
    EXPECT_EQ(engine.history().back(), "Requiere un entero entre 3 y 1024.") << bad;
    escape();
  }
  // A count with decimals is cut down, not rounded: 7.9 gives 7 sides. That 7 is then the default
  // which Enter accepts in the next run.
  type({"polygon", "7.9", "0,0", "i", "10,0"});
  EXPECT_EQ(only<LwPolyline>().vertices.size(), 7u);
  EXPECT_EQ(drawDefaults().polygonSides, 7);
  type({"polygon", "", "l", "0,0", "10,0"});
  auto edge = all<LwPolyline>().back();
  ASSERT_EQ(edge.vertices.size(), 7u);
  EXPECT_GT(edge.vertices[2].y, 0);  // to the left of the first side
}

TEST_F(DrawTest, PolygonCircumscribedPutsThePickedPointMidSide) {
  type({"polygon", "4", "0,0", "c", "5,0"});
  auto sq = only<LwPolyline>();
  ASSERT_EQ(sq.vertices.size(), 4u);
  // The first and last vertices share the side that closes the square. The picked point is 5 from
  // the centre, so that side runs from (5,-5) to (5,5) with its middle at (5,0).
  const Point2 a{sq.vertices[0].x, sq.vertices[0].y}, b{sq.vertices[3].x, sq.vertices[3].y};
  expectNear((a + b) * 0.5, 5, 0);
  expectNear(a, 5, 5);
}

}  // namespace
}  // namespace tessaro
