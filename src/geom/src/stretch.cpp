/*
 * Moves the parts of an entity that lie in a window by an offset. stretchEntity copies the entity
 * and runs StretchPoints on the copy, which shifts defining points in place and reports how far
 * the change goes. Nothing gives no result, Points gives the edited copy, and Whole drops that
 * copy and translates the source as a unit. Kinds placed by a single anchor are either moved whole
 * or left alone.
 */
#include "tessaro/geom/stretch.h"

#include "tessaro/geom/angle.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/layout/dimension_geometry.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/ocs.h"
#include "tessaro/geom/transform.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {

namespace {

// The order is a ranking: atLeast compares the numeric values, so Whole must stay above Points and
// Points above Nothing.
enum class Moved { Nothing, Points, Whole };

Moved atLeast(Moved a, Moved b) {
  return int(a) > int(b) ? a : b;
}

// One overload per entity type: a type left out fails to compile.
struct StretchPoints {
  // The entity before any edit. The visitor holds references, so it must not outlive the call that
  // creates it.
  const Entity& source;
  const Bounds& w;
  Point2 d;

  bool in(Point2 p) const { return containsPoint(w, p); }
  // Moves p when it lies in the window.
  bool shift(Point2& p) const {
    if (!in(p)) return false;
    p = p + d;
    return true;
  }
  template <class Points>
  Moved shiftEach(Points& points) const {
    // Bulge lists cannot use this helper, because shift needs a Point2&.
    Moved m = Moved::Nothing;
    for (auto& p : points)
      if (shift(p)) m = Moved::Points;
    return m;
  }
  Moved wholeIf(Point2 p) const { return in(p) ? Moved::Whole : Moved::Nothing; }

