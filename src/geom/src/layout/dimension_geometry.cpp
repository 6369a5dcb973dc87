/*
 * Turns one dimension entity into the lines, extension lines, arcs, arrowheads and text that draw
 * it. dimensionGeometry first turns the dimension by minus its hdir, so the layout code can work
 * in an upright frame, and the finished parts are turned back at the end. In between, a Builder
 * runs one layout method chosen by the kind, collecting parts in its out member, and then cuts
 * gaps at the break points. Each layout method calls setValue before placing text, because the
 * text string and its width, which decide placement, come from the measured value.
 */
#include "tessaro/geom/layout/dimension_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/layout/fixed_decimals.h"
#include "tessaro/geom/layout/mtext_codes.h"
#include "tessaro/geom/layout/text_box.h"
#include "tessaro/geom/layout/text_measure.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {

using geom::ArcPrim;
using geom::SegPrim;

// The result refers either to the object behind the pointer or to one shared default, so it must
// not outlive the style it came from.
const DimStyle& styleOf(const DimStylePtr& style) {
  static const DimStyle fallback;
  return style ? *style : fallback;
}

// A zero or negative dimscale counts as 1, so sizes multiplied by it neither vanish nor change
// sign.
double styleScale(const DimStyle& style) {
  return style.dimscale > 0 ? style.dimscale : 1;
}

namespace {

void trimTrailingZeros(std::string& s) {
  // Without a decimal point the zeros are significant: "100" must not shrink to "1".
  if (s.find('.') == std::string::npos) return;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A small negative value rounded to "-0.00" has been cut to "-0" by now and is shown as plain
  // "0".
  if (s == "-0" || s.empty()) s.assign(1, '0');
}

// The search resumes after the inserted text, so a replacement that contains the pattern cannot
// loop. The pattern must not be empty, since an empty one matches at every position.
void replaceAll(std::string& s, std::string_view what, std::string_view with) {
  for (std::size_t pos = s.find(what); pos != std::string::npos;
       pos = s.find(what, pos + with.size()))
    s.replace(pos, what.size(), with);
}

}  // namespace

// Both zero suppressions look for '.', so they have to run before the separator is swapped. With
// dimdec 2, dimzin 12 and a comma separator, 0.5 goes "0.50", "0.5", ".5", ",5".
std::string formatLinearValue(double value, const DimStyle& style) {
  std::string s = fixedDecimals(value, style.dimdec);
  if (style.dimzin & 8) trimTrailingZeros(s);
  if (style.dimzin & 4) {
    if (s.rfind("0.", 0) == 0)
      s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
      s.erase(1, 1);
  }
  replaceAll(s, ".", style.dimdsep);
  // A dimpost containing "<>" is a template around the number, otherwise it is a plain suffix:
  // "~<> m" turns "2,5" into "~2,5 m", while " m" gives "2,5 m".
  if (style.dimpost.find("<>") != std::string::npos) {
    std::string post = style.dimpost;
    replaceAll(post, "<>", s);
    return post;
  }
  return s + style.dimpost;
}

// Takes radians and prints degrees. Of the dimzin bits only the trailing-zero one applies here,
// and dimpost is not used.
std::string formatAngularValue(double radians, const DimStyle& style) {
  std::string s = fixedDecimals(geom::radToDeg(radians), style.dimadec);
  if (style.dimzin & 8) trimTrailingZeros(s);
  replaceAll(s, ".", style.dimdsep);
  return s + "°";
}

// For an angular dimension the value is in radians; for the other kinds it is a length that the
// caller has already multiplied by the linear factor.
std::string defaultDimensionText(const Dimension& dim, double value) {
  const DimStyle& style = styleOf(dim.style);
  if (dim.kind == DimensionKind::Angular) return formatAngularValue(value, style);
  std::string text;
  if (dim.kind == DimensionKind::Radius || dim.kind == DimensionKind::Jogged) text = "R";
  if (dim.kind == DimensionKind::Diameter) text = "%%c";
  text += formatLinearValue(value, style);
  return text;
}

