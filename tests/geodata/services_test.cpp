// The geodata services against stand-in servers on the loopback interface that answer with
// the shapes of the real services' replies.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tessaro/base/scheduler.h"
#include "tessaro/core/document_error.h"
#include "tessaro/geodata/services.h"
#include "tessaro/testing/loopback_server.h"

namespace tessaro::geodata {
namespace {

using testing::LoopbackServer;
using testing::ServedReply;
using testing::ServedRequest;

const char* kParcel =
    R"(<FeatureCollection xmlns:gml="http://www.opengis.net/gml/3.2" xmlns:cp="cp">
 <member><cp:CadastralParcel gml:id="ES.SDGC.CP.9872023VH5797S"><cp:areaValue>1200</cp:areaValue>
  <cp:geometry><gml:MultiSurface srsName="http://www.opengis.net/def/crs/EPSG/0/25830"><gml:PolygonPatch>
   <gml:exterior><gml:LinearRing><gml:posList>0 0 40 0 40 30 0 30 0 0</gml:posList></gml:LinearRing></gml:exterior>
  </gml:PolygonPatch></gml:MultiSurface></cp:geometry>
  <cp:nationalCadastralReference>9872023VH5797S</cp:nationalCadastralReference>
 </cp:CadastralParcel></member></FeatureCollection>)";

const char* kBuilding =
    R"(<FeatureCollection xmlns:gml="g" xmlns:bu="bu"><member><bu:Building gml:id="b">
  <bu:inspireId><Identifier><localId>9872023VH5797S</localId></Identifier></bu:inspireId>
  <bu:geometry><gml:Surface srsName="EPSG:25830"><gml:PolygonPatch><gml:exterior><gml:LinearRing>
   <gml:posList>5 5 15 5 15 15 5 15</gml:posList></gml:LinearRing></gml:exterior></gml:PolygonPatch></gml:Surface></bu:geometry>
  <bu:numberOfFloorsAboveGround>2</bu:numberOfFloorsAboveGround></bu:Building></member></FeatureCollection>)";

class ServicesTest : public ::testing::Test {
 protected:
  // A task needs the clock to make progress, so it is started and the clock is then run until it
  // is done, for ten seconds at most. A failed task throws its error out of result(), which is
  // what failure() depends on.
  template <class T>
  T run(Task<T> task) {
    task.start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!task.done() && std::chrono::steady_clock::now() < end) {
      clock.runDue();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return task.result();
  }
  // Returns the message of the DocumentError the task ends with. A task that succeeds gives "no
  // error", which matches none of the expected messages, so an unexpected success fails the test.
  std::string failure(Task<CadastreGml> task) {
    try {
      run(std::move(task));
    } catch (const DocumentError& e) {
      return e.what();
    }
    return "no error";
  }
  ServiceHosts hostsOf(const LoopbackServer& s) { return {s.url(""), s.url("")}; }

  LoopScheduler clock;
  // The client is built from the clock, so it is declared after it. An empty allow-list still lets
  // it reach the loopback servers of these tests, while other hosts are refused.
  std::shared_ptr<net::HttpClient> client = net::makeHttpClient(clock, {});
};

