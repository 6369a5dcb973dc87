// The geodata commands against stand-in services on the loopback interface: map backgrounds
// placed at their UTM position, parcels drawn from cadastre replies, the failure messages,
// and GIS files written by EXPORTGIS read back by GDAL and by IMPORTGIS.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "../gis/gis_tools.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/geodata/geodata_commands.h"
#include "tessaro/testing/command_answers.h"
#include "tessaro/testing/loopback_server.h"

namespace tessaro::geodata {
namespace {

using tessaro::testing::LoopbackServer;
using tessaro::testing::ServedReply;
using tessaro::testing::ServedRequest;

// The ring is 40 m by 30 m, which agrees with the areaValue of 1200, and its fifth position
// repeats the first to close it. The drawn polyline must therefore have 4 vertices, not 5, and the
// reference text must stand at the referencePoint.
const char* kParcelReply =
    R"(<FeatureCollection xmlns:gml="http://www.opengis.net/gml/3.2" xmlns:cp="cp">
 <member><cp:CadastralParcel gml:id="ES.SDGC.CP.9872023VH5797S"><cp:areaValue>1200</cp:areaValue>
  <cp:geometry><gml:MultiSurface srsName="http://www.opengis.net/def/crs/EPSG/0/25830"><gml:PolygonPatch>
   <gml:exterior><gml:LinearRing><gml:posList>440000 4470000 440040 4470000 440040 4470030 440000 4470030 440000 4470000</gml:posList></gml:LinearRing></gml:exterior>
  </gml:PolygonPatch></gml:MultiSurface></cp:geometry>
  <cp:nationalCadastralReference>9872023VH5797S</cp:nationalCadastralReference>
  <cp:referencePoint><gml:Point><gml:pos>440020 4470015</gml:pos></gml:Point></cp:referencePoint>
 </cp:CadastralParcel></member></FeatureCollection>)";

// Unlike the parcel's ring, this one does not repeat its first position at the end, so the command
// meets both ways of writing a ring. Three floors above ground and one below become the text "III
// -I".
const char* kPartReply =
    R"(<FeatureCollection xmlns:gml="g" xmlns:bu="bu"><member><bu:BuildingPart gml:id="p">
  <bu:inspireId><Identifier><localId>9872023VH5797S_part1</localId></Identifier></bu:inspireId>
  <bu:geometry><gml:Surface srsName="EPSG:25830"><gml:PolygonPatch><gml:exterior><gml:LinearRing>
   <gml:posList>440005 4470005 440015 4470005 440015 4470015 440005 4470015</gml:posList></gml:LinearRing></gml:exterior></gml:PolygonPatch></gml:Surface></bu:geometry>
  <bu:numberOfFloorsAboveGround>3</bu:numberOfFloorsAboveGround>
  <bu:numberOfFloorsBelowGround>1</bu:numberOfFloorsBelowGround></bu:BuildingPart></member></FeatureCollection>)";

// A PNG header of 2048 × 1024 pixels (enough for the command, which keeps the bytes).
std::string pngOf(int w, int h) {
  std::string b = "\x89PNG\r\n\x1a\n";
  // The length is passed because the block starts with zero bytes, where a plain C string would
  // end. It holds the chunk's length, 13 with the high byte first, and its name.
  b += std::string("\0\0\0\x0dIHDR", 8);
  for (int v : {w, h})
    for (int shift : {24, 16, 8, 0}) b.push_back(char((v >> shift) & 0xFF));
  b += std::string("\x08\x02\0\0\0", 5);
  return b;
}

