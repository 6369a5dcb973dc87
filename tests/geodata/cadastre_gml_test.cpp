/*
 * Checks the reading and writing of cadastral GML and the geometry and coordinate helpers around
 * it. A GML text becomes a list of features with references, areas and polygons, and unusable
 * input ends in a DocumentError whose message is sometimes compared too. In the other direction,
 * loose rings are nested into polygons, checked, written as parcels and passed back through the
 * reader. The last test covers conversion between coordinate systems and the choice of UTM zone.
 */
#include <gtest/gtest.h>

#include "tessaro/core/document_error.h"
#include "tessaro/geodata/cadastre_gml.h"
#include "tessaro/geodata/coordinates.h"
#include "tessaro/geodata/parcel_gml.h"

namespace tessaro::geodata {
namespace {

// The shape of the cadastre's GetParcel reply.
std::string parcelReply(int epsg) {
  // The raw string is cut in two around the EPSG code, the one part that varies. The outer ring is
  // a 40 by 30 rectangle and the hole a triangle with legs of 2, both closed by repeating the
  // first point.
  return R"(<?xml version="1.0" encoding="utf-8"?>
<FeatureCollection xmlns="http://www.opengis.net/wfs/2.0" xmlns:gml="http://www.opengis.net/gml/3.2"
 xmlns:cp="http://inspire.ec.europa.eu/schemas/cp/4.0" xmlns:base="http://inspire.ec.europa.eu/schemas/base/3.3">
 <member><cp:CadastralParcel gml:id="ES.SDGC.CP.9872023VH5797S">
  <cp:areaValue uom="m2">1234</cp:areaValue>
  <cp:geometry><gml:MultiSurface gml:id="MultiSurface_ES.SDGC.CP.9872023VH5797S" srsName="http://www.opengis.net/def/crs/EPSG/0/)" +
         std::to_string(epsg) + R"(">
   <gml:surfaceMember><gml:Surface gml:id="Surface_1"><gml:patches><gml:PolygonPatch>
    <gml:exterior><gml:LinearRing><gml:posList srsDimension="2" count="5">440000 4470000 440040 4470000 440040 4470030 440000 4470030 440000 4470000</gml:posList></gml:LinearRing></gml:exterior>
    <gml:interior><gml:LinearRing><gml:posList srsDimension="2" count="4">440010 4470010 440012 4470010 440012 4470012 440010 4470010</gml:posList></gml:LinearRing></gml:interior>
   </gml:PolygonPatch></gml:patches></gml:Surface></gml:surfaceMember></gml:MultiSurface></cp:geometry>
  <cp:inspireId><base:Identifier><base:localId>9872023VH5797S</base:localId><base:namespace>ES.SDGC.CP</base:namespace></base:Identifier></cp:inspireId>
  <cp:label>23</cp:label>
  <cp:nationalCadastralReference>9872023VH5797S</cp:nationalCadastralReference>
  <cp:referencePoint><gml:Point gml:id="p"><gml:pos>440020 4470015</gml:pos></gml:Point></cp:referencePoint>
 </cp:CadastralParcel></member></FeatureCollection>)";
}

TEST(CadastreGmlTest, ParcelWithAHole) {
  const CadastreGml g = readCadastreGml(parcelReply(25830));
  EXPECT_EQ(g.epsg, 25830);
  ASSERT_EQ(g.features.size(), 1u);
  const CadastralFeature& f = g.features[0];
  EXPECT_EQ(f.refcat, "9872023VH5797S");
  EXPECT_EQ(f.label, "23");
  // The area is the one declared in areaValue. It differs from the area of the rings, 40 x 30 - 2
  // = 1198, which polygonArea computes below.
  EXPECT_EQ(f.area, 1234);
  ASSERT_EQ(f.polygons.size(), 1u);
  EXPECT_EQ(f.polygons[0].outer.size(), 4u);  // the closing repeat removed
  EXPECT_EQ(f.polygons[0].holes.size(), 1u);
  EXPECT_EQ(f.refPoint, (Point2{440020, 4470015}));
  EXPECT_NEAR(polygonArea(f.polygons[0]), 1200 - 2, 1e-9);
}

TEST(CadastreGmlTest, DegreesAreRefusedAndRegcanIsRead) {
  // The message is checked as well as the type, so the exception is caught by hand; FAIL is
  // reached only when nothing is thrown.
  try {
    readCadastreGml(parcelReply(4258));
    FAIL();
  } catch (const DocumentError& e) {
    EXPECT_NE(std::string(e.what()).find("en grados (EPSG:4258)"), std::string::npos);
  }
  // 4083 is a projected system in metres, so the same reply is accepted.
  EXPECT_EQ(readCadastreGml(parcelReply(4083)).features.size(), 1u);
}

TEST(CadastreGmlTest, ServiceExceptionAndBadNumbers) {
  const std::string report = R"(<ows:ExceptionReport xmlns:ows="http://www.opengis.net/ows/1.1">
    <ows:Exception><ows:ExceptionText><![CDATA[La referencia no existe]]></ows:ExceptionText></ows:Exception>
    </ows:ExceptionReport>)";
  try {
    // The reply is well-formed XML but holds an error report instead of features. The reader puts
    // the service's own text, taken from the CDATA section, into its message.
    readCadastreGml(report);
    FAIL();
  } catch (const DocumentError& e) {
    EXPECT_EQ(std::string(e.what()),
              "El servicio del Catastro ha respondido con un error: La referencia no existe");
  }
  std::string bad = parcelReply(25830);
  // Only the second vertex of the outer ring is changed. Its digits before the "x" must not be
  // accepted as a shorter number.
  bad.replace(bad.find("440040 4470000"), 6, "4400x0");
  EXPECT_THROW(readCadastreGml(bad), DocumentError);
}

