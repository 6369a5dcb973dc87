// HATCH, WIPEOUT and IMAGE.
#include <algorithm>

#include "decode/kinds.h"
#include "tessaro/geom/curves.h"

namespace tessaro {

// Samples the curve without its last point, because the next boundary edge starts there. Unusable
// input, such as too few points or knots, knots that decrease or weights that are not positive,
// falls back to the control points, also without the last.
std::vector<Point2> hatchSplinePoints(int degree, const std::vector<double>& knots,
                                      const std::vector<Point2>& ctrl,
                                      const std::vector<double>& weights) {
  const size_t n = ctrl.size();
  std::vector<Point2> out;
  // A curve of degree p needs more than p control points.
  bool usable = degree >= 1 && n >= 2 && n > static_cast<size_t>(degree) &&
                knots.size() >= n + static_cast<size_t>(degree) + 1;
  if (usable) {
    // The size test has to come first, since this loop reads n + degree + 1 knots.
    for (size_t i = 0; i < n + static_cast<size_t>(degree) + 1; ++i) {
      if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) usable = false;
    }
  }
  if (usable && !weights.empty()) {
    for (double w : weights) {
      if (!(w > 0) || !std::isfinite(w)) usable = false;
    }
  }
  if (!usable) {
    if (!ctrl.empty()) out.assign(ctrl.begin(), ctrl.end() - 1);
    return out;
  }
  geom::SplineView view;
  view.degree = degree;
  view.knots = std::span<const double>(knots.data(), n + static_cast<size_t>(degree) + 1);
  view.ctrl = ctrl;
  if (weights.size() == n) view.weights = weights;
  // The curve is defined from knots[degree] to knots[n]. With degree 3, four points and knots 0 0
  // 0 0 1 1 1 1, that is knots[3] = 0 to knots[4] = 1.
  const double u0 = knots[static_cast<size_t>(degree)], u1 = knots[n];
  // Four control points give max(16, 32) + 1 = 33 positions, of which the loop emits 32, ending at
  // 31/32 of the range.
  const size_t samples = std::max<size_t>(16, 8 * n) + 1;
  out.reserve(samples - 1);
  for (size_t k = 0; k + 1 < samples; ++k) {
    const double u = u0 + (u1 - u0) * static_cast<double>(k) / static_cast<double>(samples - 1);
    out.push_back(geom::splinePoint(view, u));
  }
  return out;
}

namespace dxfdecode {

namespace {

// Sequential reading of a hatch's boundary data.
class Cursor {
 public:
  explicit Cursor(DxfPairs p, size_t i = 0) : p_(p), i_(i) {}
  bool done() const { return i_ >= p_.size(); }
  // The -1 at the end equals none of the codes asked for, so comparisons need no separate done()
  // test. number() and integer() read p_[i_] unchecked, so the caller must know that a pair is
  // there.
  int code() const { return done() ? -1 : p_[i_].code; }
  double number() const { return valueNumber(p_[i_].value); }
  int integer() const { return valueInteger(p_[i_].value); }
  void next() { ++i_; }
  size_t pos() const { return i_; }
  // Reads the value of `code` when it stands at the cursor.
  bool take(int code, double& out) {
    // A mismatch leaves `out` untouched, so the caller's initial value acts as the default.
    if (code != this->code()) return false;
    out = number();
    ++i_;
    return true;
  }
  bool take(int code, int& out) {
    if (code != this->code()) return false;
    out = integer();
    ++i_;
    return true;
  }

