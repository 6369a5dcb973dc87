// ERASE, MOVE, COPY, ROTATE, SCALE and MIRROR, driven as a user at the command line would.
#include <cmath>
#include <numbers>

#include "modify_fixture.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/vec.h"

namespace tessaro {
namespace {

using testing::expectPoint;
using testing::ModifyTest;

// Checks the commands that erase, move, copy, rotate, scale and mirror by typing their answers and
// reading back the geometry. The fixture adds one line and one circle and notes the undo depth, so
// a test can tell how many steps its commands added. Previews are taken from the pending request
// at a given cursor point and must leave the drawing alone. Where a test runs several commands,
// the later ones start from the geometry the earlier ones left.
constexpr double kPi = std::numbers::pi;

class TransformTest : public ModifyTest {
 protected:
  TransformTest() {
    a = add(Line{{0, 0}, {10, 0}});
    b = add(Circle{{5, 5}, 2});
    // Taken after both entities are in, so that before + n counts the commands of the test and not
    // this setup.
    before = undoSteps();
  }
  Line lineA() const { return entity(a)->get<Line>(); }
  Point2 centreB() const { return entity(b)->get<Circle>().c; }

  Handle a, b;
  std::size_t before = 0;
};

TEST_F(TransformTest, EraseRemovesTheSelectionInOneStep) {
  // The selection made beforehand answers the command's request, so no choose() follows.
  engine.setSelection({a, b});  // noun first, then the verb
  type({"erase"});
  EXPECT_EQ(doc.entityCount(), 0u);
  EXPECT_TRUE(logged("2 objetos designados."));
  EXPECT_EQ(lastLine(), "2 objetos borrados.");
  EXPECT_EQ(undoSteps(), before + 1);
  type({"u"});
  EXPECT_EQ(doc.entityCount(), 2u);
  // Nothing chosen: nothing said, nothing done.
  type({"erase", ""});
  EXPECT_EQ(doc.entityCount(), 2u);
  // The last line is still the echo of the command, which shows that erase ends silently on an
  // empty selection. The other transforms report it.
  EXPECT_EQ(lastLine(), "Comando: BORRA");
}

TEST_F(TransformTest, MoveByTwoPointsWithAPreviewThatChangesNothing) {
  type({"move"});
  choose({a, b});
  EXPECT_EQ(prompt(), "Precise punto base o [Desplazamiento] <Desplazamiento>:");
  type({"1,1"});
  EXPECT_EQ(prompt(), "Precise segundo punto o <usar primer punto como desplazamiento>:");
  const Preview p = previewAt({4, 5});
  ASSERT_TRUE(p.transform);
  EXPECT_EQ(p.transform->handles, (std::vector<Handle>{a, b}));
  // The cursor at (4, 5) less the base point (1, 1) gives the shift (3, 4).
  EXPECT_EQ(p.transform->m, geom::translation2D({3, 4}));
  EXPECT_EQ(lineA().a, (Point2{0, 0}));  // the preview only shows
  EXPECT_EQ(undoSteps(), before);
  type({"4,5"});
  // The second point is read as absolute here, so the line moves by (3, 4) and not by (4, 5). The
  // circle goes from (5, 5) to (8, 9) in the same undo step.
  EXPECT_EQ(lineA().a, (Point2{3, 4}));
  EXPECT_EQ(centreB(), (Point2{8, 9}));
  EXPECT_EQ(undoSteps(), before + 1);
  type({"u"});
  EXPECT_EQ(lineA().a, (Point2{0, 0}));
}

TEST_F(TransformTest, MoveByADisplacement) {
  struct Case {
    std::initializer_list<std::string> answers;
    Point2 start;
  } cases[] = {
      {{"2,3", ""}, {2, 3}},    // Enter at the second point: the base point is the vector
      {{"", "-1,4"}, {-1, 4}},  // Enter at the base point: asks for the displacement
      {{"d", "5,0"}, {5, 0}},
  };
  for (const auto& c : cases) {
    type({"move"});
    choose({a});
    type(c.answers);
    expectPoint(lineA().a, c.start);
    // Each case expects the line to start at the origin. Without the undo the shifts would add up:
    // (2, 3) followed by (-1, 4) would end at (1, 7).
    type({"u"});
  }
  type({"move"});
  choose({a});
  type({"d"});
  EXPECT_EQ(prompt(), "Precise desplazamiento:");
}

TEST_F(TransformTest, EscapeLeavesTheDrawingAsItWas) {
  type({"move"});
  choose({a});
  type({"0,0"});
  // Cancelled between the two points, when the base is known but nothing has been written, so
  // there is no step to undo.
  escape();
  EXPECT_EQ(lineA().a, (Point2{0, 0}));
  EXPECT_EQ(undoSteps(), before);
  EXPECT_EQ(lastLine(), "*Cancelar*");
  // An empty selection is refused with its message.
  for (const char* command : {"move", "copy", "rotate", "scale", "mirror"}) {
    type({command, ""});
    EXPECT_EQ(lastLine(), "No se ha designado ningún objeto.") << command;
  }
  EXPECT_EQ(undoSteps(), before);
}

// One run makes a single copy and then an array, and the prompt's default turns from displacement
// to exit after the first copy.
TEST_F(TransformTest, CopyMultipleTimesAndAsAnArray) {
  type({"copy"});
  choose({a});
  type({"0,0"});
  EXPECT_EQ(prompt(), "Precise segundo punto o [Matriz] <usar primer punto como desplazamiento>:");
  type({"0,10"});
  EXPECT_EQ(prompt(), "Precise segundo punto o [Matriz] <salir>:");
  type({"m", "1"});
  EXPECT_EQ(lastLine(), "Requiere un entero mayor que 1.");
  type({"2.5"});
  EXPECT_EQ(lastLine(), "Requiere un entero mayor que 1.");
  // The count includes the source, so 3 means two new copies. This is why 1 is refused above.
  type({"3"});
  // The preview shows the two copies towards the cursor.
  EXPECT_EQ(previewAt({0, -2}).geometry.size(), 2u);
  // The point gives the spacing, not the end of the array: the copies land at 0,-2 and 0,-4. With
  // the earlier one at 0,10 and the source that makes four lines.
  type({"0,-2", ""});
  auto lines = all<Line>();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].a, (Point2{0, 10}));
  EXPECT_EQ(lines[2].a, (Point2{0, -2}));
  EXPECT_EQ(lines[3].a, (Point2{0, -4}));
  EXPECT_EQ(undoSteps(), before + 1);  // three copies, one step
  // The copies keep the source's properties, not the current ones.
  doc.transact("capa", [](Transaction& tx) {
    // Makes another layer current, so that a copy on layer 0 can only have taken it from its
    // source.
    tx.setLayer(newLayer("OTRA"));
    tx.setHeader([](Header& h) { h.clayer = "OTRA"; });
  });
  type({"copy"});
  choose({b});
  type({"1,1", ""});  // Enter at once: displaced by the base point
  const auto circles = all<Circle>();
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[1].c, (Point2{6, 6}));
  EXPECT_EQ(doc.entities().back()->layer, Name("0"));
}

