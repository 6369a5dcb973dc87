/*
 * Binds new dimensions to the geometry they touch and moves bound ones when that geometry changes.
 * A binding names an entity plus a snap kind and index; snapPoints produces that numbering for
 * both the search (snapAt) and the later lookup (pointOfKind), so the two must stay in step.
 * computeDimReferences creates bindings, resolveSnapRef turns one back into a point, and
 * followDimReferences returns a moved copy without writing anything. associativityUpkeep drives
 * them in two passes, first over dimensions added by the changes, then over those already
 * associated, and writes results through the transaction.
 */
#include "tessaro/upkeep/associativity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "tessaro/geom/closest.h"
#include "tessaro/geom/entity_primitives.h"
#include "tessaro/geom/intersect.h"

namespace tessaro {

namespace {

// These kinds measure one whole circle or arc, so they hold a single Curve reference in p2 instead
// of one reference per point.
bool isCurveKind(DimensionKind k) {
  return k == DimensionKind::Radius || k == DimensionKind::Diameter || k == DimensionKind::Arc ||
         k == DimensionKind::Jogged;
}

// The tolerance grows with the coordinates, because large values carry larger rounding errors: at
// (999, 50) it is 1e-6 * 1000 = 0.001.
double tolAt(Point2 p) {
  return 1e-6 * (1 + std::max(std::fabs(p.x), std::fabs(p.y)));
}

Point2 mid(Point2 a, Point2 b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}
double dist(Point2 a, Point2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Positions are compared as plain x and y, so an entity qualifies only without an OCS or with a
// normal along +Z. A normal of (0, 0, -1) fails the z > 0 test.
bool worldPlane(const Entity& e) {
  const auto& o = e.ocs();
  return !o ||
         (std::fabs(o->normal.x) <= 1e-12 && std::fabs(o->normal.y) <= 1e-12 && o->normal.z > 0);
}

struct Circ {
  Point2 c;
  double r = 0;
};

// The circle a curve-kind dimension measures.
Circ measuredCircle(const Dimension& d) {
  switch (d.kind) {
    // p1 and p2 are opposite ends here: (0, 0) and (10, 0) give centre (5, 0) and radius 5.
    case DimensionKind::Diameter:
      return {mid(d.p1, d.p2), dist(d.p1, d.p2) / 2};
    case DimensionKind::Arc: {
      // Without a center this falls back to p1, which gives a radius of 0.
      const Point2 c = d.center.value_or(d.p1);
      return {c, dist(c, d.p1)};
    }
    // For the remaining curve kinds p1 is the centre and p2 lies on the curve.
    default:
      return {d.p1, dist(d.p1, d.p2)};
  }
}

std::optional<Circ> circleOf(const Entity& e) {
  if (const Circle* c = e.as<Circle>()) return Circ{c->c, c->r};
  if (const Arc* a = e.as<Arc>()) return Circ{a->c, a->r};
  return std::nullopt;
}

// Kind and index together identify a point within its entity, and both end up in the stored
// SnapRef.
struct SnapPoint {
  SnapKind kind;
  int index;
  Point2 p;
};

// Lower wins when several snap points coincide, so a line's end is chosen over another line's
// midpoint at the same place.
int priority(SnapKind k) {
  switch (k) {
    case SnapKind::End:
    case SnapKind::Nod:
    case SnapKind::Ins:
      return 0;
    case SnapKind::Cen:
      return 1;
    case SnapKind::Mid:
      return 2;
    case SnapKind::Qua:
      return 3;
    default:
      return 4;
  }
}

Point2 arcPoint(Point2 c, double r, double a) {
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Counter-clockwise sweep from s to e. An arc from 6 to 0.5 rad gives -5.5, then about 0.78 after
// one added turn; equal angles count as a full turn.
double arcSweep(double s, double e) {
  double sw = e - s;
  while (sw <= 0) sw += 2 * std::numbers::pi;
  return sw;
}

// Midpoint of a polyline segment, straight or bulged. From (0, 0) to (2, 0) with bulge 1, half and
// sag are both 1, so the result is (1, -1), the lowest point of the semicircle.
Point2 bulgeMid(const BulgePoint& a, const BulgePoint& b) {
  const Point2 pa{a.x, a.y}, pb{b.x, b.y};
  if (std::fabs(a.bulge) < 1e-12) return mid(pa, pb);
  // The arc midpoint lies at the sagitta from the chord midpoint.
  const Point2 m = mid(pa, pb);
  const double half = dist(pa, pb) / 2;
  const double sag = a.bulge * half;
  const Point2 d{pb.x - pa.x, pb.y - pa.y};
  const double len = std::hypot(d.x, d.y);
  // Coincident ends have no chord direction, and the division by len below would fail.
  if (len == 0) return m;
  // The bulge is positive counter-clockwise: the arc bulges to the right of a→b.
  return {m.x + d.y / len * sag, m.y - d.x / len * sag};
}

// The indices given here are stored in references, so renumbering or reordering them would make
// existing bindings resolve to other points. A type without a branch, such as Spline, returns
// nothing and can be bound only through an intersection.
std::vector<SnapPoint> snapPoints(const Entity& e) {
  std::vector<SnapPoint> out;
  if (!worldPlane(e)) return out;
  if (const Line* l = e.as<Line>()) {
    out.push_back({SnapKind::End, 0, l->a});
    out.push_back({SnapKind::End, 1, l->b});
    out.push_back({SnapKind::Mid, 0, mid(l->a, l->b)});
  } else if (const Arc* a = e.as<Arc>()) {
    out.push_back({SnapKind::End, 0, arcPoint(a->c, a->r, a->start)});
    out.push_back({SnapKind::End, 1, arcPoint(a->c, a->r, a->end)});
    out.push_back({SnapKind::Cen, 0, a->c});
    out.push_back(
        {SnapKind::Mid, 0, arcPoint(a->c, a->r, a->start + arcSweep(a->start, a->end) / 2)});
  } else if (const Circle* c = e.as<Circle>()) {
    out.push_back({SnapKind::Cen, 0, c->c});
    // Quadrant q sits at q times 90 degrees, starting from the +x side.
    for (int q = 0; q < 4; ++q)
      out.push_back({SnapKind::Qua, q, arcPoint(c->c, c->r, q * std::numbers::pi / 2)});
  } else if (const Ellipse* el = e.as<Ellipse>()) {
    out.push_back({SnapKind::Cen, 0, el->c});
  } else if (const Point* p = e.as<Point>()) {
    out.push_back({SnapKind::Nod, 0, p->p});
  } else if (const Insert* ins = e.as<Insert>()) {
    out.push_back({SnapKind::Ins, 0, ins->p});
  } else if (const LwPolyline* pl = e.as<LwPolyline>()) {
    const auto& v = pl->vertices;
    for (size_t i = 0; i < v.size(); ++i)
      out.push_back({SnapKind::End, static_cast<int>(i), {v[i].x, v[i].y}});
    // A closed polyline has one more segment, back to the first vertex: four vertices make four
    // segments closed and three open. The empty check keeps size() - 1 from wrapping round to a
    // huge unsigned number.
    const size_t segs = pl->closed ? v.size() : (v.empty() ? 0 : v.size() - 1);
    for (size_t i = 0; i < segs; ++i) {
      out.push_back({SnapKind::Mid, static_cast<int>(i), bulgeMid(v[i], v[(i + 1) % v.size()])});
    }
  } else if (const Polyline3D* p3 = e.as<Polyline3D>()) {
    for (size_t i = 0; i < p3->vertices.size(); ++i) {
      out.push_back({SnapKind::End, static_cast<int>(i), {p3->vertices[i].x, p3->vertices[i].y}});
    }
  }
  return out;
}

// The switch has no default, so a compiler can warn when a new entity type is not sorted into one
// of the two groups. Dimensions are not bindable, so one dimension cannot hang on another.
bool bindableKind(EntityType t) {
  switch (t) {
    case EntityType::Line:
    case EntityType::Arc:
    case EntityType::Circle:
    case EntityType::Ellipse:
    case EntityType::Point:
    case EntityType::Insert:
    case EntityType::LwPolyline:
    case EntityType::Polyline3D:
    case EntityType::Spline:
      return true;
    case EntityType::XLine:
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::Hatch:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
    case EntityType::Image:
    case EntityType::Viewport:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
    case EntityType::Raw:
    case EntityType::Attrib:
      break;
  }
  return false;
}

bool sameLayout(const Entity& a, const Entity& b) {
  return a.layout() == b.layout();
}

// Finds the best-ranked snap point within t of p on both axes. The comparison is strict, so among
// equal ranks the first one in pool order stays.
std::optional<SnapRef> snapAt(const std::vector<EntityPtr>& pool, Point2 p, double t) {
  std::optional<SnapRef> best;
  int bestPrio = 99;
  for (const EntityPtr& e : pool) {
    for (const SnapPoint& s : snapPoints(*e)) {
      if (std::fabs(s.p.x - p.x) > t || std::fabs(s.p.y - p.y) > t) continue;
      const int pr = priority(s.kind);
      if (pr < bestPrio) {
        bestPrio = pr;
        SnapRef r;
        r.h = e->handle;
        r.snap = s.kind;
        // Index 0 is left absent; resolveSnapRef reads an absent index as 0.
        if (s.index != 0) r.i = s.index;
        best = r;
      }
    }
  }
  return best;
}

// Returns the first crossing of two different entities found within 10 * t of p, taking pairs in
// pool order. An entity is not paired with itself, so self-crossings do not count.
std::optional<SnapRef> intersectionAt(const std::vector<EntityPtr>& pool, Point2 p, double t) {
  std::vector<std::pair<EntityPtr, geom::Primitives>> near;
  for (const EntityPtr& e : pool) {
    if (!worldPlane(*e)) continue;
    geom::Primitives prims = geom::primitivesOf(*e);
    // A curve farther from p than the accepted distance cannot supply a matching crossing, so
    // dropping it here keeps the pairwise search small.
    if (prims.empty() || geom::distanceTo(prims, p) > 10 * t) continue;
    near.emplace_back(e, std::move(prims));
  }
  for (size_t i = 0; i < near.size(); ++i) {
    for (size_t j = i + 1; j < near.size(); ++j) {
      for (const geom::Primitive& a : near[i].second) {
        for (const geom::Primitive& b : near[j].second) {
          for (const Point2& x : geom::intersect(a, b)) {
            if (dist(x, p) <= 10 * t) {
              SnapRef r;
              r.h = near[i].first->handle;
              r.snap = SnapKind::Int;
              r.h2 = near[j].first->handle;
              return r;
            }
          }
        }
      }
    }
  }
  return std::nullopt;
}

// Picks the entities a point may bind to, leaving out the dimension itself and other layouts. With
// `only` set, `exclude` false keeps its members and true keeps everything else; a null `only`
// keeps both.
std::vector<EntityPtr> poolFor(const Entity& dim, const std::vector<EntityPtr>& candidates,
                               const std::set<Handle>* only, bool exclude) {
  std::vector<EntityPtr> out;
  for (const EntityPtr& e : candidates) {
    if (!bindableKind(e->type()) || !sameLayout(*e, dim) || e->handle == dim.handle) continue;
    if (only && (only->count(e->handle) > 0) == exclude) continue;
    out.push_back(e);
  }
  return out;
}

std::optional<SnapRef> bindPoint(const Entity& dim, Point2 p, const std::set<Handle>& preferred,
                                 const std::vector<EntityPtr>& candidates) {
  const double t = tolAt(p);
  std::vector<std::vector<EntityPtr>> passes;
  // Preferred entities get their own pass, so any snap point on them beats a better-ranked one on
  // another entity.
  if (!preferred.empty()) {
    passes.push_back(poolFor(dim, candidates, &preferred, false));
    passes.push_back(poolFor(dim, candidates, &preferred, true));
  } else {
    passes.push_back(poolFor(dim, candidates, nullptr, false));
  }
  for (const auto& pool : passes) {
    if (auto r = snapAt(pool, p, t)) return r;
  }
  // Intersections are tried after every snap pass has failed, and over all bindable candidates, so
  // a crossing may pair a preferred entity with another one.
  std::vector<EntityPtr> all = poolFor(dim, candidates, nullptr, false);
  return intersectionAt(all, p, t);
}

// The reverse of snapAt. Empty when the entity no longer has that point, for example vertex 5 of a
// polyline cut down to three vertices.
std::optional<Point2> pointOfKind(const Entity& e, SnapKind kind, int index) {
  for (const SnapPoint& s : snapPoints(e)) {
    if (s.kind == kind && s.index == index) return s.p;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DimAssoc> computeDimReferences(const Drawing& doc, const Entity& dimEntity,
                                             const std::set<Handle>& preferred,
                                             const std::vector<EntityPtr>& candidates) {
  (void)doc;
  const Dimension* d = dimEntity.as<Dimension>();
  if (!d || !worldPlane(dimEntity)) return std::nullopt;
  DimAssoc a;
  if (isCurveKind(d->kind)) {
    const Circ m = measuredCircle(*d);
    // The radius counts towards the scale too, so a large circle centred on the origin still gets
    // a tolerance that fits its size.
    const double tol = 1e-6 * (1 + std::max({std::fabs(m.c.x), std::fabs(m.c.y), m.r}));
    auto match = [&](const EntityPtr& e) {
      if (!sameLayout(*e, dimEntity) || !worldPlane(*e)) return false;
      // An arc dimension needs an arc's start and end, so a full circle will not do; the other
      // curve kinds take either.
      if (d->kind == DimensionKind::Arc && !e->is<Arc>()) return false;
      const auto c = circleOf(*e);
      return c && std::fabs(c->c.x - m.c.x) <= tol && std::fabs(c->c.y - m.c.y) <= tol &&
             std::fabs(c->r - m.r) <= tol;
    };
    const EntityPtr* found = nullptr;
    for (const EntityPtr& e : candidates) {
      if (preferred.count(e->handle) && match(e)) {
        found = &e;
        break;
      }
    }
    if (!found) {
      // Searching all candidates again is harmless, since the preferred ones have already failed
      // to match.
      for (const EntityPtr& e : candidates) {
        if (match(e)) {
          found = &e;
          break;
        }
      }
    }
    if (!found) return std::nullopt;
    // followDimReferences and the upkeep loop look for the curve in p2, so it must be stored
    // there.
    a.p2 = SnapRef{(*found)->handle, SnapKind::Curve, std::nullopt, std::nullopt};
    return a;
  }
  switch (d->kind) {
    case DimensionKind::Linear:
    case DimensionKind::Aligned:
      a.p1 = bindPoint(dimEntity, d->p1, preferred, candidates);
      a.p2 = bindPoint(dimEntity, d->p2, preferred, candidates);
      break;
    case DimensionKind::Angular:
      if (d->center) a.center = bindPoint(dimEntity, *d->center, preferred, candidates);
      a.p1 = bindPoint(dimEntity, d->p1, preferred, candidates);
      a.p2 = bindPoint(dimEntity, d->p2, preferred, candidates);
      break;
    case DimensionKind::Ordinate:
      a.p1 = bindPoint(dimEntity, d->p1, preferred, candidates);
      break;
    default:
      break;
  }
  // One bound point is enough to keep the association; the unbound fields simply stay empty.
  if (a.empty()) return std::nullopt;
  return a;
}

std::optional<Point2> resolveSnapRef(const Drawing& doc, const SnapRef& ref, Point2 near) {
  const EntityPtr e = doc.entity(ref.h);
  if (!e) return std::nullopt;
  if (ref.snap == SnapKind::Int) {
    if (!ref.h2) return std::nullopt;
    const EntityPtr e2 = doc.entity(*ref.h2);
    if (!e2 || !worldPlane(*e) || !worldPlane(*e2)) return std::nullopt;
    std::optional<Point2> best;
    for (const geom::Primitive& a : geom::primitivesOf(*e)) {
      for (const geom::Primitive& b : geom::primitivesOf(*e2)) {
        for (const Point2& x : geom::intersect(a, b)) {
          // Two curves can cross more than once, and the nearest crossing keeps the dimension on
          // the one it had. For the line y = 0 and a circle of radius 5 at the origin, a point at
          // (4.8, 0) picks (5, 0), not (-5, 0).
          if (!best || dist(x, near) < dist(*best, near)) best = x;
        }
      }
    }
    return best;
  }
  if (ref.snap == SnapKind::Curve) {
    const auto c = circleOf(*e);
    if (!c) return std::nullopt;
    return c->c;
  }
  return pointOfKind(*e, ref.snap, ref.i.value_or(0));
}

std::optional<Entity> followDimReferences(const Drawing& doc, const Entity& dimEntity,
                                          const BoundPoints& moved) {
  const Dimension* dp = dimEntity.as<Dimension>();
  if (!dp) return std::nullopt;
  // All edits go to this copy, while dp keeps the original for the comparison at the end.
  Dimension d = *dp;
  if (isCurveKind(d.kind)) {
    if (!d.assoc || !d.assoc->p2) return std::nullopt;
    const EntityPtr e = doc.entity(d.assoc->p2->h);
    if (!e) return std::nullopt;
    const auto cur = circleOf(*e);
    if (!cur) return std::nullopt;
    const Circ old = measuredCircle(d);
    // An arc can change its start or end angle while centre and radius stay the same, so this case
    // skips the early exit below and relies on the final comparison to detect no change.
    const bool arcOnArc = d.kind == DimensionKind::Arc && e->is<Arc>();
    if (!arcOnArc &&
        std::fabs(cur->c.x - old.c.x) <=
            1e-9 * (1 + std::max(std::fabs(old.c.x), std::fabs(old.c.y))) &&
        std::fabs(cur->c.y - old.c.y) <=
            1e-9 * (1 + std::max(std::fabs(old.c.x), std::fabs(old.c.y))) &&
        std::fabs(cur->r - old.r) < 1e-12) {
      return std::nullopt;
    }
    const double dr = cur->r - old.r;
    // Moves a point with the curve, keeping its direction from the centre and its gap to the
    // curve. With the old circle at (0, 0) radius 5 and the new one at (10, 0) radius 7, (8, 0)
    // becomes (20, 0), still 3 outside. A point on the old centre takes the +x direction.
    auto radial = [&](Point2 p) {
      const double l = dist(p, old.c);
      const Point2 u = l > 0 ? Point2{(p.x - old.c.x) / l, (p.y - old.c.y) / l} : Point2{1, 0};
      return Point2{cur->c.x + u.x * (l + dr), cur->c.y + u.y * (l + dr)};
    };
    const Point2 shift{cur->c.x - old.c.x, cur->c.y - old.c.y};
    const double l2 = dist(d.p2, old.c);
    // The direction must be taken before p2 is overwritten below, because it preserves the angle
    // at which the dimension was placed.
    const Point2 u =
        l2 > 0 ? Point2{(d.p2.x - old.c.x) / l2, (d.p2.y - old.c.y) / l2} : Point2{1, 0};
    switch (d.kind) {
      case DimensionKind::Arc:
        if (const Arc* a = e->as<Arc>()) {
          d.center = a->c;
          d.p1 = arcPoint(a->c, a->r, a->start);
          d.p2 = arcPoint(a->c, a->r, a->end);
        }
        d.line = radial(d.line);
        if (d.textPos) d.textPos = Point2{d.textPos->x + shift.x, d.textPos->y + shift.y};
        break;
      case DimensionKind::Diameter:
        // Both ends are rebuilt through the new centre, so they stay exactly opposite each other.
        d.p1 = {cur->c.x - cur->r * u.x, cur->c.y - cur->r * u.y};
        d.p2 = {cur->c.x + cur->r * u.x, cur->c.y + cur->r * u.y};
        break;
      default:
        d.p1 = cur->c;
        d.p2 = {cur->c.x + cur->r * u.x, cur->c.y + cur->r * u.y};
        d.line = radial(d.line);
        // Here p1 is the measured centre and center is a separate point, so it is shifted to keep
        // its offset from the circle.
        if (d.kind == DimensionKind::Jogged && d.center) {
          d.center = Point2{d.center->x + shift.x, d.center->y + shift.y};
        }
        break;
    }
    if (d == *dp) return std::nullopt;
    Entity out = dimEntity;
    out.edit<Dimension>() = std::move(d);
    return out;
  }
  // A point that was not reported as moved gets a zero shift, so it takes part in the comparison
  // below as standing still.
  auto delta = [](const std::optional<Point2>& to, Point2 from) {
    return to ? Point2{to->x - from.x, to->y - from.y} : Point2{0, 0};
  };
  const Point2 d1 = delta(moved.p1, d.p1), d2 = delta(moved.p2, d.p2);
  const Point2 dc = d.center ? delta(moved.center, *d.center) : Point2{0, 0};
  auto small = [](Point2 v) { return std::fabs(v.x) < 1e-12 && std::fabs(v.y) < 1e-12; };
  // Shifts under 1e-12 count as no movement, so rounding alone does not rewrite the dimension.
  if (small(d1) && small(d2) && small(dc)) return std::nullopt;
  // Which fields are bound for this kind.
  std::vector<Point2> deltas;
  switch (d.kind) {
    case DimensionKind::Linear:
    case DimensionKind::Aligned:
      deltas = {d1, d2};
      break;
    case DimensionKind::Angular:
      deltas = {d1, d2};
      if (d.center) deltas.push_back(dc);
      break;
    default:
      // With a single shift the equality test compares it with itself, so such a dimension moves
      // as a whole.
      deltas = {d1};
      break;
  }
  auto equal = [](Point2 a, Point2 b) {
    const double tol = 1e-9 * (1 + std::max(std::hypot(a.x, a.y), std::hypot(b.x, b.y)));
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
  };
  bool allEqual = true;
  // If p1 and p2 both move by (3, 0) the dimension is carried along rigidly; if p1 moves alone,
  // the shifts (3, 0) and (0, 0) differ and the per-kind rules apply.
  for (const Point2& v : deltas) allEqual = allEqual && equal(v, deltas[0]);
  auto add = [](Point2 p, Point2 v) { return Point2{p.x + v.x, p.y + v.y}; };
  if (allEqual) {
    const Point2 v = deltas[0];
    d.p1 = add(d.p1, v);
    d.p2 = add(d.p2, v);
    if (d.center) d.center = add(*d.center, v);
    d.line = add(d.line, v);
    if (d.textPos) d.textPos = add(*d.textPos, v);
    // A rigid move leaves the shape unchanged, so the breaks stay valid once shifted; the uneven
    // cases below discard them.
    if (d.breaks) {
      for (Point2& b : *d.breaks) b = add(b, v);
    }
  } else {
    switch (d.kind) {
      case DimensionKind::Aligned: {
        const Point2 n1 = add(d.p1, d1), n2 = add(d.p2, d2);
        // Keep the signed distance of the dimension line from the p1–p2 line.
        const Point2 dir{d.p2.x - d.p1.x, d.p2.y - d.p1.y};
        const double len = std::hypot(dir.x, dir.y);
        // The cross product gives the side as a sign. For p1 (0, 0), p2 (10, 0) and line (5, 2),
        // off is 2; when p2 moves to (0, 10) the new midpoint is (0, 5) and line becomes (-2, 5),
        // still 2 to the left of p1 to p2.
        const double off =
            len > 0 ? (dir.x * (d.line.y - d.p1.y) - dir.y * (d.line.x - d.p1.x)) / len : 0;
        const Point2 nd{n2.x - n1.x, n2.y - n1.y};
        const double nl = std::hypot(nd.x, nd.y);
        const Point2 m = mid(n1, n2);
        d.line = nl > 0 ? Point2{m.x - nd.y / nl * off, m.y + nd.x / nl * off} : d.line;
        // The text follows the midpoint, so this must run before p1 and p2 are replaced, while the
        // old midpoint can still be computed.
        if (d.textPos)
          d.textPos = add(*d.textPos, Point2{m.x - mid(d.p1, d.p2).x, m.y - mid(d.p1, d.p2).y});
        d.p1 = n1;
        d.p2 = n2;
        d.rot = std::atan2(nd.y, nd.x);
        d.breaks.reset();
        break;
      }
      case DimensionKind::Ordinate:
        d.p2 = add(d.p2, d1);
        d.line = add(d.line, d1);
        if (d.textPos) d.textPos = add(*d.textPos, d1);
        d.p1 = add(d.p1, d1);
        break;
      case DimensionKind::Angular:
        d.p1 = add(d.p1, d1);
        d.p2 = add(d.p2, d2);
        // The dimension line and text follow the vertex alone; moving just p1 or p2 leaves them
        // where they are.
        if (d.center) {
          d.center = add(*d.center, dc);
          d.line = add(d.line, dc);
          if (d.textPos) d.textPos = add(*d.textPos, dc);
        }
        d.breaks.reset();
        break;
      default:
        // A linear dimension keeps its line and text in place, and just the measured points move.
        d.p1 = add(d.p1, d1);
        d.p2 = add(d.p2, d2);
        d.breaks.reset();
        break;
    }
  }
  if (d == *dp) return std::nullopt;
  Entity out = dimEntity;
  out.edit<Dimension>() = std::move(d);
  return out;
}

namespace {

// Collects the dimensions named by `dim` in the header's relations. Both upkeep passes skip them,
// so this code neither binds nor moves them. Entries of another shape are ignored.
std::set<Handle> constraintDims(const Drawing& doc) {
  std::set<Handle> out;
  const auto& rel = doc.header().relations;
  if (!rel || !rel->is_array()) return out;
  for (const auto& r : *rel) {
    if (r.is_object() && r.contains("dim") && r["dim"].is_string())
      out.insert(Handle(r["dim"].get<std::string>()));
  }
  return out;
}

// Field numbers are 0 for p1, 1 for p2 and 2 for center; refOf must use the same numbering.
std::optional<Point2> boundPoint(const Dimension& d, int field) {
  if (field == 0) return d.p1;
  if (field == 1) return d.p2;
  return d.center;
}

// Returns a reference into `a`, so resetting the result removes the binding from the caller's
// DimAssoc.
std::optional<SnapRef>& refOf(DimAssoc& a, int field) {
  return field == 0 ? a.p1 : field == 1 ? a.p2 : a.center;
}

bool samePlane(const Entity& a, const Entity& b) {
  return a.ocs() == b.ocs();
}

}  // namespace

void associativityUpkeep(Transaction& tx, const std::vector<Change>& changes) {
  Drawing& doc = tx.doc();
  std::map<Handle, EntityPtr> before;  // entity changes: handle → before of its first change
  std::set<Handle> changed;
  for (const Change& c : changes) {
    if (c.kind() != ChangeKind::Entity) continue;
    // Repeated changes to one entity are ignored, so `before` keeps its state from ahead of the
    // first one.
    if (!changed.insert(c.handle()).second) continue;
    before[c.handle()] = c.entityBefore();
  }
  if (changed.empty()) return;
  std::set<Handle> added;
  for (const Handle& h : changed) {
    // An entity added and then deleted within the same changes no longer exists and is left out.
    if (!before[h] && doc.hasEntity(h)) added.insert(h);
  }
  const std::set<Handle> driven = constraintDims(doc);
  const int dimassoc = doc.header().dimassoc.value_or(2);
  std::vector<EntityPtr> all;
  bool haveAll = false;
  // The list is fetched on first use and then kept. The puts in the first pass change only
  // dimensions, which can't be bound to, so it stays usable throughout.
  auto candidates = [&]() -> const std::vector<EntityPtr>& {
    if (!haveAll) {
      all = doc.entities();
      haveAll = true;
    }
    return all;
  };

  for (const Handle& h : added) {
    const EntityPtr e = doc.entity(h);
    const Dimension* d = e ? e->as<Dimension>() : nullptr;
    if (!d || !d->style || driven.count(h)) continue;
    // An absent dimassoc counts as 2. With any other value, a new dimension is bound only if it
    // arrived with references.
    if (dimassoc != 2 && !d->assoc) continue;
    // Added entities are preferred, so a dimension copied along with its geometry binds to the
    // copy even when the original lies at the same place. The result replaces references it
    // brought along, including with nothing.
    std::optional<DimAssoc> a = computeDimReferences(doc, *e, added, candidates());
    if (a == d->assoc) continue;
    Entity updated = *e;
    updated.edit<Dimension>().assoc = a;
    tx.put(std::move(updated));
  }

  // This is a copy, so puts inside the loop cannot disturb the iteration.
  const std::set<Handle> associated = doc.associated();
  for (const Handle& h : associated) {
    if (added.count(h) || driven.count(h)) continue;
    const EntityPtr e = doc.entity(h);
    const Dimension* d = e ? e->as<Dimension>() : nullptr;
    if (!d || !d->assoc) continue;
    const bool selfChanged = changed.count(h) > 0;
    // An intersection depends on two entities, and a change to either one counts.
    auto refChanged = [&](const std::optional<SnapRef>& r) {
      return r && (changed.count(r->h) || (r->h2 && changed.count(*r->h2)));
    };
    if (!selfChanged && !refChanged(d->assoc->p1) && !refChanged(d->assoc->p2) &&
        !refChanged(d->assoc->center)) {
      continue;
    }
    const EntityPtr old = selfChanged ? before[h] : nullptr;
    const Dimension* oldDim = old ? old->as<Dimension>() : nullptr;
    // References are dropped from this copy first, and the dimension is written once at the end.
    DimAssoc assoc = *d->assoc;
    BoundPoints moved;
    for (int field = 0; field < 3; ++field) {
      std::optional<SnapRef>& ref = refOf(assoc, field);
      if (!ref) continue;
      // Changed geometry is handled before the pull test and skips it, so moving a dimension
      // together with its geometry does not break the binding.
      const bool entityChanged = refChanged(ref);
      if (entityChanged) {
        // A curve needs no entry in `moved`, because followDimReferences reads the circle or arc
        // itself. Here the reference is just dropped if the entity is gone or has become another
        // type.
        if (ref->snap == SnapKind::Curve) {
          const EntityPtr c = doc.entity(ref->h);
          if (!c || !(c->is<Circle>() || c->is<Arc>())) ref.reset();
          continue;
        }
        const std::optional<Point2> at = boundPoint(*d, field);
        // The dimension's current point doubles as the hint for choosing among several
        // intersections.
        const std::optional<Point2> now = at ? resolveSnapRef(doc, *ref, *at) : std::nullopt;
        // The entity or that point on it is gone, so this reference is dropped while the others
        // carry on.
        if (!now) {
          ref.reset();
          continue;
        }
        if (field == 0)
          moved.p1 = now;
        else if (field == 1)
          moved.p2 = now;
        else
          moved.center = now;
        continue;
      }
      // The user pulled the dimension off its geometry: drop that reference.
      if (selfChanged && oldDim && oldDim->assoc) {
        DimAssoc oldAssoc = *oldDim->assoc;
        const std::optional<SnapRef>& was = refOf(oldAssoc, field);
        // The pull test applies to references that were already there; one set by this same change
        // has no earlier position to compare with.
        if (was == ref) {
          bool pulled = !samePlane(*e, *old);
          if (ref->snap == SnapKind::Curve) {
            // The measured circle is compared, not the raw points, so sliding p2 around the same
            // circle need not count as a pull. The comparison is exact, without a tolerance.
            const Circ a = measuredCircle(*d), b = measuredCircle(*oldDim);
            pulled = pulled || a.c.x != b.c.x || a.c.y != b.c.y || a.r != b.r;
          } else {
            pulled = pulled || boundPoint(*d, field) != boundPoint(*oldDim, field);
          }
          if (pulled) ref.reset();
        }
      }
    }
    Entity updated = *e;
    Dimension& ud = updated.edit<Dimension>();
    // An empty association is removed entirely, so a dimension with nothing bound carries none.
    if (assoc.empty())
      ud.assoc.reset();
    else
      ud.assoc = assoc;
    // This must come after the references are trimmed: a curve dimension that has lost its p2
    // reference then stays where it is.
    if (std::optional<Entity> f = followDimReferences(doc, updated, moved)) updated = std::move(*f);
    // Writing only real differences keeps unaffected dimensions out of the transaction.
    if (!(updated == *e)) tx.put(std::move(updated));
  }
}

void installAssociativityUpkeep(Drawing& doc) {
  doc.setUpkeepHook(associativityUpkeep);
}

}  // namespace tessaro
