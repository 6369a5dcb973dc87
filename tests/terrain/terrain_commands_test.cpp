// The terrain commands driven as a user types them: survey import, the mesh with breaklines,
// contours, earthwork and profiles; each makes one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/terrain/terrain_commands.h"
#include "tessaro/testing/command_answers.h"

namespace tessaro::terrain {
namespace {

namespace fs = std::filesystem;

// gtest builds a new fixture for each test, so every test starts with an empty drawing, an idle
// engine and the terrain commands registered. Tests feed answers through type() or engine.input()
// and then look at the history, the layers and the undo stack.
class TerrainCommandsTest : public ::testing::Test {
 protected:
  TerrainCommandsTest() {
    for (const CommandDef& def : terrainCommands()) engine.registerCommand(def, {def.label});
  }
  // Many tests never create the folder. Removing a missing one is no error, and the error_code
  // overload keeps a failed removal from throwing out of the destructor.
  ~TerrainCommandsTest() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void type(std::initializer_list<std::string> answers) {
    tessaro::testing::typeAnswers(engine, answers);
  }
  // Binary mode keeps line ends as given. The stream is a temporary, so the file is closed and
  // complete before its path is returned.
  std::string file(const std::string& name, const std::string& text) {
    fs::create_directories(folder);
    const fs::path p = folder / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  bool logged(std::string_view line) const { return tessaro::testing::historyHas(engine, line); }
  std::vector<EntityPtr> on(std::string_view layer) const {
    return tessaro::testing::entitiesOn(doc, layer);
  }
  // One transaction for all the points, so they make a single undo step however many there are.
  void addPoints(const std::vector<Point3>& pts) {
    doc.transact("puntos", [&](Transaction& tx) {
      for (const Point3& p : pts) tx.add(Point{{p.x, p.y}, p.z});
    });
  }
  std::size_t undoDepth() const { return doc.undoStack().size(); }

  // The process id keeps test programs running at the same time out of each other's files.
  fs::path folder = fs::temp_directory_path() / ("tessaro-terrain-" + std::to_string(::getpid()));
  Drawing doc;
  ManualScheduler clock;
  // Must stay below doc and clock: members are built in the order of declaration, and the engine
  // takes both.
  CommandEngine engine{doc, clock};
};

TEST_F(TerrainCommandsTest, SurveyImportGuessesTheOrderSkipsTheHeaderAndSwitchesToMetres) {
  const std::string path = file("levantamiento.csv",
                                "Punto,X,Y,Z,Codigo\n"
                                "1,500010.5,4400020.25,101.5,TN\n"
                                "2,500030,4400020,102,ARQ pozo\n"
                                "3,500020,4400040,100.25,\n");
  // The answers stop after the path, which leaves the column order question open so that its
  // suggested answer can be read.
  type({"IMPORTARPUNTOS", path});
  ASSERT_NE(engine.pendingRequest(), nullptr);
  EXPECT_NE(engine.pendingRequest()->prompt.find("<PXYZC>"), std::string::npos);
  type({"", "Todo"});
  EXPECT_FALSE(engine.busy());
  // 6 is the DXF code for metres. The drawing had no objects, so the import could change its units
  // instead of scaling the points.
  EXPECT_EQ(doc.header().insunits, 6);
  EXPECT_TRUE(logged("El dibujo estaba vacío: pasa a metros, como las coordenadas de los puntos."));
  EXPECT_TRUE(
      logged("3 puntos importados de levantamiento.csv (columnas PXYZC), con cotas de "
             "100,25 a 102."));
  EXPECT_TRUE(logged("1 línea no era un punto y se ha saltado (cabeceras, notas…)."));
  const auto points = on("TOPO-PUNTOS");
  ASSERT_EQ(points.size(), 3u);
  const auto& first = points[0]->get<Point>();
  EXPECT_EQ(first.p, (Point2{500010.5, 4400020.25}));
  EXPECT_EQ(first.z, 101.5);
  // Elevation, number and code of each point (the third has no code).
  std::vector<std::string> texts;
  for (const EntityPtr& e : on("TOPO-TEXTOS")) texts.push_back(e->get<Text>().text);
  // Texts come point by point: elevation with a decimal comma, number, code. An empty code writes
  // no text, hence eight texts and not nine.
  EXPECT_EQ(texts,
            (std::vector<std::string>{"101,5", "1", "TN", "102", "2", "ARQ pozo", "100,25", "3"}));
  const Text& elevation = on("TOPO-TEXTOS")[0]->get<Text>();
  EXPECT_EQ(elevation.vAlign, 2);
  EXPECT_NEAR(elevation.height, 0.1, 1e-12);  // the extent is below 25 m
  // The text starts 0.06 to the right of its point, 0.6 times its height of 0.1.
  EXPECT_NEAR(elevation.p.x, 500010.5 + 0.06, 1e-9);
  // The change of units, the points and their texts are undone together.
  EXPECT_EQ(undoDepth(), 1u);
}

TEST_F(TerrainCommandsTest, SurveyImportIntoAMillimetreDrawingScalesAndRefusesAWrongOrder) {
  // One object is enough for the drawing not to count as empty, so its units stay and the import
  // has to scale.
  doc.transact("x", [](Transaction& tx) { tx.add(Line{{0, 0}, {1, 0}}); });
  const std::string path = file("p.txt", "10,5 20,25 3,5\n11 21 4\n");  // decimal commas
  type({"IMPORTARPUNTOS", path, "XYZC", "Nada"});
  const auto points = on("TOPO-PUNTOS");
  ASSERT_EQ(points.size(), 2u);
  // Metres become millimetres in all three coordinates: 10.5 gives 10500, 20.25 gives 20250 and
  // the elevation 3.5 gives 3500.
  EXPECT_EQ(points[0]->get<Point>().p, (Point2{10500, 20250}));
  EXPECT_EQ(points[0]->get<Point>().z, 3500);
  EXPECT_TRUE(on("TOPO-TEXTOS").empty());
  EXPECT_EQ(doc.header().insunits, 4);

  // Read as PXYZC, the first of the three values is the point number and only two are left for x,
  // y and z, so no line gives a point.
  type({"IMPORTARPUNTOS", path, "PXYZC"});
  EXPECT_TRUE(logged("p.txt no tiene puntos en ese orden de columnas."));
  type({"IMPORTARPUNTOS", (folder / "no-existe.csv").string()});
  // rfind at position 0 tests for a prefix; the reason that follows it comes from the system and
  // may differ between machines.
  EXPECT_EQ(engine.history().back().rfind("No se ha podido leer no-existe.csv: ", 0), 0u);
  EXPECT_FALSE(engine.busy());
}

TEST_F(TerrainCommandsTest, MeshWithABreaklineTheLongestSideAndRepeats) {
  // A square of four points, a repeat of one of them and a far point; the breakline joins
  // the two corners that the plain triangulation would not join.
  addPoints({{0, 0, 10}, {10, 0, 10}, {10, 10, 12}, {0, 10, 10.5}, {0, 0, 10}, {100, 5, 11}});
  doc.transact("rotura", [](Transaction& tx) {
    tx.add(Polyline3D{{{10, 0, 10}, {0, 10, 10.5}}, false, std::nullopt});
  });
  // The polyline was the last object added, so it is at the back. Take the handle before the
  // command adds its faces.
  const Handle breakline = doc.entities().back()->handle;
  const std::size_t before = undoDepth();
  type({"MALLATIN", "Todo", ""});
  engine.input(InputEvent::select({breakline}));
  type({"", "30"});
  EXPECT_FALSE(engine.busy());
  const auto faces = on("TOPO-MALLA");
  // Before the limit there are three triangles: two in the square and one from its right side to
  // (100, 5), whose long sides measure about 90.
  ASSERT_EQ(faces.size(), 2u);  // the triangle reaching the far point is longer than 30
  bool diagonal = false;
  for (const EntityPtr& f : faces) {
    const auto& c = f->get<Face3D>().corners;
    // A Face3D has four corners, so a triangle repeats its third one.
    EXPECT_EQ(c[2], c[3]);
    int ends = 0;
    // Counts the corners of this face that are ends of the breakline, heights included. Two of
    // them mean that the breakline is one of its sides.
    for (int i = 0; i < 3; ++i) ends += c[i] == Point3{10, 0, 10} || c[i] == Point3{0, 10, 10.5};
    diagonal |= ends == 2;
  }
  EXPECT_TRUE(diagonal);
  // Six points were drawn and one is a repeat, which leaves five; the ends of the breakline fall
  // on points already there and add none.
  EXPECT_TRUE(logged("Malla del terreno: 2 triángulos con 5 puntos, en la capa TOPO-MALLA."));
  EXPECT_TRUE(logged("1 tramo de línea de rotura en la malla."));
  EXPECT_TRUE(logged("1 punto repetido (en el mismo sitio que otro) no cuenta."));
  EXPECT_TRUE(logged("1 triángulo largo del borde quitado."));
  EXPECT_EQ(undoDepth(), before + 1);
}

// Each refusal must leave the mesh layer empty, which the last line checks for all of them at
// once.
TEST_F(TerrainCommandsTest, MeshRefusals) {
  // The three points lie on y = x, so whatever their heights there is no triangle to build.
  addPoints({{0, 0, 1}, {1, 1, 2}, {2, 2, 3}});
  type({"MALLATIN", "Todo", "", ""});
  EXPECT_TRUE(logged("Los puntos están en línea: no forman una superficie."));
  doc.transact("línea", [](Transaction& tx) { tx.add(Line{{0, 5}, {5, 5}}); });  // no heights
  const Handle line = doc.entities().back()->handle;
  type({"MALLATIN", "Todo", ""});
  engine.input(InputEvent::select({line}));
  type({""});
  EXPECT_TRUE(
      logged("Las líneas de rotura tienen que ser polilíneas 3D, polilíneas con "
             "elevación o líneas con cota: las designadas no sirven."));
  // A point off that line makes a surface possible, so the command now gets as far as asking for
  // the longest side.
  addPoints({{0, 10, 4}});
  // A negative length is refused but the question stays open, so the 0,5 below answers the same
  // request.
  type({"MALLATIN", "Todo", "", "", "-1"});
  EXPECT_TRUE(logged("Escriba un número positivo, o 0 para no limitarlo."));
  // The closest two points are about 1.41 apart, so every triangle has sides above 0.5 and the
  // limit removes them all.
  type({"0,5"});
  EXPECT_TRUE(logged("Con ese lado máximo no queda ningún triángulo: pruebe con uno mayor."));
  EXPECT_TRUE(on("TOPO-MALLA").empty());
}

TEST_F(TerrainCommandsTest, ContoursEveryMetreWithLabelledMastersEveryFive) {
  // A plane rising from 100 to 112 along x.
  addPoints({{0, 0, 100}, {12, 0, 112}, {12, 10, 112}, {0, 10, 100}});
  type({"CURVASNIVEL", "Todo", ""});
  ASSERT_NE(engine.pendingRequest(), nullptr);
  EXPECT_NE(engine.pendingRequest()->prompt.find("<0,5>"), std::string::npos);  // 12 / 20 → 0,5
  // A contour every metre; the empty answer accepts a master every fifth one.
  type({"1", ""});
  EXPECT_FALSE(engine.busy());
  std::vector<double> masters, plain;
  for (const EntityPtr& e : on("TOPO-CURVAS-MAESTRAS")) {
    // The height of a contour is the elevation of its own coordinate system, not a coordinate of
    // its vertices.
    masters.push_back(e->ocs()->elevation);
    EXPECT_EQ(e->lineweight, 35);
  }
  for (const EntityPtr& e : on("TOPO-CURVAS")) plain.push_back(e->ocs() ? e->ocs()->elevation : 0);
  // The lowest level touches the ground at its edge only: no contour.
  EXPECT_EQ(masters, (std::vector<double>{105, 110}));
  // Levels 101 to 112 make 12 contours, and taking off the masters at 105 and 110 leaves 10.
  EXPECT_EQ(plain.size(), 10u);
  std::vector<std::string> labels;
  for (const EntityPtr& e : on("TOPO-TEXTOS")) {
    labels.push_back(e->get<Text>().text);
    // Here the spacing decides: 0.5 × 1 is more than 12 / 80 = 0.15.
    EXPECT_NEAR(e->get<Text>().height, 0.5, 1e-12);  // max(0.5 × 1, 12 / 80)
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"105", "110"}));
  EXPECT_TRUE(
      logged("12 curvas de nivel cada 1, de la 101 a la 112; 2 maestras, rotuladas. Cada "
             "curva lleva su cota como elevación."));