// A single space as override hides the text, an empty one shows the default, and in anything else
// each "<>" stands for the default: "<> typ" with "R5" becomes "R5 typ".
std::optional<std::string> shownDimensionText(const std::string& override,
                                              const std::string& defaultText) {
  if (override == " ") return std::nullopt;
  std::string s = override.empty() ? defaultText : override;
  if (!override.empty()) replaceAll(s, "<>", defaultText);
  return mtextAsTextLine(s);
}

namespace {

Point2 dir(double a) {
  return {std::cos(a), std::sin(a)};
}

// Shared state of one geometry computation.
struct Builder {
  // These are references, so the entity and the dimension passed in must outlive the Builder. s is
  // initialised from style and therefore has to stay declared after it.
  const Entity& entity;
  const Dimension& dim;
  const DimStyle& style;
  // s is the style scale; A, H and G are the arrow length, text height and text gap with that
  // scale already applied.
  double s, A, H, G;
  // Empty when the text is hidden, in which case w is 0 too.
  std::optional<std::string> shown;
  double w = 0;  // estimated text width
  DimensionGeometry out;

  Builder(const Entity& e, const Dimension& d)
      : entity(e), dim(d), style(styleOf(d.style)), s(styleScale(style)) {
    // A zero A does double duty: arrow() then adds nothing, and the tests for arrows fitting
    // inside hold for any length.
    A = style.dimblk == "none" ? 0 : style.dimasz * s;
    H = style.dimtxt * s;
    G = style.dimgap * s;
  }

  double lfac() const { return style.dimlfac == 0 ? 1 : style.dimlfac; }

  // Expects the value after the linear factor, or radians for angles. It sets shown and w, so it
  // has to run before placeText and before any fit test.
  void setValue(double value) {
    out.value = value;
    shown = shownDimensionText(dim.text, defaultDimensionText(dim, value));
    w = shown ? textWidth(*shown, H, 1) : 0;
  }

  // hAlign 1 with vAlign 2 (centred both ways) or 1 (bottom).
  void placeText(Point2 p, double rot, bool bottom) {
    if (!shown) return;
    // An explicit position wins over the computed one and marks the centre of the text, so bottom
    // alignment is dropped. The computed rotation still applies.
    if (dim.textPos) {
      p = *dim.textPos;
      bottom = false;
    }
    Text t;
    t.p = p;
    t.text = *shown;
    t.height = H;
    t.rot = geom::normalizeAngle(rot);
    t.widthFactor = 1;
    t.style = style.dimtxsty.empty() ? Name("Standard") : Name(style.dimtxsty);
    t.hAlign = 1;
    t.vAlign = bottom ? 1 : 2;
    // Copying the dimension entity carries over its common properties; set() comes last and
    // replaces the dimension data with the text. A by-block text colour resolves to the
    // dimension's own colour.
    Entity text = entity;
    text.handle = entity.handle.sub("t");
    text.color = style.dimclrt.isByBlock() ? entity.color : style.dimclrt;
    text.set(std::move(t));
    out.text = std::move(text);
  }

  // back points from the tip towards the body of the arrowhead and may have any length, as it is
  // normalised here.
  void arrow(Point2 tip, Point2 back) {
    if (A > 0) out.arrows.push_back({tip, geom::unit(back), A});
  }

  // Radial extension line at angle a for a curve of radius R and a dimension arc of
  // radius rho.
  void radialExtension(Point2 c, double a, double R, double rho) {
    // With R 10, offset 1 and overshoot 2, an arc at rho 15 gets a line from 11 to 17 and one at
    // rho 5 a line from 9 to 3. At rho 10.5 the arc lies within the offset and no line is drawn.
    // The inward end stops at the centre.
    const double exo = style.dimexo * s, exe = style.dimexe * s;
    if (rho > R + exo)
      out.extLines.push_back({geom::polar(c, a, R + exo), geom::polar(c, a, rho + exe)});
    else if (rho < R - exo)
      out.extLines.push_back(
          {geom::polar(c, a, R - exo), geom::polar(c, a, std::max(0.0, rho - exe))});
  }

