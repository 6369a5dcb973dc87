/*
 * Turns GeoJSON text into a FileSet and a list of features back into GeoJSON text. On reading,
 * each geometry goes through collect, which sorts its coordinates into points, lines and rings,
 * and addFeatures then makes one feature per kind found, so a mixed GeometryCollection can become
 * three features with the same properties. Polygon nesting is not kept on reading: rings lie flat
 * in the parts, and the writer asks ringOwners which ring encloses which. The helpers share no
 * state beyond the accumulators passed to them.
 */
#include "tessaro/gis/geojson.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "tessaro/base/i18n.h"

namespace tessaro::gis {

TESSARO_TRANSLATIONS(gisGeoJson,
                     {
                         {"El archivo no es un GeoJSON válido.", "The file is not valid GeoJSON."},
                         {"El GeoJSON no tiene puntos, líneas ni polígonos.",
                          "The GeoJSON has no points, lines or polygons."},
                     });

namespace {

using Json = nlohmann::ordered_json;

// Needs two leading numbers, else gives nullopt. A third element that is not a number leaves z
// unset instead of rejecting the point.
std::optional<GisPoint> position(const Json& p) {
  if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) return std::nullopt;
  GisPoint g{p[0].get<double>(), p[1].get<double>(), std::nullopt};
  if (p.size() >= 3 && p[2].is_number()) g.z = p[2].get<double>();
  return g;
}

// Bad positions are skipped one by one, so a single broken vertex shortens the line but does not
// discard it.
Part positions(const Json& a) {
  Part out;
  if (!a.is_array()) return out;
  for (const Json& p : a)
    if (auto g = position(p)) out.push_back(*g);
  return out;
}

struct Collected {
  std::vector<Part> points, lines, rings;
};

// Recurses through nested collections and appends to the same Collected. A geometry that is null,
// of unknown type or without usable coordinates adds nothing and raises no error.
void collect(const Json& g, Collected& c) {
  if (!g.is_object()) return;
  const std::string type = g.value("type", "");
  // The contains test must come first, because operator[] on a const Json requires the key to
  // exist. The temporary Json() is null, which the branches below treat as no coordinates.
  const Json& coords = g.contains("coordinates") ? g["coordinates"] : Json();
  if (type == "Point") {
    if (auto p = position(coords)) c.points.push_back({*p});
  } else if (type == "MultiPoint") {
    // Every point becomes a part of its own; the writer relies on this and takes only the first
    // point of each part.
    for (const GisPoint& p : positions(coords)) c.points.push_back({p});
  } else if (type == "LineString") {
    Part part = withoutRepeats(positions(coords), false);
    if (!part.empty()) c.lines.push_back(std::move(part));
  } else if (type == "MultiLineString" && coords.is_array()) {
    for (const Json& l : coords) {
      Part part = withoutRepeats(positions(l), false);
      if (!part.empty()) c.lines.push_back(std::move(part));
    }
  } else if ((type == "Polygon" || type == "MultiPolygon") && coords.is_array()) {
    auto polygon = [&](const Json& rings) {
      if (!rings.is_array()) return;
      for (const Json& r : rings) {
        Part ring = withoutRepeats(positions(r), true);
        if (!ring.empty()) c.rings.push_back(std::move(ring));
      }
    };
    if (type == "Polygon")
      polygon(coords);
    else
      for (const Json& p : coords) polygon(p);
  } else if (type == "GeometryCollection" && g.contains("geometries") &&
             g["geometries"].is_array()) {
    for (const Json& sub : g["geometries"]) collect(sub, c);
  }
}

// Keeps the order of the members. Integers become doubles, so they are exact only up to 2^53, and
// arrays or objects are kept as their JSON text.
ObjectData properties(const Json& p) {
  ObjectData out;
  if (!p.is_object()) return out;
  for (const auto& [key, v] : p.items()) {
    if (v.is_null())
      out.emplace_back(key, std::monostate{});
    else if (v.is_boolean())
      out.emplace_back(key, v.get<bool>());
    else if (v.is_number())
      out.emplace_back(key, v.get<double>());
    else if (v.is_string())
      out.emplace_back(key, v.get<std::string>());
    else
      out.emplace_back(key, v.dump());
  }
  return out;
}

void addFeatures(const Json& geometry, const ObjectData& props, std::vector<Feature>& out) {
  Collected c;
  collect(geometry, c);
  if (!c.points.empty()) out.push_back({FeatureKind::Point, std::move(c.points), props});
  if (!c.lines.empty()) out.push_back({FeatureKind::Line, std::move(c.lines), props});
  if (!c.rings.empty()) out.push_back({FeatureKind::Polygon, std::move(c.rings), props});
}

// Expects root to be an object. Falls back to 4326, the GeoJSON default, whenever no code can be
// read from the crs name.
int systemOf(const Json& root) {
  if (!root.contains("crs") || !root["crs"].is_object()) return 4326;
  const Json& crs = root["crs"];
  if (!crs.contains("properties") || !crs["properties"].is_object()) return 4326;
  const std::string name = crs["properties"].value("name", "");
  if (name.ends_with("CRS84")) return 4326;
  // The double colon is tried first because "EPSG:" also matches inside "EPSG::25830", where the
  // next character is a colon and no digits would be read. Both that form and "EPSG:25830" give
  // 25830.
  for (const char* tag : {"EPSG::", "EPSG:"}) {
    const std::size_t at = name.find(tag);
    if (at == std::string::npos) continue;
    std::size_t i = at + std::string_view(tag).size();
    int code = 0, digits = 0;
    // Stopping at nine digits keeps code within an int, since 999999999 still fits.
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && digits < 9) {
      code = code * 10 + (name[i++] - '0');
      ++digits;
    }
    if (digits > 0) return code;
  }
  return 4326;
}