  type({"CURVASNIVEL", "Todo", "", "0"});
  EXPECT_TRUE(
      logged("Escriba una equidistancia positiva (con ella no puede haber más de 2000 "
             "curvas)."));
  // The ground rises 12, so a spacing of 0.001 would need some 12000 contours, far above the limit
  // of 2000.
  type({"0,001"});
  EXPECT_TRUE(
      logged("Escriba una equidistancia positiva (con ella no puede haber más de 2000 "
             "curvas)."));
  // 2 is accepted as the spacing; 1,5 then answers the question about masters, which takes whole
  // numbers only.
  type({"2", "1,5"});
  EXPECT_TRUE(logged("Escriba un número entero (0: sin maestras)."));
  // The refused answer left the question open, so the command has to be cancelled.
  engine.input(InputEvent::cancel());
}

TEST_F(TerrainCommandsTest, FlatGroundHasNoContours) {
  addPoints({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}});
  type({"CURVASNIVEL", "Todo", ""});
  // The refusal comes as soon as the points are chosen, before any spacing is asked for, since
  // there is no range of heights to divide.
  EXPECT_TRUE(logged("El terreno es plano: todas las cotas son iguales."));
  EXPECT_FALSE(engine.busy());
}

TEST_F(TerrainCommandsTest, EarthworkAgainstALevelAndTheBalancedLevel) {
  // A square of four points: a plane from 10 (x = 0) to 14 (x = 10), under a 10 × 10 outline.
  addPoints({{0, 0, 10}, {10, 0, 14}, {10, 10, 14}, {0, 10, 10}});
  doc.transact("contorno", [](Transaction& tx) {
    tx.add(LwPolyline{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true, 0});
  });
  // The units are set to metres so that the results are written in m³ and m² without scaling.
  doc.transact("unidades",
               [](Transaction& tx) { tx.setHeader([](Header& h) { h.insunits = 6; }); });
  // Changing the header adds no object, so the outline is still the last one.
  const Handle outline = doc.entities().back()->handle;
  // Only the points are collected: the outline is in the drawing too and must not be taken as
  // ground.
  std::vector<Handle> ground;
  for (const EntityPtr& e : doc.entities())
    if (e->is<Point>()) ground.push_back(e->handle);
  const std::size_t before = undoDepth();
  type({"VOLUMENTIERRAS"});
  engine.input(InputEvent::select(ground));
  type({"", "Cota"});
  engine.input(InputEvent::pick(outline, {10, 5}));
  ASSERT_NE(engine.pendingRequest(), nullptr);
  // The suggested level is 12, the mean height of a plane that goes from 10 to 14.
  EXPECT_NE(engine.pendingRequest()->prompt.find("<12>"), std::string::npos);
  type({"11"});
  EXPECT_FALSE(engine.busy());
  // Above 11 from x = 2.5: cut ½ · 7.5 · 3 · 10 = 112.5; fill ½ · 2.5 · 1 · 10 = 12.5.
  EXPECT_TRUE(logged("Movimiento de tierras: explanación a la cota 11."));
  // The ground stands above level 11 over the 7.5 × 10 part of the outline, and the other 2.5 × 10
  // is fill; 112.5 - 12.5 leaves the 100 of surplus logged below.
  EXPECT_TRUE(logged("Desmonte: 112,5 m³ en 75 m²."));
  EXPECT_TRUE(logged("Terraplén: 12,5 m³ en 25 m²."));
  EXPECT_TRUE(logged("Diferencia: 100 m³ sobrantes."));
  ASSERT_EQ(on("TOPO-DESMONTE").size(), 1u);
  ASSERT_EQ(on("TOPO-TERRAPLEN").size(), 1u);
  EXPECT_EQ(on("TOPO-DESMONTE")[0]->get<Hatch>().pattern, "SOLID");
  // The areas are sent behind everything else.
  const double cutKey = doc.drawKey(on("TOPO-DESMONTE")[0]->handle);
  for (const EntityPtr& e : doc.entities())
    if (!e->is<Hatch>()) {
      EXPECT_LT(cutKey, doc.drawKey(e->handle));
    }
  const auto texts = on("TOPO-TEXTOS");
  ASSERT_EQ(texts.size(), 4u);
  // The text follows the size of the outline: 1.2 × 10 / 60 = 0.2.
  EXPECT_NEAR(texts[0]->get<Text>().height, 1.2 * 10.0 / 60, 1e-12);
  EXPECT_GT(texts[0]->get<Text>().p.y, texts[1]->get<Text>().p.y);
  // Hatches and texts together make one undo step.
  EXPECT_EQ(undoDepth(), before + 1);

  type({"VOLUMENTIERRAS"});
  engine.input(InputEvent::select(ground));
  // "O" asks for the level at which cut and fill are equal. At 12 each is ½ · 5 · 2 · 10 = 50, so
  // the difference is 0.
  type({"", "O"});
  engine.input(InputEvent::pick(outline, {10, 5}));
  EXPECT_TRUE(logged("Movimiento de tierras: explanación a la cota 12 (compensada)."));
  EXPECT_TRUE(logged("Diferencia: 0 m³ sobrantes."));
}

