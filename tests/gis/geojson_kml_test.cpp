/*
 * Feeds literal GeoJSON and KML texts to the readers and checks the features, properties and
 * coordinate system that come out, then sends the same sample features through both writers and
 * reads the result back. Where GDAL's tools are installed, ogrinfo also has to understand the
 * written files, and a KML file made by ogr2ogr is read. Without the tools a test skips from that
 * point on, so in the writer tests the checks placed before it still count.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gis_tools.h"
#include "tessaro/gis/geojson.h"
#include "tessaro/gis/kml.h"

namespace tessaro::gis {
namespace {

using testing::TempDir;

// A text without the member means WGS 84 in longitude and latitude, the format's default, and
// CRS84 names the same system, so both give 4326. The other two cases take the number from the
// long and the short way of writing an EPSG code.
TEST(GeoJsonRead, SystemFromTheCrsMember) {
  struct Case {
    const char* crs;
    int epsg;
  } cases[] = {
      {"", 4326},
      {R"(,"crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:OGC:1.3:CRS84"}})", 4326},
      {R"(,"crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:EPSG::25830"}})", 25830},
      {R"(,"crs":{"type":"name","properties":{"name":"EPSG:32719"}})", 32719},
  };
  for (const auto& c : cases) {
    // Each non-empty crs begins with a comma, so it can be placed between the coordinates and the
    // closing brace.
    const std::string text = std::string(R"({"type":"Point","coordinates":[1,2])") + c.crs + "}";
    EXPECT_EQ(readGeoJson(text, "x").epsg, c.epsg) << c.crs;
  }
}

TEST(GeoJsonRead, FeaturesGeometriesAndProperties) {
  // The text starts with a UTF-8 byte order mark, which the reader has to skip before parsing.
  const std::string text =
      "\xEF\xBB\xBF"
      R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"b":true,"n":2.5,"s":"x","z":null,"o":{"k":[1]}},
     "geometry":{"type":"GeometryCollection","geometries":[
       {"type":"Point","coordinates":[1,2,3]},
       {"type":"Polygon","coordinates":[[[0,0],[4,0],[4,4],[4,4],[0,0]]]}]}}]})";
  const FileSet s = readGeoJson(text, "x");
  // One GeoJSON feature holding a collection of a point and a polygon becomes two features, as
  // each one has a single kind.
  ASSERT_EQ(s.features.size(), 2u);
  EXPECT_EQ(s.features[0].kind, FeatureKind::Point);
  EXPECT_EQ(s.features[0].parts[0][0], (GisPoint{1, 2, 3}));
  EXPECT_EQ(s.features[1].kind, FeatureKind::Polygon);
  EXPECT_EQ(s.features[1].parts[0].size(), 3u);  // repeats and the closing point removed
  const ObjectData& p = s.features[0].props;
  // The null property keeps its entry with an empty value instead of being left out, so the count
  // is five. The entries are in the order of the text, which the indexes below rely on.
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(p[0].second, DataValue(true));
  EXPECT_EQ(p[3].second, DataValue(std::monostate{}));
  // A nested object has no value type of its own and is kept as its JSON text.
  EXPECT_EQ(p[4].second, DataValue(std::string(R"({"k":[1]})")));
}

// Three different refusals: valid JSON that is not an object, text that is not JSON, and a
// well-formed collection with nothing in it.
TEST(GeoJsonRead, Refusals) {
  EXPECT_THROW(readGeoJson("[1,2]", "x"), GisError);
  EXPECT_THROW(readGeoJson("{nope", "x"), GisError);
  EXPECT_THROW(readGeoJson(R"({"type":"FeatureCollection","features":[]})", "x"), GisError);
}

// The polygon's outer ring and its hole are both open and both counter-clockwise, so a writer has
// to close them and reverse the hole. The line carries heights, and the last feature has two parts
// and an empty "capa" to bring out the handling of multiple points and of a missing layer name.
std::vector<Feature> sampleFeatures() {
  return {
      Feature{FeatureKind::Polygon,
              {{{-3.70, 40.41}, {-3.69, 40.41}, {-3.69, 40.42}, {-3.70, 40.42}},
               {{-3.698, 40.412}, {-3.696, 40.412}, {-3.696, 40.414}}},
              {{"capa", std::string("PARCELAS")}, {"nombre", std::string("Huerta")}}},
      Feature{FeatureKind::Line,
              {{{-3.7, 40.4, 650.5}, {-3.6, 40.5, 651}}},
              {{"capa", std::string("CAMINOS")}, {"ancho", 4.0}}},
      Feature{FeatureKind::Point,
              {{{-3.65, 40.45}}, {{-3.64, 40.46}}},
              {{"capa", std::string("")}, {"texto", std::string("Fuente")}}},
  };
}

TEST(GeoJsonWrite, ReadBackByUsAndByGdal) {
  const std::string text = writeGeoJson("plano", sampleFeatures());
  const FileSet back = readGeoJson(text, "plano");
  ASSERT_EQ(back.features.size(), 3u);
  EXPECT_EQ(back.features[0].parts.size(), 2u);
  EXPECT_EQ(back.features[1].parts[0][0], (GisPoint{-3.7, 40.4, 650.5}));
  // The raw JSON is examined as well, because the reader removes closing points and its result
  // could not show whether the rings were written closed.
  const nlohmann::json j = nlohmann::json::parse(text);
  EXPECT_EQ(j["features"][0]["geometry"]["type"], "Polygon");
  EXPECT_EQ(j["features"][2]["geometry"]["type"], "MultiPoint");
  // The outer ring counter-clockwise, the hole clockwise, both closed.
  const auto& rings = j["features"][0]["geometry"]["coordinates"];
  EXPECT_EQ(rings[0].front(), rings[0].back());
  Part outer, hole;
  for (const auto& p : rings[0]) outer.push_back({p[0], p[1]});
  for (const auto& p : rings[1]) hole.push_back({p[0], p[1]});
  // The area is signed, positive for counter-clockwise rings, so its sign tells the direction in
  // which each ring was written.
  EXPECT_GT(ringArea(outer), 0);
  EXPECT_LT(ringArea(hole), 0);

  if (!testing::haveGdal()) GTEST_SKIP() << "no GDAL tools";
  TempDir dir("geojson");
  testing::writeFile(dir / "plano.geojson", text);
  auto info = testing::run("ogrinfo -al '" + (dir / "plano.geojson").string() + "'");
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("Feature Count: 3"), std::string::npos) << *info;
  EXPECT_NE(info->find("nombre (String) = Huerta"), std::string::npos) << *info;
  EXPECT_NE(info->find("ancho (Real) = 4"), std::string::npos) << *info;
}

TEST(KmlRead, FoldersExtendedDataAndGeometries) {
  // The text gathers the cases a reader can trip over: a placemark inside an XML comment, nested
  // folders, an escaped ampersand, a CDATA section, both forms of extended data and a line break
  // within the coordinates.
  const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<kml xmlns="http://www.opengis.net/kml/2.2"><Document><!-- <Placemark>no</Placemark> -->
 <Folder><name>Obra</name><Folder><name>Lindes</name>
  <Placemark><name>Parcela &amp; huerto</name><description><![CDATA[<b>norte</b>]]></description>
   <ExtendedData><Data name="ref"><value>12A</value></Data>
    <SchemaData><SimpleData name="uso">agrario</SimpleData></SchemaData></ExtendedData>
   <MultiGeometry>
    <Polygon><outerBoundaryIs><LinearRing><coordinates>-3.7,40.4 -3.6,40.4 -3.6,40.5 -3.7,40.4
    </coordinates></LinearRing></outerBoundaryIs></Polygon>
    <Point><coordinates>-3.65,40.45,12</coordinates></Point>
   </MultiGeometry></Placemark>
 </Folder></Folder>
 <Placemark><LinearRing><coordinates>0,0 1,0 1,1</coordinates></LinearRing></Placemark>
</Document></kml>)";
  const FileSet s = readKml(text, "k");
  EXPECT_EQ(s.epsg, 4326);
  // The first placemark's two geometries become a feature each, the point ahead of the polygon
  // although it comes second in the text, and the ring placed directly in the document is the
  // third. The commented-out placemark does not count.
  ASSERT_EQ(s.features.size(), 3u);
  EXPECT_EQ(s.features[0].kind, FeatureKind::Point);
  EXPECT_EQ(s.features[0].parts[0][0], (GisPoint{-3.65, 40.45, 12}));
  EXPECT_EQ(s.features[1].kind, FeatureKind::Polygon);
  EXPECT_EQ(s.features[1].parts[0].size(), 3u);
  const ObjectData& p = s.features[0].props;
  EXPECT_EQ(*findProp(p, "name"), DataValue(std::string("Parcela & huerto")));
  EXPECT_EQ(*findProp(p, "description"), DataValue(std::string("<b>norte</b>")));
  // The names of nested folders are joined from the outermost inwards.
  EXPECT_EQ(*findProp(p, "folder"), DataValue(std::string("Obra / Lindes")));
  EXPECT_EQ(*findProp(p, "ref"), DataValue(std::string("12A")));
  EXPECT_EQ(*findProp(p, "uso"), DataValue(std::string("agrario")));
  // A ring outside any polygon is a line.
  EXPECT_EQ(s.features[2].kind, FeatureKind::Line);
  // Refused for two reasons: a root element that is not KML, and a KML document without any
  // placemark.
  EXPECT_THROW(readKml("<html/>", "k"), GisError);
  EXPECT_THROW(readKml("<kml><Document/></kml>", "k"), GisError);
}

TEST(KmlWrite, ReadBackByUsAndByGdal) {
  const std::string text = writeKml("plano", sampleFeatures());
  const FileSet back = readKml(text, "plano");
  ASSERT_EQ(back.features.size(), 3u);
  // The writer turns "capa" into the folder and "nombre" into the placemark's name, so they come
  // back under the reader's own keys.
  EXPECT_EQ(*findProp(back.features[0].props, "folder"), DataValue(std::string("PARCELAS")));
  EXPECT_EQ(*findProp(back.features[0].props, "name"), DataValue(std::string("Huerta")));
  EXPECT_EQ(back.features[0].parts.size(), 2u);
  // An empty "capa" still gets a folder, with a fixed name standing for no layer.
  EXPECT_EQ(*findProp(back.features[2].props, "folder"), DataValue(std::string("Sin capa")));
  EXPECT_EQ(back.features[2].parts.size(), 2u);

  if (!testing::haveGdal()) GTEST_SKIP() << "no GDAL tools";
  TempDir dir("kml");
  testing::writeFile(dir / "plano.kml", text);
  auto info = testing::run("ogrinfo -al '" + (dir / "plano.kml").string() + "'");
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("Layer name: PARCELAS"), std::string::npos) << *info;
  EXPECT_NE(info->find("Name (String) = Huerta"), std::string::npos) << *info;
  EXPECT_NE(info->find("POLYGON ((-3.7 40.41,"), std::string::npos) << *info;
  EXPECT_NE(info->find("LINESTRING Z (-3.7 40.4 650.5,-3.6 40.5 651)"), std::string::npos) << *info;
}

TEST(KmlRead, GdalWrittenGivesTheSameGeometry) {
  if (!testing::haveGdal()) GTEST_SKIP() << "no GDAL tools";
  TempDir dir("kml_gdal");
  testing::writeFile(dir / "in.geojson", R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"Name":"Era"},"geometry":{"type":"Polygon",
     "coordinates":[[[-3.7,40.4],[-3.6,40.4],[-3.6,40.5],[-3.7,40.4]]]}}]})");
  // ogr2ogr takes the destination before the source.
  ASSERT_TRUE(testing::run("ogr2ogr -f KML '" + (dir / "out.kml").string() + "' '" +
                           (dir / "in.geojson").string() + "'"));
  const FileSet s = readKml(testing::readFile(dir / "out.kml"), "out");
  ASSERT_EQ(s.features.size(), 1u);
  EXPECT_EQ(s.features[0].kind, FeatureKind::Polygon);
  // The ring went in with four positions and comes back with three, as the reader drops the
  // closing one.
  EXPECT_EQ(s.features[0].parts[0], (Part{{-3.7, 40.4}, {-3.6, 40.4}, {-3.6, 40.5}}));
  EXPECT_EQ(*findProp(s.features[0].props, "name"), DataValue(std::string("Era")));
}

}  // namespace
}  // namespace tessaro::gis
