// REVCLOUD, DIVIDE, MEASURE, BOUNDARY, WIPEOUT and MLINE typed at the command line, and the
// English texts of every draw command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "draw_fixture.h"
#include "tessaro/geom/layout/polygon_clip.h"

namespace tessaro {
namespace {

using testing::DrawTest;
using ::testing::IsEmpty;

TEST_F(DrawTest, RevcloudAutomaticOnARectangleTakesAStepOfATwentiethOfItsPerimeter) {
  type({"revcloud"});
  EXPECT_TRUE(logged("Longitud de arco: automática   Tipo: Rectangular"));
  // The perimeter is 2 × (400 + 100) = 1000, and a twentieth of it is 50. The sides take 8, 2, 8
  // and 2 steps, which gives the 20 vertices.
  type({"0,0", "400,100"});
  auto cloud = only<LwPolyline>();
  EXPECT_TRUE(cloud.closed);
  ASSERT_EQ(cloud.vertices.size(), 20u);
  // Each arc sweeps 110°, and the minus sign makes it run clockwise. As the outline is clockwise
  // too, the arcs swell outwards; if just one of the two signs changed, they would swell inwards.
  for (const auto& v : cloud.vertices) EXPECT_NEAR(v.bulge, -std::tan(110 * M_PI / 180 / 4), 1e-12);
  std::vector<Point2> pts;
  for (const auto& v : cloud.vertices) pts.push_back({v.x, v.y});
  EXPECT_LT(layout::signedArea(pts), 0);  // clockwise
  for (std::size_t i = 1; i < pts.size(); ++i)
    EXPECT_NEAR(std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y), 50, 1e-9);
}

TEST_F(DrawTest, RevcloudFromAnObjectReplacesIt) {
  const Handle line = doc.transact("preparar", [](Transaction& tx) {
    return tx.add(Line{{0, 0}, {100, 0}}, {.layer = Name("0"), .color = Color::aci(3)})->handle;
  });
  type({"revcloud", "l", "10", "o"});
  pick(line, {50, 0});
  // The source object is replaced, not kept beside the cloud: its handle no longer finds anything,
  // while its colour passes to the new polyline.
  EXPECT_FALSE(doc.entity(line));
  auto e = doc.entities().front();
  auto cloud = e->get<LwPolyline>();
  EXPECT_FALSE(cloud.closed);
  EXPECT_EQ(cloud.vertices.size(), 11u);
  EXPECT_EQ(cloud.vertices.back().bulge, 0);
  EXPECT_EQ(e->color, Color::aci(3));
  EXPECT_EQ(drawDefaults().cloudArc, 10);
  const Handle pt = add(Point{{1, 1}, std::nullopt});
  type({"revcloud", "o"});
  pick(pt, {1, 1});
  EXPECT_TRUE(logged("Designe una línea, polilínea, arco, círculo, elipse o spline."));
}

TEST_F(DrawTest, RevcloudPolygonal) {
  type({"revcloud", "p", "0,0", "10,0", ""});  // two points: nothing
  EXPECT_TRUE(all<LwPolyline>().empty());
  // The polygonal type is remembered from the run before, although that one drew nothing, so the
  // corners can be typed without p. The perimeter is 30 + 50 + 40 = 120, and a twentieth of it is
  // a step of 6.
  type({"revcloud", "0,0", "30,0", "0,40", ""});
  EXPECT_EQ(only<LwPolyline>().vertices.size(), 20u);
}

TEST_F(DrawTest, DivideACircleAndALine) {
  const Handle circle = add(Circle{{0, 0}, 10});
  const Handle line = add(Line{{0, 0}, {40, 0}});
  type({"divide"});
  pick(circle, {10, 0});
  type({"4"});
  // A closed curve gets as many marks as segments, the first at its start (10,0). The open line
  // below gets one fewer: 4 segments need 3 marks, at 10, 20 and 30.
  EXPECT_EQ(all<Point>().size(), 4u);
  EXPECT_NEAR(all<Point>().front().p.x, 10, 1e-9);
  type({"divide"});
  pick(line, {1, 0});
  // The 1 is below the least count of 2, so it is refused and the same question takes the 4.
  type({"1", "4"});
  EXPECT_TRUE(logged("Indique un número entero entre 2 y 32767."));
  auto pts = all<Point>();
  // The circle's 4 points come first in the list, so index 4 is the line's first mark, at 40 / 4 =
  // 10.
  ASSERT_EQ(pts.size(), 7u);
  EXPECT_NEAR(pts[4].p.x, 10, 1e-9);
  EXPECT_TRUE(
      logged("3 puntos colocados. Para encontrarlos, active la referencia a objetos Punto (PUN)."));
}

TEST_F(DrawTest, DivideWithABlockAlignedToTheCurve) {
  doc.transact("preparar", [](Transaction& tx) { tx.setBlock(Block{"MARCA"}); });
  const Handle line = add(Line{{0, 0}, {0, 30}});
  type({"divide"});
  pick(line, {0, 1});
  type({"b", "NADA"});
  EXPECT_TRUE(logged("No existe el bloque NADA."));
  type({"divide"});
  pick(line, {0, 1});
  // The option can be typed as a whole word, and the block is found whatever the case of its name.
  // Enter then accepts aligning the copies with the curve, which points straight up here, hence
  // the rotation of 90°.
  type({"bloque", "marca", "", "3"});
  auto inserts = all<Insert>();
  ASSERT_EQ(inserts.size(), 2u);
  EXPECT_NEAR(inserts[0].rot, M_PI / 2, 1e-12);
  EXPECT_TRUE(logged("2 bloques MARCA colocados."));
}

TEST_F(DrawTest, DivideOffersItsBlockOptionInBothLanguages) {
  doc.transact("preparar", [](Transaction& tx) { tx.setBlock(Block{"MARCA"}); });
  const Handle line = add(Line{{0, 0}, {0, 30}});
  type({"divide"});
  pick(line, {0, 1});
  EXPECT_EQ(prompt(), "Indique el número de segmentos o [Bloque]:");
  escape();
  setLanguage("en");
  type({"divide"});
  pick(line, {0, 1});
  EXPECT_EQ(prompt(), "Enter the number of segments or [Block]:");
  type({"block"});
  EXPECT_EQ(prompt(), "Enter name of block to insert:");
  // The block name is typed in lower case, and y answers the alignment question, which comes
  // before the number of segments.
  type({"marca", "y"});
  EXPECT_EQ(prompt(), "Enter the number of segments:");  // the option is gone once chosen
  type({"3"});
  EXPECT_EQ(all<Insert>().size(), 2u);
}

// MLINE's justification and REVCLOUD's cloud type are remembered: the next run names them
// in its settings line and (MLINE) offers the justification as the default.
TEST_F(DrawTest, RememberedChoicesAreShownByTheirNamesInBothLanguages) {
  // Both commands are left by Enter with nothing drawn, yet the choices stick. The rest of the
  // test depends on that.
  type({"mline", "j", "c", "", "revcloud", "p", ""});
  type({"mline", "j"});
  EXPECT_TRUE(logged("Parámetros actuales: Justificación = Cero, Escala = 20"));
  EXPECT_EQ(prompt(), "Indique tipo de justificación [Superior/Cero/Inferior] <Cero>:");
  escape();
  type({"revcloud"});
  EXPECT_TRUE(logged("Longitud de arco: automática   Tipo: Poligonal"));
  escape();
  setLanguage("en");
  type({"mline", "j"});
  EXPECT_TRUE(logged("Current settings: Justification = Zero, Scale = 20"));
  EXPECT_EQ(prompt(), "Enter justification type [Top/Zero/Bottom] <Zero>:");
  // The letters follow the language: Bottom is b here, while in Spanish the same choice would be i
  // for Inferior.
  type({"b", ""});
  EXPECT_EQ(drawDefaults().mlineJustification, MlineJustification::Bottom);
  type({"revcloud"});
  EXPECT_TRUE(logged("Arc length: automatic   Style: Polygonal"));
}

TEST_F(DrawTest, MeasureStartsFromTheEndNearerThePick) {
  const Handle line = add(Line{{0, 0}, {25, 0}});
  type({"measure"});
  pick(line, {24, 0});
  // The -1 is refused and 10 takes its place. The pick at x = 24 is nearer the end at 25, so the
  // marks go back from there to 15 and 5, and the last 5 units are too short for another.
  type({"-1", "10"});
  auto pts = all<Point>();
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_NEAR(pts[0].p.x, 15, 1e-9);
  EXPECT_NEAR(pts[1].p.x, 5, 1e-9);
  type({"measure"});
  pick(line, {1, 0});
  // A distance of 30 is longer than the line's 25, so no mark fits and only the message comes out.
  type({"30"});
  EXPECT_TRUE(logged("No cabe ninguna marca en el objeto."));
  const Handle point = add(Point{{0, 0}, std::nullopt});
  type({"measure"});
  pick(point, {0, 0});
  EXPECT_TRUE(logged("No se puede: designe una línea, polilínea, arco, círculo, elipse o spline."));
}

TEST_F(DrawTest, BoundaryFindsTheOutlineAndItsIsland) {
  add(LwPolyline{{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}}, true, 0});
  add(Circle{{50, 50}, 10});
  // The point outside finds no outline, but the command goes on and Enter still creates what the
  // first point found: the square and the circle inside it. With the original square there are
  // three polylines.
  type({"boundary", "10,10", "500,500", ""});
  EXPECT_TRUE(logged("No se ha encontrado un contorno cerrado alrededor de ese punto."));
  EXPECT_TRUE(logged("CONTORNO ha creado 2 polilíneas."));
  EXPECT_EQ(all<LwPolyline>().size(), 3u);
  EXPECT_EQ(doc.undoStack().back().label, "CONTORNO");
}

