// EXPLODE, JOIN, PEDIT, REVERSE and OVERKILL.
#include <cmath>
#include <numbers>

#include "modify_fixture.h"
#include "tessaro/core/tables.h"

namespace tessaro {
namespace {

using testing::expectPoint;
using testing::ModifyTest;

// The defaults make an open polyline without width, the plain case in these tests. In each
// BulgePoint the third number bends the segment that starts at that point.
LwPolyline polyline(std::vector<BulgePoint> v, bool closed = false, double width = 0) {
  return LwPolyline{std::move(v), closed, width};
}

TEST_F(ModifyTest, ExplodeAPolylineKeepsTheFirstPieceHandleAndTheDrawOrder) {
  const Handle below = add(Line{{0, -5}, {1, -5}});
  // Its three segments are a line, a half circle (bulge 1) and a piece 1e-10 long. The last is too
  // short to become an object, so two pieces come out.
  Entity source(polyline({{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {10, 10 + 1e-10, 0}}));
  source.layer = Name("0");
  source.color = Color::aci(1);
  const Handle pl =
      doc.transact("preparar", [&](Transaction& tx) { return tx.add(source); })->handle;
  const Handle above = add(Line{{0, 50}, {1, 50}});
  const std::size_t before = undoSteps();
  // The selection also holds a plain line, which has no parts. It is counted in the second message
  // and stays as it was, and the polyline is exploded all the same.
  engine.setSelection({pl, below});
  type({"explode"});
  EXPECT_TRUE(logged("1 objeto descompuesto."));
  EXPECT_EQ(lastLine(), "1 objeto no se puede descomponer.");
  ASSERT_TRUE(entity(pl)->is<Line>());  // the first piece under the polyline's handle
  EXPECT_EQ(entity(pl)->color, Color::aci(1));
  const auto order = doc.entitiesInDrawOrder();
  ASSERT_EQ(order.size(), 4u);  // the 1e-10 segment is dropped
  EXPECT_EQ(order[0]->handle, below);
  EXPECT_EQ(order[1]->handle, pl);
  // The second piece goes right after the first and not to the end of the drawing order. Otherwise
  // it would cover the line above, which was drawn over the polyline before.
  EXPECT_TRUE(order[2]->is<Arc>());
  EXPECT_EQ(order[2]->color, Color::aci(1));
  EXPECT_EQ(order[3]->handle, above);
  EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(ModifyTest, ExplodeComponentsOfALeaderAndABlockInsert) {
  Leader leader;
  leader.vertices = {{0, 0}, {5, 5}, {10, 5}};
  Entity le(leader);
  le.layer = Name("0");
  // The unusual lineweight works as a mark: pieces with 35 can only come from the leader, so
  // counting them shows that its properties were passed on.
  le.lineweight = 35;
  const Handle l = doc.transact("preparar", [&](Transaction& tx) { return tx.add(le); })->handle;

  auto block = std::make_shared<Block>();
  block->name = "MESA";
  Entity red(Line{{0, 0}, {1, 0}});
  red.color = Color::aci(1);
  // The line has a colour of its own and the circle has none set. Both start at the block's
  // origin, so the insertion at (100,0) should put the line's start and the circle's centre
  // exactly there.
  block->entities = {std::make_shared<const Entity>(red), makeEntity(Circle{{0, 0}, 1})};
  Insert in;
  in.block = block;
  in.p = {100, 0};
  const Handle ins = add(in);
  engine.setSelection({l, ins});
  type({"explode"});
  EXPECT_EQ(lastLine(), "2 objetos descompuestos.");
  EXPECT_FALSE(entity(l));
  EXPECT_FALSE(entity(ins));
  std::size_t leaderParts = 0;
  for (const auto& e : doc.entities()) {
    if (e->lineweight == 35) ++leaderParts;
    EXPECT_FALSE(e->handle.str().find(':') != std::string::npos);  // new handles
  }
  EXPECT_GE(leaderParts, 2u);  // two segments and the arrow take the leader's properties
  const auto lines = all<Line>();
  ASSERT_FALSE(all<Circle>().empty());
  EXPECT_EQ(all<Circle>().back().c, (Point2{100, 0}));
  bool redLine = false;
  for (const auto& e : doc.entities())
    if (e->is<Line>() && e->color == Color::aci(1) && e->get<Line>().a == Point2{100, 0})
      redLine = true;
  EXPECT_TRUE(redLine);  // block entities keep their own properties
}

TEST_F(ModifyTest, ExplodeLeavesAMovedBlockWithUnsupportedObjects) {
  auto block = std::make_shared<Block>();
  block->name = "RARO";
  // A Raw object cannot be moved, so it holds back any insert that would have to shift it. The
  // insert at (5,5) stays whole, with its line not split off either, while the one left at the
  // default position needs no move and is exploded.
  block->entities = {makeEntity(Raw{"ACAD_PROXY_ENTITY", {}, std::nullopt}),
                     makeEntity(Line{{0, 0}, {1, 0}})};
  Insert moved;
  moved.block = block;
  moved.p = {5, 5};
  Insert inPlace;
  inPlace.block = block;
  const Handle a = add(moved);
  const Handle b = add(inPlace);
  engine.setSelection({a, b});
  type({"explode"});
  EXPECT_TRUE(logged("1 objeto descompuesto."));
  EXPECT_EQ(lastLine(),
            "1 referencia a bloque no se descompone porque contiene objetos no compatibles, que "
            "no se pueden mover.");
  EXPECT_TRUE(entity(a));
  EXPECT_FALSE(entity(b));
}

TEST_F(ModifyTest, JoinBuildsALineOrAClosedPolylineFromTouchingPieces) {
  // In order along the axis the pieces are c, a and b. Since b is drawn the other way it has to be
  // turned to fit, and the straight result runs from (-5,0) to (20,0) as one line under the handle
  // of a.
  const Handle a = add(Line{{0, 0}, {10, 0}});
  const Handle b = add(Line{{20, 0}, {10, 0}});  // reversed
  const Handle c = add(Line{{-5, 0}, {0, 0}});
  const std::size_t before = undoSteps();
  type({"join"});
  pick(a, {5, 0});
  choose({b, c});
  EXPECT_EQ(lastLine(), "2 objetos unidos al de origen.");
  ASSERT_EQ(doc.entityCount(), 1u);
  ASSERT_TRUE(entity(a)->is<Line>());
  EXPECT_EQ(entity(a)->get<Line>().a, (Point2{-5, 0}));
  EXPECT_EQ(entity(a)->get<Line>().b, (Point2{20, 0}));
  EXPECT_EQ(undoSteps(), before + 1);

  // A square of four lines closes.
  const Handle s1 = add(Line{{0, 10}, {5, 10}});
  const Handle s2 = add(Line{{5, 10}, {5, 15}});
  const Handle s3 = add(Line{{5, 15}, {0, 15}});
  const Handle s4 = add(Line{{0, 15}, {0, 10}});
  type({"join"});
  pick(s1, {1, 10});
  choose({s2, s3, s4});
  ASSERT_TRUE(entity(s1)->is<LwPolyline>());
  EXPECT_TRUE(entity(s1)->get<LwPolyline>().closed);
  // The end of the fourth line falls on the start of the first. That point is stored once and the
  // closed flag stands for the last side, so there are 4 vertices and not 5.
  EXPECT_EQ(entity(s1)->get<LwPolyline>().vertices.size(), 4u);
}

TEST_F(ModifyTest, JoinRefusalsAndItsAbsoluteTolerance) {
  const Handle circle = add(Circle{{0, 0}, 1});
  const Handle closed = add(polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true));
  const Handle a = add(Line{{0, 0}, {1, 0}});
  // The gap of 2e-6 is just over what the join accepts. This holds the tolerance down: a looser
  // one would make the two lines join and the test fail.
  const Handle far = add(Line{{1 + 2e-6, 0}, {3, 0}});
  type({"join"});
  pick(circle, {1, 0});
  EXPECT_EQ(lastLine(), "Solo se pueden juntar líneas, arcos y polilíneas abiertas.");
  escape();
  type({"join"});
  pick(closed, {0.5, 0});
  EXPECT_EQ(lastLine(), "Una polilínea cerrada no se puede juntar con nada.");
  const std::size_t before = undoSteps();
  type({"join"});
  pick(a, {0.5, 0});
  choose({far});
  EXPECT_EQ(lastLine(),
            "No se ha unido ningún objeto: sus extremos deben coincidir con los del objeto de "
            "origen.");
  // A join that finds nothing to add must leave no empty step behind, or the next u would seem to
  // do nothing.
  EXPECT_EQ(undoSteps(), before);
  EXPECT_TRUE(entity(far));
}

TEST_F(ModifyTest, JoinAnArcKeepsItsBulge) {
  const Handle arc = add(Arc{{0, 0}, 10, 0, std::numbers::pi / 2});  // (10, 0) to (0, 10)
  const Handle line = add(Line{{0, 10}, {-10, 10}});
  type({"join"});
  pick(arc, {7, 7});
  choose({line});
  ASSERT_TRUE(entity(arc)->is<LwPolyline>());
  const auto& v = entity(arc)->get<LwPolyline>().vertices;
  ASSERT_EQ(v.size(), 3u);
  // The quarter circle sweeps π/2, and its bulge is the tangent of a quarter of that, tan(π/8) =
  // 0.414. It stays on vertex 0, where the arc starts, and the straight piece follows from (0,10).
  EXPECT_NEAR(v[0].bulge, std::tan(std::numbers::pi / 8), 1e-12);
  expectPoint({v[2].x, v[2].y}, {-10, 10});
}

TEST_F(ModifyTest, PeditConvertsClosesWidensReversesAndJoins) {
  const Handle l = add(Line{{0, 0}, {10, 0}});
  type({"pedit"});
  pick(l, {5, 0});
  EXPECT_EQ(prompt(),
            "El objeto designado no es una polilínea. ¿Desea convertirlo en una? [Sí/No] <Sí>:");
  // Enter takes the default, Sí. The line becomes a polyline at once and under the same handle, so
  // l can be used to look at it while the command is still running.
  type({""});
  ASSERT_TRUE(entity(l)->is<LwPolyline>());
  EXPECT_EQ(prompt(), "Indique una opción [Cerrar/Juntar/Grosor/Invertir]:");
  type({"c"});
  EXPECT_EQ(lastLine(), "Una polilínea de un solo segmento no se puede cerrar.");
  // Inverting puts the first vertex at (10,0) and the last at (0,0). The line added next starts at
  // (0,0), so it carries on from the polyline's end.
  type({"g", "0.5", "i"});
  const auto& v = entity(l)->get<LwPolyline>();
  EXPECT_EQ(v.width, 0.5);
  EXPECT_EQ(v.vertices[0].x, 10);
  const Handle next = add(Line{{0, 0}, {0, 10}});
  type({"j"});
  choose({next});
  EXPECT_EQ(lastLine(), "1 segmento añadido a la polilínea.");
  const auto& joined = entity(l)->get<LwPolyline>();
  ASSERT_EQ(joined.vertices.size(), 3u);
  EXPECT_EQ(joined.width, 0.5);
  // The same option was refused above with a single segment. After the join there are two, (10,0)
  // to (0,0) to (0,10), so the polyline can close, and the menu then offers Abrir in place of
  // Cerrar.
  type({"c"});
  EXPECT_TRUE(entity(l)->get<LwPolyline>().closed);
  EXPECT_EQ(prompt(), "Indique una opción [Abrir/Juntar/Grosor/Invertir]:");
  type({"j"});
  EXPECT_EQ(lastLine(), "Abre antes la polilínea para juntarle otros objetos.");
  // Each option returns to the menu; the Enter after it is what ends the command, leaving no
  // request pending.
  type({"a", ""});
  EXPECT_FALSE(entity(l)->get<LwPolyline>().closed);
  EXPECT_EQ(engine.pendingRequest(), nullptr);

  const Handle circle = add(Circle{{0, 0}, 1});
  type({"pedit"});
  pick(circle, {1, 0});
  EXPECT_EQ(lastLine(), "El objeto no es una polilínea, una línea ni un arco.");
}

TEST_F(ModifyTest, PeditJoinOfAStraightPieceStaysAPolyline) {
  const Handle pl = add(polyline({{0, 0, 0}, {5, 0, 0}}, false, 2));
  const Handle l = add(Line{{5, 0}, {10, 0}});
  const Handle far = add(Line{{50, 0}, {60, 0}});
  type({"pedit"});
  pick(pl, {1, 0});
  type({"j"});
  choose({far});
  EXPECT_EQ(lastLine(),
            "No se ha unido ningún objeto: sus extremos deben coincidir con los de la polilínea.");
  type({"j"});
  choose({l});
  // JOIN turns pieces that form one straight run into a Line, which has no width. PEDIT must keep
  // the polyline, so the merged run is stored as two vertices, (0,0) and (10,0), still with width
  // 2.
  ASSERT_TRUE(entity(pl)->is<LwPolyline>());
  const auto& v = entity(pl)->get<LwPolyline>();
  ASSERT_EQ(v.vertices.size(), 2u);
  EXPECT_EQ(v.vertices[1].x, 10);
  EXPECT_EQ(v.width, 2);
}

TEST_F(ModifyTest, ReverseTurnsLinesPolylinesAndSplines) {
  const Handle line = add(Line{{0, 0}, {1, 0}, std::array<double, 2>{1, 2}});
  const Handle closed = add(polyline({{0, 0, 0.5}, {10, 0, 0}, {10, 10, -0.25}}, true));
  Spline s;
  s.degree = 2;
  s.ctrl = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  // Reversing mirrors the knots within their range: each becomes 0 + 3 - knot, in the opposite
  // order. The inner knot 1 thus turns into 2. Reversing the list without mirroring would make it
  // run downwards.
  s.knots = {0, 0, 0, 1, 3, 3, 3};
  s.weights = std::vector<double>{1, 2, 3, 4};
  const Handle spline = add(s);
  const Handle circle = add(Circle{{0, 0}, 1});
  type({"reverse"});
  choose({circle});
  EXPECT_EQ(lastLine(),
            "Ninguno de los objetos tiene sentido que invertir (líneas, polilíneas o splines).");
  type({"reverse"});
  choose({line, closed, spline, circle});
  // The circle has no direction to turn. Next to other objects it is passed over without a message
  // and left out of the count.
  EXPECT_EQ(lastLine(), "3 objetos invertidos.");
  const Line& l = entity(line)->get<Line>();
  EXPECT_EQ(l.a, (Point2{1, 0}));
  EXPECT_EQ(l.z, (std::array<double, 2>{2, 1}));
  // The closed polyline starts where it did; each bulge moves to its segment's new start.
  const auto& v = entity(closed)->get<LwPolyline>().vertices;
  // A bulge also changes its sign, since an arc that turned left turns right when run backwards.
  // The side from (10,10) to (0,0) had -0.25, so the same side leaving (0,0) has 0.25.
  EXPECT_EQ(v[0], (BulgePoint{0, 0, 0.25}));
  EXPECT_EQ(v[1], (BulgePoint{10, 10, 0}));
  EXPECT_EQ(v[2], (BulgePoint{10, 0, -0.5}));
  const Spline& r = entity(spline)->get<Spline>();
  EXPECT_EQ(r.ctrl.front(), (Point2{3, 1}));
  EXPECT_EQ(*r.weights, (std::vector<double>{4, 3, 2, 1}));
  EXPECT_EQ(r.knots, (std::vector<double>{0, 0, 0, 2, 3, 3, 3}));
}

TEST_F(ModifyTest, OverkillRemovesDuplicatesAndMergesOverlappingLines) {
  const Handle a = add(Line{{0, 0}, {10, 0}});
  // The end is off by 1e-8, which is within the tolerance, and the direction of drawing does not
  // matter, so this counts as a copy of the first line.
  const Handle twin = add(Line{{10, 1e-8}, {0, 0}});  // the same, drawn the other way
  Entity red(Line{{0, 0}, {10, 0}});
  red.color = Color::aci(1);
  const Handle coloured =
      doc.transact("preparar", [&](Transaction& tx) { return tx.add(red); })->handle;
  const Handle overlap = add(Line{{5, 0}, {15, 0}});
  const Handle square1 = add(polyline({{0, 5, 0}, {1, 5, 0}, {1, 6, 0}}, true));
  const Handle square2 = add(polyline({{0, 5, 0}, {1, 6, 0}, {1, 5, 0}}, true));  // reversed
  type({"overkill"});
  choose({a, twin, coloured, overlap, square1, square2});
  // The three removed are the twin, the overlapping line and the second closed outline. The one
  // line joined is a, which takes in the overlap from 5 to 15 and so runs from 0 to 15.
  EXPECT_EQ(lastLine(), "3 objetos duplicados o solapados eliminados; 1 línea unida.");
  EXPECT_TRUE(entity(a));
  EXPECT_FALSE(entity(twin));
  EXPECT_TRUE(entity(coloured));  // another colour is never a duplicate
  EXPECT_FALSE(entity(overlap));
  EXPECT_EQ(entity(a)->get<Line>().b, (Point2{15, 0}));
  EXPECT_TRUE(entity(square1));
  EXPECT_FALSE(entity(square2));
  type({"overkill"});
  // The red line still lies entirely on top of a. The second run finds nothing to do, because
  // lines are compared only with others of the same colour.
  choose({a, coloured});
  EXPECT_EQ(lastLine(), "No hay objetos duplicados ni líneas solapadas.");
}

TEST_F(ModifyTest, EveryEditTextHasAnEnglishEntry) {
  const Handle pl = add(polyline({{0, 0, 0}, {5, 0, 0}}));
  const Handle l = add(Line{{5, 0}, {10, 0}});
  const Handle circle = add(Circle{{0, 0}, 1});
  auto missing = missingInEnglish([&] {
    type({"join"});
    pick(circle, {1, 0});
    escape();
    type({"pedit"});
    pick(circle, {1, 0});
    // PEDIT asks again after refusing the circle, so this pick answers the same command and needs
    // no new pedit.
    pick(l, {6, 0});
    // With one segment the c is refused, which brings up that message too. The i turns l round,
    // but it still has an end at (5,0), where the later join finds it.
    type({"s", "c", "g", "1", "i", "j"});
    choose({circle});
    // The empty string leaves PEDIT before the next command name; inside the menu, join would be
    // read as an option.
    type({"", "join"});
    pick(pl, {1, 0});
    choose({l});
    type({"reverse"});
    choose({circle});
    type({"reverse"});
    choose({pl});
    type({"overkill"});
    choose({circle});
    type({"explode"});
    choose({pl, circle});
  });
  EXPECT_THAT(missing, ::testing::IsEmpty());
}

}  // namespace
}  // namespace tessaro
