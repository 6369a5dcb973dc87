// POLYLINE with its VERTEX objects: 3D polylines, polyface meshes, 2D polylines; SPLINE.
#include <algorithm>
#include <map>

#include "decode/kinds.h"

namespace tessaro::dxfdecode {

namespace {

bool xdataHasString(DxfPairs pairs, std::string_view app, std::string_view word) {
  for (const DxfPairRef& p : xdata(pairs, app)) {
    if (p.code == 1000 && p.value == word) return true;
  }
  return false;
}

// Only leading blanks need removing, because the stream has already trimmed the end of the value.
std::string_view typeOf(const DxfPairRef& p) {
  std::string_view v = p.value;
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  return v;
}

// Compares without regard to ASCII case, but folds only the pair's side, so upperType must be
// given in upper case.
bool isType(const DxfPairRef& p, std::string_view upperType) {
  const std::string_view v = typeOf(p);
  if (v.size() != upperType.size()) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != upperType[i]) return false;
  }
  return true;
}

// Builds a triangle mesh from the vertex and face records of a polyface. Returns nothing when no
// usable triangle results, and the caller then keeps the polyline in raw form.
std::optional<Entity> polyfaceMesh(const DxfObject& poly, const std::vector<DxfObject>& verts) {
  std::vector<Point3> pos;
  std::vector<std::int32_t> faces;
  std::map<std::pair<int, int>, bool> edges;  // visible edges
  std::vector<std::array<int, 4>> records;
  std::vector<std::array<bool, 4>> visible;
  for (const DxfObject& v : verts) {
    const int f = integer(v.pairs, 70);
    // Bit 64 has to be tested first: polyface positions normally carry 64 and 128 together (192),
    // while face records carry 128 without 64.
    if (f & 64) {
      pos.push_back(pt3(v.pairs, 10));
    } else if (f & 128) {
      std::array<int, 4> idx{};
      std::array<bool, 4> vis{};
      for (int k = 0; k < 4; ++k) {
        const int raw = integer(v.pairs, 71 + k);  // within ±INT_MAX
        // Face corners count from 1, and a negative number hides the edge that starts there. So -3
        // becomes index 2 with a hidden edge, and 0 becomes -1, meaning no corner.
        idx[static_cast<size_t>(k)] = std::abs(raw) - 1;
        vis[static_cast<size_t>(k)] = raw > 0;
      }
      records.push_back(idx);
      visible.push_back(vis);
    }
  }
  // Indices are checked against n only once every record is read, so faces may come before the
  // positions they use.
  const int n = static_cast<int>(pos.size());
  std::vector<std::pair<int, int>> wireEdges;
  for (size_t r = 0; r < records.size(); ++r) {
    std::vector<int> ids;
    std::vector<bool> vis;
    for (int k = 0; k < 4; ++k) {
      if (records[r][static_cast<size_t>(k)] >= 0) {
        ids.push_back(records[r][static_cast<size_t>(k)]);
        vis.push_back(visible[r][static_cast<size_t>(k)]);
      }
    }
    bool any = false;
    // Splits the face into a fan around its first corner: corners 0, 1, 2, 3 give triangles (0, 1,
    // 2) and (0, 2, 3). Triangles with an index out of range or a repeated corner are left out.
    for (size_t k = 1; k + 1 < ids.size(); ++k) {
      const int a = ids[0], b = ids[k], c = ids[k + 1];
      if (a >= n || b >= n || c >= n || a == b || b == c || a == c) continue;
      faces.push_back(a);
      faces.push_back(b);
      faces.push_back(c);
      any = true;
    }
    // A face without any triangle adds no edges to the wire either.
    if (!any) continue;
    for (size_t k = 0; k < ids.size(); ++k) {
      // Edge k joins corner k to the next one and wraps round at the last, so a quad yields four
      // edges and never its diagonal.
      const int a = ids[k], b = ids[(k + 1) % ids.size()];
      if (!vis[k] || a >= n || b >= n || a == b) continue;
      // The smaller index goes first, so an edge shared by two faces, seen as 1-4 and 4-1, enters
      // the wire once.
      const auto key = std::minmax(a, b);
      if (edges.emplace(key, true).second) wireEdges.push_back(key);
    }
  }
  if (faces.empty()) return std::nullopt;
  // pos cannot be empty here, since each accepted triangle needs three different valid indices.
  Point3 lo = pos[0];
  for (const Point3& p : pos) {
    lo.x = std::min(lo.x, p.x);
    lo.y = std::min(lo.y, p.y);
    lo.z = std::min(lo.z, p.z);
  }
  Mesh m;
  std::vector<double> flat;
  flat.reserve(pos.size() * 3);
  for (const Point3& p : pos) {
    // Positions are stored relative to the lowest corner, and that corner becomes the matrix
    // translation below. Both must change together or the mesh moves.
    flat.push_back(p.x - lo.x);
    flat.push_back(p.y - lo.y);
    flat.push_back(p.z - lo.z);
  }
  Wire wire;
  for (const auto& [a, b] : wireEdges) {
    const auto ua = static_cast<size_t>(a) * 3, ub = static_cast<size_t>(b) * 3;
    // Wire coordinates are copied from flat, so this loop has to run before flat is moved into the
    // mesh.
    wire.push_back({flat[ua], flat[ua + 1], flat[ua + 2], flat[ub], flat[ub + 1], flat[ub + 2]});
  }
  m.positions = std::move(flat);
  m.faces = std::move(faces);
  m.m[12] = lo.x;
  m.m[13] = lo.y;
  m.m[14] = lo.z;
  m.wire = std::move(wire);
  Entity e;
  readCommon(poly.pairs, e);
  e.set(std::move(m));
  return e;
}

}  // namespace