// The tests act as a user at the command line: type() feeds answers to the engine, settle() runs
// the clock while replies travel, and logged() and on() look at the history and the drawing. A
// test that talks to a server calls useServer() before the first type(), since that is where the
// commands are registered with the server's address.
class GeodataCommandsTest : public ::testing::Test {
 protected:
  // Registers the commands with the services at `server`; the allow-list of each run's client
  // is recorded.
  void useServer(const LoopbackServer& server) {
    GeodataSetup setup;
    setup.hosts = {server.url(""), server.url("")};
    // The list is copied into allowLists before it is moved into the client; the other way round
    // would record a moved-from list. The lambda holds this, so it must not outlive the fixture.
    setup.client = [this](Scheduler& s, net::AllowList allowed) {
      allowLists.push_back(allowed);
      return net::makeHttpClient(s, std::move(allowed));
    };
    for (const CommandDef& def : geodataCommands(setup)) engine.registerCommand(def, {def.label});
  }
  // Types the answers in turn ("" is Enter), letting replies arrive after each.
  void type(std::initializer_list<std::string> answers) {
    // Without settle() after each answer, the next one could reach a command that is still waiting
    // for a reply and has not asked its question yet.
    tessaro::testing::typeAnswers(engine, answers, [this] { settle(); });
  }
  // Runs the clock until the engine asks again or the command ends.
  void settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A busy engine with a pending request is waiting for the user, so more clock time would not
    // help and the loop ends. After ten seconds it gives up quietly, and the test's own
    // expectations then fail.
    while (engine.busy() && !engine.pendingRequest() && std::chrono::steady_clock::now() < end) {
      clock.runDue();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool logged(std::string_view line) const { return tessaro::testing::historyHas(engine, line); }
  std::vector<EntityPtr> on(std::string_view layer) const {
    return tessaro::testing::entitiesOn(doc, layer);
  }

  // The order matters: the engine is built from doc and clock, so they are declared before it and
  // destroyed after it.
  Drawing doc;
  LoopScheduler clock;
  CommandEngine engine{doc, clock};
  std::vector<net::AllowList> allowLists;
};

TEST_F(GeodataCommandsTest, ParcelByReferenceIsDrawnWithItsTextsAndFloors) {
  // The handler tells the queries apart by their stored query name. The one for buildings gets a
  // 500, and the command must still draw the parcel and the part and report "edificios 0" instead
  // of stopping.
  LoopbackServer server([](const ServedRequest& r) {
    const std::string q = r.queryValue("STOREDQUERY_ID");
    if (q == "GetParcel") return ServedReply{200, {}, kParcelReply};
    if (q == "GetBuildingPartByParcel") return ServedReply{200, {}, kPartReply};
    return ServedReply{500, {}, "no"};  // buildings: a failed reply is left out
  });
  useServer(server);
  // The reference is typed with a hyphen, spaces and the 6 further characters of a full
  // 20-character reference. The separators are dropped and the first 14 characters kept, giving
  // 9872023VH5797S.
  type({"CATASTRO", "Huso", "30", "9872023-VH 5797S 0001WX"});
  EXPECT_FALSE(engine.busy());
  EXPECT_TRUE(logged("Consultando el Catastro (9872023VH5797S)…"));
  EXPECT_TRUE(logged("El dibujo estaba vacío: pasa a metros, como las coordenadas del Catastro."));
  EXPECT_TRUE(
      logged("Parcela 9872023VH5797S: parcelas 1, edificios 0, volúmenes con sus plantas 1."));
  EXPECT_TRUE(logged("Superficie catastral: 1200 m²."));
  EXPECT_TRUE(logged("Coordenadas: ETRS89 UTM huso 30 (EPSG:25830)."));
  EXPECT_TRUE(logged("Fuente: Dirección General del Catastro."));
  const auto parcels = on("CATASTRO-PARCELA");
  ASSERT_EQ(parcels.size(), 1u);
  EXPECT_EQ(parcels[0]->get<LwPolyline>().vertices.size(), 4u);
  EXPECT_EQ(parcels[0]->get<LwPolyline>().vertices[0].x, 440000);
  std::vector<std::string> texts;
  for (const EntityPtr& e : on("CATASTRO-TEXTO")) texts.push_back(e->get<Text>().text);
  EXPECT_EQ(texts, (std::vector<std::string>{"9872023VH5797S", "1200 m²", "III -I"}));
  EXPECT_EQ(on("CATASTRO-TEXTO")[0]->get<Text>().p, (Point2{440020, 4470015}));
  EXPECT_EQ(doc.header().insunits, 6);
  // The change of units, the outlines and the texts form one undo step, so a single undo takes
  // back the whole command.
  EXPECT_EQ(doc.undoStack().size(), 1u);
  for (const ServedRequest& r : server.requests())
    EXPECT_EQ(r.queryValue("SRSNAME"), "urn:ogc:def:crs:EPSG::25830");
}

TEST_F(GeodataCommandsTest, CadastreFailuresAndBadReferences) {
  LoopbackServer server([](const ServedRequest& r) {
    if (r.path.ends_with("Consulta_RCCOOR"))
      return ServedReply{
          200,
          {},
          "<consulta><lerr><err><des>NO HAY PARCELA EN ESE PUNTO</des></err></lerr></consulta>"};
    return ServedReply{503, {}, "busy"};
  });
  useServer(server);
  // Three characters are refused with a hint and the same question stays open, which is why the
  // next answers begin with P and not with the command's name.
  type({"CATASTRO", "123"});
  EXPECT_TRUE(
      logged("Escriba una referencia catastral de 14 caracteres (7 cifras y letras, como "
             "0444101VK4704C), o P para hacer clic en la parcela."));
  type({"P", "31", "500000,4600000"});
  EXPECT_TRUE(logged("Consultando el Catastro…"));
  EXPECT_TRUE(logged("No hay parcela en ese punto."));
  ASSERT_TRUE(engine.busy());  // asks again
  type({"9872023VH5797S"});
  EXPECT_TRUE(logged("El Catastro ha respondido con un error (503). Inténtelo más tarde."));
  EXPECT_FALSE(engine.busy());
  EXPECT_EQ(doc.entityCount(), 0u);
  // The first request received is the point query, which shows that the refused "123" was never
  // sent. Its SRS follows the typed zone: 31 gives EPSG:25831.
  const auto at = server.requests().front();
  EXPECT_EQ(at.queryValue("SRS"), "EPSG:25831");
  EXPECT_EQ(at.queryValue("Coordenada_X"), "500000.00");
}

TEST_F(GeodataCommandsTest, MapBackgroundCoversTheVisibleAreaAtItsUtmPosition) {
  LoopbackServer server([](const ServedRequest&) {
    return ServedReply{200, {{"Content-Type", "image/png"}}, pngOf(2048, 1024)};
  });
  useServer(server);
  doc.transact("x", [](Transaction& tx) {
    tx.setHeader([](Header& h) { h.insunits = 6; });
    tx.add(Line{{440000, 4470000}, {441000, 4470500}});
  });
  // The view is 1000 m by 500 m, a ratio of 2 to 1. The command asks for an image of the same
  // ratio, 2048 by 1024, so that a pixel covers a square on the ground.
  engine.visibleArea = [] {
    return std::optional<Bounds>(Bounds{440000, 4470000, 441000, 4470500});
  };
  std::map<std::string, std::string> attached;
  // This hook takes the place of the application's image store. The name it receives must equal
  // the path of the drawn image, or the drawing would refer to bytes nobody kept.
  engine.attachImage = [&](const std::string& name, const std::string& bytes) {
    attached[name] = bytes;
  };
  type({"MAPAFONDO", "Mapa", "30"});
  EXPECT_FALSE(engine.busy());
  EXPECT_TRUE(logged("Pidiendo Mapa base IGN (2048 × 1024 píxeles)…"));
  EXPECT_TRUE(
      logged("Mapa base IGN de fondo en la capa MAPA-FONDO (EPSG:25830). Fuente: © Instituto "
             "Geográfico Nacional."));
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.path, "/wms-inspire/ign-base");
  EXPECT_EQ(request.queryValue("BBOX"), "440000.00,4470000.00,441000.00,4470500.00");
  EXPECT_EQ(request.queryValue("CRS"), "EPSG:25830");
  const auto map = on("MAPA-FONDO");
  ASSERT_EQ(map.size(), 2u);
  const auto image =
      std::find_if(map.begin(), map.end(), [](const EntityPtr& e) { return e->is<Image>(); });
  ASSERT_NE(image, map.end());
  const Image& img = (*image)->get<Image>();
  EXPECT_EQ(img.p, (Point2{440000, 4470000}));
  // u is the step of one pixel, here 1000 / 2048 = 0.48828125 m, so multiplying by the pixel width
  // gives back the visible width. The height works the same way with 500 / 1024.
  EXPECT_DOUBLE_EQ(img.u.x * img.size.w, 1000);  // the visible width
  EXPECT_DOUBLE_EQ(img.v.y * img.size.h, 500);
  EXPECT_TRUE(img.path.starts_with("mapa-mapa-") && img.path.ends_with(".png"));
  EXPECT_EQ(attached.count(img.path), 1u);
  // Behind everything: the image, then the attribution.
  const double imageKey = doc.drawKey((*image)->handle);
  // A lower draw key lies further back. The loop covers the line drawn beforehand and the
  // attribution, which the image would hide if it came after them.
  for (const EntityPtr& e : doc.entities())
    if (e != *image) {
      EXPECT_LT(imageKey, doc.drawKey(e->handle));
    }

