/*
 * Tests the attribute table, the projection text and the geometry of shapefiles, first in memory
 * and then by exchanging whole files with GDAL in both directions. Files written here go through
 * writeSet into a temporary folder, where ogr2ogr converts them to GeoJSON for comparison. The
 * project's own reader takes the bytes of the separate files in a ShapefileParts instead of a
 * path. The round trips need GDAL's tools and are skipped without them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gis_tools.h"
#include "tessaro/gis/shapefile.h"

namespace tessaro::gis {
namespace {

using testing::TempDir;

// The files of a set go into one folder under the names they were given, because GDAL finds the
// .dbf and .prj by the base name of the .shp.
void writeSet(const TempDir& dir, const std::vector<zip::Entry>& entries) {
  for (const auto& e : entries) testing::writeFile(dir / e.name, e.bytes);
}

// What GDAL reads from a file, as GeoJSON.
nlohmann::json gdalFeatures(const std::filesystem::path& file) {
  // /vsistdout/ is GDAL's name for standard output, so the GeoJSON comes back through the pipe
  // without another file.
  auto out = testing::run("ogr2ogr -f GeoJSON /vsistdout/ '" + file.string() + "'");
  if (!out) return {};
  // Parsing with exceptions turned off gives a discarded value for bad text, and a failed command
  // gives null above. Neither is an object, so callers check is_object before looking inside.
  return nlohmann::json::parse(*out, nullptr, false);
}

// Names are cut to the ten characters a DBF field has room for, so "Superficie útil" ends before
// its space. Other characters become underscores, one for each character and not for each byte:
// the euro sign takes three bytes in UTF-8 and gives a single "_". An empty key gets a fixed name.
TEST(DbfFieldNames, WithoutAccentsUpperCaseTenCharacters) {
  struct Case {
    const char* key;
    const char* name;
  } cases[] = {{"Superficie útil", "SUPERFICIE"},
               {"año", "ANO"},
               {"capa", "CAPA"},
               {"", "CAMPO"},
               {"x-y z", "X_Y_Z"},
               {"€", "_"}};
  for (const auto& c : cases) EXPECT_EQ(dbfFieldName(c.key), c.name) << c.key;
}

TEST(DbfTest, TypesAndValuesReadBack) {
  ObjectData a{{"nombre", std::string("Peñalara")}, {"area", 12.25}, {"ok", true}};
  // The second record has no value for "ok", so the column's type has to come from the first.
  ObjectData b{{"nombre", std::string("Sol")}, {"area", 3.0}, {"ok", std::monostate{}}};
  const std::string bytes = writeDbf({&a, &b});
  // A DBF file opens with its version byte, 3 for a plain table without memo fields, and closes
  // with the end-of-file mark 0x1A.
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x1A);
  const DbfRecords r = readDbf(bytes, std::string("UTF-8"));
  ASSERT_EQ(r.records.size(), 2u);
  EXPECT_EQ(r.records[0][0],
            (std::pair<std::string, DataValue>{"NOMBRE", std::string("Peñalara")}));
  EXPECT_EQ(r.records[0][1].second, DataValue(12.25));
  EXPECT_EQ(r.records[0][2].second, DataValue(true));
  // A missing logical value must come back as empty and not as false.
  EXPECT_EQ(r.records[1][2].second, DataValue(std::monostate{}));
}

TEST(DbfTest, RepeatedNamesAreMadeUnique) {
  ObjectData a{{"Superficie útil", 1.0}, {"Superficie total", 2.0}, {"superficie", 3.0}};
  const DbfRecords r = readDbf(writeDbf({&a}), std::nullopt);
  ASSERT_EQ(r.records.size(), 1u);
  // All three keys shorten to SUPERFICIE. The first keeps the name, and the later ones give up
  // their last letter for a number, which keeps them at ten characters.
  EXPECT_EQ(r.records[0][0].first, "SUPERFICIE");
  EXPECT_EQ(r.records[0][1].first, "SUPERFICI1");
  EXPECT_EQ(r.records[0][2].first, "SUPERFICI2");
}

TEST(PrjTest, SystemsOfWellKnownTexts) {
  EXPECT_EQ(epsgFromPrj(*prjOfEpsg(25830)), 25830);
  EXPECT_EQ(epsgFromPrj(*prjOfEpsg(32719)), 32719);
  EXPECT_EQ(epsgFromPrj(*prjOfEpsg(31983)), 31983);
  EXPECT_EQ(epsgFromPrj("GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\"]]"), 4326);
  // The number is worked out from the name: southern UTM zones on WGS 84 count from 32700, so zone
  // 19S is 32719.
  EXPECT_EQ(epsgFromPrj("PROJCS[\"WGS 84 / UTM zone 19S\",GEOGCS[\"WGS 84\"]]"), 32719);
  // An unrecognized projection gives no system, even though the text names its datum.
  EXPECT_EQ(epsgFromPrj("PROJCS[\"ED50 / Lambert\",GEOGCS[\"ED50\"]]"), std::nullopt);
  EXPECT_EQ(prjOfEpsg(4326), std::nullopt);
}

// Written by us, read by GDAL: the same features and attributes.
TEST(ShapefileRoundTrip, OursReadByGdal) {
  if (!testing::haveGdal()) GTEST_SKIP() << "no GDAL tools";
  TempDir dir("shp_ours");
  // A square with a square hole, and a triangle.
  Feature parcel{FeatureKind::Polygon,
                 {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{2, 2}, {4, 2}, {4, 4}, {2, 4}}},
                 {{"capa", std::string("PARCELAS")},
                  {"Superficie útil", 96.5},
                  {"nota", std::string("año 2024")}}};
  Feature other{FeatureKind::Polygon,
                {{{20, 0}, {30, 0}, {25, 5}}},
                {{"capa", std::string("PARCELAS")}, {"Superficie útil", 25.0}}};
  // The rings are passed in open and the second feature has no "nota", so the writer has to close
  // the rings and fill a column that one record lacks.
  writeSet(dir, writeShapefile("plano_poligonos", FeatureKind::Polygon, {parcel, other}, 25830));
  const nlohmann::json j = gdalFeatures(dir / "plano_poligonos.shp");
  ASSERT_TRUE(j.is_object()) << "ogr2ogr failed";
  ASSERT_EQ(j["features"].size(), 2u);
  const auto& f0 = j["features"][0];
  EXPECT_EQ(f0["properties"]["CAPA"], "PARCELAS");
  EXPECT_EQ(f0["properties"]["SUPERFICIE"], 96.5);
  EXPECT_EQ(f0["properties"]["NOTA"], "año 2024");
  EXPECT_EQ(f0["geometry"]["type"], "Polygon");
  ASSERT_EQ(f0["geometry"]["coordinates"].size(), 2u);  // outer ring and hole
  // Four corners plus the closing point, which GeoJSON repeats.
  EXPECT_EQ(f0["geometry"]["coordinates"][0].size(), 5u);
  // The absent attribute reaches GDAL as null, not as an empty text.
  EXPECT_TRUE(j["features"][1]["properties"]["NOTA"].is_null());
  // The .prj names ETRS89 UTM zone 30 as GDAL understands it.
  auto info = testing::run("ogrinfo -so -al '" + (dir / "plano_poligonos.shp").string() + "'");
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("ETRS89"), std::string::npos) << *info;
  EXPECT_NE(info->find("Feature Count: 2"), std::string::npos);
}

TEST(ShapefileRoundTrip, PointsWithHeightsAndMultipoints) {
  if (!testing::haveGdal()) GTEST_SKIP() << "no GDAL tools";
  TempDir dir("shp_points");
  // The first feature has a single point and the second has two. A shapefile holds one type of
  // shape throughout, so both are written as multipoints, and the single point is expected as a
  // MultiPoint below.
  Feature a{FeatureKind::Point, {{{1, 2, 3.5}}}, {{"texto", std::string("P1")}}};
  Feature b{FeatureKind::Point, {{{4, 5, 0}}, {{6, 7, 1}}}, {{"texto", std::string("P2")}}};
  writeSet(dir, writeShapefile("p", FeatureKind::Point, {a, b}, std::nullopt));
  const nlohmann::json j = gdalFeatures(dir / "p.shp");
  ASSERT_TRUE(j.is_object());
  ASSERT_EQ(j["features"].size(), 2u);
  EXPECT_EQ(j["features"][0]["geometry"]["type"], "MultiPoint");
  EXPECT_EQ(j["features"][0]["geometry"]["coordinates"][0], nlohmann::json({1.0, 2.0, 3.5}));
  EXPECT_EQ(j["features"][1]["geometry"]["coordinates"].size(), 2u);
  // And our own reader takes it back.
  ShapefileParts parts{testing::readFile(dir / "p.shp"), testing::readFile(dir / "p.dbf"),
                       std::nullopt, std::string("UTF-8")};
  const FileSet set = readShapefile(parts, "p");
  ASSERT_EQ(set.features.size(), 2u);
  EXPECT_EQ(set.features[0].parts[0][0], (GisPoint{1, 2, 3.5}));
  // No system was given when writing and no .prj is passed to the reader, so the system stays
  // unset.
  EXPECT_FALSE(set.epsg);
}

// Written by GDAL in Windows-1252 without a .cpg, with an ETRS89 zone 30 .prj: read back with
// the same geometry, accents and system.
TEST(ShapefileRoundTrip, GdalWrittenInWindows1252) {
  if (!testing::haveGdal()) GTEST_SKIP() << "no GDAL tools";
  TempDir dir("shp_gdal");
  testing::writeFile(dir / "in.geojson", R"({"type":"FeatureCollection","features":[
    {"type":"Feature","properties":{"nombre":"Camino de la Peña","ancho":4.5},
     "geometry":{"type":"LineString","coordinates":[[440000.5,4470000.25],[440100,4470050]]}},
    {"type":"Feature","properties":{"nombre":"Sendero","ancho":1.25},
     "geometry":{"type":"MultiLineString","coordinates":[[[0,0],[1,1]],[[2,2],[3,3],[3,3]]]}}]})");
  // -a_srs labels the output with the system without converting coordinates, so the metre values
  // in the GeoJSON arrive unchanged.
  ASSERT_TRUE(testing::run("ogr2ogr -f 'ESRI Shapefile' -a_srs EPSG:25830 -lco ENCODING=CP1252 '" +
                           (dir / "out.shp").string() + "' '" + (dir / "in.geojson").string() +
                           "'"));
  // With this file gone and no encoding passed in the parts below, the "ñ" of "Peña" comes out
  // right only if the reader settles on Windows-1252 by itself.
  std::filesystem::remove(dir / "out.cpg");
  ShapefileParts parts{testing::readFile(dir / "out.shp"), testing::readFile(dir / "out.dbf"),
                       testing::readFile(dir / "out.prj"), std::nullopt};
  const FileSet set = readShapefile(parts, "out");
  EXPECT_EQ(set.epsg, 25830);
  ASSERT_EQ(set.features.size(), 2u);
  EXPECT_EQ(set.features[0].kind, FeatureKind::Line);
  EXPECT_EQ(set.features[0].parts[0][0], (GisPoint{440000.5, 4470000.25}));
  EXPECT_EQ(*findProp(set.features[0].props, "nombre"),
            DataValue(std::string("Camino de la Peña")));
  EXPECT_EQ(*findProp(set.features[1].props, "ancho"), DataValue(1.25));
  // A MultiLineString stays one feature with a part for each of its lines.
  ASSERT_EQ(set.features[1].parts.size(), 2u);
  EXPECT_EQ(set.features[1].parts[1].size(), 2u);  // the repeated point is dropped
}

TEST(ShapefileRead, NotAShapefile) {
  // A shapefile's header is 100 bytes long. The first input is one byte short of it, and the
  // second is long enough but has only zeros where the file code belongs.
  EXPECT_THROW(readShapefile({std::string(99, '\0')}, "x"), GisError);
  std::string bad(100, '\0');
  EXPECT_THROW(readShapefile({bad}, "x"), GisError);
}

}  // namespace
}  // namespace tessaro::gis
