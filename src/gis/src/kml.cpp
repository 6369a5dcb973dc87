/*
 * Reads KML placemarks into features and writes features as a KML document with one folder per
 * layer. On reading, walk goes down the element tree carrying the folder path, and placemark turns
 * each Placemark into up to one feature per geometry kind, all with the same properties. On
 * writing, features are grouped by their "capa" property and addGeometry rebuilds polygons from
 * the flat ring list. Elements are matched by local name, so files with namespace prefixes read
 * the same as files without.
 */
#include "tessaro/gis/kml.h"

#include <charconv>
#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <sstream>

#include "tessaro/base/i18n.h"

namespace tessaro::gis {

TESSARO_TRANSLATIONS(gisKml, {
                                 {"El archivo no es un KML.", "The file is not a KML file."},
                                 {"El KML no tiene puntos, líneas ni polígonos.",
                                  "The KML has no points, lines or polygons."},
                                 {"Sin capa", "No layer"},
                             });

namespace {

// "kml:Placemark" gives "Placemark". The view points into the document's own memory and must not
// outlive it.
std::string_view localName(const pugi::xml_node& n) {
  std::string_view s = n.name();
  const std::size_t colon = s.rfind(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// Looks at direct children only. The null node returned when nothing matches can be used freely in
// pugixml: it has no children, so text() of it is empty.
pugi::xml_node child(const pugi::xml_node& n, std::string_view name) {
  for (pugi::xml_node c : n.children())
    if (localName(c) == name) return c;
  return {};
}

// Visits matches in document order, the parent before its children, and also searches inside a
// match. fn is called many times, so it is passed on as an lvalue and not forwarded.
template <class F>
void descendants(const pugi::xml_node& n, std::string_view name, F&& fn) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    if (localName(c) == name) fn(c);
    descendants(c, name, fn);
  }
}

// Joins plain text and CDATA pieces, as a description may mix both. Text inside child elements is
// not included.
std::string text(const pugi::xml_node& n) {
  std::string out;
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return out;
}

std::string trim(std::string s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  return s.substr(i);
}

// Whitespace separates tuples and commas separate numbers: "-3.7,40.4,650 -3.8,40.5" gives two
// points, the first with z 650 and the second without z.
Part coordinates(const pugi::xml_node& owner) {
  Part out;
  const pugi::xml_node c = child(owner, "coordinates");
  std::istringstream in(text(c));
  std::string tuple;
  while (in >> tuple) {
    std::vector<double> v;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = tuple.find(',', start);
      // On the last number comma is npos and the length is huge, which substr cuts to the end of
      // the tuple.
      std::string_view part = std::string_view(tuple).substr(start, comma - start);
      // from_chars does not accept a leading plus sign. It is used because it ignores the locale,
      // so the decimal point is read the same everywhere.
      if (!part.empty() && part.front() == '+') part.remove_prefix(1);
      double n = 0;
      const auto r = std::from_chars(part.data(), part.data() + part.size(), n);
      if (r.ec == std::errc() && r.ptr == part.data() + part.size() && !part.empty())
        v.push_back(n);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // A tuple with fewer than two readable numbers is dropped, and the rest of the list is still
    // used.
    if (v.size() < 2) continue;
    out.push_back({v[0], v[1], v.size() >= 3 ? std::optional<double>(v[2]) : std::nullopt});
  }
  return out;
}

void placemark(const pugi::xml_node& pm, const std::string& folder, std::vector<Feature>& out) {
  ObjectData props;
  // The pugixml node converts to false when the element is absent, so a missing name adds no
  // property while an empty one adds an empty string.
  if (auto n = child(pm, "name")) props.emplace_back("name", trim(text(n)));
  if (auto d = child(pm, "description")) props.emplace_back("description", trim(text(d)));
  if (!folder.empty()) props.emplace_back("folder", folder);
  if (auto ext = child(pm, "ExtendedData")) {
    // Data keeps its text in a value child, whereas SimpleData below holds it directly.
    descendants(ext, "Data", [&](const pugi::xml_node& d) {
      props.emplace_back(d.attribute("name").value(), trim(text(child(d, "value"))));
    });
    descendants(ext, "SimpleData", [&](const pugi::xml_node& d) {
      props.emplace_back(d.attribute("name").value(), trim(text(d)));
    });
  }
  std::vector<Part> points, lines, rings;
  bool hasPolygon = false;
  // Has to be known before rings are gathered. The search for LinearRing from the placemark also
  // reaches polygon boundaries, which would then be added a second time as lines.
  descendants(pm, "Polygon", [&](const pugi::xml_node&) { hasPolygon = true; });
  descendants(pm, "Point", [&](const pugi::xml_node& p) {
    for (const GisPoint& q : coordinates(p)) points.push_back({q});
  });
  descendants(pm, "LineString", [&](const pugi::xml_node& l) {
    Part part = withoutRepeats(coordinates(l), false);
    if (!part.empty()) lines.push_back(std::move(part));
  });
  if (hasPolygon) {
    descendants(pm, "Polygon", [&](const pugi::xml_node& poly) {
      // Outer and inner boundaries go into the same list without a mark; addGeometry works out the
      // holes again through ringOwners.
      descendants(poly, "LinearRing", [&](const pugi::xml_node& r) {
        Part ring = withoutRepeats(coordinates(r), true);
        if (!ring.empty()) rings.push_back(std::move(ring));
      });
    });
  } else {
    // Without any Polygon in the placemark, a LinearRing is treated as a line.
    descendants(pm, "LinearRing", [&](const pugi::xml_node& r) {
      Part part = withoutRepeats(coordinates(r), false);
      if (!part.empty()) lines.push_back(std::move(part));
    });
  }
  if (!points.empty()) out.push_back({FeatureKind::Point, std::move(points), props});
  if (!lines.empty()) out.push_back({FeatureKind::Line, std::move(lines), props});
  if (!rings.empty()) out.push_back({FeatureKind::Polygon, std::move(rings), props});
}

// Does not descend into a Placemark, which placemark handles whole. Other elements, Document
// included, are passed through without adding to the folder path.
void walk(const pugi::xml_node& n, const std::string& folder, std::vector<Feature>& out) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view name = localName(c);
    if (name == "Placemark") {
      placemark(c, folder, out);
    } else if (name == "Folder") {
      const std::string own = trim(text(child(c, "name")));
      // Inside "Roads", a folder named "Main" gives "Roads / Main". A folder without a name keeps
      // the path of its parent, and at the top level its own name stands alone.
      walk(c, folder.empty() ? own : own.empty() ? folder : folder + " / " + own, out);
    } else {
      walk(c, folder, out);
    }
  }
}