TEST(CadastreGmlTest, BuildingPartsAndFloors) {
  // This reply differs in shape from the parcel one: a single Surface, one pos element per vertex,
  // a URN as srsName and a ring that is not closed.
  const std::string text = R"(<wfs:FeatureCollection xmlns:wfs="http://www.opengis.net/wfs/2.0"
   xmlns:bu-ext2d="x" xmlns:gml="http://www.opengis.net/gml/3.2" xmlns:base="b">
   <wfs:member><bu-ext2d:BuildingPart gml:id="ES.SDGC.BU.9872023VH5797S_part1">
    <bu-ext2d:inspireId><base:Identifier><base:localId>9872023VH5797S_part1</base:localId></base:Identifier></bu-ext2d:inspireId>
    <bu-ext2d:geometry><gml:Surface srsName="urn:ogc:def:crs:EPSG::25830"><gml:patches><gml:PolygonPatch><gml:exterior><gml:LinearRing>
     <gml:pos>0 0</gml:pos><gml:pos>10 0</gml:pos><gml:pos>10 10</gml:pos></gml:LinearRing></gml:exterior></gml:PolygonPatch></gml:patches></gml:Surface></bu-ext2d:geometry>
    <bu-ext2d:numberOfFloorsAboveGround>3</bu-ext2d:numberOfFloorsAboveGround>
    <bu-ext2d:numberOfFloorsBelowGround>1</bu-ext2d:numberOfFloorsBelowGround>
   </bu-ext2d:BuildingPart></wfs:member></wfs:FeatureCollection>)";
  const CadastreGml g = readCadastreGml(text);
  ASSERT_EQ(g.features.size(), 1u);
  EXPECT_EQ(g.features[0].kind, CadastralKind::Part);
  // The local id ends in "_part1", which is cut off so that the part carries the reference of its
  // parcel.
  EXPECT_EQ(g.features[0].refcat, "9872023VH5797S");
  // Floors are written in Roman numerals, with those below ground after a minus sign. A count of
  // zero adds nothing, so 0 and 0 give an empty text.
  EXPECT_EQ(floorsText(g.features[0].floorsAbove, g.features[0].floorsBelow), "III -I");
  EXPECT_EQ(floorsText(4, 2), "IV -II");
  EXPECT_EQ(floorsText(0, 0), "");
}

TEST(CadastreGmlTest, InteriorPointAvoidsTheHole) {
  // The hole covers the centre of the square, (5, 5), which is the point returned for the plain
  // square below. Here another point has to be found.
  CadastralPolygon ring{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{4, 4}, {6, 4}, {6, 6}, {4, 6}}}};
  const Point2 p = interiorPoint(ring);
  EXPECT_FALSE(p.x > 4 && p.x < 6 && p.y > 4 && p.y < 6);
  CadastralPolygon plain{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}};
  EXPECT_EQ(interiorPoint(plain), (Point2{5, 5}));
}