TEST_F(TerrainCommandsTest, EarthworkAgainstADesignSurfaceAndItsRefusals) {
  addPoints({{0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}});
  // The handles of the ground are taken before the design points exist. Both sets are plain points
  // at the same plan positions, so afterwards only the handles tell them apart.
  std::vector<Handle> ground;
  for (const EntityPtr& e : doc.entities()) ground.push_back(e->handle);
  addPoints({{0, 0, 8}, {10, 0, 8}, {10, 10, 8}, {0, 10, 8}});
  std::vector<Handle> design;
  for (const EntityPtr& e : doc.entities())
    if (std::find(ground.begin(), ground.end(), e->handle) == ground.end())
      design.push_back(e->handle);
  doc.transact("unidades",
               [](Transaction& tx) { tx.setHeader([](Header& h) { h.insunits = 6; }); });
  type({"VOLUMENTIERRAS"});
  engine.input(InputEvent::select(ground));
  type({"", "Superficie"});
  engine.input(InputEvent::select(design));
  // The first empty answer closes the selection of the design; the second gives no outline.
  type({"", ""});  // the whole common area
  EXPECT_TRUE(logged("Movimiento de tierras: terreno frente a la superficie del proyecto."));
  // The ground is 2 above the design over 10 × 10, which gives 200 of cut and no fill.
  EXPECT_TRUE(logged("Desmonte: 200 m³ en 100 m²."));
  EXPECT_TRUE(logged("Diferencia: 200 m³ sobrantes."));

  // An outline away from the ground; an object that is not a closed polyline.
  doc.transact("contorno", [](Transaction& tx) {
    tx.add(LwPolyline{{{50, 50, 0}, {60, 50, 0}, {60, 60, 0}}, true, 0});
    tx.add(Circle{{0, 0}, 1});
  });
  // The circle was added after the outline, so the outline is last but one.
  const Handle away = doc.entities()[doc.entities().size() - 2]->handle;
  const Handle circle = doc.entities().back()->handle;
  type({"VOLUMENTIERRAS"});
  engine.input(InputEvent::select(ground));
  type({"", ""});
  // A refused object leaves the question open, and the next pick answers it again.
  engine.input(InputEvent::pick(circle, {1, 0}));
  EXPECT_EQ(engine.history().back(), "Designe una polilínea cerrada.");
  engine.input(InputEvent::pick(away, {50, 50}));
  type({""});
  EXPECT_TRUE(logged("El contorno no está sobre el terreno."));
  EXPECT_FALSE(engine.busy());
}

