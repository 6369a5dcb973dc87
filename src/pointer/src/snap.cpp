/*
 * Finds the point of a drawing that the cursor should snap to. snapPointsOf lists the fixed points
 * of one entity for one kind, such as ends or centres, and expands block inserts on the way.
 * findSnap offers these points first, then the intersections, perpendicular feet and tangent
 * points computed from the candidates' primitives, and keeps the closest within the aperture. The
 * nearest point on a curve is tried last, and only when nothing else was hit. One table, kKinds,
 * ties each kind to its code, its name and its typed abbreviations.
 */
#include "tessaro/pointer/snap.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "annotation_points.h"
#include "tessaro/base/i18n.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/geom/closest.h"
#include "tessaro/geom/curves.h"
#include "tessaro/geom/entity_primitives.h"
#include "tessaro/geom/intersect.h"
#include "tessaro/geom/layout/block_expand.h"
#include "tessaro/geom/vec.h"

namespace tessaro::pointer {

TESSARO_TRANSLATIONS(pointerSnap, {
                                      {"Punto final", "Endpoint"},
                                      {"Punto medio", "Midpoint"},
                                      {"Centro", "Center"},
                                      {"Punto", "Node"},
                                      {"Cuadrante", "Quadrant"},
                                      {"Inserción", "Insertion"},
                                      {"Intersección", "Intersection"},
                                      {"Perpendicular", "Perpendicular"},
                                      {"Tangente", "Tangent"},
                                      {"Cercano", "Nearest"},
                                  });

namespace {

// The name is the Spanish key of the translation table, which snapName looks up. An empty second
// abbreviation means that the kind has just one.
struct KindInfo {
  SnapKind kind;
  std::string_view code;
  std::string_view name;
  std::array<std::string_view, 2> abbreviations;
};

constexpr std::array<KindInfo, 10> kKinds{{
    {SnapKind::End, "end", "Punto final", {"FIN", "END"}},
    {SnapKind::Mid, "mid", "Punto medio", {"MED", "MID"}},
    {SnapKind::Cen, "cen", "Centro", {"CEN", ""}},
    {SnapKind::Nod, "nod", "Punto", {"PUN", "NOD"}},
    {SnapKind::Qua, "qua", "Cuadrante", {"CUA", "QUA"}},
    {SnapKind::Ins, "ins", "Inserción", {"INS", ""}},
    {SnapKind::Int, "int", "Intersección", {"INT", ""}},
    {SnapKind::Per, "per", "Perpendicular", {"PER", ""}},
    {SnapKind::Tan, "tan", "Tangente", {"TAN", ""}},
    {SnapKind::Nea, "nea", "Cercano", {"CER", "NEA"}},
}};

// One row per SnapKind but Curve (no setting, only a dimension's stored reference), in its
// order.
constexpr bool snapRowsInOrder() {
  // Runs at compile time. Because an array row left out would be filled with empty values, the
  // code is checked as well as the kind.
  for (std::size_t i = 0; i < kKinds.size(); ++i)
    if (kKinds[i].kind != static_cast<SnapKind>(i) || kKinds[i].code.empty()) return false;
  return kKinds.size() == static_cast<std::size_t>(SnapKind::Curve);
}
static_assert(snapRowsInOrder(), "kKinds needs one row per SnapKind but Curve, in its order");

// None for SnapKind::Curve.
const KindInfo* info(SnapKind k) {
  for (const auto& i : kKinds)
    if (i.kind == k) return &i;
  return nullptr;
}

Point2 ellipsePointAt(const Ellipse& e, double t) {
  return geom::ellipsePoint({e.c, e.major, e.ratio, e.start, e.end}, t);
}
bool ellipseIsClosed(const Ellipse& e) {
  return geom::ellipseClosed({e.c, e.major, e.ratio, e.start, e.end});
}
double ellipseSweepOf(const Ellipse& e) {
  return geom::ellipseSweep({e.c, e.major, e.ratio, e.start, e.end});
}

// Calls fn with the start, the end and the bulge of each segment; the bulge is stored at the start
// vertex. Four vertices make four segments when closed and three when open. The early return for n
// < 2 also keeps n - 1 from wrapping round at zero.
void polylineSegments(const LwPolyline& pl, const auto& fn) {
  const std::size_t n = pl.vertices.size();
  if (n < 2) return;
  const std::size_t segs = pl.closed ? n : n - 1;
  for (std::size_t k = 0; k < segs; ++k) {
    const auto& v = pl.vertices[k];
    const auto& w = pl.vertices[(k + 1) % n];
    fn(Point2{v.x, v.y}, Point2{w.x, w.y}, v.bulge);
  }
}

// A null arc means the full circle. An arc from 45° to 200° gets just the points at 90° and 180°.
void addQuadrants(std::vector<Point2>& out, Point2 c, double r, const Arc* arc) {
  for (int q = 0; q < 4; ++q) {
    const double a = q * geom::kPi / 2;
    if (arc && !geom::angleOnArc(a, arc->start, arc->end)) continue;
    out.push_back(geom::polar(c, a, r));
  }
}

}  // namespace

std::string_view snapCode(SnapKind kind) {
  const KindInfo* i = info(kind);
  return i ? i->code : std::string_view();
}
std::string snapName(SnapKind kind) {
  const KindInfo* i = info(kind);
  return i ? t(i->name) : std::string();
}

std::optional<SnapKind> snapKindFromCode(std::string_view code) {
  for (const auto& k : kKinds)
    if (k.code == code) return k.kind;
  return std::nullopt;
}

// Accepts either language in upper or lower case: "fin" and "END" both give End. Empty text must
// match nothing, although the table holds empty abbreviations.
std::optional<SnapKind> snapKindFromAbbreviation(std::string_view text) {
  std::string up(text);
  // std::toupper is undefined for negative values, hence the cast for bytes above 127.
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (up.empty()) return std::nullopt;
  for (const auto& k : kKinds)
    for (auto a : k.abbreviations)
      if (!a.empty() && a == up) return k.kind;
  return std::nullopt;
}

SnapModes SnapModes::of(std::initializer_list<SnapKind> kinds) {
  SnapModes m;
  for (auto k : kinds) m.set(k);
  return m;
}

// Unknown codes are skipped, so the remaining ones still take effect.
SnapModes SnapModes::fromCodes(const std::vector<std::string>& codes) {
  SnapModes m;
  for (const auto& c : codes)
    if (auto k = snapKindFromCode(c)) m.set(*k);
  return m;
}

// The order of the steps matters. Ins comes first because an insert answers with its own insertion
// point, not with those of its contents. For other kinds an insert is replaced by its expanded
// entities, each asked in turn, and annotations are tried before the plain geometry of the switch.
std::vector<Point2> snapPointsOf(const Entity& e, SnapKind kind) {
  std::vector<Point2> out;
  if (kind == SnapKind::Ins) {
    if (auto* i = e.as<Insert>()) out.push_back(i->p);
    if (auto* x = e.as<Text>()) out.push_back(x->p);
    if (auto* x = e.as<MText>()) out.push_back(x->p);
    if (auto* x = e.as<AttDef>()) out.push_back(x->p);
    return out;
  }
  if (e.is<Insert>()) {
    for (const auto& sub : layout::expandInsert(e)) {
      auto pts = snapPointsOf(sub, kind);
      out.insert(out.end(), pts.begin(), pts.end());
    }
    return out;
  }
  // An engaged result is final even when it is empty; only a missing one goes on to the switch.
  if (auto pts = detail::annotationSnapPoints(e, kind)) return std::move(*pts);
  switch (kind) {
    case SnapKind::End:
      if (auto* l = e.as<Line>())
        out = {l->a, l->b};
      else if (auto* a = e.as<Arc>())
        out = {geom::polar(a->c, a->start, a->r), geom::polar(a->c, a->end, a->r)};
      else if (auto* p = e.as<LwPolyline>())
        for (const auto& v : p->vertices) out.push_back({v.x, v.y});
      else if (auto* el = e.as<Ellipse>()) {
        // A closed ellipse has no ends, so it adds nothing here, nor a midpoint below.
        if (!ellipseIsClosed(*el))
          out = {ellipsePointAt(*el, el->start), ellipsePointAt(*el, el->end)};
      } else if (auto* x = e.as<XLine>()) {
        // A ray has one end, its start; a line endless both ways has none.
        if (x->ray.value_or(false)) out.push_back(x->p);
      } else if (auto* ld = e.as<Leader>()) {
        out = ld->vertices;
      } else if (auto* sp = e.as<Spline>()) {
        const geom::SplineView v{
            sp->degree, sp->knots, sp->ctrl,
            sp->weights ? std::span<const double>(*sp->weights) : std::span<const double>()};
        // The form is checked before the curve is evaluated, so a malformed spline gives no
        // points. Missing weights are passed as an empty span.
        if (!sp->closed && geom::splineWellFormed(v)) {
          const auto [u0, u1] = geom::splineRange(v);
          out = {geom::splinePoint(v, u0), geom::splinePoint(v, u1)};
        }
      }
      break;
    case SnapKind::Mid:
      if (auto* l = e.as<Line>())
        out.push_back(geom::midpoint(l->a, l->b));
      else if (auto* a = e.as<Arc>())
        out.push_back(geom::polar(a->c, a->start + geom::ccwSweep(a->start, a->end) / 2, a->r));
      else if (auto* p = e.as<LwPolyline>())
        polylineSegments(*p, [&](Point2 s, Point2 t2, double bulge) {
          out.push_back(geom::bulgeMidpoint(s, t2, bulge));
        });
      else if (auto* el = e.as<Ellipse>()) {
        if (!ellipseIsClosed(*el))
          out.push_back(ellipsePointAt(*el, el->start + ellipseSweepOf(*el) / 2));
      }
      break;
    case SnapKind::Cen:
      if (auto* c = e.as<Circle>())
        out.push_back(c->c);
      else if (auto* a = e.as<Arc>())
        out.push_back(a->c);
      else if (auto* el = e.as<Ellipse>())
        out.push_back(el->c);
      else if (auto* p = e.as<LwPolyline>())
        polylineSegments(*p, [&](Point2 s, Point2 t2, double bulge) {
          // Each segment that has a centre adds its own, so a polyline can give several.
          if (auto c = geom::bulgeCentre(s, t2, bulge)) out.push_back(c->c);
        });
      break;
    case SnapKind::Nod:
      if (auto* p = e.as<Point>()) out.push_back(p->p);
      break;
    case SnapKind::Qua:
      if (auto* c = e.as<Circle>())
        addQuadrants(out, c->c, c->r, nullptr);
      else if (auto* a = e.as<Arc>())
        addQuadrants(out, a->c, a->r, a);
      else if (auto* el = e.as<Ellipse>()) {
        const bool closed = ellipseIsClosed(*el);
        const double sweep = ellipseSweepOf(*el);
        for (int q = 0; q < 4; ++q) {
          const double t = q * geom::kPi / 2;
          // The tolerance keeps a quadrant that falls exactly on the end of the sweep. With start
          // pi/2 and sweep pi/2, the quadrants at pi/2 and pi remain, while 0 lies 3pi/2 past the
          // start and is dropped.
          if (closed || geom::normalizeAngle(t - el->start) <= sweep + 1e-12)
            out.push_back(ellipsePointAt(*el, t));
        }
      }
      break;
    // The remaining kinds depend on the cursor, a base point or other entities, so findSnap
    // computes them itself.
    default:
      break;
  }
  return out;
}

std::optional<SnapHit> findSnap(const std::vector<const Entity*>& candidates, Point2 cursor,
                                double aperture, SnapModes modes, std::optional<Point2> base) {
  std::optional<SnapHit> best;
  double limit = aperture;
  // The first hit may lie right on the aperture; each later one must be closer than the best so
  // far by more than 1e-12. With aperture 10, a point at distance 4 lowers the limit to 4, after
  // which another at 4 loses and one at 3 wins. Ties therefore go to the point offered first, and
  // the order of the loops below decides them.
  auto offer = [&](Point2 p, SnapKind kind) {
    const double d = geom::distance(p, cursor);
    if (!std::isfinite(d)) return;
    if ((!best && d <= limit) || (best && d < limit - 1e-12)) {
      best = SnapHit{p, kind};
      limit = d;
    }
  };
  constexpr std::array kPointModes{SnapKind::End, SnapKind::Mid, SnapKind::Cen,
                                   SnapKind::Nod, SnapKind::Qua, SnapKind::Ins};
  for (const Entity* e : candidates)
    for (SnapKind k : kPointModes)
      if (modes.has(k))
        for (Point2 p : snapPointsOf(*e, k)) offer(p, k);

  const bool curveModes = modes.has(SnapKind::Int) || modes.has(SnapKind::Per) ||
                          modes.has(SnapKind::Tan) || modes.has(SnapKind::Nea);
  // Building primitives means expanding inserts again, so it is skipped when no enabled mode needs
  // them.
  if (!curveModes) return best;
  geom::Primitives prims;
  for (const Entity* e : candidates) {
    if (e->is<Insert>()) {
      for (const auto& sub : layout::expandInsert(*e)) geom::appendPrimitives(prims, sub);
    } else {
      geom::appendPrimitives(prims, *e);
    }
  }
  if (modes.has(SnapKind::Int)) {
    // The pairs grow with the square of the count; 60 primitives make at most 1770. Those beyond
    // the first 60 take no part in intersections, but still do in the modes below.
    const std::size_t n = std::min<std::size_t>(prims.size(), 60);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        for (Point2 p : geom::intersect(prims[i], prims[j])) offer(p, SnapKind::Int);
  }
  // Perpendicular and tangent points are seen from the base point, so without one these modes
  // offer nothing.
  if (base) {
    for (const auto& prim : prims) {
      if (modes.has(SnapKind::Per))
        for (Point2 p : geom::perpendicularFeet(prim, *base)) offer(p, SnapKind::Per);
      if (modes.has(SnapKind::Tan))
        for (Point2 p : geom::tangentPoints(prim, *base)) offer(p, SnapKind::Tan);
    }
  }
  // The closest point of a curve is at least as near as its ends or middle, so offered alongside
  // them it would crowd them out.
  if (modes.has(SnapKind::Nea) && !best)
    for (const auto& prim : prims) offer(geom::closestPoint(prim, cursor), SnapKind::Nea);
  return best;
}

}  // namespace tessaro::pointer