 private:
  DxfPairs p_;
  size_t i_;
};

// Codes that close an edge's data: the next edge, the next path, the source list and the hatch
// style.
bool edgeEnd(int code) { return code == 72 || code == 92 || code == 97 || code == 75; }

// An arc adds its start vertex with the bulge tan(sweep / 4); its end is the vertex that the next
// edge adds. From 350 to 10 degrees counterclockwise, the difference of -340 becomes a sweep of
// 20, and the bulge is tan(5 degrees), about 0.087.
void arcVertices(HatchLoop& loop, Point2 c, double r, double start, double end, bool ccw) {
  // Clockwise edges store their angles measured clockwise, so 0 to 90 degrees becomes 0 to -90.
  if (!ccw) {
    start = -start;
    end = -end;
  }
  double sweep = end - start;
  if (ccw) {
    sweep = std::fmod(sweep, kTwoPi);
    if (sweep <= 0) sweep += kTwoPi;
  } else {
    sweep = std::fmod(sweep, kTwoPi);
    if (sweep >= 0) sweep -= kTwoPi;
  }
  // One arc of a full turn would need tan(90 degrees), which is unbounded, so the circle is split
  // into two halves with bulge 1 or -1.
  if (std::fabs(sweep) > kTwoPi - 1e-9) {
    const double b = ccw ? 1 : -1;
    loop.push_back({c.x + r * std::cos(start), c.y + r * std::sin(start), b});
    loop.push_back({c.x + r * std::cos(start + kPi), c.y + r * std::sin(start + kPi), b});
    return;
  }
  loop.push_back({c.x + r * std::cos(start), c.y + r * std::sin(start), std::tan(sweep / 4)});
}

void readEdge(Cursor& cur, int type, HatchLoop& loop) {
  // The edge's pairs up to the next edge, loop or end of the boundary data.
  std::vector<DxfPairRef> own;
  const DxfPairs dummy;
  (void)dummy;
  double x = 0, y = 0;
  // Feeds the edge's pairs to the callback and leaves the cursor on the closing code, where the
  // loop in decodeHatch looks for it.
  auto gather = [&](auto&& onPair) {
    while (!cur.done() && !edgeEnd(cur.code())) {
      onPair(cur.code(), cur.number());
      cur.next();
    }
  };
  switch (type) {
    case 1: {
      bool haveX = false, haveY = false;
      gather([&](int c, double v) {
        if (c == 10 && !haveX) x = v, haveX = true;
        else if (c == 20 && !haveY) y = v, haveY = true;
      });
      // The line's end point is not kept, as it is the start of the next edge.
      loop.push_back({x, y, 0});
      break;
    }
    case 2: {
      double cx = 0, cy = 0, r = 0, s = 0, e = 0, ccw = 1;
      gather([&](int c, double v) {
        if (c == 10) cx = v;
        else if (c == 20) cy = v;
        else if (c == 40) r = v;
        else if (c == 50) s = v;
        else if (c == 51) e = v;
        else if (c == 73) ccw = v;
      });
      arcVertices(loop, {cx, cy}, r, deg(s), deg(e), ccw != 0);
      break;
    }
    case 3: {
      double cx = 0, cy = 0, mx = 0, my = 0, ratio = 1, s = 0, e = 360, ccw = 1;
      gather([&](int c, double v) {
        if (c == 10) cx = v;
        else if (c == 20) cy = v;
        else if (c == 11) mx = v;
        else if (c == 21) my = v;
        else if (c == 40) ratio = v;
        else if (c == 50) s = v;
        else if (c == 51) e = v;
        else if (c == 73) ccw = v;
      });
      double start = deg(s), end = deg(e);
      const bool isCcw = ccw != 0;
      if (!isCcw) {
        start = -start;
        end = -end;
      }
      // fmod brings the sweep within one turn, and the next two lines give it the sign of the
      // direction; equal start and end thus mean a full turn.
      double sweep = std::fmod(end - start, kTwoPi);
      if (isCcw && sweep <= 0) sweep += kTwoPi;
      if (!isCcw && sweep >= 0) sweep -= kTwoPi;
      // The minor axis is the major one turned by 90 degrees and scaled: (4, 0) with ratio 0.5
      // gives (0, 2).
      const Point2 major{mx, my}, minor{-my * ratio, mx * ratio};
      // A bulge can describe only circular arcs, so the ellipse becomes 32 chords; the end point
      // at k = 32 is left to the next edge.
      for (int k = 0; k < 32; ++k) {
        const double t = start + sweep * k / 32.0;
        loop.push_back({cx + major.x * std::cos(t) + minor.x * std::sin(t),
                        cy + major.y * std::cos(t) + minor.y * std::sin(t), 0});
      }
      break;
    }
    case 4: {
      int degree = 3;
      bool rational = false;
      std::vector<double> knots, weights;
      std::vector<Point2> ctrl;
      bool pendingX = false;
      gather([&](int c, double v) {
        // Clamped before the narrowing cast; hatchSplinePoints later refuses a degree below 1 or
        // not below the number of points.
        if (c == 94) degree = static_cast<int>(std::clamp<long long>(toInt(v), -1, 1000));
        else if (c == 73) rational = v != 0;
        else if (c == 40) knots.push_back(v);
        else if (c == 10) ctrl.push_back({v, 0}), pendingX = true;
        else if (c == 20 && pendingX) ctrl.back().y = v, pendingX = false;
        else if (c == 42 && rational && weights.size() < ctrl.size()) weights.push_back(v);
      });
      // An incomplete set of weights is dropped, and the curve is sampled as non-rational.
      if (weights.size() != ctrl.size()) weights.clear();
      for (const Point2& p : hatchSplinePoints(degree, knots, ctrl, weights)) {
        loop.push_back({p.x, p.y, 0});
      }
      break;
    }
    default:
      // Unknown edge types are read past, so that the next edge is still found.
      gather([](int, double) {});
      break;
  }
}

}  // namespace

DxfDecoded decodeHatch(const DxfObject& o) {
  const Extrusion ex = readExtrusion(o.pairs);
  const DxfPairs ps = o.pairs;
  Hatch h;
  h.pattern = pairString(ps, 2, "SOLID");
  if (h.pattern.empty()) h.pattern = "SOLID";
  bool solid = integer(ps, 70) != 0;
  // The boundary data starts at 91.
  size_t start = 0;
  while (start < ps.size() && ps[start].code != 91) ++start;
  std::vector<HatchLoop> loops;
  Cursor cur(ps, start);
  if (!cur.done()) {
    // The count is an upper limit: the loop also ends when the data does, or when a 75 comes
    // before another 92.
    const int count = cur.integer();
    cur.next();
    for (int li = 0; li < count && !cur.done(); ++li) {
      while (!cur.done() && cur.code() != 92 && cur.code() != 75) cur.next();
      if (cur.code() != 92) break;
      const int type = cur.integer();
      cur.next();
      HatchLoop loop;
      // Bit 2 marks a polyline path, which lists its vertices directly; other paths are built from
      // edges.
      if (type & 2) {
        double hasBulge = 0, closed = 0;
        int n = 0;
        while (cur.take(72, hasBulge) || cur.take(73, closed) || cur.take(93, n)) {
        }
        for (int k = 0; k < n && !cur.done(); ++k) {
          double x = 0, y = 0, b = 0;
          if (!cur.take(10, x)) break;
          cur.take(20, y);
          // A bulge is read only if the path's header announced bulges; otherwise the segment
          // stays straight.
          if (hasBulge != 0) cur.take(42, b);
          loop.push_back({x, y, b});
        }
      } else {
        int n = 0;
        cur.take(93, n);
        for (int k = 0; k < n && !cur.done(); ++k) {
          int et = 0;
          if (!cur.take(72, et)) break;
          readEdge(cur, et, loop);
        }
      }
      int sources = 0;
      if (cur.take(97, sources)) {
        // The handles of the source objects are stepped over, not kept. Requiring code 330 stops a
        // count that is too high from eating the pairs of the next path.
        for (int k = 0; k < sources && cur.code() == 330; ++k) cur.next();
      }
      // Two vertices are enough, since two half-circles bound an area.
      if (loop.size() >= 2) loops.push_back(std::move(loop));
    }
  }
  // Style, pattern type and the pattern lines after the boundary data.
  while (!cur.done() && cur.code() != 75) cur.next();
  // Lookups in `tail` see just the pairs after the boundary, so equal codes further up cannot
  // answer instead.
  const DxfPairs tail = ps.subspan(std::min(cur.pos(), ps.size()));
  std::vector<HatchLine> lines;
  if (!solid) {
    h.angle = deg(pairNumber(tail, 52));
    h.scale = pairNumber(tail, 41, 1);
    if (h.scale == 0) h.scale = 1;
    size_t i = 0;
    while (i < tail.size() && tail[i].code != 78) ++i;
    if (i < tail.size()) {
      const int count = valueInteger(tail[i].value);
      Cursor lc(tail, i + 1);
      for (int k = 0; k < count && !lc.done(); ++k) {
        HatchLine line;
        double a = 0, bx = 0, by = 0, ox = 0, oy = 0;
        int nd = 0;
        // A pattern line must open with 53; the values after it are optional but are taken in this
        // fixed order.
        if (!lc.take(53, a)) break;
        lc.take(43, bx);
        lc.take(44, by);
        lc.take(45, ox);
        lc.take(46, oy);
        lc.take(79, nd);
        for (int j = 0; j < nd; ++j) {
          double dash = 0;
          if (!lc.take(49, dash)) break;
          line.dashes.push_back(dash);
        }
        line.angle = deg(a);
        line.base = {bx, by};
        line.offset = {ox, oy};
        lines.push_back(std::move(line));
      }
    }
  }
  if (loops.empty()) return skipped();
  // Gradient fill.
  if (integer(tail, 450) == 1) {
    HatchGradient g;
    std::vector<Color> colors;
    for (size_t i = 0; i < tail.size(); ++i) {
      if (tail[i].code != 463) continue;
      std::optional<int> aci;
      std::optional<std::uint32_t> rgb;
      // Collects the first 63 and the first 421 of this colour, up to the next 463. An index from
      // 1 to 255 wins over the RGB value, and with neither the colour is black.
      for (size_t j = i + 1; j < tail.size() && tail[j].code != 463; ++j) {
        if (tail[j].code == 63 && !aci) aci = valueInteger(tail[j].value);
        if (tail[j].code == 421 && !rgb)
          rgb = static_cast<std::uint32_t>(valueInteger64(tail[j].value) & 0xFFFFFF);
      }
      if (aci && *aci >= 1 && *aci <= 255) colors.push_back(Color::aci(*aci));
      else colors.push_back(Color::rgb(rgb.value_or(0)));
    }
    g.color1 = colors.empty() ? Color::aci(7) : colors[0];
    const std::string name = upper(pairString(tail, 470));
    static const char* kNames[] = {"LINEAR",       "CYLINDER",          "INVCYLINDER",
                                   "SPHERICAL",    "INVSPHERICAL",      "HEMISPHERICAL",
                                   "INVHEMISPHERICAL", "CURVED",        "INVCURVED"};
    g.name = "LINEAR";
    for (const char* n : kNames) {
      if (name == n) g.name = n;
    }
    // With one colour, the second is the first blended towards white or black by the tint: 0.5
    // leaves it, 1 gives white, 0 gives black. A channel of 100 with tint 0.75 has k = 0.5 and
    // becomes 177.5, rounded to 178.
    if (integer(tail, 452) == 1 || colors.size() < 2) {
      const double tint = pairNumber(tail, 462);
      const double k = std::min(1.0, std::fabs(tint - 0.5) * 2);
      const std::uint32_t c = g.color1.isRgb() ? g.color1.v() : aciRgb(g.color1.i());
      const double target = tint >= 0.5 ? 255 : 0;
      auto mix = [&](int shift) {
        const double ch = static_cast<double>((c >> shift) & 0xFF);
        return static_cast<int>(std::lround(ch + (target - ch) * k));
      };
      g.color2 = Color::rgb(mix(16), mix(8), mix(0));
    } else {
      g.color2 = colors[1];
    }
    // Stored unconverted, unlike the pattern angle in code 52, since DXF gives this one in
    // radians.
    g.angle = pairNumber(tail, 460);
    if (hasCode(tail, 461) && pairNumber(tail, 461) == 0) g.centered = true;
    h.gradient = std::move(g);
    solid = true;
  }
  if (!solid && lines.empty() && upper(h.pattern) == "SOLID") solid = true;
  h.solid = solid;
  if (ex.mirrored) {
    for (HatchLoop& l : loops) {
      for (BulgePoint& v : l) {
        v.x = -v.x;
        v.bulge = -v.bulge;
      }
    }
    // Pattern lines mirror like the boundary: an angle of 30 degrees becomes 150, and base and
    // offset change sign in x.
    for (HatchLine& l : lines) {
      l.angle = normAngle(kPi - l.angle);
      l.base.x = -l.base.x;
      l.offset.x = -l.offset.x;
    }
    h.angle = normAngle(kPi - h.angle);
    if (h.gradient) h.gradient->angle = normAngle(kPi - h.gradient->angle);
  }
  h.loops = std::move(loops);
  h.lines = std::move(lines);
  Entity e;
  readCommon(ps, e);
  e.set(std::move(h));
  e.setOcs(elevationOcs(ex, pairNumber(ps, 30)));
  return entity(std::move(e));
}

namespace {

// Clip points: each 14 with the 24 that follows.
std::vector<Point2> clipPoints(DxfPairs ps) {
  std::vector<Point2> pts;
  for (size_t i = 0; i < ps.size(); ++i) {
    if (ps[i].code != 14) continue;
    Point2 p{valueNumber(ps[i].value), 0};
    if (i + 1 < ps.size() && ps[i + 1].code == 24) p.y = valueNumber(ps[i + 1].value);
    pts.push_back(p);
  }
  return pts;
}

void dropClosingRepeat(std::vector<Point2>& pts) {
  if (pts.size() >= 2 && pts.front() == pts.back()) pts.pop_back();
}

}  // namespace

DxfDecoded decodeWipeout(const DxfObject& o) {
  const DxfPairs ps = o.pairs;
  const Point3 origin = pt3(ps, 10);
  const Point2 u = pt2(ps, 11, 1, 0), v = pt2(ps, 12, 0, 1);
  const double H = pairNumber(ps, 23, 1);
  std::vector<Point2> pts = clipPoints(ps);
  if (integer(ps, 71, 2) == 1 && pts.size() == 2) {
    const Point2 a = pts[0], b = pts[1];
    // The two corners are expanded in order around the rectangle: (0, 0) and (4, 3) give (0, 0),
    // (4, 0), (4, 3), (0, 3).
    pts = {a, {b.x, a.y}, b, {a.x, b.y}};
  }
  dropClosingRepeat(pts);
  if (pts.size() < 3) return dropped(o.type);
  HatchLoop loop;
  for (const Point2& p : pts) {
    // Clip points count from pixel centres with y downwards, while u and v start at the lower left
    // corner. With H = 1, (-0.5, -0.5) gives px = 0 and py = 1, the upper left corner.
    const double px = p.x + 0.5, py = H - p.y - 0.5;
    loop.push_back({origin.x + u.x * px + v.x * py, origin.y + u.y * px + v.y * py, 0});
  }
  Hatch h;
  h.loops = std::vector<HatchLoop>{std::move(loop)};
  h.solid = true;
  h.pattern = "SOLID";
  h.wipeout = true;
  Entity e;
  readCommon(ps, e);
  e.set(std::move(h));
  if (origin.z != 0) e.setOcs(Ocs{{0, 0, 1}, origin.z});
  return entity(std::move(e));
}

DxfDecoded decodeImage(const DxfObject& o, const DxfDecodeContext& ctx) {
  const DxfPairs ps = o.pairs;
  const double w = pairNumber(ps, 13), hgt = pairNumber(ps, 23);
  if (!(w > 0) || !(hgt > 0)) return dropped(o.type);
  Point3 u = pt3(ps, 11, 1, 0, 0);
  // 22 defaults to 1 only when there is no 32; otherwise a v axis given by its Z part alone would
  // be tilted.
  Point3 v{pairNumber(ps, 12), pairNumber(ps, 22, hasCode(ps, 32) ? 0 : 1), pairNumber(ps, 32)};
  Point3 p = pt3(ps, 10);
  const Point3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // A normal of almost no length means that u and v are parallel or zero and span no plane; the
  // negated test also catches NaN.
  if (!(nl >= 1e-300)) return dropped(o.type);
  Entity e;
  const Point3 unitN = n / nl;
  Extrusion ex;
  // A normal along Z, up or down, leaves the coordinates as they are. Any other one moves u, v and
  // p into the image's own plane and puts the elevation in the Ocs.
  if (!(std::fabs(unitN.x) <= 1e-9 && std::fabs(unitN.y) <= 1e-9)) {
    ex.n = unitN;
    ex.alongZ = false;
    const PlanePoint pu = planePoint(ex, u), pv = planePoint(ex, v), pp = planePoint(ex, p);
    u = {pu.p.x, pu.p.y, 0};
    v = {pv.p.x, pv.p.y, 0};
    p = {pp.p.x, pp.p.y, pp.z};
    e.setOcs(Ocs{unitN, pp.z});
  } else if (p.z != 0) {
    e.setOcs(Ocs{{0, 0, 1}, p.z});
  }
  Image img;
  img.p = {p.x, p.y};
  img.u = {u.x, u.y};
  img.v = {v.x, v.y};
  img.size = {w, hgt};
  const std::string def = upper(pairString(ps, 340));
  if (ctx.imagePaths) {
    auto it = ctx.imagePaths->find(def);
    if (it != ctx.imagePaths->end()) img.path = it->second;
  }
  std::vector<Point2> pts = clipPoints(ps);
  dropClosingRepeat(pts);
  if (pts.size() == 3 && integer(ps, 71) == 1) pts.resize(2);
  // A rectangle over the whole image clips nothing and is not stored: for 640 by 480 it runs from
  // (-0.5, -0.5) to (639.5, 479.5).
  const bool fullFrame =
      pts.size() == 2 && std::fabs(pts[0].x + 0.5) <= 1e-9 && std::fabs(pts[0].y + 0.5) <= 1e-9 &&
      std::fabs(pts[1].x - (w - 0.5)) <= 1e-9 && std::fabs(pts[1].y - (hgt - 0.5)) <= 1e-9;
  if (integer(ps, 280) != 0 && pts.size() >= 2 && !fullFrame) img.clip = std::move(pts);
  img.brightness = integer(ps, 281, 50);
  img.contrast = integer(ps, 282, 50);
  img.fade = integer(ps, 283, 0);
  const int flags = integer(ps, 70);
  if (!(flags & 1)) img.hidden = true;
  if (flags & 8) img.transparent = true;
  readCommon(ps, e);
  e.set(std::move(img));
  return entity(std::move(e));
}

}  // namespace dxfdecode
}  // namespace tessaro