TEST_F(DrawTest, WipeoutFromPointsAndFromAPolyline) {
  type({"wipeout", "0,0", "10,0", ""});
  EXPECT_TRUE(logged("Una cobertura necesita al menos tres puntos."));
  type({"wipeout", "0,0", "10,0", "10,10", ""});
  auto h = only<Hatch>();
  EXPECT_EQ(h.wipeout, true);
  EXPECT_EQ(h.loops->front().size(), 3u);
  // The bulge of 1 makes the first side a half circle. A wipeout loop holds plain points, so the
  // arc is split into 8 chords, which puts 7 points between its ends: 3 + 7 = 10.
  const Handle pl = add(LwPolyline{{{0, 0, 1}, {10, 0, 0}, {10, 10, 0}}, true, 0});
  type({"wipeout", "p"});
  pick(pl, {10, 5});
  // Answering s has the source polyline erased once the wipeout is made, so its handle finds
  // nothing afterwards.
  type({"s"});
  EXPECT_FALSE(doc.entity(pl));
  auto fromPolyline = all<Hatch>().back();
  EXPECT_EQ(fromPolyline.loops->front().size(), 3u + 7u);
  const Handle open = add(LwPolyline{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false, 0});
  type({"wipeout", "p"});
  pick(open, {10, 5});
  EXPECT_TRUE(logged("Designe una polilínea cerrada."));
}

