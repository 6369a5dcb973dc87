// Shapefile geometry (.shp and its index .shx) and the .prj of UTM zones.
#include "tessaro/gis/shapefile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "binary.h"
#include "tessaro/base/i18n.h"
#include "tessaro/gis/epsg.h"

namespace tessaro::gis {

TESSARO_TRANSLATIONS(gisShapefile, {{"El archivo .shp no es un shapefile.",
                                     "The .shp file is not a shapefile."}});

namespace {

using namespace binary;

// Covers the Z variants 11, 13, 15 and 18. The measured types 21, 23, 25 and 28 fall outside and
// are read as flat shapes.
bool hasZ(int type) {
  return type >= 11 && type <= 18;
}

// One record's content (after its 8-byte header) as a feature; none for empty records.
std::optional<Feature> shape(std::string_view c) {
  const int type = static_cast<int>(le32(c, 0));
  auto point = [&](std::size_t at) { return GisPoint{leDouble(c, at), leDouble(c, at + 8), {}}; };
  if (type == 1 || type == 11 || type == 21) {
    // A point needs 4 bytes of type and two doubles, 20 in all. Z adds 8 more, and a record too
    // short for it is still read without height.
    if (c.size() < 20) return std::nullopt;
    GisPoint p = point(4);
    if (type == 11 && c.size() >= 28) p.z = leDouble(c, 20);
    return Feature{FeatureKind::Point, {{p}}, {}};
  }
  if (type == 8 || type == 18 || type == 28) {
    const std::uint32_t n = le32(c, 36);
    // The count comes from the file, so it is widened before multiplying; in 32 bits a large n
    // could wrap round and pass the check.
    if (40 + std::size_t(n) * 16 > c.size()) return std::nullopt;
    Feature f{FeatureKind::Point, {}, {}};
    // Z values follow the points and a 16-byte range of minimum and maximum. With n = 3 the points
    // take bytes 40 to 87 and the heights start at 104.
    const std::size_t zAt = 40 + std::size_t(n) * 16 + 16;
    for (std::uint32_t i = 0; i < n; ++i) {
      GisPoint p = point(40 + std::size_t(i) * 16);
      if (hasZ(type) && zAt + (i + 1) * 8 <= c.size()) p.z = leDouble(c, zAt + i * 8);
      // One part per point, the same layout the other readers produce.
      f.parts.push_back({p});
    }
    return f;
  }
  const bool line = type == 3 || type == 13 || type == 23;
  const bool polygon = type == 5 || type == 15 || type == 25;
  // Null shapes and unsupported types end here and give no feature.
  if (!line && !polygon) return std::nullopt;
  const std::uint32_t parts = le32(c, 36), n = le32(c, 40);
  // The part start indexes lie between the 44 fixed bytes and the points. With 2 parts and 10
  // points, the points start at 52 and the Z values at 52 + 160 + 16 = 228.
  const std::size_t pointsAt = 44 + std::size_t(parts) * 4;
  if (pointsAt + std::size_t(n) * 16 > c.size()) return std::nullopt;
  const std::size_t zAt = pointsAt + std::size_t(n) * 16 + 16;
  // Heights are used for the whole record or not at all: if the Z array is cut short, the shape is
  // read flat.
  const bool z = hasZ(type) && zAt + std::size_t(n) * 8 <= c.size();
  Feature f{polygon ? FeatureKind::Polygon : FeatureKind::Line, {}, {}};
  for (std::uint32_t k = 0; k < parts; ++k) {
    const std::uint32_t from = le32(c, 44 + k * 4);
    // A part ends where the next one starts, and the last ends at n. Starts 0 and 5 with n = 9
    // give points 0 to 4 and 5 to 8.
    const std::uint32_t to = k + 1 < parts ? le32(c, 44 + (k + 1) * 4) : n;
    Part part;
    // The second test stops a start index larger than the point count from reading past the
    // points.
    for (std::uint32_t i = from; i < to && i < n; ++i) {
      GisPoint p = point(pointsAt + std::size_t(i) * 16);
      if (z) p.z = leDouble(c, zAt + std::size_t(i) * 8);
      part.push_back(p);
    }
    part = withoutRepeats(std::move(part), polygon);
    if (!part.empty()) f.parts.push_back(std::move(part));
  }
  if (f.parts.empty()) return std::nullopt;
  return f;
}

// Running extent of the points. It starts inverted, with infinite limits, so the first point sets
// every side and minX > maxX means that nothing was added. The initialisers read minX, so it has
// to stay declared first.
struct Box {
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX, minZ = 0, maxZ = 0;
  bool anyZ = false;
  void add(const GisPoint& p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
    // A missing height counts as 0, and anyZ turns true at the first point whether or not that
    // point has a z.
    const double z = p.z.value_or(0);
    if (!anyZ) {
      minZ = maxZ = z;
      anyZ = true;
    } else {
      minZ = std::min(minZ, z);
      maxZ = std::max(maxZ, z);
    }
  }
  void add(const Box& b) {
    // Skips an empty box, whose infinite corners would spoil the total. Otherwise adding two
    // opposite corners is enough to cover it.
    if (b.minX > b.maxX) return;
    add(GisPoint{b.minX, b.minY, b.minZ});
    add(GisPoint{b.maxX, b.maxY, b.maxZ});
  }
  void put(std::string& out) const {
    // An empty extent is written as zeros so that infinities never reach the file.
    const bool empty = minX > maxX;
    putLeDouble(out, empty ? 0 : minX);
    putLeDouble(out, empty ? 0 : minY);
    putLeDouble(out, empty ? 0 : maxX);
    putLeDouble(out, empty ? 0 : maxY);
  }
};

// The parts as written: polygon rings closed, holes counter-clockwise and outer rings
// clockwise.
std::vector<Part> writtenParts(const Feature& f) {
  if (f.kind != FeatureKind::Polygon) return f.parts;
  const std::vector<std::size_t> owner = ringOwners(f.parts);
  std::vector<Part> out;
  for (std::size_t i = 0; i < f.parts.size(); ++i) {
    Part r = f.parts[i];
    if (r.empty()) continue;
    // Ring order stays as in the feature; a hole is told apart only by its direction.
    const bool hole = owner[i] != i;
    // The direction is the reverse of the one GeoJSON and KML use. An outer ring with positive
    // area is turned round, and a hole with positive area is left as it is.
    if ((ringArea(r) > 0) != hole) std::reverse(r.begin(), r.end());
    r.push_back(r.front());
    out.push_back(std::move(r));
  }
  return out;
}

// Builds the 100-byte header shared by .shp and .shx. The parameter bytes is the size of the whole
// file, header included, and is stored in 16-bit words. The first fields are big-endian and those
// from the version 1000 onwards little-endian.
std::string header(int type, const Box& box, std::size_t bytes) {
  std::string h;
  putBe32(h, 9994);
  h.append(20, '\0');
  putBe32(h, static_cast<std::uint32_t>(bytes / 2));
  putLe32(h, 1000);
  putLe32(h, static_cast<std::uint32_t>(type));
  box.put(h);
  putLeDouble(h, box.anyZ ? box.minZ : 0);
  putLeDouble(h, box.anyZ ? box.maxZ : 0);
  // The range of measures is written as zero, since features carry none.
  putLeDouble(h, 0);
  putLeDouble(h, 0);
  return h;
}

}  // namespace

FileSet readShapefile(const ShapefileParts& parts, std::string name) {
  const std::string_view b = parts.shp;
  // The size test comes first so that the header fields read here and below lie inside the buffer.
  if (b.size() < 100 || be32(b, 0) != 9994)
    throw GisError(t("El archivo .shp no es un shapefile."));
  // Takes the smaller of the real and the declared size, so bytes after the declared end are
  // ignored and a truncated file is read as far as it goes.
  const std::size_t length = std::min<std::size_t>(b.size(), std::size_t(be32(b, 24)) * 2);
  FileSet set{std::move(name), {}, parts.prj ? epsgFromPrj(*parts.prj) : std::nullopt};
  DbfRecords dbf;
  if (parts.dbf) dbf = readDbf(*parts.dbf, parts.cpg);
  std::size_t index = 0;
  // index counts every record, including those that give no feature, because row i of the .dbf
  // belongs to record i. Counting only features would shift the attributes after the first empty
  // shape.
  for (std::size_t at = 100; at + 8 <= length; ++index) {
    const std::size_t size = std::size_t(be32(b, at + 4)) * 2;
    // A record that runs past the end stops the reading, and the features found so far are kept.
    if (at + 8 + size > length) break;
    std::optional<Feature> f = shape(b.substr(at + 8, size));
    if (f) {
      // Shapes beyond the last table row, or without a .dbf at all, simply have no properties.
      if (index < dbf.records.size()) f->props = dbf.records[index];
      set.features.push_back(std::move(*f));
    }
    at += 8 + size;
  }
  return set;
}

std::vector<zip::Entry> writeShapefile(const std::string& base, FeatureKind kind,
                                       const std::vector<Feature>& features,
                                       std::optional<int> epsg) {
  // A shapefile has one geometry type for all its records, so the whole list is examined before
  // anything is written. One feature with several points makes every record a multipoint, and one
  // height other than zero makes them all Z.
  bool z = false, multi = false;
  for (const Feature& f : features) {
    if (f.parts.size() != 1) multi = true;
    for (const Part& p : f.parts)
      for (const GisPoint& q : p)
        if (q.z && *q.z != 0) z = true;
  }
  int type;
  if (kind == FeatureKind::Point)
    type = multi ? (z ? 18 : 8) : (z ? 11 : 1);
  else if (kind == FeatureKind::Line)
    type = z ? 13 : 3;
  else
    type = z ? 15 : 5;

  std::string records, index;
  Box all;
  // Position of the next record in the .shp, starting just after the header.
  std::size_t offset = 100;
  for (std::size_t r = 0; r < features.size(); ++r) {
    const std::vector<Part> parts = writtenParts(features[r]);
    std::string c;
    putLe32(c, static_cast<std::uint32_t>(type));
    Box box;
    for (const Part& p : parts)
      for (const GisPoint& q : p) box.add(q);
    if (type == 1 || type == 11) {
      const GisPoint p = parts.empty() || parts[0].empty() ? GisPoint{} : parts[0][0];
      putLeDouble(c, p.x);
      putLeDouble(c, p.y);
      if (type == 11) {
        putLeDouble(c, p.z.value_or(0));
        // The Z point ends with a measure, written as 0.
        putLeDouble(c, 0);
      }
    } else {
      std::vector<GisPoint> pts;
      for (const Part& p : parts) pts.insert(pts.end(), p.begin(), p.end());
      box.put(c);
      if (type == 8 || type == 18) {
        putLe32(c, static_cast<std::uint32_t>(pts.size()));
      } else {
        putLe32(c, static_cast<std::uint32_t>(parts.size()));
        putLe32(c, static_cast<std::uint32_t>(pts.size()));
        std::uint32_t start = 0;
        for (const Part& p : parts) {
          // Each part is given by the index of its first point. Closed rings of 5 and 4 points get
          // the starts 0 and 5.
          putLe32(c, start);
          start += static_cast<std::uint32_t>(p.size());
        }
      }
      for (const GisPoint& p : pts) {
        putLeDouble(c, p.x);
        putLeDouble(c, p.y);
      }
      if (z) {
        putLeDouble(c, box.anyZ ? box.minZ : 0);
        putLeDouble(c, box.anyZ ? box.maxZ : 0);
        // Points without height in a Z file get 0, matching how Box counts them in the range.
        for (const GisPoint& p : pts) putLeDouble(c, p.z.value_or(0));
        putLeDouble(c, 0);
        putLeDouble(c, 0);
        for (std::size_t i = 0; i < pts.size(); ++i) putLeDouble(c, 0);
      }
    }
    all.add(box);
    // Record numbers start at 1. A record is written for every feature, even one without points,
    // to stay level with the table rows.
    putBe32(records, static_cast<std::uint32_t>(r + 1));
    putBe32(records, static_cast<std::uint32_t>(c.size() / 2));
    records += c;
    // Offsets and lengths are in 16-bit words. The first record is at 100 / 2 = 50; a plain point
    // has 20 bytes of content, so the second is at (100 + 8 + 20) / 2 = 64.
    putBe32(index, static_cast<std::uint32_t>(offset / 2));
    putBe32(index, static_cast<std::uint32_t>(c.size() / 2));
    offset += 8 + c.size();
  }
  // Pointers to the caller's features, in the same order as the records, which avoids copying the
  // properties.
  std::vector<const ObjectData*> props;
  for (const Feature& f : features) props.push_back(&f.props);
  std::vector<zip::Entry> out{
      {base + ".shp", header(type, all, 100 + records.size()) + records},
      {base + ".shx", header(type, all, 100 + index.size()) + index},
      {base + ".dbf", writeDbf(props)},
      {base + ".cpg", "UTF-8"},
  };
  // The .prj is added only when the code is one prjOfEpsg can describe; otherwise the set goes out
  // without it.
  if (epsg)
    if (auto prj = prjOfEpsg(*epsg)) out.push_back({base + ".prj", *prj});
  return out;
}

// Recognises geographic systems and UTM zones by searching the text, without parsing the WKT. Any
// other projection gives nullopt.
std::optional<int> epsgFromPrj(std::string_view wkt) {
  std::string u(wkt);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Without a projection, any geographic system is reported as 4326, whatever its datum.
  if (u.find("PROJCS") == std::string::npos)
    return u.find("GEOGCS") != std::string::npos ? std::optional<int>(4326) : std::nullopt;
  if (u.find("UTM") == std::string::npos) return std::nullopt;
  // Goes through each "ZONE" until one is followed by a number from 1 to 60, since the word may
  // also occur elsewhere in the text.
  for (std::size_t at = u.find("ZONE"); at != std::string::npos; at = u.find("ZONE", at + 4)) {
    std::size_t i = at + 4;
    while (i < u.size() && (u[i] == ' ' || u[i] == '_')) ++i;
    int n = 0, digits = 0;
    while (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i])) && digits < 2) {
      n = n * 10 + (u[i++] - '0');
      ++digits;
    }
    if (digits == 0 || n < 1 || n > 60) continue;
    // South is known from the letter after the number or from a false northing of 10000000,
    // because some names leave the letter out.
    bool south = i < u.size() && u[i] == 'S';
    const std::size_t fn = u.find("FALSE_NORTHING");
    if (fn != std::string::npos) {
      const std::size_t comma = u.find(',', fn);
      if (comma != std::string::npos && std::atof(u.c_str() + comma + 1) == 10000000) south = true;
    }
    if (u.find("ETRS") != std::string::npos) return 25800 + n;
    // SIRGAS numbers its zones from two bases: zone 23 south gives 31977 + 23 - 17 = 31983, and
    // zone 22 north gives 31965 + 22 - 11 = 31976.
    if (u.find("SIRGAS") != std::string::npos) return south ? 31977 + n - 17 : 31965 + n - 11;
    // With neither name present the zone is taken as WGS84: 30 north gives 32630 and 23 south
    // gives 32723.
    return (south ? 32700 : 32600) + n;
  }
  return std::nullopt;
}