  // Arc with arrows and text, shared by arc-length and angular dimensions.
  void arcDimension(Point2 c, double rho, double start, double sweep) {
    const double end = geom::normalizeAngle(start + sweep);
    out.arcs.push_back({c, rho, geom::normalizeAngle(start), end});
    out.d1 = geom::polar(c, start, rho);
    out.d2 = geom::polar(c, end, rho);
    // rho * sweep is the arc length; it must hold two arrows plus a fifth of one, so arrows of 2.5
    // need 5.5. Otherwise they flip outside the arc.
    const bool inside = rho * sweep >= 2.2 * A;
    const Point2 t1 = geom::perpendicular(dir(start));  // ccw tangent at the start
    const Point2 t2 = geom::perpendicular(dir(end));
    // t1 points into the arc at its start while t2 points out of it at its end, hence the opposite
    // signs.
    arrow(out.d1, inside ? t1 : -t1);
    arrow(out.d2, inside ? -t2 : t2);
    const double mid = start + sweep / 2;
    // The centre lies half a text height plus the gap beyond the arc, which leaves G clear between
    // arc and text.
    placeText(geom::polar(c, mid, rho + G + H / 2), readableFrameAngle(mid + geom::kPi / 2), false);
  }

  // Projects both points onto the line through dim.line with direction u. For p1 (0,0), p2 (10,4),
  // rot 0 and a line point (5,8), d1 is (0,8), d2 is (10,8) and the length is 10; an aligned
  // dimension would measure about 10.77.
  void linear() {
    const bool aligned = dim.kind == DimensionKind::Aligned;
    Point2 u = aligned ? geom::unit(dim.p2 - dim.p1) : dir(dim.rot);
    if (aligned && dim.p1 == dim.p2) u = {1, 0};
    const Point2 n = geom::perpendicular(u);
    const Point2 d1 = dim.p1 + n * geom::dot(dim.line - dim.p1, n);
    const Point2 d2 = dim.p2 + n * geom::dot(dim.line - dim.p2, n);
    out.d1 = d1;
    out.d2 = d2;
    const double len = geom::distance(d1, d2);
    setValue(len * lfac());
    for (const auto& [p, d] : {std::pair{dim.p1, d1}, std::pair{dim.p2, d2}}) {
      const double e = geom::dot(d - p, n);
      // Written as a negated comparison so that a NaN offset is skipped as well as a point already
      // on the dimension line.
      if (!(std::fabs(e) >= 1e-12)) continue;
      const double sigma = e > 0 ? 1 : -1;
      const Point2 a = p + n * (sigma * style.dimexo * s);
      const Point2 b = d + n * (sigma * style.dimexe * s);
      // When the point is closer to the line than its start offset allows, a would pass b. A
      // distance of 0.5 with offset 2 and overshoot 1 leaves -0.5, so nothing is drawn.
      if (geom::dot(b - a, n) * sigma > 0) out.extLines.push_back({a, b});
    }
    // Runs from d1 to d2, which may be opposite to u; u only steps in when the two points
    // coincide.
    const Point2 along = len > 0 ? (d2 - d1) / len : u;
    const bool inside = len >= 2.2 * A;
    arrow(d1, inside ? along : -along);
    arrow(d2, inside ? -along : along);
    Point2 e1 = d1, e2 = d2;
    if (!inside && A > 0) {
      // Outside arrows sit beyond the measured span, so the line is lengthened by 2A at each end:
      // one A under the arrowhead and one as a visible tail.
      e1 = d1 - along * (2 * A);
      e2 = d2 + along * (2 * A);
    }
    const double rot = readableFrameAngle(geom::angleOf(along));
    const Point2 nt = geom::perpendicular(dir(rot));
    const Point2 mid = geom::midpoint(d1, d2);
    bool split = false;
    // Hidden or hand-placed text leaves the dimension line whole; placeText sorts out which of the
    // two applies.
    if (!shown || dim.textPos) {
      placeText(mid, rot, false);
    } else if (w + 2 * G > len && len > 1e-9) {
      // Text too wide for the span moves past d2, and further by A when an outside arrow occupies
      // that side. With length 6, w 8, G 1 and A 2.5 the arrows still fit, so the text centre
      // lands 1 + 4 = 5 beyond d2.
      const double c = G + (inside ? 0 : A);
      const Point2 at = d2 + along * (c + w / 2);
      if (style.dimtad == 1) {
        placeText(at + nt * G, rot, true);
        // Text above the line gets its own stretch of line beneath it, from d2 to the far edge of
        // the text.
        out.dimLines.push_back({d2, d2 + along * (c + w)});
      } else {
        placeText(at, rot, false);
      }
    } else if (style.dimtad == 1) {
      placeText(mid + nt * G, rot, true);
    } else {
      placeText(mid, rot, false);
      // The strict test avoids zero-length halves when the text and its gaps fill the span
      // exactly. For length 20, w 6 and G 1 the gap is 4 to each side of the middle, leaving two
      // pieces of 6.
      split = len / 2 > w / 2 + G;
    }
    if (split) {
      const double gap = w / 2 + G;
      // Inserted at the front so that the main line precedes the stretch already added under
      // outside text.
      out.dimLines.insert(out.dimLines.begin(), {{e1, mid - along * gap}, {mid + along * gap, e2}});
    } else {
      out.dimLines.insert(out.dimLines.begin(), {e1, e2});
    }
  }