  type({"MAPAFONDO", "Quitar"});
  EXPECT_TRUE(logged("1 mapa de fondo quitado."));
  EXPECT_TRUE(on("MAPA-FONDO").empty());
  type({"MAPAFONDO", "Q"});
  EXPECT_TRUE(logged("El dibujo no tiene mapas de fondo."));
}

TEST_F(GeodataCommandsTest, MapFailuresAndAnotherServiceAllowedForItsRunOnly) {
  LoopbackServer server([](const ServedRequest& r) {
    // Answering the map question with Enter leads to this path, so the first run meets the 502.
    // Other paths get an XML refusal sent with status 200, which can be recognised only from the
    // body.
    if (r.path == "/wms-inspire/pnoa-ma") return ServedReply{502, {}, ""};
    return ServedReply{200,
                       {{"Content-Type", "text/xml"}},
                       "<ServiceExceptionReport><ServiceException>Layer not defined"
                       "</ServiceException></ServiceExceptionReport>"};
  });
  useServer(server);
  doc.transact("x", [](Transaction& tx) { tx.setHeader([](Header& h) { h.insunits = 6; }); });
  Bounds view{440000, 4470000, 441000, 4470500};
  engine.visibleArea = [&] { return std::optional<Bounds>(view); };

  type({"MAPAFONDO", "", "30"});
  EXPECT_TRUE(
      logged("No se ha podido traer el mapa: el servicio ha respondido con un error (502). "
             "Compruebe la conexión a internet."));
  // The server is addressed as localhost, a name the allow-list of an ordinary run does not hold,
  // so the entry for the typed host can be told apart. The address also has a query already, to
  // which the request parameters must be added.
  const std::string other = "http://localhost:" + std::to_string(server.port()) + "/wms?map=x";
  // Two of these answers are refused and asked again: the ftp address and "123" as the EPSG code.
  // The ones that count are the http address, the layer capa and 32719.
  type({"MAPAFONDO", "OtroWMS", "ftp://x", other, "capa", "123", "32719"});
  EXPECT_TRUE(logged("La dirección tiene que empezar por https:// o http://."));
  EXPECT_TRUE(logged("Escriba el código EPSG con sus cifras, por ejemplo 32719."));
  EXPECT_TRUE(logged("El servicio no ha devuelto una imagen: Layer not defined."));
  EXPECT_EQ(server.requests().back().queryValue("CRS"), "EPSG:32719");
  ASSERT_EQ(allowLists.size(), 2u);
  EXPECT_TRUE(allowLists[1].allowsHost("localhost"));
  // This run is made to look at its allow-list: a host typed by the user is allowed in the run
  // where it was typed and must not carry over to the next.
  type({"MAPAFONDO", "", ""});
  ASSERT_EQ(allowLists.size(), 3u);
  EXPECT_FALSE(allowLists[2].hosts().count("localhost")) << "the typed host is not kept";

  view = {400000, 4400000, 460001, 4420000};  // 60 km wide
  // The view is now 460001 - 400000 = 60001 m wide, over the limit of 50 km. An unchanged request
  // count shows that the size is checked before anything is sent.
  const std::size_t asked = server.requests().size();
  type({"MAPAFONDO", ""});
  EXPECT_TRUE(
      logged("La zona que se ve es demasiado grande (más de 50 km): acérquese a la zona que "
             "quiere de fondo."));
  EXPECT_EQ(server.requests().size(), asked);
  EXPECT_TRUE(on("MAPA-FONDO").empty());
}

