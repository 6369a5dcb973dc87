/*
 * Turns the cadastre's GML into features with cleaned rings, and computes their areas, label
 * points and floor texts. readCadastreGml first rejects service exceptions and coordinates in
 * degrees, then walks the tree once each for parcels, buildings and building parts, keeping only
 * features with at least one usable polygon. The lookup helpers compare names without their
 * namespace prefix, so a document may use any prefix. Rings are stored open, without repeating the
 * first point, and the geometry functions join the last point to the first themselves.
 */
#include "tessaro/geodata/cadastre_gml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <pugixml.hpp>
#include <sstream>

#include "tessaro/base/i18n.h"
#include "tessaro/core/document_error.h"
#include "tessaro/gis/text_encoding.h"

namespace tessaro::geodata {

TESSARO_TRANSLATIONS(
    geodataCadastreGml,
    {
        {"El servicio del Catastro ha respondido con un error: {text}",
         "The cadastre service answered with an error: {text}"},
        {"error del servicio", "service error"},
        {"Las coordenadas del GML están en grados (EPSG:{code}): hace falta un GML en UTM "
         "(EPSG:25829, 25830, 25831 o 32628).",
         "The GML coordinates are in degrees (EPSG:{code}): a GML in UTM is needed (EPSG:25829, "
         "25830, 25831 or 32628)."},
        {"El GML tiene coordenadas que no son números.",
         "The GML has coordinates that are not numbers."},
    });

namespace {

// Gives "posList" for "gml:posList". The view points into the document's memory, so the document
// must outlive it.
std::string_view local(const pugi::xml_node& n) {
  std::string_view s = n.name();
  const std::size_t colon = s.rfind(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}
std::string_view localAttr(const pugi::xml_attribute& a) {
  std::string_view s = a.name();
  const std::size_t colon = s.rfind(':');
  return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// Looks at direct children only. When nothing fits it returns a null node, which the other helpers
// accept as an empty one, so lookups can be nested without checks in between.
pugi::xml_node child(const pugi::xml_node& n, std::string_view name) {
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element && local(c) == name) return c;
  return {};
}

// The first descendant of that local name (depth first).
pugi::xml_node find(const pugi::xml_node& n, std::string_view name) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    if (local(c) == name) return c;
    if (auto d = find(c, name)) return d;
  }
  return {};
}

// Does not search inside a match, so an element nested in another of the same name is not
// reported. Names must match whole: "Building" does not take in "BuildingPart".
template <class F>
void each(const pugi::xml_node& n, std::string_view name, F&& fn) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    if (local(c) == name)
      fn(c);
    else
      each(c, name, fn);
  }
}

// Joins the node's own text and CDATA pieces, which comments or child elements may split, and
// leaves out the text of child elements.
std::string textOf(const pugi::xml_node& n) {
  std::string s;
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!s.empty() && blank(s.back())) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  return s.substr(i);
}

// Takes every word as a number or throws, so a damaged list cannot shift the coordinates after it.
// With sep ',' the text "4,5" gives 4 and 5.
std::vector<double> numbers(const std::string& text, char sep = ' ') {
  std::vector<double> out;
  std::string s = text;
  for (char& c : s)
    if (c == sep || c == '\n' || c == '\t' || c == '\r') c = ' ';
  std::istringstream in(s);
  std::string word;
  while (in >> word) {
    double v = 0;
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    if (r.ec != std::errc() || r.ptr != word.data() + word.size() || !std::isfinite(v))
      throw DocumentError(t("El GML tiene coordenadas que no son números."));
    out.push_back(v);
  }
  return out;
}

// Drops a point that lies within 1e-9 of the last kept one on both axes, then the closing points
// that repeat the first. A square written with five points comes out with four.
Ring cleanRing(Ring r) {
  Ring out;
  for (const Point2& p : r)
    if (out.empty() || std::fabs(out.back().x - p.x) > 1e-9 || std::fabs(out.back().y - p.y) > 1e-9)
      out.push_back(p);
  while (out.size() > 1 && std::fabs(out.back().x - out.front().x) <= 1e-9 &&
         std::fabs(out.back().y - out.front().y) <= 1e-9)
    out.pop_back();
  return out;
}