  // For a diameter p1 and p2 are opposite ends; otherwise p1 is the centre and p2 lies on the
  // curve.
  void radial() {
    const bool diameter = dim.kind == DimensionKind::Diameter;
    const Point2 centre = diameter ? geom::midpoint(dim.p1, dim.p2) : dim.p1;
    const double r = geom::distance(centre, dim.p2);
    setValue((diameter ? 2 * r : r) * lfac());
    Point2 g = geom::unit(dim.p2 - centre);
    if (g == Point2{0, 0}) g = {1, 0};
    if (diameter) {
      out.d1 = dim.p1;
      out.d2 = dim.p2;
      out.dimLines.push_back({dim.p1, dim.p2});
      arrow(dim.p1, g);
      arrow(dim.p2, -g);
    } else {
      const double t = geom::dot(dim.line - centre, g);
      if (t > r) {
        // Stops the line at the near edge of the text but never inside the curve: with r 10, t 20,
        // w 6 and G 1 it ends at 16.
        const Point2 end = centre + g * std::max(r, t - w / 2 - G);
        out.d1 = dim.p2;
        out.d2 = end;
        if (!(end == dim.p2)) out.dimLines.push_back({dim.p2, end});
        arrow(dim.p2, g);
      } else {
        out.d1 = centre;
        out.d2 = dim.p2;
        out.dimLines.push_back({centre, dim.p2});
        arrow(dim.p2, -g);
      }
    }
    placeText(dim.line, readableFrameAngle(geom::angleOf(g)), false);
  }