class GisCommandsTest : public GeodataCommandsTest {
 protected:
  GisCommandsTest() {
    for (const CommandDef& def : geodataCommands()) engine.registerCommand(def, {def.label});
  }
  // One folder per test, since tests run side by side.
  gis::testing::TempDir dir{std::string("gis_commands_") +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(GisCommandsTest, ExportedShapefilesAreReadByGdalWithTheirAttributes) {
  if (!gis::testing::haveGdal()) GTEST_SKIP() << "GDAL's tools are not installed";
  doc.transact("x", [](Transaction& tx) {
    tx.setHeader([](Header& h) { h.insunits = 6; });
    // One object goes to each of the three shapefiles: the line to the lines, the circle to the
    // polygons because it encloses an area, and the point to the points.
    tx.add(Line{{440000, 4470000}, {440100, 4470050}});
    tx.add(Circle{{440050, 4470020}, 10});
    Entity p(Point{{440010, 4470010}, std::nullopt});
    p.setObjectData(ObjectData{{"Superficie útil", 12.5}, {"nombre", std::string("Pozo")}});
    tx.add(p);
  });
  const std::string zip = (dir.path() / "finca_shp.zip").string();
  type({"EXPORTARSIG", "", "", "25830", zip});
  EXPECT_TRUE(
      logged("Exportados: puntos 1, líneas 1, polígonos 1 a finca_shp.zip (un shapefile por "
             "clase, en UTM huso 30 (EPSG:25830))."));
  EXPECT_EQ(doc.header().epsg, 25830);
  const auto info = gis::testing::run("ogrinfo -ro -al /vsizip/'" + zip + "'");
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("Layer name: finca_puntos"), std::string::npos);
  EXPECT_NE(info->find("Layer name: finca_lineas"), std::string::npos);
  EXPECT_NE(info->find("Layer name: finca_poligonos"), std::string::npos);
  // Attribute names in a shapefile hold at most 10 characters, so "Superficie útil" is cut to
  // SUPERFICIE, which is exactly 10 long.
  EXPECT_NE(info->find("SUPERFICIE (Real) = 12.5"), std::string::npos) << *info;
  EXPECT_NE(info->find("NOMBRE (String) = Pozo"), std::string::npos);
  EXPECT_NE(info->find("POINT (440010 4470010)"), std::string::npos);
  EXPECT_NE(info->find("ETRS89"), std::string::npos);

  // GeoJSON and KML in longitude and latitude, with the same features.
  for (const char* name : {"finca.geojson", "finca.kml"}) {
    const std::string path = (dir.path() / name).string();
    type({"EXPORTARSIG", std::string_view(name).ends_with("kml") ? "KML" : "GeoJSON", "", path});
    const auto read = gis::testing::run("ogrinfo -ro -al '" + path + "'");
    ASSERT_TRUE(read) << name;
    EXPECT_NE(read->find("Feature Count: 3"), std::string::npos) << *read;
    EXPECT_NE(read->find("Pozo"), std::string::npos) << name;
    // The easting 440010 lies 59990 m west of zone 30's central meridian at -3 degrees. At this
    // latitude that is about 0.71 degrees, hence a longitude that starts with -3.70.
    EXPECT_NE(read->find("POINT (-3.70"), std::string::npos) << *read;
  }

  // Read back into a new drawing: the same objects, their data kept.
  Drawing other;
  CommandEngine second{other, clock};
  for (const CommandDef& def : geodataCommands()) second.registerCommand(def, {def.label});
  // The answers go in directly, without settle(), because the import reads a local file and has no
  // reply to wait for.
  second.input(InputEvent::typed("IMPORTARSIG"));
  second.input(InputEvent::typed(zip));
  second.input(InputEvent::typed("25830"));
  second.input(InputEvent::typed("nombre"));
  EXPECT_FALSE(second.busy());
  std::size_t points = 0, polylines = 0;
  for (const EntityPtr& e : other.entities()) {
    if (const auto* p = e->as<Point>()) {
      ++points;
      EXPECT_EQ(p->p, (Point2{440010, 4470010}));
      ASSERT_TRUE(e->objectData());
      // The export writes the layer name as an attribute ahead of the object's own data, so it
      // comes back as the first entry, with "0" for the layer the point was on.
      EXPECT_EQ(e->objectData()->at(0).first, "CAPA");
      EXPECT_EQ(std::get<std::string>(e->objectData()->at(0).second), "0");
    }
    if (e->is<LwPolyline>()) ++polylines;
  }
  EXPECT_EQ(points, 1u);
  // The line and the circle both return as polylines: a shapefile has no curves, so the circle was
  // written with straight sides.
  EXPECT_EQ(polylines, 2u);
}

TEST_F(GisCommandsTest, GeoJsonInDegreesIsConvertedIntoTheDrawingsZone) {
  const auto file = dir.path() / "pozos.geojson";
  gis::testing::writeFile(file, R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"name":"P1"},"geometry":{"type":"Point","coordinates":[-3.7038,40.4168]}}]})");
  // Only the file is given here, so that the zone question stays open and its offer can be read.
  // Longitude -3.7038 lies between -6 and 0 degrees, which is zone 30 and so EPSG:25830.
  type({"IMPORTARSIG", file.string()});
  ASSERT_NE(engine.pendingRequest(), nullptr);
  EXPECT_NE(engine.pendingRequest()->prompt.find("<25830>"), std::string::npos);
  type({"", ""});
  EXPECT_FALSE(engine.busy());
  EXPECT_TRUE(logged("Importados: puntos 1, líneas 0, polígonos 0 de pozos. Capas: pozos."));
  ASSERT_EQ(on("pozos").size(), 2u);  // the point and its label
  const Point& p = on("pozos")[0]->get<Point>();
  // Madrid's Puerta del Sol in ETRS89 UTM zone 30 (PROJ's transverse Mercator).
  EXPECT_NEAR(p.p.x, 440291, 10);
  EXPECT_NEAR(p.p.y, 4474257.4, 1);
  EXPECT_EQ(on("pozos")[1]->get<Text>().text, "P1");
  EXPECT_EQ(doc.header().epsg, 25830);
  EXPECT_EQ(doc.undoStack().size(), 1u);

  type({"IMPORTARSIG", (dir.path() / "nada.kml").string()});
  EXPECT_TRUE(logged("Los archivos no tienen puntos, líneas ni polígonos."));
}

