/*
 * Writes what the entity encoders have in common and maps planar geometry to world coordinates. An
 * encoder starts with writeCommon, which emits type, handles and properties, then adds its own
 * codes. The mapping functions, the elevation and the extrusion read the same optional OCS of the
 * entity, so points and normal stay consistent. Values equal to the DXF default are mostly left
 * out.
 */
#include "encode/entity_common.h"

#include <cmath>

#include "decode/util.h"
#include "encode/basic_color.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/ocs.h"

namespace tessaro::dxfenc {

bool hasTiltedOcs(const Entity& e) {
  const auto& o = e.ocs();
  // An entity without an OCS lies in the world plane, so callers may dereference ocs() once this
  // returns true.
  return o && !geom::isWorldNormal(o->normal);
}

double elevationOf(const Entity& e) {
  const auto& o = e.ocs();
  return o ? o->elevation : 0.0;
}

Point3 worldPoint(const Entity& e, Point2 p) {
  if (hasTiltedOcs(e)) return geom::ocsToWorld(*e.ocs(), p);
  return {p.x, p.y, elevationOf(e)};
}

Point3 worldDirection(const Entity& e, Point2 v) {
  // Only the normal is passed, without the elevation, because a direction must not be shifted.
  if (hasTiltedOcs(e)) return geom::ocsToWorld(e.ocs()->normal, Point3{v.x, v.y, 0});
  return {v.x, v.y, 0};
}

void writeExtrusion(DxfWriter& w, const Entity& e) {
  if (!hasTiltedOcs(e)) return;
  const Point3 n = e.ocs()->normal;
  w.point(210, n.x, n.y, n.z);
}

void writeColor(DxfWriter& w, Color c, Variant v) {
  switch (c.t()) {
    case ColorType::ByLayer:
      return;
    case ColorType::ByBlock:
      w.w(62, 0);
      return;
    case ColorType::Aci:
      w.w(62, c.i());
      return;
    case ColorType::Rgb:
      // R12 readers know only the palette, so 62 holds the nearest basic colour and R2000 adds the
      // exact one in 420.
      w.w(62, nearestBasicColor(c.v()));
      if (v == Variant::R2000) w.w(420, static_cast<long long>(c.v()));
      return;
  }
}

// Folds only ASCII letters; other bytes must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

double deg(double radians) {
  // Degrees that the reader turns back into these very radians, so that a saved angle reads
  // back unchanged: the nearest such neighbour of the plain conversion when it has none.
  const double d = geom::radToDeg(radians);
  if (!std::isfinite(d) || dxfdecode::deg(d) == radians) return d;
  double up = d, down = d;
  // Searches up to four representable values each way, closest first and the upper one before the
  // lower.
  for (int i = 0; i < 4; ++i) {
    up = std::nextafter(up, HUGE_VAL);
    if (dxfdecode::deg(up) == radians) return up;
    down = std::nextafter(down, -HUGE_VAL);
    if (dxfdecode::deg(down) == radians) return down;
  }
  return d;
}

void writeProperties(EncodeContext& ctx, const Entity& e) {
  DxfWriter& w = *ctx.w;
  const bool r2000 = ctx.variant == Variant::R2000;
  if (r2000 && e.layout()) w.w(67, 1);
  w.w(8, e.layer.str());
  if (!equalsNoCase(e.linetype.str(), "ByLayer")) w.w(6, e.linetype.str());
  writeColor(w, e.color, ctx.variant);
  // -1 stands for ByLayer, the default, so it is not written.
  if (r2000 && e.lineweight != -1) w.w(370, static_cast<int>(e.lineweight));
  if (e.ltscale != 1) w.w(48, e.ltscale);
}

void writeCommon(EncodeContext& ctx, const Entity& e, std::string_view type,
                 const std::string& handle, const std::string* xdict) {
  DxfWriter& w = *ctx.w;
  w.w(0, type);
  if (ctx.variant == Variant::R2000) {
    w.w(5, handle);
    // The dictionary group has to sit between the handle and the owner; R12 output ignores xdict.
    if (xdict) {
      w.w(102, "{ACAD_XDICTIONARY");
      w.w(360, *xdict);
      w.w(102, "}");
    }
    w.w(330, ctx.owner);
    w.w(100, "AcDbEntity");
  }
  writeProperties(ctx, e);
}

// Extended data must be the last thing in an entity, so callers write their other codes first.
void writeAnnoXdata(DxfWriter& w, const Entity& e) {
  if (!e.anno()) return;
  w.w(1001, "TSRO");
  w.w(1000, "ANNO");
  w.w(1040, *e.anno());
}

}  // namespace tessaro::dxfenc