TEST_F(TerrainCommandsTest, ProfileThatLeavesTheGroundAndComesBack) {
  // Two separate squares of ground, the axis crossing both.
  addPoints({{0, 0, 100}, {10, 0, 100}, {10, 10, 104}, {0, 10, 104}});
  doc.transact("eje", [](Transaction& tx) { tx.add(Line{{-5, 5}, {45, 5}}); });
  const Handle axis = doc.entities().back()->handle;
  std::vector<Handle> ground;
  for (const EntityPtr& e : doc.entities())
    if (e->is<Point>()) ground.push_back(e->handle);
  type({"PERFIL"});
  engine.input(InputEvent::pick(axis, {0, 5}));
  engine.input(InputEvent::select(ground));
  // Closes the selection, accepts the suggested exaggeration of 10 and places the drawing of the
  // profile at the origin.
  type({"", "", "0,0"});
  EXPECT_FALSE(engine.busy());
  // The length is that of the whole axis, from x = -5 to 45, though only x from 0 to 10 has
  // ground.
  EXPECT_TRUE(
      logged("Perfil de 50 de longitud, con cotas de 102 a 102 (exageración vertical ×10)."));
  const auto lines = on("TOPO-PERFIL");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->lineweight, 35);
  EXPECT_FALSE(on("TOPO-PERFIL-REJILLA").empty());

  // A second square further on: the axis leaves the ground once.
  addPoints({{30, 0, 100}, {40, 0, 100}, {40, 10, 104}, {30, 10, 104}});
  ground.clear();
  for (const EntityPtr& e : doc.entities())
    if (e->is<Point>()) ground.push_back(e->handle);
  // The squares are given as faces because triangulating their eight points would also fill the
  // space between x = 10 and x = 30, and the axis would never leave the ground.
  doc.transact("malla", [&](Transaction& tx) {
    for (double x0 : {0.0, 30.0}) {
      tx.add(
          Face3D{{Point3{x0, 0, 100}, {x0 + 10, 0, 100}, {x0 + 10, 10, 104}, {x0 + 10, 10, 104}}});
      tx.add(Face3D{{Point3{x0, 0, 100}, {x0 + 10, 10, 104}, {x0, 10, 104}, {x0, 10, 104}}});
    }
  });
  std::vector<Handle> faces;
  for (const EntityPtr& e : doc.entities())
    if (e->is<Face3D>()) faces.push_back(e->handle);
  type({"PERFIL"});
  engine.input(InputEvent::pick(axis, {0, 5}));
  engine.input(InputEvent::select(faces));
  type({"", "5", "0,0"});
  // Only the gap between the two squares counts, not the ends of the axis before x = 0 and after x
  // = 40.
  EXPECT_TRUE(logged("El eje sale del terreno en 1 tramo: ahí el perfil se interrumpe."));

  type({"PERFIL"});
  engine.input(InputEvent::pick(axis, {0, 5}));
  engine.input(InputEvent::select(faces));
  type({"", "-2"});
  EXPECT_TRUE(logged("Escriba un número positivo (10: las alturas se ven diez veces mayores)."));
  engine.input(InputEvent::cancel());
}

TEST_F(TerrainCommandsTest, EnglishNamesReachTheSameCommands) {
  // The commands were registered before this switch, so the engine has to find the English name
  // for a command it already holds. The language is not part of the fixture; it is set back to
  // Spanish before the checks so that later tests are not affected.
  setLanguage("en");
  addPoints({{0, 0, 100}, {12, 0, 112}, {12, 10, 112}, {0, 10, 100}});
  // 2 is the spacing, and 0 asks for no masters, so that layer must stay empty.
  type({"CONTOURS", "Todo", "", "2", "0"});
  setLanguage("es");
  EXPECT_FALSE(on("TOPO-CURVAS").empty());
  EXPECT_TRUE(on("TOPO-CURVAS-MAESTRAS").empty());
}

}  // namespace
}  // namespace tessaro::terrain
