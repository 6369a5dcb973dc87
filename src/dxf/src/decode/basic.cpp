// LINE, POINT, XLINE/RAY, CIRCLE, ARC, ELLIPSE, 3DFACE, VIEWPORT, LWPOLYLINE, INSERT.
#include "decode/kinds.h"

namespace tessaro::dxfdecode {

DxfDecoded decodeLine(const DxfObject& o) {
  Entity e;
  readCommon(o.pairs, e);
  Line l;
  l.a = pt2(o.pairs, 10);
  l.b = pt2(o.pairs, 11);
  const double za = pairNumber(o.pairs, 30), zb = pairNumber(o.pairs, 31);
  // Elevations are stored as a pair or not at all, so one non-zero end also records the other's 0.
  if (za != 0 || zb != 0) l.z = std::array<double, 2>{za, zb};
  e.set(std::move(l));
  return entity(std::move(e));
}

DxfDecoded decodePoint(const DxfObject& o) {
  Entity e;
  readCommon(o.pairs, e);
  Point p;
  p.p = pt2(o.pairs, 10);
  const double z = pairNumber(o.pairs, 30);
  if (z != 0) p.z = z;
  e.set(std::move(p));
  return entity(std::move(e));
}

DxfDecoded decodeXLine(const DxfObject& o) {
  Entity e;
  readCommon(o.pairs, e);
  XLine x;
  x.p = pt2(o.pairs, 10);
  Point3 d = pt3(o.pairs, 11, 1, 0, 0);
  const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // The negated test also catches NaN, so a zero or unusable direction falls back to the X axis.
  if (!(len > 0) || !std::isfinite(len)) d = {1, 0, 0};
  else d = d / len;
  // A flat direction is stored in x.d alone: (3, 4, 0) gives (0.6, 0.8). A sloping one also keeps
  // its 3D unit vector in x.dir, and a vertical one, which has no direction in plan, gets (1, 0)
  // as x.d.
  if (std::fabs(d.z) < 1e-12) {
    const double l2 = std::hypot(d.x, d.y);
    x.d = {d.x / l2, d.y / l2};
  } else {
    const double l2 = std::hypot(d.x, d.y);
    x.d = l2 > 0 ? Point2{d.x / l2, d.y / l2} : Point2{1, 0};
    x.dir = d;
  }
  if (o.type == "RAY") x.ray = true;
  const double z = pairNumber(o.pairs, 30);
  if (z != 0) x.z = z;
  e.set(std::move(x));
  return entity(std::move(e));
}

DxfDecoded decodeCircle(const DxfObject& o, bool arc) {
  Entity e;
  readCommon(o.pairs, e);
  const Extrusion ex = readExtrusion(o.pairs);
  Point2 c = pt2(o.pairs, 10);
  if (ex.mirrored) c.x = -c.x;
  const double r = pairNumber(o.pairs, 40);
  if (arc) {
    Arc a;
    a.c = c;
    a.r = r;
    double s = deg(pairNumber(o.pairs, 50)), en = deg(pairNumber(o.pairs, 51));
    // Mirroring in X takes an angle a to 180 - a and reverses the sense, so start and end also
    // trade places: 0 to 90 degrees becomes 90 to 180.
    if (ex.mirrored) {
      const double s2 = kPi - en, e2 = kPi - s;
      s = s2;
      en = e2;
    }
    a.start = normAngle(s);
    a.end = normAngle(en);
    e.set(std::move(a));
  } else {
    e.set(Circle{c, r});
  }
  e.setOcs(elevationOcs(ex, pairNumber(o.pairs, 30)));
  return entity(std::move(e));
}

DxfDecoded decodeEllipse(const DxfObject& o) {
  const Extrusion ex = readExtrusion(o.pairs);
  Ellipse el;
  const PlanePoint c = planePoint(ex, pt3(o.pairs, 10));
  el.c = c.p;
  Point3 major = pt3(o.pairs, 11);
  if (!ex.alongZ) {
    const PlanePoint m = planePoint(ex, major);
    major = {m.p.x, m.p.y, 0};
  }
  el.major = {major.x, major.y};
  el.ratio = std::min(pairNumber(o.pairs, 40, 1), 1.0);
  if (el.ratio <= 0 || (el.major.x == 0 && el.major.y == 0)) return skipped();
  double s = pairNumber(o.pairs, 41, 0), en = pairNumber(o.pairs, 42, kTwoPi);
  // A span of a full turn or more is stored as exactly 0 to a full turn, which needs no mirroring.
  if (std::fabs(en - s) >= kTwoPi - 1e-9) {
    s = 0;
    en = kTwoPi;
  } else if (ex.mirrored) {
    // Mirroring reverses the sense of the parameter, so 0 to 90 degrees becomes -90 to 0.
    const double s2 = -en, e2 = -s;
    s = s2;
    en = e2;
  }
  el.start = s;
  el.end = en;
  Entity e;
  readCommon(o.pairs, e);
  e.set(std::move(el));
  e.setOcs(pointOcs(ex, c.z));
  return entity(std::move(e));
}

DxfDecoded decodeFace3D(const DxfObject& o) {
  Entity e;
  readCommon(o.pairs, e);
  Face3D f;
  for (int k = 0; k < 3; ++k) f.corners[static_cast<size_t>(k)] = pt3(o.pairs, 10 + k);
  // A triangle repeats its third corner, so the fourth is filled in either case.
  f.corners[3] = hasCode(o.pairs, 13) ? pt3(o.pairs, 13) : f.corners[2];
  f.hidden = integer(o.pairs, 70) & 15;
  e.set(std::move(f));
  return entity(std::move(e));
}

DxfDecoded decodeViewport(const DxfObject& o, const DxfDecodeContext& ctx) {
  if (!ctx.paperSpace) return skipped();
  // Id 1 is the view of the paper sheet itself, not a window onto the model.
  if (integer(o.pairs, 69) == 1) return skipped();
  const double w = pairNumber(o.pairs, 40), h = pairNumber(o.pairs, 41),
               viewH = pairNumber(o.pairs, 45);
  if (!(w > 0) || !(h > 0) || !(viewH > 0)) return skipped();
  Entity e;
  readCommon(o.pairs, e);
  Viewport v;
  v.c = pt2(o.pairs, 10);
  v.w = w;
  v.h = h;
  v.view = pt2(o.pairs, 12);
  // Height on paper over height in the model: 200 showing 10000 gives 0.02.
  v.scale = h / viewH;
  if (integer(o.pairs, 90) & 16384) v.locked = true;
  e.set(std::move(v));
  return entity(std::move(e));
}

DxfDecoded decodeLwPolyline(const DxfObject& o) {
  const Extrusion ex = readExtrusion(o.pairs);
  LwPolyline pl;
  pl.vertices.reserve(o.pairs.size() / 3);
  bool inVertex = false;
  // Walks the pairs in order because a 20 or 42 belongs to the latest 10. inVertex keeps strays
  // before the first 10 from calling back() on an empty list.
  for (const DxfPairRef& p : o.pairs) {
    if (p.code == 10) {
      pl.vertices.push_back({valueNumber(p.value), 0, 0});
      inVertex = true;
    } else if (inVertex && p.code == 20) {
      pl.vertices.back().y = valueNumber(p.value);
    } else if (inVertex && p.code == 42) {
      pl.vertices.back().bulge = valueNumber(p.value);
    }
  }
  if (pl.vertices.size() < 2) return skipped();
  if (ex.mirrored) {
    for (BulgePoint& v : pl.vertices) {
      v.x = -v.x;
      // Mirroring turns a left-hand arc into a right-hand one, so the bulge changes sign.
      v.bulge = -v.bulge;
    }
  }
  pl.closed = (integer(o.pairs, 70) & 1) != 0;
  pl.width = pairNumber(o.pairs, 43);
  Entity e;
  readCommon(o.pairs, e);
  e.set(std::move(pl));
  e.setOcs(elevationOcs(ex, pairNumber(o.pairs, 38)));
  return entity(std::move(e));
}

DxfDecoded decodeInsert(const DxfObject& o, const DxfDecodeContext& ctx) {
  const std::string name = pairString(o.pairs, 2);
  if (name.empty()) return skipped();
  const Extrusion ex = readExtrusion(o.pairs);
  Insert ins;
  // The block made here carries just the name; its contents are not looked up.
  auto placeholder = std::make_shared<Block>();
  placeholder->name = name;
  ins.block = std::move(placeholder);
  ins.p = pt2(o.pairs, 10);
  ins.sx = pairNumber(o.pairs, 41, 1);
  if (ins.sx == 0) ins.sx = 1;
  ins.sy = pairNumber(o.pairs, 42, 1);
  if (ins.sy == 0) ins.sy = 1;
  ins.rot = deg(pairNumber(o.pairs, 50));
  // Mirroring after a rotation equals rotating the other way after mirroring, so rotation 30 with
  // sx 2 becomes -30 with sx -2.
  if (ex.mirrored) {
    ins.p.x = -ins.p.x;
    ins.rot = -ins.rot;
    ins.sx = -ins.sx;
  }
  Entity e;
  readCommon(o.pairs, e);
  e.set(std::move(ins));
  e.setOcs(elevationOcs(ex, pairNumber(o.pairs, 30)));
  DxfDecoded d = entity(std::move(e));
  if (!ctx.inBlock && !d.entity->handle.empty()) {
    for (size_t i = 0; i + 1 < o.pairs.size(); ++i) {
      // The dictionary handle counts only when its 360 comes directly after the opening 102.
      if (o.pairs[i].code == 102 && o.pairs[i].value == "{ACAD_XDICTIONARY" &&
          o.pairs[i + 1].code == 360) {
        d.xdict = upper(o.pairs[i + 1].value);
        break;
      }
    }
  }
  // 66 = 1 announces ATTRIB objects after the INSERT; they are not read here, and the flag leaves
  // them to the caller.
  d.pendingInsert = integer(o.pairs, 66) == 1;
  return d;
}

}  // namespace tessaro::dxfdecode
