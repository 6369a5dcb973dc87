/*
 * Prepares parcels drawn as loose rings and writes them as the cadastre's parcel GML. Rings are
 * first tested for crossings and grouped by nesting into polygons with holes; the caller then
 * attaches identifiers, has the list checked and asks for the text. The writer trusts that check,
 * so the order matters. Ring orientation and nesting both rest on one signed area, positive for
 * counterclockwise rings. Nothing here keeps state between calls, and coordinates are taken to be
 * metres in the system whose code is passed in.
 */
#include "tessaro/geodata/parcel_gml.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tessaro/base/i18n.h"
#include "tessaro/core/document_error.h"
#include "tessaro/core/units.h"

namespace tessaro::geodata {

// Keys for the errors of checkParcels and for the comment written at the top of the GML, which
// therefore appears in the user's language.
TESSARO_TRANSLATIONS(
    geodataParcelGml,
    {
        {"No hay parcelas que escribir.", "There are no parcels to write."},
        {"El identificador «{id}» solo puede tener letras, números, puntos y guiones.",
         "The identifier «{id}» may only have letters, digits, points and hyphens."},
        {"El identificador {id} está repetido: cada parcela necesita el suyo.",
         "The identifier {id} is repeated: each parcel needs its own."},
        {"La parcela {id} necesita al menos tres vértices.",
         "Parcel {id} needs at least three vertices."},
        {"Parcela catastral para la validación gráfica, escrita por Tessaro.",
         "Cadastral parcel for the graphic validation, written by Tessaro."},
    });

namespace {

// Shoelace sum: positive for counterclockwise rings, negative for clockwise ones. The square
// (0,0), (10,0), (10,10), (0,10) adds 0 + 100 + 100 + 0, and half of that is 100. An empty ring
// gives 0.
double signedArea(const Ring& r) {
  double s = 0;
  for (std::size_t i = 0, n = r.size(); i < n; ++i) {
    // Measured from the first vertex: UTM northings run to millions, and their products would cost
    // digits when subtracted from one another.
    const Point2 a = r[i] - r[0], b = r[(i + 1) % n] - r[0];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

// Even-odd test: each edge crossed by a ray from p towards greater x flips the result. An empty
// ring contains nothing.
bool contains(const Ring& ring, Point2 p) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Point2 a = ring[i], b = ring[j];
    // Comparing one end with > on both sides counts a vertex level with p once, not twice. It also
    // skips horizontal edges, so b.y - a.y is never zero in the division.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Twice the signed area of the triangle a, b, c: positive when c lies to the left of the line from
// a to b, zero when the three are in line.
double orient(Point2 a, Point2 b, Point2 c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The apostrophe is left as it is, which is enough here because the attributes are written between
// double quotes.
std::string escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Takes the ring by value because it may reverse it; the caller's ring keeps its order. The ring
// must not be empty, since its size is used as a divisor.
std::string posList(Ring r, bool clockwise) {
  // A negative area means clockwise, so the ring is reversed exactly when its direction differs
  // from the one asked for.
  if ((signedArea(r) < 0) != clockwise) std::reverse(r.begin(), r.end());
  std::string s;
  // Goes one step past the end so that the modulo writes the first vertex again and closes the
  // ring: 4 vertices give 5 positions.
  for (std::size_t i = 0; i <= r.size(); ++i) {
    const Point2 p = r[i % r.size()];
    if (!s.empty()) s += ' ';
    s += fixedText(p.x, 2) + ' ' + fixedText(p.y, 2);
  }
  return s;
}

}  // namespace

// Decides outer rings and holes by depth of nesting. With three nested squares of areas 100, 40
// and 10, the depths are 0, 1 and 2: the first is a polygon with the second as its hole, and the
// third is a separate polygon inside that hole. Only the first vertex of a ring is tested, so the
// result presumes that rings do not cross one another.
std::vector<CadastralPolygon> nestRings(std::vector<Ring> rings) {
  // Largest first, so a ring's container comes before it and has its depth settled when it is
  // needed. The stable sort keeps rings of equal area in the order they were given.
  std::stable_sort(rings.begin(), rings.end(), [](const Ring& a, const Ring& b) {
    return std::fabs(signedArea(a)) > std::fabs(signedArea(b));
  });
  const std::size_t n = rings.size();
  std::vector<int> parent(n, -1), depth(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i; j-- > 0;)  // the nearest larger ring: the smallest before it
      if (!rings[i].empty() && contains(rings[j], rings[i][0])) {
        parent[i] = static_cast<int>(j);
        depth[i] = depth[j] + 1;
        break;
      }
  }
  std::vector<CadastralPolygon> out;
  std::vector<int> polygonOf(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    // Even depth starts a polygon and odd depth is a hole of its parent. The parent of a hole has
    // even depth and a smaller index, so its entry in polygonOf is already filled in.
    if (depth[i] % 2 == 0) {
      polygonOf[i] = static_cast<int>(out.size());
      out.push_back({rings[i], {}});
    } else if (parent[i] >= 0 && polygonOf[parent[i]] >= 0) {
      out[polygonOf[parent[i]]].holes.push_back(rings[i]);
    }
  }
  return out;
}

// Compares the pairs of segments that share no vertex, so the time grows with the square of the
// number of points. A triangle has no such pair and never crosses itself.
bool selfCrossing(const Ring& r) {
  const std::size_t n = r.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // adjacent through the closing segment
      const Point2 a = r[i], b = r[(i + 1) % n], c = r[j], d = r[(j + 1) % n];
      const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a),
                   o4 = orient(c, d, b);
      // A crossing needs the ends of each segment strictly on opposite sides of the other. In
      // (0,0), (2,2), (2,0), (0,2) the first and third segments give -4, 4 and 4, -4, so they
      // cross. Touching at a point or running along the same line gives a zero and does not count.
      if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
        return true;
    }
  return false;
}

// The conditions writeParcelGml depends on. It throws at the first problem found, and for each
// parcel the identifier is checked before the shape.
void checkParcels(const std::vector<ParcelOut>& parcels) {
  if (parcels.empty()) throw DocumentError(t("No hay parcelas que escribir."));
  std::set<std::string> seen;
  for (const ParcelOut& p : parcels) {
    const bool valid =
        !p.localId.empty() && std::all_of(p.localId.begin(), p.localId.end(), [](char c) {
          // The cast is needed because isalnum is undefined for negative values, which plain char
          // can hold for accented letters in UTF-8.
          return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
        });
    if (!valid)
      throw DocumentError(
          t("El identificador «{id}» solo puede tener letras, números, puntos y guiones.",
            {{"id", p.localId}}));
    // Identifiers must differ across the whole list, even between parcels with and without a
    // reference, since the gml:id attributes are built from them.
    if (!seen.insert(p.localId).second)
      throw DocumentError(t("El identificador {id} está repetido: cada parcela necesita el suyo.",
                            {{"id", p.localId}}));
    if (p.polygon.outer.size() < 3)
      throw DocumentError(
          t("La parcela {id} necesita al menos tres vértices.", {{"id", p.localId}}));
  }
}

// Expects a list that has passed checkParcels, and today as year-month-day, because a time is
// appended to it. Coordinates are written as they come; epsg only goes into the srsName
// attributes.
std::string writeParcelGml(const std::vector<ParcelOut>& parcels, int epsg,
                           const std::string& today) {
  const std::string srs = "http://www.opengis.net/def/crs/EPSG/0/" + std::to_string(epsg);
  std::vector<std::string> l;
  l.push_back("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  l.push_back("<!-- " + t("Parcela catastral para la validación gráfica, escrita por Tessaro.") +
              " -->");
  l.push_back(
      "<FeatureCollection xmlns=\"http://www.opengis.net/wfs/2.0\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "xmlns:cp=\"http://inspire.ec.europa.eu/schemas/cp/4.0\" "
      "xmlns:gmd=\"http://www.isotc211.org/2005/gmd\" "
      "xsi:schemaLocation=\"http://www.opengis.net/wfs/2.0 "
      "http://schemas.opengis.net/wfs/2.0/wfs.xsd http://inspire.ec.europa.eu/schemas/cp/4.0 "
      "http://inspire.ec.europa.eu/schemas/cp/4.0/CadastralParcels.xsd\">");
  for (const ParcelOut& p : parcels) {
    // The namespace tells parcels the cadastre already knows from new ones. It also starts the
    // gml:id, which XML does not allow to begin with a digit: new parcel 1 becomes ES.LOCAL.CP.1.
    const std::string ns = p.refcat ? "ES.SDGC.CP" : "ES.LOCAL.CP";
    const std::string id = escape(ns + "." + p.localId);
    const std::string lid = escape(p.localId);
    l.push_back("  <member>");
    l.push_back("    <cp:CadastralParcel gml:id=\"" + id + "\">");
    // The area is rounded to whole square metres, while the coordinates keep two decimals.
    l.push_back("      <cp:areaValue uom=\"m2\">" +
                fixedText(std::round(polygonArea(p.polygon)), 0) + "</cp:areaValue>");
    l.push_back("      <cp:beginLifespanVersion>" + today + "T00:00:00</cp:beginLifespanVersion>");
    l.push_back(
        "      <cp:endLifespanVersion xsi:nil=\"true\" "
        "nilReason=\"http://inspire.ec.europa.eu/codelist/VoidReasonValue/Unpopulated\">"
        "</cp:endLifespanVersion>");
    l.push_back("      <cp:geometry>");
    l.push_back("        <gml:MultiSurface gml:id=\"MultiSurface_" + id + "\" srsName=\"" + srs +
                "\">");
    l.push_back("          <gml:surfaceMember>");
    l.push_back("            <gml:Surface gml:id=\"Surface_" + id + ".1\" srsName=\"" + srs +
                "\">");
    l.push_back("              <gml:patches>");
    l.push_back("                <gml:PolygonPatch>");
    auto ring = [&](const char* tag, const Ring& r, bool clockwise) {
      l.push_back(std::string("                  <gml:") + tag + ">");
      l.push_back("                    <gml:LinearRing>");
      // The count includes the repeated closing vertex that posList adds, hence the plus one.
      l.push_back("                      <gml:posList srsDimension=\"2\" count=\"" +
                  std::to_string(r.size() + 1) + "\">" + posList(r, clockwise) + "</gml:posList>");
      l.push_back("                    </gml:LinearRing>");
      l.push_back(std::string("                  </gml:") + tag + ">");
    };
    // Outer ring clockwise and holes counterclockwise, whichever way the user drew them.
    ring("exterior", p.polygon.outer, true);
    for (const Ring& h : p.polygon.holes) ring("interior", h, false);
    l.push_back("                </gml:PolygonPatch>");
    l.push_back("              </gml:patches>");
    l.push_back("            </gml:Surface>");
    l.push_back("          </gml:surfaceMember>");
    l.push_back("        </gml:MultiSurface>");
    l.push_back("      </cp:geometry>");
    l.push_back("      <cp:inspireId>");
    l.push_back("        <Identifier xmlns=\"http://inspire.ec.europa.eu/schemas/base/3.3\">");
    l.push_back("          <localId>" + lid + "</localId>");
    l.push_back("          <namespace>" + ns + "</namespace>");
    l.push_back("        </Identifier>");
    l.push_back("      </cp:inspireId>");
    l.push_back("      <cp:label>" + lid + "</cp:label>");
    // The element is written for new parcels too, with no content.
    l.push_back("      <cp:nationalCadastralReference>" + escape(p.refcat.value_or("")) +
                "</cp:nationalCadastralReference>");
    const Point2 rp = interiorPoint(p.polygon);
    l.push_back("      <cp:referencePoint>");
    l.push_back("        <gml:Point gml:id=\"ReferencePoint_" + id + "\" srsName=\"" + srs + "\">");
    l.push_back("          <gml:pos>" + fixedText(rp.x, 2) + " " + fixedText(rp.y, 2) +
                "</gml:pos>");
    l.push_back("        </gml:Point>");
    l.push_back("      </cp:referencePoint>");
    l.push_back("    </cp:CadastralParcel>");
    l.push_back("  </member>");
  }
  l.push_back("</FeatureCollection>");
  std::string out;
  for (const std::string& line : l) out += line + "\n";
  return out;
}

// Accepts 14 or 20 characters once spaces, tabs and hyphens are dropped, and returns the first 14
// in capitals: "1234567ab 1234c 0001 xy" gives "1234567AB1234C". Anything else gives nullopt,
// which gmlExport answers by asking again.
std::optional<std::string> normaliseRefcat(std::string_view typed) {
  std::string s;
  for (char c : typed) {
    if (c == ' ' || c == '-' || c == '\t') continue;
    s.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  const auto digitOrCapital = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z');
  };
  if (s.size() != 14 && s.size() != 20) return std::nullopt;
  if (!std::all_of(s.begin(), s.begin() + 14, digitOrCapital)) return std::nullopt;
  // In the long form the last six must be four digits and two letters. They are checked to catch
  // typing mistakes, although the result leaves them out.
  if (s.size() == 20) {
    for (std::size_t i = 14; i < 18; ++i)
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    for (std::size_t i = 18; i < 20; ++i)
      if (!(s[i] >= 'A' && s[i] <= 'Z')) return std::nullopt;
  }
  return s.substr(0, 14);
}

}  // namespace tessaro::geodata