// Tries three ways of writing coordinates in turn: one posList, separate pos elements, and the
// older coordinates element. The first one present decides, even if it holds no points.
Ring ringOf(const pugi::xml_node& boundary) {
  Ring r;
  if (auto pl = find(boundary, "posList")) {
    int dim = 2;
    // The dimension is the step through the list, so heights are passed over: with 3, "1 2 9 3 4
    // 9" gives (1, 2) and (3, 4). The minimum of 2 matters because a step of 0 would never end the
    // loop.
    if (auto a = pl.attribute("srsDimension")) dim = std::max(2, a.as_int(2));
    const std::vector<double> v = numbers(textOf(pl));
    for (std::size_t i = 0; i + 1 < v.size(); i += dim) r.push_back({v[i], v[i + 1]});
  } else if (find(boundary, "pos")) {
    each(boundary, "pos", [&](const pugi::xml_node& p) {
      const std::vector<double> v = numbers(textOf(p));
      if (v.size() >= 2) r.push_back({v[0], v[1]});
    });
  } else if (auto c = find(boundary, "coordinates")) {
    std::istringstream in(textOf(c));
    std::string pair;
    // Here blanks part the points and commas part the numbers, as in "1,2 3,4".
    while (in >> pair) {
      const std::vector<double> v = numbers(pair, ',');
      if (v.size() >= 2) r.push_back({v[0], v[1]});
    }
  }
  return cleanRing(std::move(r));
}

std::vector<CadastralPolygon> polygonsOf(const pugi::xml_node& n) {
  std::vector<CadastralPolygon> out;
  auto polygon = [&](const pugi::xml_node& p) {
    CadastralPolygon poly;
    for (pugi::xml_node c : p.children()) {
      const std::string_view name = local(c);
      // exterior and interior are the GML 3 names; outerBoundaryIs and innerBoundaryIs come from
      // GML 2.
      if (name == "exterior" || name == "outerBoundaryIs") {
        poly.outer = ringOf(c);
      } else if (name == "interior" || name == "innerBoundaryIs") {
        Ring h = ringOf(c);
        // A hole with fewer than three distinct points is left out and the polygon stays, while an
        // outer ring that short drops the polygon with all its holes.
        if (h.size() >= 3) poly.holes.push_back(std::move(h));
      }
    }
    if (poly.outer.size() >= 3) out.push_back(std::move(poly));
  };
  // Written apart from each() because two element names count here and the polygons should keep
  // their document order.
  std::function<void(const pugi::xml_node&)> walk = [&](const pugi::xml_node& m) {
    for (pugi::xml_node c : m.children()) {
      if (c.type() != pugi::node_element) continue;
      if (local(c) == "PolygonPatch" || local(c) == "Polygon")
        polygon(c);
      else
        walk(c);
    }
  };
  walk(n);
  return out;
}

// More lenient than numbers(): a missing or unreadable value gives none instead of an error, and
// text after the number is ignored, so "120 m2" gives 120.
std::optional<double> number(const pugi::xml_node& n) {
  if (!n) return std::nullopt;
  const std::string s = textOf(n);
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || s.empty()) return std::nullopt;
  return v;
}

std::optional<int> whole(const pugi::xml_node& n) {
  // Rounds to the nearest whole number, halves away from zero: "2.5" gives 3.
  if (auto v = number(n)) return static_cast<int>(std::lround(*v));
  return std::nullopt;
}

std::optional<int> epsgOfSrsName(std::string_view s) {
  // Covers the URL, URN and short spellings: "EPSG/0/25830", "EPSG::25830" and "EPSG:25830" all
  // give 25830.
  for (std::string_view tag : {"EPSG/0/", "EPSG::", "EPSG:"}) {
    const std::size_t at = s.find(tag);
    if (at == std::string_view::npos) continue;
    int v = 0;
    const char* b = s.data() + at + tag.size();
    const auto r = std::from_chars(b, s.data() + s.size(), v);
    if (r.ec == std::errc()) return v;
  }
  return std::nullopt;
}

// Checks a node's attributes before its children, so the first srsName in document order speaks
// for the whole text; later ones are not compared with it.
std::optional<std::string> firstSrsName(const pugi::xml_node& n) {
  for (pugi::xml_attribute a : n.attributes())
    if (localAttr(a) == "srsName") return std::string(a.value());
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element)
      if (auto s = firstSrsName(c)) return s;
  return std::nullopt;
}

// Must run before features are looked for, since an exception reply would otherwise read as a
// document without parcels and the service's reason would be lost.
void checkException(const pugi::xml_document& doc) {
  if (auto report = find(doc, "ExceptionReport");
      report || local(doc.document_element()) == "ExceptionReport") {
    const pugi::xml_node root = report ? report : doc.document_element();
    std::string text;
    if (auto e = find(root, "ExceptionText")) text = textOf(e);
    if (text.empty()) text = t("error del servicio");
    throw DocumentError(
        t("El servicio del Catastro ha respondido con un error: {text}", {{"text", text}}));
  }
}