  Moved operator()(Line& l) const {
    // The two shifts run as separate statements, since a || between the calls would skip the
    // second end once the first had moved.
    const bool a = shift(l.a);
    const bool b = shift(l.b);
    return a || b ? Moved::Points : Moved::Nothing;
  }
  Moved operator()(Point& p) const { return shift(p.p) ? Moved::Points : Moved::Nothing; }
  Moved operator()(XLine& x) const { return shift(x.p) ? Moved::Points : Moved::Nothing; }
  Moved operator()(Circle& c) const { return wholeIf(c.c); }
  Moved operator()(Ellipse& e) const { return wholeIf(e.c); }
  Moved operator()(Insert& i) const { return wholeIf(i.p); }
  Moved operator()(MText& t) const { return wholeIf(t.p); }
  Moved operator()(Table& t) const { return wholeIf(t.p); }
  Moved operator()(Tolerance& t) const { return wholeIf(t.p); }
  Moved operator()(Text& t) const { return wholeIf(t.p); }
  Moved operator()(AttDef& t) const { return wholeIf(t.p); }
  Moved operator()(Hatch& h) const {
    // Counts before moving anything, because the two outcomes differ: with all vertices inside,
    // the hatch is translated with its pattern lines, while a partial hit moves boundary vertices
    // and leaves the pattern and bulges as they are.
    std::size_t inside = 0, total = 0;
    for (const HatchLoop& loop : h.loops.get())
      for (const BulgePoint& v : loop) {
        ++total;
        if (in({v.x, v.y})) ++inside;
      }
    if (inside == 0) return Moved::Nothing;
    if (inside == total) return Moved::Whole;
    for (HatchLoop& loop : h.loops.edit())
      for (BulgePoint& v : loop) {
        Point2 p{v.x, v.y};
        if (shift(p)) v.x = p.x, v.y = p.y;
      }
    return Moved::Points;
  }
  Moved operator()(Leader& l) const { return shiftEach(l.vertices); }
  Moved operator()(MLeader& ml) const {
    Moved m = Moved::Nothing;
    for (auto& leader : ml.leaders) m = atLeast(m, shiftEach(leader));
    if (shift(ml.landing)) m = Moved::Points;
    return m;
  }
  Moved operator()(Dimension& dim) const {
    // The dimension line's ends as drawn before the change.
    const layout::DimensionGeometry g = layout::dimensionGeometry(source);
    bool moved = false;
    moved |= shift(dim.p1);
    moved |= shift(dim.p2);
    if (dim.textPos) moved |= shift(*dim.textPos);
    if (dim.center) moved |= shift(*dim.center);
    const bool straight = dim.kind == DimensionKind::Linear || dim.kind == DimensionKind::Aligned;
    // A straight dimension's line is drawn between d1 and d2, so catching either drawn end moves
    // the line. Other kinds test the stored point itself.
    if (straight ? in(g.d1) || in(g.d2) : in(dim.line)) {
      dim.line = dim.line + d;
      moved = true;
    }
    return moved ? Moved::Points : Moved::Nothing;
  }
  // With one end in the window the arc is rebuilt through its new ends, keeping its height over
  // the chord rather than its radius. A half circle of radius 1 from (1, 0) to (-1, 0), with its
  // start moved to (3, 0), passes through (1, 1) and gets radius 2.5.
  Moved operator()(Arc& a) const {
    const Point2 s = polar(a.c, a.start, a.r), e = polar(a.c, a.end, a.r);
    const bool sIn = in(s), eIn = in(e);
    if (sIn && eIn) return Moved::Whole;
    if (!sIn && !eIn) return Moved::Nothing;
    // The signed sagitta: the arc's midpoint seen from the chord's midpoint, across the chord.
    const Point2 chord = e - s;
    const double len = length(chord);
    if (len <= 0) return Moved::Nothing;
    double sweep = a.end - a.start;
    // Arcs run counterclockwise, so one that crosses angle 0 has its end below its start: from 350
    // to 10 degrees the difference is -340 and the sweep 20.
    if (sweep <= 0) sweep += kTwoPi;
    const Point2 mid = polar(a.c, a.start + sweep / 2, a.r);
    const double sagitta = cross(chord, mid - midpoint(s, e)) / len;
    const Point2 s2 = sIn ? s + d : s, e2 = eIn ? e + d : e;
    const Point2 chord2 = e2 - s2;
    // Ends that now coincide give no chord direction, so the arc is left as it was.
    if (length(chord2) <= 0) return Moved::Nothing;
    const Point2 mid2 = midpoint(s2, e2) + perpendicular(unit(chord2)) * sagitta;
    // Three points in a line fit no circle, and the arc is then left alone.
    const auto arc = arcThrough(s2, mid2, e2);
    if (!arc) return Moved::Nothing;
    a.c = arc->c;
    a.r = arc->r;
    a.start = arc->start;
    a.end = arc->end;
    return Moved::Points;
  }
  Moved operator()(LwPolyline& pl) const {
    Moved m = Moved::Nothing;
    // The bulges are kept. An arc segment with one moved end thus keeps its included angle and
    // grows or shrinks with its chord.
    for (BulgePoint& v : pl.vertices) {
      Point2 p{v.x, v.y};
      if (shift(p)) {
        v.x = p.x;
        v.y = p.y;
        m = Moved::Points;
      }
    }
    return m;
  }
  // Kinds a stretch leaves alone.
  Moved operator()(Spline&) const { return Moved::Nothing; }
  Moved operator()(Image&) const { return Moved::Nothing; }
  Moved operator()(Viewport&) const { return Moved::Nothing; }
  Moved operator()(Polyline3D&) const { return Moved::Nothing; }
  Moved operator()(Face3D&) const { return Moved::Nothing; }
  Moved operator()(Solid3D&) const { return Moved::Nothing; }
  Moved operator()(Region&) const { return Moved::Nothing; }
  Moved operator()(Mesh&) const { return Moved::Nothing; }
  Moved operator()(SectionPlane&) const { return Moved::Nothing; }
  Moved operator()(Raw&) const { return Moved::Nothing; }
  Moved operator()(Attrib&) const { return Moved::Nothing; }
};

}  // namespace

std::optional<Entity> stretchEntity(const Entity& e, const Bounds& window, Point2 d) {
  // The 2D fields of a tilted entity are in its own plane, so testing them against the window
  // would compare different coordinates. Callers get the same empty result as for an entity the
  // window misses.
  if (e.ocs() && !isWorldNormal(e.ocs()->normal)) return std::nullopt;
  Entity out = e;
  switch (out.visitEdit(StretchPoints{e, window, d})) {
    case Moved::Nothing:
      return std::nullopt;
    case Moved::Points:
      return out;
    case Moved::Whole:
      // Works from the source and goes through the general transform, so dependent data moves too,
      // such as the attributes of an insert.
      return transformEntity(e, translation2D(d));
  }
  return std::nullopt;
}

}  // namespace tessaro::geom
