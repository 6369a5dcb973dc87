/*
 * Builds a surface from drawing objects. If the 3D faces yield any triangles, those are taken as
 * the mesh as they stand; otherwise the elevation points of all supported objects are
 * triangulated. Too few points, or a triangulation without triangles, ends in a DocumentError with
 * a translated message.
 */
#include "tessaro/terrain/surface_reader.h"

#include <cmath>
#include <map>

#include "tessaro/base/i18n.h"
#include "tessaro/terrain/tin.h"

namespace tessaro::terrain {

TESSARO_TRANSLATIONS(terrainSurfaceReader,
                     {
                         {"Hacen falta al menos tres puntos con cota, o una malla (MALLATIN).",
                          "At least three points with elevation, or a mesh (TINCREATE), are "
                          "needed."},
                         {"Los puntos están en línea: no forman una superficie.",
                          "The points are on one line: they do not make a surface."},
                     });

// An object without its own coordinate system counts as level. A normal pointing straight down
// does not, because plan coordinates would then be mirrored.
bool liesLevel(const Entity& e) {
  const auto& o = e.ocs();
  if (!o) return true;
  return std::fabs(o->normal.x) <= 1e-9 && std::fabs(o->normal.y) <= 1e-9 && o->normal.z > 0;
}

std::vector<Point3> elevationPoints(const std::vector<EntityPtr>& objects) {
  std::vector<Point3> out;
  for (const EntityPtr& e : objects) {
    if (const auto* p = e->as<Point>()) {
      out.push_back({p->p.x, p->p.y, p->z.value_or(0)});
    } else if (const auto* pl = e->as<Polyline3D>()) {
      out.insert(out.end(), pl->vertices.begin(), pl->vertices.end());
    } else if (const auto* lw = e->as<LwPolyline>()) {
      // The vertices of a tilted polyline are in its own plane, so their x and y are not plan
      // positions.
      if (!liesLevel(*e)) continue;
      const double z = e->ocs() ? e->ocs()->elevation : 0;
      for (const BulgePoint& v : lw->vertices) out.push_back({v.x, v.y, z});
    } else if (const auto* l = e->as<Line>()) {
      out.push_back({l->a.x, l->a.y, l->z ? (*l->z)[0] : 0});
      out.push_back({l->b.x, l->b.y, l->z ? (*l->z)[1] : 0});
    } else if (const auto* f = e->as<Face3D>()) {
      out.insert(out.end(), f->corners.begin(), f->corners.end());
    }
  }
  return out;
}

Surface readSurface(const std::vector<EntityPtr>& objects) {
  Surface s;
  std::map<std::array<long long, 3>, std::uint32_t> index;
  auto pointIndex = [&](const Point3& p) {
    // Corners are merged after rounding to 1e-6, so x = 1.0000004 and x = 1 share the key 1000000.
    // Height is part of the key, which keeps apart the top and foot of a vertical step.
    const std::array<long long, 3> key{std::llround(p.x * 1e6), std::llround(p.y * 1e6),
                                       std::llround(p.z * 1e6)};
    auto [it, added] = index.emplace(key, static_cast<std::uint32_t>(s.points.size()));
    if (added) s.points.push_back(p);
    return it->second;
  };
  bool faces = false;
  for (const EntityPtr& e : objects) {
    const auto* f = e->as<Face3D>();
    if (!f) continue;
    faces = true;
    const auto& c = f->corners;
    std::vector<std::array<Point3, 3>> tris{{c[0], c[1], c[2]}};
    // A fourth corner equal to the third means a triangle; otherwise the face is split along the
    // diagonal from corner 0 to corner 2.
    if (!(c[3] == c[2])) tris.push_back({c[0], c[2], c[3]});
    for (auto tri : tris) {
      const double d =
          doubledArea({tri[0].x, tri[0].y}, {tri[1].x, tri[1].y}, {tri[2].x, tri[2].y});
      if (d == 0) continue;
      // Swapping two corners makes every stored triangle counter-clockwise, as clipping against it
      // requires.
      if (d < 0) std::swap(tri[1], tri[2]);
      const Triangle t{pointIndex(tri[0]), pointIndex(tri[1]), pointIndex(tri[2])};
      // Rounding can merge corners of a very small triangle, leaving it without area.
      if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
      s.triangles.push_back(t);
    }
  }
  if (faces && !s.triangles.empty()) return s;
  const std::vector<Point3> points = elevationPoints(objects);
  if (points.size() < 3)
    throw DocumentError(t("Hacen falta al menos tres puntos con cota, o una malla (MALLATIN)."));
  TinResult tin = triangulate(points);
  if (tin.surface.triangles.empty())
    throw DocumentError(t("Los puntos están en línea: no forman una superficie."));
  // A member of a local is not moved implicitly on return, so without std::move the whole surface
  // would be copied.
  return std::move(tin.surface);
}

}  // namespace tessaro::terrain