std::string gmlId(const pugi::xml_node& n) {
  for (pugi::xml_attribute a : n.attributes())
    if (localAttr(a) == "id") return a.value();
  return "";
}

}  // namespace

std::string decodeReply(std::string_view bytes) {
  if (gis::isStrictUtf8(bytes)) return std::string(bytes);
  std::string out;  // ISO-8859-1
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // ISO-8859-1 byte values equal their Unicode code points, so each byte from 0x80 up becomes
      // two UTF-8 bytes: 0xE9 (é) gives 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

CadastreGml readCadastreGml(std::string_view text) {
  pugi::xml_document doc;
  doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_cdata);
  checkException(doc);
  CadastreGml gml;
  if (auto srs = firstSrsName(doc)) gml.epsg = epsgOfSrsName(*srs);
  // These are geographic systems, whose degrees would otherwise be taken for metres. A text
  // without a readable srsName passes, with epsg left empty.
  if (gml.epsg && (*gml.epsg == 4326 || *gml.epsg == 4258 || *gml.epsg == 4081))
    throw DocumentError(
        t("Las coordenadas del GML están en grados (EPSG:{code}): hace falta un GML en UTM "
          "(EPSG:25829, 25830, 25831 o 32628).",
          {{"code", *gml.epsg}}));
  each(doc, "CadastralParcel", [&](const pugi::xml_node& n) {
    CadastralFeature f;
    f.kind = CadastralKind::Parcel;
    f.id = gmlId(n);
    f.refcat = textOf(child(n, "nationalCadastralReference"));
    // The inspireId serves as the reference only when the national one is missing or empty.
    if (f.refcat.empty()) f.refcat = textOf(find(child(n, "inspireId"), "localId"));
    f.label = textOf(child(n, "label"));
    f.area = number(child(n, "areaValue"));
    if (auto g = child(n, "geometry")) f.polygons = polygonsOf(g);
    if (auto rp = child(n, "referencePoint"))
      if (auto pos = find(rp, "pos")) {
        const std::vector<double> v = numbers(textOf(pos));
        // Taken in the order written, x then y, unlike the swap in referencePointInDegrees.
        if (v.size() >= 2) f.refPoint = Point2{v[0], v[1]};
      }
    if (!f.polygons.empty()) gml.features.push_back(std::move(f));
  });
  each(doc, "Building", [&](const pugi::xml_node& n) {
    CadastralFeature f;
    f.kind = CadastralKind::Building;
    f.id = gmlId(n);
    f.refcat = textOf(find(child(n, "inspireId"), "localId"));
    f.area = number(find(child(n, "officialArea"), "value"));
    f.floorsAbove = whole(find(n, "numberOfFloorsAboveGround"));
    f.use = textOf(find(n, "currentUse"));
    // Any polygon below the building counts, however deeply nested, whereas a parcel reads only
    // its geometry child.
    f.polygons = polygonsOf(n);
    if (!f.polygons.empty()) gml.features.push_back(std::move(f));
  });
  each(doc, "BuildingPart", [&](const pugi::xml_node& n) {
    CadastralFeature f;
    f.kind = CadastralKind::Part;
    f.id = gmlId(n);
    std::string ref = textOf(find(child(n, "inspireId"), "localId"));
    const std::size_t part = ref.rfind("_part");
    // Cuts an ending such as "_part2" so that a part carries its building's reference:
    // "AB12_part2" gives "AB12". The 5 is the length of "_part"; if anything but digits follows
    // it, the id stays whole.
    if (part != std::string::npos && std::all_of(ref.begin() + part + 5, ref.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        }))
      ref.resize(part);
    f.refcat = ref;
    f.floorsAbove = whole(find(n, "numberOfFloorsAboveGround"));
    f.floorsBelow = whole(find(n, "numberOfFloorsBelowGround"));
    f.polygons = polygonsOf(n);
    if (!f.polygons.empty()) gml.features.push_back(std::move(f));
  });
  return gml;
}

std::optional<Point2> referencePointInDegrees(std::string_view text) {
  pugi::xml_document doc;
  doc.load_buffer(text.data(), text.size());
  checkException(doc);
  pugi::xml_node parcel = find(doc, "CadastralParcel");
  if (!parcel) return std::nullopt;
  std::vector<double> v;
  if (auto rp = find(parcel, "referencePoint"))
    if (auto pos = find(rp, "pos")) v = numbers(textOf(pos));
  // Without a usable reference point, the first vertex of the first posList stands in for it.
  if (v.size() < 2)
    if (auto pl = find(parcel, "posList")) v = numbers(textOf(pl));
  if (v.size() < 2) return std::nullopt;
  // The text gives latitude first, so the pair is swapped: "40.4 -3.7" becomes x = -3.7, y = 40.4.
  return Point2{v[1], v[0]};
}