// Three rotations in a row, each starting from the last result. The default angle begins at 0
// because the fixture resets modifyDefaults().
TEST_F(TransformTest, RotateByAnAngleOrAReferenceRemembersTheAngle) {
  type({"rotate"});
  choose({a});
  type({"0,0"});
  EXPECT_EQ(prompt(), "Precise ángulo de rotación o [Copiar/Referencia] <0>:");
  const Preview p = previewAt({0, 5});
  ASSERT_TRUE(p.transform);
  EXPECT_EQ(lineA().b, (Point2{10, 0}));
  type({"90"});
  expectPoint(lineA().b, {0, 10});

  type({"rotate"});
  choose({a});
  type({"0,0", "r", "30", "90"});
  // Reference 30 and new angle 90 turn the line by the difference, 60° or pi / 3, starting from
  // (0, 10) where the first rotation left its end.
  expectPoint(lineA().b, geom::apply(geom::rotation2D(kPi / 3), {0, 10}));
  type({"rotate"});
  choose({a});
  type({"0,0"});
  EXPECT_EQ(prompt(), "Precise ángulo de rotación o [Copiar/Referencia] <60>:");
  type({"c"});
  EXPECT_EQ(lastLine(), "Girando una copia de los objetos designados.");
  type({""});  // the remembered 60°
  EXPECT_EQ(all<Line>().size(), 2u);
  // One step for each of the three rotations, the copying one included.
  EXPECT_EQ(undoSteps(), before + 3);
}