std::string coord(double v, int decimals) {
  const double f = std::pow(10.0, decimals);
  double r = std::round(v * f) / f;
  // The comparison also holds for negative zero, and the assignment makes it positive so that "-0"
  // is never printed.
  if (r == 0) r = 0;
  std::ostringstream o;
  // The default of 6 digits would cut -3.70379012 to -3.70379. Fifteen digits hold three integer
  // digits and 8 decimals with room to spare.
  o.precision(15);
  o << r;
  return o.str();
}

std::string tuple(const GisPoint& p) {
  std::string s = coord(p.x, 8) + "," + coord(p.y, 8);
  // Applies the same rounding as the three decimals printed, so a height that would print as 0 is
  // left out.
  if (p.z && std::round(*p.z * 1000) != 0) s += "," + coord(*p.z, 3);
  return s;
}

void addCoordinates(pugi::xml_node n, const Part& part, bool closed) {
  std::string s;
  for (const GisPoint& p : part) s += (s.empty() ? "" : " ") + tuple(p);
  // Parts are kept open in memory, and KML rings need the first point again at the end.
  if (closed && !part.empty()) s += " " + tuple(part.front());
  n.append_child("coordinates").text().set(s.c_str());
}

void addRing(pugi::xml_node poly, const char* boundary, Part ring, bool counterClockwise) {
  // Outer rings are written counter-clockwise and holes clockwise, with a positive ringArea taken
  // as counter-clockwise.
  if ((ringArea(ring) > 0) != counterClockwise) std::reverse(ring.begin(), ring.end());
  addCoordinates(poly.append_child(boundary).append_child("LinearRing"), ring, true);
}