TEST_F(GisCommandsTest, ParcelGmlWithAHoleIsWrittenForTheValidation) {
  doc.transact("x", [](Transaction& tx) {
    tx.setHeader([](Header& h) { h.insunits = 6; });
    tx.add(LwPolyline{
        {{440000, 4470000, 0}, {440040, 4470000, 0}, {440040, 4470030, 0}, {440000, 4470030, 0}},
        true,
        0});
    // This square lies inside the first polyline and counts as a hole in it, not as a second
    // parcel: 40 × 30 - 10 × 10 = 1100 m², the area named in the prompt. The line added after it
    // is open and is left out with a message.
    tx.add(LwPolyline{
        {{440010, 4470010, 0}, {440020, 4470010, 0}, {440020, 4470020, 0}, {440010, 4470020, 0}},
        true,
        0});
    tx.add(Line{{0, 0}, {1, 1}});
  });
  const std::string path = (dir.path() / "parcelas.gml").string();
  type({"EXPORTARGML", "Todo", "", "30"});
  ASSERT_NE(engine.pendingRequest(), nullptr);
  EXPECT_EQ(engine.pendingRequest()->prompt,
            "Parcela de 1100 m²: referencia catastral si ya existe, o Intro si es nueva:");
  EXPECT_FALSE(engine.pendingRequest()->preview(Point3{}).geometry.empty());
  // "12" is refused as a reference and the question is asked again; Enter then marks the parcel as
  // new. A new parcel gets a local identifier, here ES.LOCAL.CP.1, in place of a cadastral
  // reference.
  type({"12", "", path});
  EXPECT_TRUE(logged("1 objeto no es una polilínea cerrada y no cuenta."));
  EXPECT_TRUE(
      logged("Escriba una referencia catastral de 14 caracteres, o Intro para una parcela "
             "nueva."));
  EXPECT_TRUE(
      logged("parcelas.gml guardado: 1 parcela en ETRS89 UTM huso 30 (EPSG:25830), 1100 m²."));
  const std::string gml = gis::testing::readFile(path);
  EXPECT_NE(gml.find("gml:id=\"ES.LOCAL.CP.1\""), std::string::npos);
  EXPECT_NE(gml.find("<gml:interior>"), std::string::npos);
}

}  // namespace
}  // namespace tessaro::geodata