// The base point is the circle's own centre, so only the radius changes and the factors can be
// read from it.
TEST_F(TransformTest, ScaleRefusesNonPositiveFactorsAndScalesByReference) {
  type({"scale"});
  choose({b});
  type({"5,5"});
  EXPECT_EQ(prompt(), "Precise factor de escala o [Copiar/Referencia] <1>:");
  type({"0"});
  EXPECT_EQ(lastLine(), "El factor de escala debe ser positivo.");
  // The request is still open after the refusal, so -2 and then 2 answer the same one.
  EXPECT_NE(engine.pendingRequest(), nullptr);
  type({"-2"});
  EXPECT_EQ(lastLine(), "El factor de escala debe ser positivo.");
  type({"2"});
  EXPECT_EQ(entity(b)->get<Circle>().r, 4);

  // A new length of 0 ends without a change.
  type({"scale"});
  choose({b});
  type({"5,5", "r", "2", "0"});
  EXPECT_EQ(entity(b)->get<Circle>().r, 4);
  EXPECT_EQ(engine.pendingRequest(), nullptr);

  type({"scale"});
  choose({b});
  type({"5,5", "c", "r", "2", "6"});
  EXPECT_TRUE(logged("Escalando una copia de los objetos designados."));
  // The factor is new length over reference, 6 / 2 = 3. The copy gets 4 x 3 = 12 and the source
  // keeps 4.
  EXPECT_EQ(lastLine(), "Factor de escala: 3");
  const auto circles = all<Circle>();
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0].r, 4);
  EXPECT_EQ(circles[1].r, 12);
}

TEST_F(TransformTest, MirrorKeepsOrErasesTheSources) {
  type({"mirror"});
  choose({a});
  type({"0,1", "0,1"});  // the same point again is no line: asked again
  EXPECT_EQ(prompt(), "Precise segundo punto de línea de simetría:");
  EXPECT_TRUE(previewAt({5, 1}).transform);
  type({"5,1"});
  EXPECT_EQ(prompt(), "¿Borrar objetos de origen? [Sí/No] <No>:");
  type({""});
  auto lines = all<Line>();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].a, (Point2{0, 0}));
  // The axis is the line y = 1, so a point at y = 0 ends up at y = 2.
  expectPoint(lines[1].a, {0, 2});

  type({"mirror"});
  choose({b});
  type({"0,0", "1,0", "s"});
  // Reading the circle through b shows that the handle survives when the sources are erased: the
  // entity itself is mirrored, from y = 5 to y = -5.
  expectPoint(centreB(), {5, -5});
  EXPECT_EQ(all<Circle>().size(), 1u);
}

// Typed points are in the UCS while the stored geometry is in world coordinates, so the answers
// have to be converted before the transform is built.
TEST_F(TransformTest, TransformsWorkInTheCurrentUcs) {
  // X of the UCS along world Y, origin at (100, 0).
  engine.setUcs(Ucs{{100, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
  type({"move"});
  choose({a});
  type({"0,0", "10,0"});
  // 10 along the UCS X is 10 along world Y. The origin at (100, 0) drops out because a move uses
  // only the difference of two points.
  expectPoint(lineA().a, {0, 10});
  expectPoint(lineA().b, {10, 10});
  // Rotating 90° about the UCS origin (world (100, 0)).
  type({"rotate"});
  choose({b});
  type({"0,0", "90"});
  // The centre lies (-95, 5) from the pivot. Turned by 90° that becomes (-5, -95), which puts the
  // circle at (95, -95).
  expectPoint(centreB(), geom::rotateAbout({5, 5}, {100, 0}, kPi / 2));
  engine.setUcs(std::nullopt);
}

TEST_F(TransformTest, EveryTransformTextHasAnEnglishEntry) {
  auto missing = missingInEnglish([&] {
    type({"move", ""});
    type({"move"});
    choose({a});
    type({"d", "1,1", "copy"});
    choose({a});
    // x is no integer and draws the refusal; 2 then gives an array with a single copy.
    type({"0,0", "m", "x", "2", "1,0", "1,1", ""});
    type({"rotate"});
    choose({a});
    type({"0,0", "c", "r", "0", "10"});
    type({"scale"});
    choose({a});
    // The 0 is there for the message about non-positive factors, before the copy and reference
    // prompts.
    type({"0,0", "0", "c", "r", "1", "2"});
    type({"mirror"});
    choose({a});
    type({"0,0", "1,0", "n", "erase"});
    choose({a});
  });
  EXPECT_THAT(missing, ::testing::IsEmpty());
}

}  // namespace
}  // namespace tessaro