void addGeometry(pugi::xml_node pm, const Feature& f) {
  std::vector<std::vector<std::size_t>> groups;  // polygons: an outer ring and its holes
  if (f.kind == FeatureKind::Polygon) {
    // A ring that owns itself starts a group, and the rings it owns follow it. Owners {0, 0, 2}
    // give the groups {0, 1} and {2}.
    const std::vector<std::size_t> owner = ringOwners(f.parts);
    for (std::size_t i = 0; i < f.parts.size(); ++i) {
      if (owner[i] != i) continue;
      std::vector<std::size_t> g{i};
      for (std::size_t j = 0; j < f.parts.size(); ++j)
        if (owner[j] == i && j != i) g.push_back(j);
      groups.push_back(g);
    }
  }
  // Polygons are counted by group and not by ring, so one polygon with holes is a single piece and
  // needs no MultiGeometry.
  const std::size_t pieces = f.kind == FeatureKind::Polygon ? groups.size() : f.parts.size();
  // xml_node is a handle, so with a single piece parent refers to the placemark itself and the
  // geometry goes straight into it.
  pugi::xml_node parent = pieces > 1 ? pm.append_child("MultiGeometry") : pm;
  if (f.kind == FeatureKind::Point) {
    for (const Part& p : f.parts)
      if (!p.empty()) addCoordinates(parent.append_child("Point"), {p[0]}, false);
  } else if (f.kind == FeatureKind::Line) {
    for (const Part& p : f.parts) {
      pugi::xml_node l = parent.append_child("LineString");
      l.append_child("tessellate").text().set("1");
      addCoordinates(l, p, false);
    }
  } else {
    for (const auto& g : groups) {
      pugi::xml_node poly = parent.append_child("Polygon");
      // The first index of a group is the outer ring; the loop after it therefore starts at 1.
      addRing(poly, "outerBoundaryIs", f.parts[g[0]], true);
      for (std::size_t k = 1; k < g.size(); ++k)
        addRing(poly, "innerBoundaryIs", f.parts[g[k]], false);
    }
  }
}

}  // namespace

FileSet readKml(std::string_view bytes, std::string name) {
  pugi::xml_document doc;
  const pugi::xml_parse_result ok =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_cdata);
  bool kml = false, placemarks = false;
  // If parsing fails both flags stay false, so malformed XML and XML of another kind give the same
  // error. A file with placemarks but no kml element is accepted.
  if (ok) {
    descendants(doc, "kml", [&](const pugi::xml_node&) { kml = true; });
    descendants(doc, "Placemark", [&](const pugi::xml_node&) { placemarks = true; });
  }
  if (!kml && !placemarks) throw GisError(t("El archivo no es un KML."));
  // KML coordinates are longitude and latitude on WGS84, hence the fixed 4326.
  FileSet set{std::move(name), {}, 4326};
  walk(doc, "", set.features);
  if (set.features.empty()) throw GisError(t("El KML no tiene puntos, líneas ni polígonos."));
  return set;
}

std::string writeKml(const std::string& name, const std::vector<Feature>& features) {
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node kml = doc.append_child("kml");
  kml.append_attribute("xmlns") = "http://www.opengis.net/kml/2.2";
  pugi::xml_node document = kml.append_child("Document");
  document.append_child("name").text().set(name.c_str());
  // Serves only to find a folder again by name. Folders appear in the file in the order their
  // first feature comes, because each is appended to the document when it is created.
  std::map<std::string, pugi::xml_node> folders;
  for (const Feature& f : features) {
    const DataValue* layer = findProp(f.props, "capa");
    // The empty check has to come before the pointer is dereferenced. Features without a layer all
    // share one folder under the translated name.
    const std::string folderName = isEmptyValue(layer) ? t("Sin capa") : valueText(*layer);
    auto it = folders.find(folderName);
    if (it == folders.end()) {
      pugi::xml_node folder = document.append_child("Folder");
      folder.append_child("name").text().set(folderName.c_str());
      it = folders.emplace(folderName, folder).first;
    }
    pugi::xml_node pm = it->second.append_child("Placemark");
    // The first of these keys with a value names the placemark; with "texto" empty and "nombre"
    // set, "nombre" is used. If none has a value, no name element is written.
    for (const char* key : {"texto", "name", "nombre", "NOMBRE", "NAME", "bloque"}) {
      const DataValue* v = findProp(f.props, key);
      if (isEmptyValue(v)) continue;
      pm.append_child("name").text().set(valueText(*v).c_str());
      break;
    }
    pugi::xml_node ext;
    for (const auto& [k, v] : f.props) {
      if (isEmptyValue(&v)) continue;
      // Created at the first value that is not empty, so a feature without data gets no bare
      // ExtendedData element.
      if (!ext) ext = pm.append_child("ExtendedData");
      pugi::xml_node d = ext.append_child("Data");
      d.append_attribute("name") = k.c_str();
      d.append_child("value").text().set(valueText(v).c_str());
    }
    addGeometry(pm, f);
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace tessaro::gis