  void ordinate() {
    const Point2 datum = dim.center.value_or(Point2{0, 0});
    const bool x = dim.xDatum.value_or(false);
    double value = (x ? dim.p1.x - datum.x : dim.p1.y - datum.y) * lfac();
    // Snaps rounding noise, and a negative zero, to a clean 0 before the text is built.
    if (std::fabs(value) < 1e-12) value = 0;
    setValue(value);
    // c(): along the leader (Y for an X ordinate); l(): across it.
    const auto make = [&](double c, double l) { return x ? Point2{l, c} : Point2{c, l}; };
    const auto cOf = [&](Point2 p) { return x ? p.y : p.x; };
    const auto lOf = [&](Point2 p) { return x ? p.x : p.y; };
    const double sign = cOf(dim.p2) >= cOf(dim.p1) ? 1 : -1;
    const Point2 start = make(cOf(dim.p1) + sign * style.dimexo * s, lOf(dim.p1));
    out.d1 = start;
    out.d2 = dim.p2;
    // If the end is level with the feature point a single segment will do. Otherwise the leader
    // steps sideways between 50% and 75% of its run: from 1 to 9 the corners fall at 5 and 7.
    if (std::fabs(lOf(dim.p2) - lOf(dim.p1)) <= 1e-9) {
      out.dimLines.push_back({start, dim.p2});
    } else {
      const double c0 = cOf(start), c1 = cOf(dim.p2);
      const Point2 a = make(c0 + (c1 - c0) * 0.5, lOf(start));
      const Point2 b = make(c0 + (c1 - c0) * 0.75, lOf(dim.p2));
      out.dimLines.push_back({start, a});
      out.dimLines.push_back({a, b});
      out.dimLines.push_back({b, dim.p2});
    }
    const Point2 along = make(sign, 0);
    // The text is turned along the leader, so half its width plus the gap is the right distance
    // beyond the end.
    placeText(dim.p2 + along * (G + w / 2), x ? geom::kPi / 2 : 0, false);
  }

  // Sweeps counter-clockwise from p1 to p2, so swapping the points measures the rest of the
  // circle. The length is taken on the radius of the feature, wherever the dimension arc is drawn.
  void arcLength() {
    const Point2 c = dim.center.value_or(geom::midpoint(dim.p1, dim.p2));
    const double R = geom::distance(c, dim.p1);
    const double start = geom::angleTo(c, dim.p1);
    const double sweep = geom::ccwSweep(start, geom::angleTo(c, dim.p2));
    setValue(R * sweep * lfac());
    // The floor keeps the radius positive when the line point coincides with the centre.
    const double rho = std::max(geom::distance(c, dim.line), 1e-9);
    radialExtension(c, start, R, rho);
    radialExtension(c, start + sweep, R, rho);
    arcDimension(c, rho, start, sweep);
  }

  // The two legs are extended through the vertex into four rays, and the sector holding dim.line
  // is measured. Legs at 0° and 60° give rays at 0°, 60°, 180° and 240°; a line point at 100°
  // selects the sector from 60° to 180°, so 120°.
  void angular() {
    const Point2 v = dim.center.value_or(geom::midpoint(dim.p1, dim.p2));
    const double rho = std::max(geom::distance(v, dim.line), 1e-9);
    struct HalfLine {
      double angle;
      int leg;
      double legDistance;  // distance of its leg point; 0 for an opposite ray
    };
    const double a1 = geom::angleTo(v, dim.p1), a2 = geom::angleTo(v, dim.p2);
    std::array<HalfLine, 4> h = {{{geom::normalizeAngle(a1), 0, geom::distance(v, dim.p1)},
                                  {geom::normalizeAngle(a1 + geom::kPi), 0, 0},
                                  {geom::normalizeAngle(a2), 1, geom::distance(v, dim.p2)},
                                  {geom::normalizeAngle(a2 + geom::kPi), 1, 0}}};
    std::stable_sort(h.begin(), h.end(),
                     [](const HalfLine& p, const HalfLine& q) { return p.angle < q.angle; });
    const double at = geom::normalizeAngle(geom::angleTo(v, dim.line));
    std::size_t i = 3;  // the sector from h[3] wraps around to h[0]
    for (std::size_t k = 0; k < 3; ++k) {
      if (at >= h[k].angle && at < h[k + 1].angle) i = k;
    }
    const HalfLine& first = h[i];
    std::size_t j = (i + 1) % 4;
    // Both rays of one leg can be neighbours only when the legs nearly line up; one more step then
    // reaches the other leg.
    if (h[j].leg == first.leg) j = (j + 1) % 4;
    const HalfLine& last = h[j];
    const double sweep = geom::ccwSweep(first.angle, last.angle);
    setValue(sweep);
    radialExtension(v, first.angle, first.legDistance, rho);
    radialExtension(v, last.angle, last.legDistance, rho);
    arcDimension(v, rho, first.angle, sweep);
  }