DxfDecoded decodePolyline(const DxfObject& o, DxfPairStream& stream) {
  // The VERTEX run and its SEQEND belong to the polyline.
  std::vector<DxfObject> verts;
  while (!stream.done() && stream.peek().code == 0 && isType(stream.peek(), "VERTEX")) {
    verts.emplace_back();
    stream.nextObject(verts.back());
  }
  // SEQEND is read and discarded. If it is missing, nothing is consumed and the next object stays
  // in the stream for the caller.
  if (!stream.done() && stream.peek().code == 0 && isType(stream.peek(), "SEQEND")) {
    DxfObject end;
    stream.nextObject(end);
  }
  std::vector<const DxfObject*> used;
  for (const DxfObject& v : verts) {
    // Flag 16 marks control points of a spline frame, which are not on the drawn curve. They stay
    // in verts, so a raw record still keeps them.
    if (!(integer(v.pairs, 70) & 16)) used.push_back(&v);
  }
  const int f = integer(o.pairs, 70);
  if ((f & 8) && !(f & 16) && !(f & 64)) {
    Polyline3D pl;
    for (const DxfObject* v : used) pl.vertices.push_back(pt3(v->pairs, 10));
    if (pl.vertices.size() < 2) return skipped();
    pl.closed = (f & 1) != 0;
    if (xdataHasString(o.pairs, "TSRO", "SUAVE")) pl.smooth = true;
    Entity e;
    readCommon(o.pairs, e);
    e.set(std::move(pl));
    return entity(std::move(e));
  }
  // A polyface that gives no mesh falls through to the raw branch below.
  if (f & 64) {
    if (std::optional<Entity> mesh = polyfaceMesh(o, verts)) return entity(std::move(*mesh));
  }
  if (f & (16 | 64)) {
    const std::string key = (f & 8) ? "POLYLINE 3D" : "POLYLINE malla";
    std::vector<RawPairs> children;
    for (const DxfObject& v : verts) {
      std::optional<RawPairs> kept = dxfRawPairs(v);
      // One vertex that cannot be kept drops the whole polyline, so no partial record is stored.
      if (!kept) return dropped("POLYLINE 3D/malla");
      children.push_back(std::move(*kept));
    }
    DxfDecoded d = preserved(o, key, std::move(children), true);
    // preserved() may itself end in a drop; the key is then replaced so that all such losses are
    // counted under one label.
    if (d.kind == DxfDecodeKind::Dropped) d.countKey = "POLYLINE 3D/malla";
    return d;
  }
  const Extrusion ex = readExtrusion(o.pairs);
  LwPolyline pl;
  for (const DxfObject* v : used) {
    BulgePoint b{pairNumber(v->pairs, 10), pairNumber(v->pairs, 20), pairNumber(v->pairs, 42)};
    // A mirrored plane flips x, which also reverses the turning direction of arcs. The bulge must
    // change sign too: x 3 with bulge 0.5 becomes -3 with -0.5.
    if (ex.mirrored) {
      b.x = -b.x;
      b.bulge = -b.bulge;
    }
    pl.vertices.push_back(b);
  }
  if (pl.vertices.size() < 2) return skipped();
  pl.closed = (f & 1) != 0;
  pl.width = pairNumber(o.pairs, 40);
  Entity e;
  readCommon(o.pairs, e);
  e.set(std::move(pl));
  e.setOcs(elevationOcs(ex, pairNumber(o.pairs, 30)));
  return entity(std::move(e));
}