TEST_F(DrawTest, MlineZeroJustificationPutsTheLinesEitherSideAndGroupsThePieces) {
  type({"mline"});
  EXPECT_TRUE(logged("Parámetros actuales: Justificación = Superior, Escala = 20"));
  // With zero justification and scale 20 the two lines run 10 to each side of the typed path. At
  // the left turn in (100,0) their corners are mitred: the left line turns at x = 90 and the right
  // one at x = 110.
  type({"j", "c", "0,0", "100,0", "100,50", ""});
  auto pls = all<LwPolyline>();
  ASSERT_EQ(pls.size(), 2u);
  EXPECT_NEAR(pls[0].vertices[0].y, 10, 1e-9);
  EXPECT_NEAR(pls[1].vertices[0].y, -10, 1e-9);
  EXPECT_NEAR(pls[0].vertices[1].x, 90, 1e-9);
  EXPECT_NEAR(pls[1].vertices[1].x, 110, 1e-9);
  EXPECT_EQ(all<Line>().size(), 2u);
  const auto& groups = *doc.header().groups;
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0]["name"], "LINEAM1");
  // The group holds the two long polylines and the two short lines that cap the open ends.
  EXPECT_EQ(groups[0]["handles"].size(), 4u);
  type({"mline", "e", "200", "0,0", "1,0", "1,1", ""});
  EXPECT_TRUE(logged("No se puede: los tramos son demasiado cortos para esa separación."));
  type({"mline", "e", "1", "0,0", "10,0", "10,10", "c"});
  EXPECT_EQ(doc.header().groups->back()["name"], "LINEAM2");
  EXPECT_EQ(all<LwPolyline>().back().closed, true);
}