// Writes WKT only for codes that utmZoneOf recognises as a UTM zone; for the rest, 4326 included
// if it is not one, the result depends on that lookup alone.
std::optional<std::string> prjOfEpsg(int epsg) {
  const auto z = utmZoneOf(epsg);
  if (!z) return std::nullopt;
  std::string name, gcs, datum, spheroid;
  switch (z->datum) {
    case Datum::Etrs89:
      name = "ETRS_1989";
      gcs = "GCS_ETRS_1989";
      datum = "D_ETRS_1989";
      spheroid = "SPHEROID[\"GRS_1980\",6378137.0,298.257222101]";
      break;
    case Datum::Sirgas2000:
      name = "SIRGAS_2000";
      gcs = "GCS_SIRGAS_2000";
      datum = "D_SIRGAS_2000";
      spheroid = "SPHEROID[\"GRS_1980\",6378137.0,298.257222101]";
      break;
    case Datum::Regcan95:
      name = "REGCAN95";
      gcs = "GCS_REGCAN95";
      datum = "D_Red_Geodesica_de_Canarias_1995";
      spheroid = "SPHEROID[\"GRS_1980\",6378137.0,298.257222101]";
      break;
    case Datum::Wgs84:
      name = "WGS_1984";
      gcs = "GCS_WGS_1984";
      datum = "D_WGS_1984";
      spheroid = "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]";
      break;
  }
  // Zones are 6 degrees wide: zone 30 has its central meridian at -3 and zone 31 at 3.
  const int meridian = 6 * z->zone - 183;
  // epsgFromPrj finds the zone and hemisphere in this "_UTM_Zone_30N" form and in the false
  // northing, so a change of wording here must be matched there.
  return "PROJCS[\"" + name + "_UTM_Zone_" + std::to_string(z->zone) + (z->south ? "S" : "N") +
         "\",GEOGCS[\"" + gcs + "\",DATUM[\"" + datum + "\"," + spheroid +
         "],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
         "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
         "PARAMETER[\"False_Northing\"," +
         std::string(z->south ? "10000000.0" : "0.0") + "],PARAMETER[\"Central_Meridian\"," +
         std::to_string(meridian) +
         ".0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],"
         "UNIT[\"Meter\",1.0]]";
}

}  // namespace tessaro::gis
