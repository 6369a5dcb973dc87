// ESRI shapefiles: the .shp geometry, the .dbf attributes (dBASE, with its code page), the
// .prj system; read into features and written from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/gis/feature.h"
#include "tessaro/zip/zip.h"

namespace tessaro::gis {

// The parts of one shapefile set (absent parts are nullopt).
struct ShapefileParts {
  std::string shp;
  std::optional<std::string> dbf, prj, cpg;
};

// Throws GisError "El archivo .shp no es un shapefile." when the .shp is not one.
FileSet readShapefile(const ShapefileParts& parts, std::string name);

// The EPSG code a .prj names: a UTM PROJCS (ETRS89, SIRGAS 2000 or WGS84 zones), 4326 for a
// GEOGCS alone; none otherwise.
std::optional<int> epsgFromPrj(std::string_view wkt);
// The ESRI WKT of a known UTM code (none for other codes).
std::optional<std::string> prjOfEpsg(int epsg);

// The dBASE attributes: one record per feature, fields for every key in order of first
// appearance (names without accents, upper case, 10 characters, unique).
std::string writeDbf(const std::vector<const ObjectData*>& records);
// The DBF field name of a property key ("Superficie útil" → "SUPERFICIE").
std::string dbfFieldName(std::string_view key);
struct DbfRecords {
  std::vector<ObjectData> records;
};
// Text fields as UTF-8 or Windows-1252 as the .cpg says, or guessed from the first 200
// records when it says neither.
DbfRecords readDbf(std::string_view bytes, const std::optional<std::string>& cpg);

// The files of one geometry class written as "{base}.shp", ".shx", ".dbf", ".cpg" and, for a
// known UTM code, ".prj". Every feature must be of `kind`.
std::vector<zip::Entry> writeShapefile(const std::string& base, FeatureKind kind,
                                       const std::vector<Feature>& features,
                                       std::optional<int> epsg);

}  // namespace tessaro::gis
