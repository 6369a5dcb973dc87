#include "encode/dimension_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tessaro/core/tables.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/vec.h"

namespace tessaro::dxfenc {

namespace {

double lengthFactor(const Dimension& d) {
  double f = d.style ? d.style->dimlfac : 1;
  return f == 0 ? 1 : f;
}

}  // namespace

DimGeometry dimensionGeometry(const Dimension& d) {
  using namespace geom;
  DimGeometry g;
  switch (d.kind) {
    case DimensionKind::Linear:
    case DimensionKind::Aligned: {
      Point2 u = d.kind == DimensionKind::Linear ? Point2{std::cos(d.rot), std::sin(d.rot)}
                                                 : unit(d.p2 - d.p1);
      if (u == Point2{0, 0}) u = {1, 0};
      Point2 n = perpendicular(u);
      Point2 a = d.p1 + n * dot(d.line - d.p1, n);
      Point2 b = d.p2 + n * dot(d.line - d.p2, n);
      g.lineDef = b;
      g.measured = std::fabs(dot(d.p2 - d.p1, u)) * lengthFactor(d);
      g.textPos = midpoint(a, b);
      break;
    }
    case DimensionKind::Angular:
    case DimensionKind::Arc: {
      Point2 c = d.center.value_or(d.kind == DimensionKind::Arc ? midpoint(d.p1, d.p2) : d.p1);
      double sweep = ccwSweep(angleTo(c, d.p1), angleTo(c, d.p2));
      if (sweep > kPi) sweep = kTwoPi - sweep;
      if (d.kind == DimensionKind::Arc) {
        const double r = distance(c, d.p1);
        g.measured = r * ccwSweep(angleTo(c, d.p1), angleTo(c, d.p2)) * lengthFactor(d);
      } else {
        g.measured = sweep;
      }
      g.lineDef = d.line;
      g.textPos = d.line;
      break;
    }
    case DimensionKind::Radius:
    case DimensionKind::Jogged:
      g.measured = distance(d.p1, d.p2) * lengthFactor(d);
      g.lineDef = d.p1;
      g.textPos = d.line;
      break;
    case DimensionKind::Diameter:
      g.measured = distance(d.p1, d.p2) * lengthFactor(d);
      g.lineDef = d.p2;
      g.textPos = d.line;
      break;
    case DimensionKind::Ordinate: {
      Point2 c = d.center.value_or(Point2{0, 0});
      g.measured =
          std::fabs(d.xDatum.value_or(false) ? d.p1.x - c.x : d.p1.y - c.y) * lengthFactor(d);
      g.lineDef = c;
      g.textPos = d.p2;
      break;
    }
  }
  return g;
}

std::string formatDimValue(const Dimension& d, double measured) {
  const DimStyle& s = d.style ? *d.style : *standardDimStyle();
  int dec = std::clamp(s.dimdec, 0, 8);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", dec, measured);
  std::string v = buf;
  if ((s.dimzin & 8) && v.find('.') != std::string::npos) {
    while (!v.empty() && v.back() == '0') v.pop_back();
    if (!v.empty() && v.back() == '.') v.pop_back();
  }
  if ((s.dimzin & 4) && v.size() > 1 && v[0] == '0' && v[1] == '.') v.erase(0, 1);
  std::string sep = s.dimdsep.empty() ? "." : s.dimdsep;
  if (size_t p = v.find('.'); p != std::string::npos) v.replace(p, 1, sep);
  if (s.dimpost.empty()) return v;
  if (size_t p = s.dimpost.find("<>"); p != std::string::npos)
    return s.dimpost.substr(0, p) + v + s.dimpost.substr(p + 2);
  return v + s.dimpost;
}

}  // namespace tessaro::dxfenc