TEST_F(DrawTest, EveryDrawTextHasAnEnglishEntry) {
  // The script counts only for the prompts and messages it brings up; what it draws is not
  // checked. Wrong answers such as "?" or a length of 0 are there for the refusal texts, so they
  // must stay wrong.
  auto missing = missingInEnglish([&] {
    const Handle line = add(Line{{0, 0}, {40, 0}});
    const Handle other = add(Line{{0, 0}, {0, 40}});
    add(Circle{{0, 0}, 5});
    doc.transact("preparar", [](Transaction& tx) { tx.setBlock(Block{"B"}); });
    type({"line", "h", "1,1", "2,2", "3,1", "?", ""});
    type({"xline", "a", "?", "", "xline", "h", "0,0", ""});
    type({"ray", "0,0", "1,1", ""});
    type({"pline", "0,0", "n", "0", "1,0", "a", "2,1", "l", "3,3", "c"});
    type({"rectang", "0,0", "r", "0", "d", "0", "1", "1", "1,1"});
    type({"polygon", "2", "5", "l", "0,0", "1,0"});
    type({"polygon", "", "0,0", "", "1,0"});
    type({"circle", "0,0", "d", "2", "circle", "2p", "0,0", "1,1"});
    type({"circle", "3p", "0,0", "1,1", "2,2", "circle", "3d", "0,0,0", "1,1,1", "2,2,2"});
    type({"circle", "t"});
    // Object picks cannot be typed, so a command that needs one ends its type call, and the rest
    // of its answers start the next call.
    pick(line, {1, 0});
    pick(other, {0, 1});
    type({"0.001", "circle", "ttt"});
    pick(line, {1, 0});
    escape();
    type({"arc", "1,0", "0,1", "-1,0", "arc", "c", "0,0", "1,0", "a", "30"});
    type({"arc", "1,0", "f", "-1,0", "r", "0.1", "arc", "3d", "0,0,0", "1,1,0", "2,0,1"});
    type({"point", "1,1", "", "ellipse", "a", "c", "0,0", "2,0", "1", "0", "0"});
    type({"ellipse", "0,0", "2,0", "1", "spline", "0,0", "1,1", "2,0", "c"});
    type({"donut", "1", "0.5", "donut", "0", "1", "0,0", ""});
    type({"revcloud", "l", "0", "p", "0,0", "1,0", "1,1", "", "revcloud", "o"});
    pick(line, {1, 0});
    type({"divide"});
    pick(line, {1, 0});
    type({"b", "B", "", "x", "3", "measure"});
    pick(line, {1, 0});
    type({"b", "B", "n", "100", "boundary", "50,50", "", "wipeout", "p"});
    pick(other, {0, 1});
    type({"wipeout", "0,0", "1,0", "", "mline", "j", "i", "e", "5", "0,0", "0.1,0", ""});
    // The first redo brings back what u undid. The second has nothing left, which brings up that
    // message as well.
    type({"u", "redo", "redo"});
  });
  EXPECT_THAT(missing, IsEmpty());
}

}  // namespace
}  // namespace tessaro