namespace {

// Shoelace sum, positive for a counter-clockwise ring. Measuring from r[0] keeps the products
// small; with UTM northings in the millions, the subtraction would lose digits. An empty ring
// gives 0.
double ringArea(const Ring& r) {
  double s = 0;
  for (std::size_t i = 0, n = r.size(); i < n; ++i) {
    const Point2 a = r[i] - r[0], b = r[(i + 1) % n] - r[0];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

// Counts the edges to the right of the point; an odd number means inside.
bool insideRing(const Ring& ring, Point2 p) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Point2 a = ring[i], b = ring[j];
    // The first test passes only when the edge's ends lie on different sides of p.y, which also
    // rules out a division by zero. Its one-sided comparison counts a vertex at that height once
    // for an edge passing through it.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

bool insidePolygon(const CadastralPolygon& poly, Point2 p) {
  if (!insideRing(poly.outer, p)) return false;
  for (const Ring& h : poly.holes)
    if (insideRing(h, p)) return false;
  return true;
}

}  // namespace

// Takes the size of each ring without its sign, so the direction in which rings are drawn does not
// matter: a 10 by 10 square with a 2 by 3 hole gives 94.
double polygonArea(const CadastralPolygon& p) {
  double a = std::fabs(ringArea(p.outer));
  for (const Ring& h : p.holes) a -= std::fabs(ringArea(h));
  return a;
}

Point2 interiorPoint(const CadastralPolygon& poly) {
  const Ring& r = poly.outer;
  if (r.empty()) return {};
  // The sum a is twice the signed area, which is why the centroid divides by 3a rather than six
  // times the area. The offsets are again taken from r[0].
  double a = 0, cx = 0, cy = 0;
  for (std::size_t i = 0, n = r.size(); i < n; ++i) {
    const Point2 u = r[i] - r[0], v = r[(i + 1) % n] - r[0];
    const double w = u.x * v.y - v.x * u.y;
    a += w;
    cx += (u.x + v.x) * w;
    cy += (u.y + v.y) * w;
  }
  if (a != 0) {
    const Point2 c{r[0].x + cx / (3 * a), r[0].y + cy / (3 * a)};
    // The centroid of a U shape can fall outside it, and that of a ring-shaped parcel in its hole;
    // both go on to the scan lines.
    if (insidePolygon(poly, c)) return c;
  }
  double minY = r[0].y, maxY = r[0].y;
  for (const Point2& p : r) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // A ring without height has no crossings, so its first vertex is the answer.
  Point2 best = r[0];
  double widest = -1;
  // Tenths 1 to 9 stay off the lowest and highest points: for y from 0 to 10 the lines run at 1, 2
  // and so on up to 9.
  for (int k = 1; k <= 9; ++k) {
    const double y = minY + (maxY - minY) * k / 10;
    std::vector<double> xs;
    auto cross = [&](const Ring& ring) {
      for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point2 a = ring[i], b = ring[j];
        if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
      }
    };
    cross(poly.outer);
    for (const Ring& h : poly.holes) cross(h);
    std::sort(xs.begin(), xs.end());
    // Sorted crossings pair up as entry and exit, with holes splitting the spans. Outer crossings
    // at 0 and 10 and a hole from 4 to 7 give spans 0–4 and 7–10; the first is wider, so x is 2.
    // Equal widths keep the earlier span.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2)
      if (xs[i + 1] - xs[i] > widest) {
        widest = xs[i + 1] - xs[i];
        best = {(xs[i] + xs[i + 1]) / 2, y};
      }
  }
  return best;
}

std::string romanNumeral(int n) {
  // The order must stay descending, with the subtractive pairs in their places, because the loop
  // takes the largest value that fits: 14 gives X, then IV. Zero and negative numbers give an
  // empty text.
  static const std::pair<int, const char*> table[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string out;
  for (const auto& [v, s] : table)
    while (n >= v) {
      out += s;
      n -= v;
    }
  return out;
}

std::string floorsText(std::optional<int> above, std::optional<int> below) {
  // A missing count is treated as zero floors, and a negative one adds nothing to the text.
  const int a = above.value_or(0), b = below.value_or(0);
  if (a <= 0 && b <= 0) return "";
  std::string s = a > 0 ? romanNumeral(a) : "";
  if (b > 0) s += " -" + romanNumeral(b);
  return s;
}

}  // namespace tessaro::geodata