TEST(ParcelGmlTest, NestingReferencesAndTheWrittenFile) {
  // The inner ring is listed first, so which ring is the hole must follow from containment and not
  // from order.
  const auto polys =
      nestRings({{{2, 2}, {4, 2}, {4, 4}, {2, 4}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].holes.size(), 1u);
  // The first and third sides are the two diagonals of the square and cross at (5, 5). The same
  // corners taken in order do not cross.
  EXPECT_TRUE(selfCrossing({{0, 0}, {10, 10}, {10, 0}, {0, 10}}));
  EXPECT_FALSE(selfCrossing({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  // Spaces and hyphens go, letters become capitals and only the first 14 characters stay, which
  // drops "0001WX". The next text has 13 characters and gives no reference.
  EXPECT_EQ(normaliseRefcat("9872023 vh-5797s 0001 WX"), "9872023VH5797S");
  EXPECT_EQ(normaliseRefcat("9872023VH5797"), std::nullopt);

  // With no value in the second field, the written id is built from the third one, as
  // ES.LOCAL.CP.1. The area comes out as 100 - 4 = 96.
  std::vector<ParcelOut> out{{polys[0], std::nullopt, "1"}};
  checkParcels(out);
  const std::string gml = writeParcelGml(out, 25830, "2024-06-11");
  EXPECT_NE(gml.find("gml:id=\"ES.LOCAL.CP.1\""), std::string::npos);
  EXPECT_NE(gml.find("<cp:areaValue uom=\"m2\">96</cp:areaValue>"), std::string::npos);
  EXPECT_NE(gml.find("2024-06-11T00:00:00"), std::string::npos);
  EXPECT_NE(gml.find("srsName=\"http://www.opengis.net/def/crs/EPSG/0/25830\""), std::string::npos);
  // The exterior ring clockwise, closed; the hole counter-clockwise.
  EXPECT_NE(gml.find("count=\"5\">0.00 10.00 10.00 10.00 10.00 0.00 0.00 0.00 0.00 10.00<"),
            std::string::npos)
      << gml;
  EXPECT_NE(gml.find("count=\"5\">2.00 2.00 4.00 2.00 4.00 4.00 2.00 4.00 2.00 2.00<"),
            std::string::npos);
  // Our own reader reads it back: one parcel with its hole.
  const CadastreGml back = readCadastreGml(gml);
  ASSERT_EQ(back.features.size(), 1u);
  EXPECT_EQ(back.features[0].polygons[0].holes.size(), 1u);

  out.push_back(out[0]);
  EXPECT_THROW(checkParcels(out), DocumentError);  // repeated id
  // The id ends up in gml:id, and an XML id cannot contain a space.
  EXPECT_THROW(checkParcels({{polys[0], std::nullopt, "a b"}}), DocumentError);
  EXPECT_THROW(checkParcels({}), DocumentError);
}

TEST(CoordinatesTest, UtmThroughProj) {
  // Madrid in ETRS89 UTM zone 30, against Krüger's series to the fourth order (computed by hand).
  const Point2 utm = convertPoint({-3.7037902, 40.4167754}, 4326, 25830);
  EXPECT_NEAR(utm.x, 440291.268, 0.01);
  EXPECT_NEAR(utm.y, 4474254.645, 0.01);
  const Point2 back = convertPoint(utm, 25830, 4258);
  EXPECT_NEAR(back.x, -3.7037902, 1e-8);
  EXPECT_NEAR(back.y, 40.4167754, 1e-8);
  // Same zone in two datums: the identity; another zone: through longitude and latitude.
  EXPECT_EQ(convertPoint({500000, 4000000}, 25830, 32630), (Point2{500000, 4000000}));
  // The central meridian of zone 29 is 9 degrees west, and the point lies about 5.3 degrees east
  // of it, so the easting goes far beyond the 500000 at the meridian.
  const Point2 z29 = convertPoint(utm, 25830, 25829);
  EXPECT_GT(z29.x, 900000);
  EXPECT_THROW(convertPoint({0, 0}, 25830, 2062), DocumentError);
  // Zones are 6 degrees wide, counted from 180 degrees west: (-3.7 + 180) / 6 is 29.4, so zone 30.
  // In the same way -70.6 gives zone 19, and its southern latitude selects the 327 series.
  EXPECT_EQ(zoneForPoint(-3.7, 40.4), 25830);
  EXPECT_EQ(zoneForPoint(-70.6, -33.4), 32719);
  // Longitude -15.4 falls in zone 28, for which the WGS 84 code is returned, while zones 29 and 31
  // below get ETRS89 codes.
  EXPECT_EQ(cadastreZone(-15.4, 28.1), 32628);
  EXPECT_EQ(cadastreZone(-7, 42), 25829);
  EXPECT_EQ(cadastreZone(2.1, 41.4), 25831);
}

}  // namespace
}  // namespace tessaro::geodata
