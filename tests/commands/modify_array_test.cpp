// STRETCH, ARRAY (the dialog), -ARRAY and ARRAYPATH.
#include <cmath>
#include <numbers>

#include "modify_fixture.h"
#include "tessaro/geom/vec.h"

namespace tessaro {
namespace {

using testing::expectPoint;
using testing::ModifyTest;

TEST_F(ModifyTest, StretchMovesOnlyThePointsInsideTheWindow) {
  const Handle line = add(Line{{0, 0}, {10, 0}});
  const Handle circle = add(Circle{{9, 1}, 1});
  const Handle away = add(Line{{30, 30}, {40, 30}});
  const std::size_t before = undoSteps();
  type({"stretch"});
  EXPECT_TRUE(logged(
      "Designe los objetos a estirar con una ventana de captura: solo se mueven los puntos que "
      "queden dentro."));
  // The window runs from (8,-1) to (12,3). It holds the line's end (10,0) and the circle's centre
  // (9,1), but neither the line's start nor the line far away.
  type({"8,-1"});
  EXPECT_EQ(previewAt({12, 3}).guides.size(), 4u);  // the window's rectangle
  type({"12,3"});
  EXPECT_EQ(lastLine(), "2 objetos designados.");
  type({"0,0"});
  // The preview shows the stretched shapes only.
  const Preview p = previewAt({5, 0});
  ASSERT_EQ(p.geometry.size(), 2u);
  EXPECT_EQ(p.geometry[0]->get<Line>().b, (Point2{15, 0}));
  // The preview works on copies: while it already shows the end at 15, the document still has it
  // at 10 until the second point of the move is given.
  EXPECT_EQ(entity(line)->get<Line>().b, (Point2{10, 0}));
  type({"5,0"});
  EXPECT_EQ(entity(line)->get<Line>().a, (Point2{0, 0}));
  EXPECT_EQ(entity(line)->get<Line>().b, (Point2{15, 0}));
  EXPECT_EQ(entity(circle)->get<Circle>().c, (Point2{14, 1}));
  EXPECT_EQ(entity(away)->get<Line>().a, (Point2{30, 30}));
  // Both stretched objects go into one undo step, so a single u would take back the whole command.
  EXPECT_EQ(undoSteps(), before + 1);

  // Nothing in the window.
  type({"stretch", "100,100", "101,101"});
  EXPECT_EQ(lastLine(), "No se ha designado ningún objeto.");
  // Chosen first, the selection narrows what the window takes.
  engine.setSelection({circle});
  // This window also holds the line's end, now at (15,0). Only the circle was chosen beforehand,
  // so it alone goes up by 1 and the line must stay where it is.
  type({"stretch", "-1,-1", "20,3", "0,0", "0,1"});
  EXPECT_EQ(entity(circle)->get<Circle>().c, (Point2{14, 2}));
  EXPECT_EQ(entity(line)->get<Line>().b, (Point2{15, 0}));
}

TEST_F(ModifyTest, StretchOfAnArcWithOneEndInsideKeepsItsBulgeHeight) {
  const Handle arc = add(Arc{{0, 0}, 10, 0, std::numbers::pi / 2});
  // The window holds the arc's start (10,0) but not its end (0,10), so the start alone goes down
  // by 4.
  type({"stretch", "5,5", "15,-5", "0,0", "0,-4"});
  const Arc& a = entity(arc)->get<Arc>();
  const Point2 s = geom::polar(a.c, a.start, a.r), e = geom::polar(a.c, a.end, a.r);
  expectPoint(s, {10, -4});
  expectPoint(e, {0, 10});
  // The sagitta of a quarter circle of radius 10.
  double sweep = a.end - a.start;
  // Angles may wrap past a full turn, leaving the end below the start. Without the added turn,
  // half the sweep would point to the wrong side of the circle.
  if (sweep < 0) sweep += 2 * std::numbers::pi;
  const Point2 mid = geom::polar(a.c, a.start + sweep / 2, a.r);
  // The distance between the middle of the arc and the middle of its chord is 10 - 7.07 = 2.93, as
  // before the stretch. The chord has grown from 14.1 to 17.2, so the radius must grow too, to
  // about 14.1.
  EXPECT_NEAR(geom::distance(mid, geom::midpoint(s, e)), 10 - 10 * std::cos(std::numbers::pi / 4),
              1e-9);
}

// Each test starts with one square of side 2 whose first vertex is the origin. A copy moved by
// (dx, dy) therefore has its first vertex at exactly (dx, dy), which lets corners() tell where
// each copy went.
class ArrayTest : public ModifyTest {
 protected:
  ArrayTest() { square = add(LwPolyline{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true, 0}); }
  // The first vertices of every polyline, in insertion order.
  std::vector<Point2> corners() const {
    // The original square is in the list too, so an array of 12 elements gives 12 corners and not
    // 11.
    std::vector<Point2> out;
    for (const auto& p : all<LwPolyline>()) out.push_back({p.vertices[0].x, p.vertices[0].y});
    return out;
  }
  Handle square;
};

TEST_F(ArrayTest, DialogDefaultsComeFromTheSelectionAndEnterAccepts) {
  type({"array"});
  choose({square});
  const InputRequest* r = engine.pendingRequest();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->kind, RequestKind::Dialog);
  EXPECT_EQ(r->dialog->id, "array");
  EXPECT_EQ(r->prompt, "Ajuste la matriz en el cuadro de diálogo (Intro acepta):");
  const DialogValue& v = r->dialog->value;
  EXPECT_EQ(v["kind"], "Rectangular");
  EXPECT_EQ(v["rows"], 3);
  EXPECT_EQ(v["cols"], 4);
  EXPECT_EQ(v["dx"], 3);  // 1.5 × the width 2
  EXPECT_EQ(v["dy"], 3);
  // The proposed polar centre lies 4 to the left of the middle of the square's box, (1,1), which
  // gives (-3,1).
  EXPECT_EQ(v["center"], (nlohmann::json{1 - 4, 1}));
  // The preview follows the dialog's value, and shows nothing while it is invalid.
  EXPECT_EQ(previewAt({0, 0}).geometry.size(), 11u);
  DialogValue bad = v;
  bad["rows"] = 0;
  // Without a second argument the event only passes on the dialog's current value. It neither
  // accepts nor closes the dialog, so a wrong value just empties the preview, and a good one
  // brings back the 12 - 1 = 11 copies.
  engine.input(InputEvent::dialog(bad));
  EXPECT_TRUE(previewAt({0, 0}).geometry.empty());
  engine.input(InputEvent::dialog(v));
  EXPECT_EQ(previewAt({0, 0}).geometry.size(), 11u);
  EXPECT_EQ(doc.entityCount(), 1u);
  const std::size_t before = undoSteps();
  type({""});
  EXPECT_EQ(lastLine(), "Matriz de 3 × 4 creada.");
  const auto c = corners();
  ASSERT_EQ(c.size(), 12u);
  // Elements are numbered along a row first, with 4 columns to a row. Index 4 thus starts the
  // second row at (0,3), and index 11 is row 2, column 3, counted from 0: (3 × 3, 2 × 3) = (9,6).
  EXPECT_EQ(c[1], (Point2{3, 0}));
  EXPECT_EQ(c[4], (Point2{0, 3}));
  EXPECT_EQ(c[11], (Point2{9, 6}));
  EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(ArrayTest, DialogRefusalsReopenItAndAPolarArrayIsRemembered) {
  type({"array"});
  choose({square});
  DialogValue v = engine.pendingRequest()->dialog->value;
  // A case changes the accepted defaults in one way and names the message expected. The 400 × 400
  // case has both counts within 10000, but their product, 160000, is over the limit of 100000
  // elements.
  struct Case {
    std::function<void(DialogValue&)> change;
    const char* said;
  } cases[] = {
      {[](DialogValue& d) { d["rows"] = 1, d["cols"] = 1; },
       "La matriz necesita al menos dos elementos."},
      {[](DialogValue& d) { d["rows"] = 400, d["cols"] = 400; },
       "Demasiados elementos (máximo 100000)."},
      {[](DialogValue& d) { d["rows"] = 0; },
       "Filas y columnas deben ser enteros entre 1 y 10000."},
      {[](DialogValue& d) { d["cols"] = 2.5; },
       "Filas y columnas deben ser enteros entre 1 y 10000."},
      {[](DialogValue& d) { d["kind"] = "Polar", d["count"] = 1; },
       "El número de elementos debe ser un entero entre 2 y 10000."},
      {[](DialogValue& d) { d["kind"] = "Polar", d["fill"] = 0; },
       "El ángulo a rellenar debe estar entre −360° y 360°, y no ser 0."},
      {[](DialogValue& d) { d["kind"] = "Polar", d["fill"] = 400; },
       "El ángulo a rellenar debe estar entre −360° y 360°, y no ser 0."},
  };
  for (const auto& c : cases) {
    // A fresh copy is taken for each case, so one wrong value cannot hide the next.
    DialogValue changed = v;
    c.change(changed);
    // The true accepts the dialog. A refused value must leave the dialog request pending, or the
    // next case would have nothing to answer.
    engine.input(InputEvent::dialog(changed, true));
    EXPECT_EQ(lastLine(), c.said);
    ASSERT_NE(engine.pendingRequest(), nullptr);
    EXPECT_EQ(engine.pendingRequest()->kind, RequestKind::Dialog);
  }
  EXPECT_EQ(doc.entityCount(), 1u);
  // Picking the centre, then six items over a full turn: one every 60°.
  v["kind"] = "Polar";
  v["pickCenter"] = true;
  // Accepting with pickCenter set creates nothing: it asks for a point and then opens the dialog
  // again with that point as centre and the flag cleared. A second acceptance makes the array.
  engine.input(InputEvent::dialog(v, true));
  EXPECT_EQ(prompt(), "Precise punto central de la matriz:");
  type({"10,0"});
  v = engine.pendingRequest()->dialog->value;
  EXPECT_EQ(v["center"], (nlohmann::json{10, 0}));
  EXPECT_EQ(v["pickCenter"], false);
  engine.input(InputEvent::dialog(v, true));
  EXPECT_EQ(lastLine(), "Matriz polar de 6 elementos creada.");
  const auto c = corners();
  ASSERT_EQ(c.size(), 6u);
  expectPoint(c[1], geom::rotateAbout({0, 0}, {10, 0}, std::numbers::pi / 3));
  // The accepted settings are stored as the dialog's new defaults, including the centre picked on
  // screen.
  EXPECT_EQ(modifyDefaults().array.kind, ArrayKind::Polar);
  EXPECT_EQ(modifyDefaults().array.center, (Point2{10, 0}));
}

TEST_F(ArrayTest, TypedPolarArraysSpreadOverTheFillAngle) {
  struct Case {
    const char* fill;
    double step;  // degrees
  } cases[] = {{"360", 60}, {"180", 36}, {"-90", -18}};
  for (const auto& c : cases) {
    type({"-array"});
    choose({square});
    type({"p", "10,0", "6", c.fill, ""});
    EXPECT_EQ(lastLine(), "Matriz polar de 6 elementos creada.");
    const auto v = all<LwPolyline>().back().vertices;
    expectPoint({v[0].x, v[0].y},
                geom::rotateAbout({0, 0}, {10, 0}, 5 * c.step * std::numbers::pi / 180));
    EXPECT_EQ(all<LwPolyline>().size(), 6u) << c.fill;
    // The undo leaves just the original square, so the count of 6 holds in each round.
    type({"u"});
  }
  // Without turning, the copies keep their direction: moved as their box centre would turn.
  type({"-array"});
  choose({square});
  // The four items stand 90° apart, so index 2 is half a turn away. The box centre goes from (1,1)
  // to (21,1), a move of (20,0), and the unturned corner lands on (20,0). Turned, it would be at
  // (22,2).
  type({"p", "11,1", "4", "", "n"});
  const auto v = all<LwPolyline>()[2].vertices;
  expectPoint({v[0].x, v[0].y}, {20, 0});
  expectPoint({v[1].x, v[1].y}, {22, 0});
  EXPECT_EQ(modifyDefaults().array.kind,
            ArrayKind::Rectangular);  // -ARRAY leaves the dialog's alone
}

TEST_F(ArrayTest, TypedRectangularArrayAsksOnlyTheSpacingsItNeeds) {
  type({"-array"});
  choose({square});
  EXPECT_EQ(prompt(), "Indique un tipo de matriz [Rectangular/Polar] <Rectangular>:");
  // Enter accepts Rectangular, and 0 is then refused as the number of rows. Further down, x is
  // refused as the number of columns in the same way, before 3 is taken.
  type({"", "0"});
  EXPECT_EQ(lastLine(), "Requiere un número entero entre 1 y 10000.");
  type({"1", "x", "3"});
  EXPECT_EQ(prompt(), "Distancia entre columnas <3>:");
  // With one row there is no row spacing to ask for, so this single distance completes the array,
  // with corners at 0, 5 and 10.
  type({"5"});
  EXPECT_EQ(lastLine(), "Matriz de 1 × 3 creada.");
  EXPECT_EQ(corners(), (std::vector<Point2>{{0, 0}, {5, 0}, {10, 0}}));
  type({"-array"});
  choose({square});
  type({"r", "1", "1"});
  EXPECT_EQ(lastLine(), "La matriz necesita al menos dos elementos.");
}

TEST_F(ArrayTest, PathArrayDistributesAlignsAndSpaces) {
  const Handle path = add(Line{{0, 10}, {100, 10}});
  type({"arraypath"});
  choose({square});
  // An object of the array cannot be its own path. The refusal keeps the question open, so the
  // next pick can still give the line.
  pick(square, {0, 0});
  EXPECT_EQ(lastLine(), "Designe una curva que no esté entre los objetos de la matriz.");
  pick(path, {50, 10});
  EXPECT_EQ(prompt(),
            "Número de elementos <6> (repartidos, alineados), o [Distancia/Alinear/Base], o "
            "<Intro> para crearla:");
  EXPECT_EQ(previewAt({0, 0}).geometry.size(), 5u);  // the copies it would make
  EXPECT_EQ(doc.entityCount(), 2u);
  type({"1"});
  EXPECT_EQ(lastLine(), "Escriba un número entero de 2 a 10000, o una opción.");
  // Five elements spread over a path of length 100 leave four gaps of 25. The a switches off the
  // turning of the copies, which a straight path would not show in their positions, hence the
  // check on the message.
  type({"5", "a"});
  EXPECT_EQ(lastLine(), "Los elementos no giran.");
  // The base point is what gets placed on the path. With the square's corner (0,0) as base, the
  // corners themselves fall on (25,10) and (100,10).
  type({"b", "0,0", ""});
  EXPECT_EQ(lastLine(), "Matriz por trayectoria de 5 elementos.");
  auto c = corners();
  ASSERT_EQ(c.size(), 5u);
  expectPoint(c[1], {25, 10});
  expectPoint(c[4], {100, 10});
  EXPECT_EQ(modifyDefaults().pathCount, 5);
  EXPECT_FALSE(modifyDefaults().pathAlign);
  type({"u"});

  // A spacing sets the count; no room for a second item is refused.
  type({"arraypath"});
  choose({square});
  pick(path, {50, 10});
  // Along a length of 100, a spacing of 40 fits elements at 0, 40 and 80, so the prompt shows 3. A
  // spacing of 200 leaves room for just one, and Enter then refuses to create the array.
  type({"d", "40"});
  EXPECT_EQ(prompt(),
            "Número de elementos <3> (cada 40), o [Distancia/Alinear/Base], o <Intro> para "
            "crearla:");
  type({"d", "200", ""});
  EXPECT_EQ(lastLine(), "No hay sitio en la trayectoria para más elementos.");
  EXPECT_EQ(doc.entityCount(), 2u);
}

TEST_F(ArrayTest, PathArrayAlongAnArcTurnsTheCopies) {
  const Handle arc = add(Arc{{0, 0}, 10, 0, std::numbers::pi});
  type({"arraypath"});
  choose({square});
  pick(arc, {0, 10});
  type({"3", ""});
  EXPECT_EQ(lastLine(), "Matriz por trayectoria de 3 elementos, alineados con la curva.");
  // The last copy goes from the arc's start to its end, 20 to the left, and turns half a
  // turn about the end with the direction of the path.
  const auto v = all<LwPolyline>().back().vertices;
  // The corner (0,0) first moves to (-20,0), and half a turn about the arc's end (-10,0) brings it
  // to (0,0) again. The corner (2,0) goes by way of (-18,0) to (-2,0), which shows that the copy
  // did turn.
  expectPoint({v[0].x, v[0].y}, {0, 0});
  expectPoint({v[1].x, v[1].y}, {-2, 0});
}

TEST_F(ArrayTest, EveryArrayTextHasAnEnglishEntry) {
  const Handle path = add(Line{{0, 10}, {100, 10}});
  auto missing = missingInEnglish([&] {
    type({"stretch", "-1,-1", "1,1", "0,0", "1,0"});
    type({"stretch", "50,50", "51,51"});
    type({"array"});
    choose({square});
    DialogValue v = engine.pendingRequest()->dialog->value;
    // Unlike the table of refusals above, the changes pile up in one value. The order matters:
    // each step must repair the previous fault or switch to Polar, so that the next message can
    // come up.
    v["rows"] = 0;
    engine.input(InputEvent::dialog(v, true));
    v["rows"] = 1, v["cols"] = 1;
    engine.input(InputEvent::dialog(v, true));
    v["rows"] = 400, v["cols"] = 400;
    engine.input(InputEvent::dialog(v, true));
    v["kind"] = "Polar", v["count"] = 0;
    engine.input(InputEvent::dialog(v, true));
    v["count"] = 3, v["fill"] = 0;
    engine.input(InputEvent::dialog(v, true));
    v["fill"] = 90, v["pickCenter"] = true;
    engine.input(InputEvent::dialog(v, true));
    // The point answers the request for the centre, and Enter then accepts the reopened dialog.
    // Only after that can the next command be typed.
    type({"5,5", ""});
    type({"-array"});
    choose({square});
    // The last string starts the next command, which then waits for the objects that choose gives
    // it.
    type({"r", "0", "2", "2", "1", "1", "-array"});
    choose({square});
    type({"p", "0,0", "3", "", "s", "arraypath"});
    choose({square});
    pick(path, {5, 10});
    type({"x", "d", "10", "a", "b", "0,0", ""});
  });
  EXPECT_THAT(missing, ::testing::IsEmpty());
}

}  // namespace
}  // namespace tessaro