  // Draws a radius from the substitute centre J, while the value still uses the true centre p1.
  void jogged() {
    const Point2 J = dim.center.value_or(dim.p1);
    Point2 sv = geom::unit(dim.p2 - dim.p1);
    if (sv == Point2{0, 0}) sv = {1, 0};
    const Point2 n = geom::perpendicular(sv);
    const double lambda = geom::dot(J - dim.p1, n);
    const double mu = geom::dot(J - dim.p1, sv);
    const double r = geom::distance(dim.p1, dim.p2);
    setValue(r * lfac());
    // Centres the jog between J and the arrowhead. With r 50, A 2, mu 20 and lambda 8, gamma is 20
    // + (50 - 2 - 20 - 8) / 2 = 30. The slant covers 30 to 38, moving as far along as across and
    // so at 45°, with 10 left before the arrowhead at 48.
    const double gamma = mu + std::max(0.0, (r - A - mu - std::fabs(lambda)) / 2);
    const std::array<Point2, 4> pts = {
        J, J + sv * (gamma - mu), dim.p1 + sv * std::min(r, gamma + std::fabs(lambda)), dim.p2};
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
      if (!(pts[k] == pts[k + 1])) out.dimLines.push_back({pts[k], pts[k + 1]});
    }
    out.d1 = J;
    out.d2 = dim.p2;
    arrow(dim.p2, -sv);
    placeText(dim.line, readableFrameAngle(geom::angleOf(sv)), false);
  }

  // Every dimension line, arc and extension line passing near a break point loses the
  // stretch of length 1.5·dimtxt·s centred on the point's projection.
  void applyBreaks() {
    if (!dim.breaks || dim.breaks->empty()) return;
    const double half = 0.75 * style.dimtxt * s;
    const auto cutSegs = [&](std::vector<SegPrim>& segs) {
      for (const Point2& b : *dim.breaks) {
        // Each break works on the pieces left by the one before, so one line can be cut
        // repeatedly. Zero-length segments pass through untouched because the direction needs a
        // division by the length.
        std::vector<SegPrim> next;
        for (const SegPrim& seg : segs) {
          const double len = geom::distance(seg.a, seg.b);
          if (len <= 0) {
            next.push_back(seg);
            continue;
          }
          const Point2 u = (seg.b - seg.a) / len;
          const double t = geom::dot(b - seg.a, u);
          const double off = std::fabs(geom::cross(u, b - seg.a));
          // The allowed distance grows with the line, to 0.005 at length 5000, and never drops
          // below 1e-6.
          if (t < 0 || t > len || off > std::max(1e-6, 1e-6 * len)) {
            next.push_back(seg);
            continue;
          }
          // A half width of 1.875 and a break at 10 on a line of 20 leave 0 to 8.125 and 11.875 to
          // 20. A side with nothing left is not emitted, so a short line can vanish.
          if (t - half > 0) next.push_back({seg.a, seg.a + u * (t - half)});
          if (t + half < len) next.push_back({seg.a + u * (t + half), seg.b});
        }
        segs = std::move(next);
      }
    };
    cutSegs(out.dimLines);
    cutSegs(out.extLines);
    for (const Point2& b : *dim.breaks) {
      std::vector<ArcPrim> next;
      for (const ArcPrim& arc : out.arcs) {
        const double sweep = geom::ccwSweep(arc.start, arc.end);
        const double off = geom::normalizeAngle(geom::angleTo(arc.c, b) - arc.start);
        const double tol = std::max(1e-6, 1e-6 * arc.r * sweep);
        if (off > sweep || std::fabs(geom::distance(arc.c, b) - arc.r) > tol || arc.r <= 0) {
          next.push_back(arc);
          continue;
        }
        // Turns the half width into an angle on this radius; arcs with no radius were kept whole
        // above, before this division.
        const double da = half / arc.r;
        if (off - da > 0)
          next.push_back({arc.c, arc.r, arc.start, geom::normalizeAngle(arc.start + off - da)});
        if (off + da < sweep)
          next.push_back({arc.c, arc.r, geom::normalizeAngle(arc.start + off + da), arc.end});
      }
      out.arcs = std::move(next);
    }
  }
};