// Turns a planar, consistent spline into a 2D curve in its extrusion plane. Anything else,
// including a spline with fit points but no control points, is preserved raw.
DxfDecoded decodeSpline(const DxfObject& o) {
  const Extrusion ex = readExtrusion(o.pairs);
  const int flags = integer(o.pairs, 70);
  const int degree = integer(o.pairs, 71, 3);
  std::vector<double> knots, weights;
  std::vector<PlanePoint> ctrl, fit;
  bool knotsFinite = true;
  const auto& ps = o.pairs;
  for (size_t i = 0; i < ps.size(); ++i) {
    const int c = ps[i].code;
    if (c == 40) {
      // An unreadable knot becomes NaN and is flagged, so the spline is kept raw instead of being
      // drawn with an invented knot.
      const double k = parseDxfReal(ps[i].value).value_or(std::nan(""));
      if (!std::isfinite(k)) knotsFinite = false;
      knots.push_back(k);
    } else if (c == 41) {
      weights.push_back(valueNumber(ps[i].value));
    } else if (c == 10 || c == 11) {
      Point3 w{valueNumber(ps[i].value), 0, 0};
      if (i + 1 < ps.size() && ps[i + 1].code == c + 10) {
        w.y = valueNumber(ps[i + 1].value);
        if (i + 2 < ps.size() && ps[i + 2].code == c + 20) w.z = valueNumber(ps[i + 2].value);
      }
      (c == 10 ? ctrl : fit).push_back(planePoint(ex, w));
    }
  }
  // Scales the flatness tolerance with the largest coordinate but never below 1: at 1e6 the
  // heights may differ by 1e-3, near the origin by 1e-9.
  double big = 1;
  for (const auto* list : {&ctrl, &fit}) {
    for (const PlanePoint& p : *list) big = std::max({big, std::fabs(p.p.x), std::fabs(p.p.y)});
  }
  const double z0 = !ctrl.empty() ? ctrl[0].z : (!fit.empty() ? fit[0].z : 0);
  bool flat = true;
  for (const auto* list : {&ctrl, &fit}) {
    for (const PlanePoint& p : *list) {
      if (std::fabs(p.z - z0) > 1e-9 * big) flat = false;
    }
  }
  const size_t n = ctrl.size();
  // The lists actually read must agree: degree 3 with 4 control points needs 8 knots, and weights
  // are either absent or one per control point.
  const bool valid = flat && degree >= 1 && n > static_cast<size_t>(degree) &&
                     knots.size() == n + static_cast<size_t>(degree) + 1 && knotsFinite &&
                     (weights.empty() || weights.size() == n);
  if (!valid) return preserved(o, o.type);
  Spline s;
  s.degree = degree;
  s.knots = std::move(knots);
  for (const PlanePoint& p : ctrl) s.ctrl.push_back(p.p);
  bool weighted = false;
  for (double w : weights) {
    if (std::fabs(w - 1) > 1e-12) weighted = true;
  }
  // Weights that are all 1 within 1e-12 have no effect on the curve and are not stored.
  if (weighted) s.weights = std::move(weights);
  if (fit.size() >= 2) {
    std::vector<Point2> f;
    for (const PlanePoint& p : fit) f.push_back(p.p);
    s.fit = std::move(f);
  }
  s.closed = (flags & 1) != 0;
  Entity e;
  readCommon(o.pairs, e);
  e.set(std::move(s));
  e.setOcs(pointOcs(ex, z0));
  return entity(std::move(e));
}

}  // namespace tessaro::dxfdecode
