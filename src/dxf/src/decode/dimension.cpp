// DIMENSION.
#include "decode/kinds.h"

namespace tessaro::dxfdecode {

namespace {

// Intersects the infinite lines through a-b and c-d, so the point may lie beyond both segments.
// With a = (0, 0), b = (2, 0), c = (5, 1) and d = (5, 3), den is 4 and t is 2.5, which gives (5,
// 0).
std::optional<Point2> intersectLines(Point2 a, Point2 b, Point2 c, Point2 d) {
  const Point2 r = b - a, s = d - c;
  const double den = r.x * s.y - r.y * s.x;
  const double scale = std::max(1e-300, std::hypot(r.x, r.y) * std::hypot(s.x, s.y));
  // The limit grows with both lengths, so it judges the angle between the lines, not their size.
  if (std::fabs(den) <= 1e-12 * scale) return std::nullopt;
  const Point2 ac = c - a;
  const double t = (ac.x * s.y - ac.y * s.x) / den;
  return a + r * t;
}

double dist(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

DxfDecoded decodeDimension(const DxfObject& o, const DxfDecodeContext& ctx) {
  const int flags = integer(o.pairs, 70);
  // The low three bits pick the kind; the higher bits 64 and 128 are options tested further down.
  const int t = flags & 7;
  if (t == 7) return dropped(o.type);
  const Extrusion ex = readExtrusion(o.pairs);
  auto P = [&](int code) { return planePoint(ex, pt3(o.pairs, code)).p; };

  // The program's own markers in xdata.
  const DxfPairs tsro = xdata(o.pairs, "TSRO");
  std::string marker;
  std::optional<std::string> arcText;
  std::optional<Point2> jog;
  for (size_t i = 0; i < tsro.size(); ++i) {
    if (tsro[i].code == 1000) {
      // The first 1000 string is the marker; the next one is kept as text only under "ARCO".
      if (marker.empty()) {
        marker = valueString(tsro[i].value);
      } else if (marker == "ARCO" && !arcText) {
        arcText = valueString(tsro[i].value);
      }
    } else if (tsro[i].code == 1010 && !jog) {
      Point3 w{valueNumber(tsro[i].value), 0, 0};
      if (i + 1 < tsro.size() && tsro[i + 1].code == 1020) w.y = valueNumber(tsro[i + 1].value);
      if (i + 2 < tsro.size() && tsro[i + 2].code == 1030) w.z = valueNumber(tsro[i + 2].value);
      jog = planePoint(ex, w).p;
    }
  }

  Dimension d;
  d.rot = deg(pairNumber(o.pairs, 50));
  d.text = pairString(o.pairs, 1);
  // "<>" stands for the measured value, which is stored here as an empty text.
  if (d.text == "<>") d.text.clear();
  d.style = findDimStyle(ctx, pairString(o.pairs, 3));
  if (!ex.mirrored) {
    const double h = normSigned(-deg(pairNumber(o.pairs, 51)));
    if (std::fabs(h) > 1e-9) d.hdir = h;
  }
  bool withTextPos = true;
  switch (t) {
    case 0:
    case 1:
      d.kind = t == 0 ? DimensionKind::Linear : DimensionKind::Aligned;
      d.p1 = P(13);
      d.p2 = P(14);
      d.line = P(10);
      break;
    case 2: {
      const Point2 a = P(13), b = P(14), c = P(15), e = P(10);
      const std::optional<Point2> x = intersectLines(a, b, c, e);
      if (!x) return skipped();
      d.kind = DimensionKind::Angular;
      d.center = *x;
      // The farther end of each line is taken, since the nearer one may lie on the vertex itself
      // and give no direction.
      d.p1 = dist(a, *x) >= dist(b, *x) ? a : b;
      d.p2 = dist(c, *x) >= dist(e, *x) ? c : e;
      d.line = P(16);
      break;
    }
    case 3:
      d.kind = DimensionKind::Diameter;
      d.p1 = P(15);
      d.p2 = P(10);
      d.line = pt2(o.pairs, 11);
      // Code 11 is already used as d.line, so it must not become textPos too.
      withTextPos = false;
      break;
    case 4:
      d.kind = marker == "QUIEBRO" ? DimensionKind::Jogged : DimensionKind::Radius;
      d.p1 = P(10);
      d.p2 = P(15);
      d.line = pt2(o.pairs, 11);
      // Without a stored jog point, p1 stands in for it.
      if (d.kind == DimensionKind::Jogged) d.center = jog.value_or(d.p1);
      withTextPos = false;
      break;
    case 5:
      d.kind = marker == "ARCO" ? DimensionKind::Arc : DimensionKind::Angular;
      d.center = P(15);
      d.p1 = P(13);
      d.p2 = P(14);
      d.line = P(10);
      if (d.kind == DimensionKind::Arc) {
        // An arc's text comes from the xdata and overwrites what code 1 gave.
        d.text = arcText.value_or("");
        if (d.text == "<>") d.text.clear();
      }
      break;
    case 6:
      d.kind = DimensionKind::Ordinate;
      d.center = P(10);
      d.p1 = P(13);
      d.p2 = P(14);
      d.line = d.p2;
      if (flags & 64) d.xDatum = true;
      break;
    default:
      return dropped(o.type);
  }
  if (withTextPos && (flags & 128)) {
    Point2 tp = pt2(o.pairs, 11);
    if (ex.mirrored) tp.x = -tp.x;
    d.textPos = tp;
  }
  Entity e;
  readCommon(o.pairs, e);
  // The z of code 10 in the dimension's plane gives the elevation, whatever the kind.
  const PlanePoint base = planePoint(ex, pt3(o.pairs, 10));
  e.set(std::move(d));
  e.setOcs(pointOcs(ex, base.z));
  return entity(std::move(e));
}

}  // namespace tessaro::dxfdecode