TEST_F(ServicesTest, ParcelWithItsBuildingsFromTheStoredQueries) {
  LoopbackServer server([](const ServedRequest& r) {
    const std::string q = r.queryValue("STOREDQUERY_ID");
    if (r.path == "/INSPIRE/wfsCP.aspx" && q == "GetParcel") return ServedReply{200, {}, kParcel};
    if (r.path == "/INSPIRE/wfsBU.aspx" && q == "GetBuildingByParcel")
      return ServedReply{200, {}, kBuilding};
    // The reply for the building parts has status 200 but breaks off without closing its element.
    // Parts are an extra, so fetchParcel has to drop them and still return the parcel and the
    // building.
    return ServedReply{200, {}, "<FeatureCollection>not parsed"};  // building parts: ignored
  });
  const CadastreGml g = run(fetchParcel(*client, hostsOf(server), "9872023VH5797S", 25830));
  ASSERT_EQ(g.features.size(), 2u);
  EXPECT_EQ(g.features[0].kind, CadastralKind::Parcel);
  EXPECT_EQ(g.features[1].kind, CadastralKind::Building);
  EXPECT_EQ(g.features[1].floorsAbove, 2);
  const auto requests = server.requests();
  // Three requests arrive although only two gave features: parcel, buildings and building parts
  // are each asked for, with the same reference and coordinate system.
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.queryValue("service"), "wfs");
    EXPECT_EQ(r.queryValue("version"), "2.0.0");
    EXPECT_EQ(r.queryValue("request"), "GetFeature");
    EXPECT_EQ(r.queryValue("REFCAT"), "9872023VH5797S");
    EXPECT_EQ(r.queryValue("SRSNAME"), "urn:ogc:def:crs:EPSG::25830");
  }
}

TEST_F(ServicesTest, EveryFailureMessage) {
  LoopbackServer empty([](const ServedRequest&) {
    return ServedReply{200, {}, "<FeatureCollection/>"};
  });
  EXPECT_EQ(failure(fetchParcel(*client, hostsOf(empty), "0000000AA0000A", 25830)),
            "No hay ninguna parcela con la referencia 0000000AA0000A.");
  LoopbackServer down([](const ServedRequest&) { return ServedReply{503, {}, "busy"}; });
  EXPECT_EQ(failure(fetchParcel(*client, hostsOf(down), "9872023VH5797S", 25830)),
            "El Catastro ha respondido con un error (503). Inténtelo más tarde.");
  // The refusal comes with status 200, so it has to be found in the body. The ExceptionText is
  // passed on to the user unchanged.
  LoopbackServer refusing([](const ServedRequest&) {
    return ServedReply{200,
                       {},
                       "<ExceptionReport><Exception><ExceptionText>Referencia mal formada"
                       "</ExceptionText></Exception></ExceptionReport>"};
  });
  EXPECT_EQ(failure(fetchParcel(*client, hostsOf(refusing), "9872023VH5797S", 25830)),
            "El servicio del Catastro ha respondido con un error: Referencia mal formada");
  int port;
  {
    // The server lives only inside this block, to obtain a port that was free a moment ago. Once
    // it is destroyed nothing listens there, and the connection is refused at once instead of
    // timing out.
    LoopbackServer gone([](const ServedRequest&) { return ServedReply{}; });
    port = gone.port();
  }
  const ServiceHosts closed{"http://127.0.0.1:" + std::to_string(port), ""};
  EXPECT_EQ(failure(fetchParcel(*client, closed, "9872023VH5797S", 25830)),
            "No se puede conectar con el Catastro (no se ha podido conectar con 127.0.0.1). "
            "Compruebe la conexión a internet.");
  // A host off the allow-list is never asked.
  auto strict = net::makeHttpClient(clock, {});
  // Default hosts are the real addresses. The client's allow-list does not hold them, so the
  // request must end with the "no está permitida" message before any connection is made.
  const ServiceHosts real;
  EXPECT_NE(failure(fetchParcel(*strict, real, "9872023VH5797S", 25830)).find("no está permitida"),
            std::string::npos);
}