double roundTo(double v, int decimals) {
  const double f = std::pow(10.0, decimals);
  const double r = std::round(v * f) / f;
  // Replaces negative zero with plain zero, so that -0.000000001 at 8 decimals is not written as
  // -0.0.
  return r == 0 ? 0.0 : r;
}

Json positionJson(const GisPoint& p) {
  Json a = Json::array({roundTo(p.x, 8), roundTo(p.y, 8)});
  // Height is left out when it rounds to zero at three decimals: 0.0004 is dropped, 0.0006 is
  // written as 0.001.
  if (p.z && roundTo(*p.z, 3) != 0) a.push_back(roundTo(*p.z, 3));
  return a;
}

Json ringJson(Part ring, bool counterClockwise) {
  // A positive ringArea counts as counter-clockwise. The turn must happen before closing, while
  // the ring still holds each vertex once.
  if ((ringArea(ring) > 0) != counterClockwise) std::reverse(ring.begin(), ring.end());
  Json a = Json::array();
  for (const GisPoint& p : ring) a.push_back(positionJson(p));
  // Repeats the first position, because GeoJSON rings are closed.
  if (!ring.empty()) a.push_back(positionJson(ring.front()));
  return a;
}

Json geometryJson(const Feature& f) {
  if (f.kind == FeatureKind::Point) {
    if (f.parts.size() == 1 && !f.parts[0].empty())
      return {{"type", "Point"}, {"coordinates", positionJson(f.parts[0][0])}};
    Json c = Json::array();
    for (const Part& p : f.parts)
      if (!p.empty()) c.push_back(positionJson(p[0]));
    return {{"type", "MultiPoint"}, {"coordinates", c}};
  }
  if (f.kind == FeatureKind::Line) {
    auto line = [](const Part& p) {
      Json a = Json::array();
      for (const GisPoint& q : p) a.push_back(positionJson(q));
      return a;
    };
    if (f.parts.size() == 1) return {{"type", "LineString"}, {"coordinates", line(f.parts[0])}};
    Json c = Json::array();
    for (const Part& p : f.parts) c.push_back(line(p));
    return {{"type", "MultiLineString"}, {"coordinates", c}};
  }
  // As used here, owner[i] == i marks an outer ring and any other value is the index of the outer
  // ring around hole i. Owners {0, 0, 2} give two polygons, the first with one hole.
  const std::vector<std::size_t> owner = ringOwners(f.parts);
  Json polygons = Json::array();
  for (std::size_t i = 0; i < f.parts.size(); ++i) {
    if (owner[i] != i) continue;
    // Json::array makes the nesting explicit; a plain braced list with one element could be taken
    // as a copy of that element.
    Json rings = Json::array({ringJson(f.parts[i], true)});
    for (std::size_t j = 0; j < f.parts.size(); ++j)
      if (owner[j] == i && j != i) rings.push_back(ringJson(f.parts[j], false));
    polygons.push_back(rings);
  }
  if (polygons.size() == 1) return {{"type", "Polygon"}, {"coordinates", polygons[0]}};
  return {{"type", "MultiPolygon"}, {"coordinates", polygons}};
}

}  // namespace

FileSet readGeoJson(std::string_view text, std::string name) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // check turns into a GisError.
  const Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object())
    throw GisError(t("El archivo no es un GeoJSON válido."));
  // Must follow the object check, since systemOf looks up members of root.
  FileSet set{std::move(name), {}, systemOf(root)};
  const std::string type = root.value("type", "");
  auto feature = [&](const Json& f) {
    // A feature whose geometry is null passes this test but yields nothing, as collect ignores
    // anything that is not an object.
    if (!f.is_object() || !f.contains("geometry")) return;
    addFeatures(f["geometry"], properties(f.contains("properties") ? f["properties"] : Json()),
                set.features);
  };
  if (type == "FeatureCollection" && root.contains("features") && root["features"].is_array()) {
    for (const Json& f : root["features"]) feature(f);
  } else if (type == "Feature") {
    feature(root);
  } else {
    // Covers a bare geometry as the root, which has no properties. Any other root type ends here
    // too, finds nothing and leads to the error below.
    addFeatures(root, {}, set.features);
  }
  if (set.features.empty()) throw GisError(t("El GeoJSON no tiene puntos, líneas ni polígonos."));
  return set;
}

std::string writeGeoJson(const std::string& name, const std::vector<Feature>& features) {
  // No crs member is written and nothing here reprojects, so systemOf will report 4326 when the
  // text is read back.
  Json fc = {{"type", "FeatureCollection"}, {"name", name}, {"features", Json::array()}};
  for (const Feature& f : features) {
    Json props = Json::object();
    for (const auto& [k, v] : f.props)
      std::visit(
          [&](const auto& x) {
            using V = std::decay_t<decltype(x)>;
            // An empty value becomes JSON null, which properties reads back as monostate. If a key
            // occurs twice, the last value wins.
            if constexpr (std::is_same_v<V, std::monostate>)
              props[k] = nullptr;
            else
              props[k] = x;
          },
          v);
    fc["features"].push_back(
        {{"type", "Feature"}, {"properties", props}, {"geometry", geometryJson(f)}});
  }
  // Compact output with non-ASCII text kept as it is. The replace handler puts U+FFFD in place of
  // invalid UTF-8, where the default handler would throw.
  return fc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tessaro::gis
