/*
 * Tells whether an entity lies at a single world height, reads that height and returns a copy set
 * to another one. Lines, points and construction lines keep heights in their own optional z, while
 * planar kinds keep theirs as the elevation of their OCS. In both places an absent value means 0.
 */
#include "tessaro/geom/planarity.h"

#include "tessaro/geom/ocs.h"

namespace tessaro::geom {

namespace {

template <class Points>
bool oneHeight(const Points& pts) {
  // An empty list counts as one height, as the loop finds no difference. The comparison has no
  // tolerance.
  for (const Point3& p : pts)
    if (p.z != pts.begin()->z) return false;
  return true;
}

}  // namespace

bool isFlat(const Entity& e) {
  const EntityType t = e.type();
  if (isSolidKind(t) || t == EntityType::Viewport) return false;
  if (const auto* pl = e.as<Polyline3D>()) return oneHeight(pl->vertices);
  if (const auto* f = e.as<Face3D>()) return oneHeight(f->corners);
  if (const auto& o = e.ocs(); o && !isWorldNormal(o->normal)) return false;
  if (const auto* l = e.as<Line>()) return !l->z || (*l->z)[0] == (*l->z)[1];
  if (const auto* x = e.as<XLine>()) return !x->dir || x->dir->z == 0;
  return true;
}

double entityHeight(const Entity& e) {
  // Reports the first end of a line, which stands for the whole line when isFlat holds.
  if (const auto* l = e.as<Line>()) return l->z ? (*l->z)[0] : 0;
  if (const auto* p = e.as<Point>()) return p->z.value_or(0);
  if (const auto* x = e.as<XLine>()) return x->z.value_or(0);
  if (isPlanarKind(e.type()))
    if (const auto& o = e.ocs(); o && isWorldNormal(o->normal)) return o->elevation;
  return 0;
}

Entity withHeight(const Entity& e, double h) {
  Entity out = e;
  if (e.is<Line>()) {
    auto& z = out.edit<Line>().z;
    // Height 0 is stored as no value rather than as 0, here and in the branches below, so a
    // ground-level entity has one form.
    if (h == 0) z.reset();
    else z = std::array<double, 2>{h, h};
  } else if (e.is<Point>()) {
    auto& z = out.edit<Point>().z;
    if (h == 0) z.reset();
    else z = h;
  } else if (e.is<XLine>()) {
    auto& z = out.edit<XLine>().z;
    if (h == 0) z.reset();
    else z = h;
  } else if (isPlanarKind(e.type())) {
    // A tilted plane has no single height to replace, so the copy is returned unchanged.
    if (const auto& o = e.ocs(); o && !isWorldNormal(o->normal)) return out;
    out.setOcs(h == 0 ? std::nullopt : std::optional<Ocs>(Ocs{{0, 0, 1}, h}));
  }
  return out;
}

}  // namespace tessaro::geom