TEST_F(ServicesTest, ParcelAtAPointAndTheZoneOfAReference) {
  LoopbackServer server([](const ServedRequest& r) {
    if (r.path.ends_with("Consulta_RCCOOR")) {
      // The point {1, 1} selects the empty answer. Its des element has no text, so the reason must
      // come from the program's own message and not from the service.
      if (r.queryValue("Coordenada_X") == "1.00")
        return ServedReply{200,
                           {},
                           "<consulta_coordenadas><control><cuerr>1</cuerr></control>"
                           "<lerr><err><des></des></err></lerr></consulta_coordenadas>"};
      return ServedReply{200,
                         {},
                         "<consulta_coordenadas><coordenadas><coord><pc><pc1>9872023</pc1>"
                         "<pc2>VH5797S</pc2></pc><ldt>CL MAYOR 1 MADRID</ldt></coord></coordenadas>"
                         "</consulta_coordenadas>"};
    }
    // The position is latitude then longitude, as EPSG:4258 orders them. Longitude -15.4 lies
    // between -18 and -12 degrees, which is zone 28, and for the Canary Islands the expected code
    // is 32628 rather than one of the 258xx codes.
    return ServedReply{200, {}, R"(<FeatureCollection><member><CadastralParcel><referencePoint>
      <Point><pos>28.1 -15.4</pos></Point></referencePoint></CadastralParcel></member></FeatureCollection>)"};
  });
  // The third decimal is there to show the rounding: 440000.126 is sent as 440000.13.
  const ParcelAtPoint at =
      run(fetchParcelAt(*client, hostsOf(server), 25830, {440000.126, 4470000}));
  EXPECT_EQ(at.refcat, "9872023VH5797S");
  EXPECT_EQ(at.address, "CL MAYOR 1 MADRID");
  EXPECT_EQ(server.requests().back().queryValue("Coordenada_X"), "440000.13");
  EXPECT_EQ(server.requests().back().queryValue("SRS"), "EPSG:25830");
  const ParcelAtPoint none = run(fetchParcelAt(*client, hostsOf(server), 25830, {1, 1}));
  EXPECT_FALSE(none.refcat);
  EXPECT_EQ(none.reason, "No hay ninguna parcela catastral en ese punto.");
  EXPECT_EQ(run(fetchParcelZone(*client, hostsOf(server), "9872023VH5797S")), 32628);
  EXPECT_EQ(server.requests().back().queryValue("SRSNAME"), "urn:ogc:def:crs:EPSG::4258");
}

TEST(MapServiceTest, GetMapRequestAndReplies) {
  // Each value exercises one rule of the request: the address already ends in "&", so no separator
  // is added; the space in the layer name becomes %20; and the 441000.556 passed below is rounded
  // to 441000.56 in the BBOX.
  const MapService png{"x", "https://example.org/wms?map=a&", "capa 1", "image/png", "©", "wms"};
  EXPECT_EQ(getMapUrl(png, 25830, {440000, 4470000, 441000.556, 4470500}, 2048, 1024),
            "https://example.org/wms?map=a&SERVICE=WMS&VERSION=1.3.0&REQUEST=GetMap&LAYERS=capa%201"
            "&STYLES=&CRS=EPSG%3A25830&BBOX=440000.00,4470000.00,441000.56,4470500.00&WIDTH=2048"
            "&HEIGHT=1024&FORMAT=image%2Fpng&TRANSPARENT=FALSE");
  // The kind of image is decided by the first bytes of the body. No content type is passed in, so
  // a wrong header from a service cannot matter here.
  EXPECT_EQ(mapImageOf("\xFF\xD8\xFF\xE0rest").extension, "jpg");
  EXPECT_EQ(mapImageOf("\x89PNG\r\n").extension, "png");
  // Returns an empty string when the body is accepted as an image, which differs from the expected
  // messages and so fails the comparison.
  auto refusal = [](const std::string& body) {
    try {
      mapImageOf(body);
    } catch (const DocumentError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(refusal("<ServiceExceptionReport><ServiceException code=\"InvalidCRS\"><![CDATA[CRS no "
                    "soportado]]></ServiceException></ServiceExceptionReport>"),
            "El servicio no ha devuelto una imagen: CRS no soportado.");
  // A web page in place of an image is reduced to its text: tags are removed, and runs of spaces
  // and line breaks become one space.
  EXPECT_EQ(refusal("<html><body>  Servicio   en\n mantenimiento </body></html>"),
            "El servicio no ha devuelto una imagen: Servicio en mantenimiento.");
  EXPECT_EQ(refusal(""), "El servicio no ha devuelto una imagen: respuesta vacía.");
}

}  // namespace
}  // namespace tessaro::geodata