// Turns about p1, which therefore stays put and can serve as the centre for turning the result
// back.
Dimension rotated(const Dimension& d, double angle) {
  const Point2 c = d.p1;
  const auto r = [&](Point2 p) { return geom::rotateAbout(p, c, angle); };
  Dimension out = d;
  out.p2 = r(d.p2);
  out.line = r(d.line);
  out.rot = d.rot + angle;
  if (d.center) out.center = r(*d.center);
  if (d.textPos) out.textPos = r(*d.textPos);
  if (d.breaks) {
    for (Point2& b : *out.breaks) b = r(b);
  }
  out.hdir.reset();
  return out;
}

void rotateBack(DimensionGeometry& g, Point2 c, double angle) {
  const auto r = [&](Point2 p) { return geom::rotateAbout(p, c, angle); };
  const auto v = [&](Point2 p) { return geom::rotateAbout(p, {0, 0}, angle); };
  g.d1 = r(g.d1);
  g.d2 = r(g.d2);
  for (auto* segs : {&g.dimLines, &g.extLines}) {
    for (SegPrim& s : *segs) s = {r(s.a), r(s.b)};
  }
  for (ArcPrim& a : g.arcs) {
    a.c = r(a.c);
    a.start = geom::normalizeAngle(a.start + angle);
    a.end = geom::normalizeAngle(a.end + angle);
  }
  for (Arrowhead& a : g.arrows) {
    a.tip = r(a.tip);
    // back is a direction, so it turns about the origin and must not pick up the shift that points
    // get from c.
    a.back = v(a.back);
  }
  if (g.text) {
    Text& t = g.text->edit<Text>();
    t.p = r(t.p);
    // Readability was settled in the upright frame and is not checked again after turning.
    t.rot = geom::normalizeAngle(t.rot + angle);
  }
}

}  // namespace

// The entity must hold a Dimension. The turned copy stays alive in dim because the Builder refers
// to it.
DimensionGeometry dimensionGeometry(const Entity& e) {
  const Dimension& original = e.get<Dimension>();
  const double hdir = original.hdir.value_or(0);
  const Dimension dim = hdir != 0 ? rotated(original, -hdir) : original;
  Builder b(e, dim);
  switch (dim.kind) {
    case DimensionKind::Linear:
    case DimensionKind::Aligned:
      b.linear();
      break;
    case DimensionKind::Radius:
    case DimensionKind::Diameter:
      b.radial();
      break;
    case DimensionKind::Ordinate:
      b.ordinate();
      break;
    case DimensionKind::Arc:
      b.arcLength();
      break;
    case DimensionKind::Angular:
      b.angular();
      break;
    case DimensionKind::Jogged:
      b.jogged();
      break;
  }
  // The break points were turned together with the dimension, so the cuts must happen before the
  // result is turned back.
  b.applyBreaks();
  if (hdir != 0) rotateBack(b.out, original.p1, hdir);
  // out is a member, not a local variable, so without the move it would be copied.
  return std::move(b.out);
}

}  // namespace tessaro::layout
