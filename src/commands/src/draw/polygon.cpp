/*
 * Draws a regular polygon as a closed polyline, either around a centre or from one edge. The
 * number of sides is asked first and remembered as the next default. The centre prompt then either
 * takes a point, followed by the placement mode and a radius point, or branches to the two edge
 * endpoints. Preview and final entity call the same builder, so what is shown while picking
 * matches what is added.
 */
#include <charconv>
#include <cmath>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "tessaro/commands/draw_commands.h"
#include "tessaro/geom/angle.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(drawPolygon,
                     {
                         {"Indique número de lados", "Enter number of sides"},
                         {"Requiere un entero entre 3 y 1024.",
                          "Requires an integer between 3 and 1024."},
                         {"Precise centro de polígono o", "Specify center of polygon or"},
                         {"Precise primer punto final de lado", "Specify first endpoint of edge"},
                         {"Precise segundo punto final de lado", "Specify second endpoint of edge"},
                         {"Indique una opción", "Enter an option"},
                         {"Precise radio del círculo", "Specify radius of circle"},
                     });
namespace {

enum class PolygonOption { Edge };
TESSARO_KEYWORDS(PolygonOption, {{PolygonOption::Edge, {"Lado", "L"}, {"Edge", "E"}}});

// How the radius places the polygon.
enum class PolygonCircle { Inscribed, Circumscribed };
TESSARO_KEYWORDS(PolygonCircle, {
                                    {PolygonCircle::Inscribed,
                                     {"Inscrito en el círculo", "I"},
                                     {"Inscribed in circle", "I"}},
                                    {PolygonCircle::Circumscribed,
                                     {"Circunscrito alrededor del círculo", "C"},
                                     {"Circumscribed about circle", "C"}},
                                });

// The leading base-10 integer of the text ("7.9" reads 7).
std::optional<long> leadingInteger(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  // from_chars does not skip blanks itself, which is why they are removed first.
  long n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // Text without leading digits and numbers too large for a long both give no value, so the caller
  // asks again.
  if (ec != std::errc() || end == s.data()) return std::nullopt;
  return n;
}

LwPolyline closedOf(const std::vector<Point2>& pts) {
  LwPolyline pl;
  for (auto p : pts) pl.vertices.push_back({p.x, p.y, 0});
  pl.closed = true;
  return pl;
}

// When inscribed, `p` is itself a vertex; otherwise it is the midpoint of a side, and the
// polygon's sides touch the circle through it.
LwPolyline aroundCentre(Point2 c, Point2 p, int n, bool inscribed) {
  double r = geom::distance(c, p), a = geom::angleTo(c, p);
  if (!inscribed) {
    // The vertices lie further out than the side midpoints and half a step round. For a hexagon
    // with radius 10 they are at 10 / cos(30°), about 11.55, turned by 30 degrees.
    r /= std::cos(geom::kPi / n);
    a += geom::kPi / n;
  }
  std::vector<Point2> pts;
  for (int k = 0; k < n; ++k) pts.push_back(geom::polar(c, a + k * geom::kTwoPi / n, r));
  return closedOf(pts);
}

// The polygon lies to the left of the direction from `a` to `b`, so swapping the endpoints puts it
// on the other side of the edge.
LwPolyline onEdge(Point2 a, Point2 b, int n) {
  std::vector<Point2> pts{a, b};
  // Each new vertex is the one two back, turned about the previous one by the interior angle. For
  // a square on (0,0) and (1,0), turning (0,0) by -90 degrees about (1,0) gives (1,1).
  for (int k = 2; k < n; ++k)
    pts.push_back(geom::rotateAbout(pts[k - 2], pts[k - 1], -(geom::kPi - geom::kTwoPi / n)));
  return closedOf(pts);
}

}  // namespace

Task<void> polygon(CommandContext& ctx) {
  // This is a reference into the shared defaults, so an accepted count outlives the command even
  // if the polygon is then abandoned.
  int& sides = drawDefaults().polygonSides;
  for (;;) {
    auto text = co_await ctx.getText("Indique número de lados", std::to_string(sides));
    if (!text) co_return;
    // An empty answer stands for the offered default.
    auto n = leadingInteger(text->empty() ? std::to_string(sides) : *text);
    // The range is checked on the long before narrowing to int; at least three sides also keeps
    // the divisions by `n` and the cosine in the builders valid.
    if (n && *n >= 3 && *n <= 1024) {
      sides = int(*n);
      break;
    }
    ctx.log("Requiere un entero entre 3 y 1024.");
  }
  const int n = sides;
  PointOptions<PolygonOption> copts{.keywords = {PolygonOption::Edge}};
  auto c = co_await ctx.getPoint3("Precise centro de polígono o", copts);
  if (c.isNone()) co_return;
  if (c.is(PolygonOption::Edge)) {
    auto a = co_await ctx.getPoint3("Precise primer punto final de lado");
    if (!a.hasValue()) co_return;
    const Point3 a3 = cleaned(a.value());
    PointOptions bopts{.base = a3};
    bopts.preview = [a3, n](Point3 b) { return previewOf(onEdge(geom::xy(a3), geom::xy(b), n)); };
    auto b = co_await ctx.getPoint("Precise segundo punto final de lado", bopts);
    // Coincident endpoints leave the edge without length or direction, so the command ends without
    // adding anything.
    if (!b.hasValue() || geom::distance(b.value(), geom::xy(a3)) == 0) co_return;
    // The outline is built in plan; the height of the first endpoint becomes the elevation of the
    // whole polygon.
    addOne(ctx, "crear", onEdge(geom::xy(a3), b.value(), n), a3.z);
    co_return;
  }
  if (!c.hasValue()) co_return;
  const Point3 c3 = cleaned(c.value());
  const std::vector<PolygonCircle> modes{PolygonCircle::Inscribed, PolygonCircle::Circumscribed};
  auto mode = co_await ctx.getKeyword("Indique una opción", modes, PolygonCircle::Inscribed);
  if (!mode) co_return;
  const bool inscribed = *mode == PolygonCircle::Inscribed;
  PointOptions ropts{.base = c3};
  ropts.preview = [c3, n, inscribed](Point3 p) {
    return previewOf(aroundCentre(geom::xy(c3), geom::xy(p), n, inscribed));
  };
  auto p = co_await ctx.getPoint("Precise radio del círculo", ropts);
  // A radius point on the centre gives neither a size nor an angle for the first vertex.
  if (!p.hasValue() || geom::distance(p.value(), geom::xy(c3)) == 0) co_return;
  addOne(ctx, "crear", aroundCentre(geom::xy(c3), p.value(), n, inscribed), c3.z);
}

}  // namespace tessaro::draw
