// Questions about a shape: validity, pieces, edges and faces, picking, mass properties.
#include <cmath>
#include <set>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <Extrema_ExtPC.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>
#include <map>

#include "registry.h"
#include "shape.h"

namespace tessaro::solid {
namespace {

// Indices in requests and answers are zero-based, while Open CASCADE maps count from 1, hence the
// + 1. A non-integer index becomes -1, so it gets the same refusal as one out of range; the lookup
// relies on refuse not returning.
TopoDS_Face faceAtIndex(const TopTools_IndexedMapOfShape& faces, const Json& index,
                        const char* gone) {
  const long i = index.is_number_integer() ? index.get<long>() : -1;
  if (i < 0 || i >= faces.Extent()) refuse(gone);
  return TopoDS::Face(faces(int(i) + 1));
}

Json check(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  return toJson(ShapeCheck{isValid(s), countOf(s, TopAbs_SOLID), countOf(s, TopAbs_FACE),
                           countOf(s, TopAbs_EDGE), hasSolid(s) ? volumeOf(s) : 0.0});
}

// The counts say how many faces and edges merging removed: 12 faces reduced to 10 gives 2. If the
// merged shape is invalid, the input text goes back as it came, with both counts 0.
Json clean(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  const TopoDS_Shape u = unify(s);
  if (!isValid(u)) return {{"brep", args.at(0)}, {"faces", 0}, {"edges", 0}};
  return {{"brep", writeShape(u)},
          {"faces", countOf(s, TopAbs_FACE) - countOf(u, TopAbs_FACE)},
          {"edges", countOf(s, TopAbs_EDGE) - countOf(u, TopAbs_EDGE)}};
}

Json separate(const Json& args) {
  const auto solids = solidsOf(readShape(args.at(0)));
  if (solids.size() < 2) refuse("El sólido es de una sola pieza: no hay nada que separar.");
  Json out = Json::array();
  for (const auto& s : solids) out.push_back(writeShape(oriented(s)));
  return out;
}

// Edges with a single adjacent face.
std::set<int> freeEdges(const TopoDS_Shape& s, const TopTools_IndexedMapOfShape& edges) {
  // Holds zero-based positions in the given edge map, so callers can test their own indices
  // against it directly.
  std::set<int> out;
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(s, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const int k = edgeFaces.FindIndex(edges(i));
    if (k == 0) continue;
    // An edge that occurs twice on one face can list that face twice, so neighbours are counted as
    // distinct faces, not list entries.
    TopTools_IndexedMapOfShape distinct;
    for (const TopoDS_Shape& f : edgeFaces(k)) distinct.Add(f);
    // A seam, such as the line closing a cylinder's side, also has one face but is closed on it,
    // so it does not count as free.
    if (distinct.Extent() == 1 &&
        !BRep_Tool::IsClosed(TopoDS::Edge(edges(i)), TopoDS::Face(distinct(1))))
      out.insert(i - 1);
  }
  return out;
}

Json edges(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  const TopTools_IndexedMapOfShape all = subShapes(s, TopAbs_EDGE);
  const bool solid = hasSolid(s);
  // Free edges are dropped only when the shape holds a solid. In a bare sheet the border edges are
  // free by nature and must stay in the answer.
  const std::set<int> free = solid ? freeEdges(s, all) : std::set<int>();
  std::vector<int> chosen;
  // Without a selection object every edge is taken. An object with neither "edges" nor "faces"
  // selects nothing and gives an empty list.
  const Json sel = args.size() > 1 ? args[1] : Json();
  if (sel.is_object()) {
    std::set<int> seen;
    for (const Json& j : sel.value("edges", Json::array())) {
      const long i = j.is_number_integer() ? j.get<long>() : -1;
      if (i < 0 || i >= all.Extent())
        refuse("Una de las aristas designadas ya no existe en el sólido.");
      // The set drops repeats while the vector keeps first-seen order: edge 4 named directly and
      // again through one of its faces is listed once.
      if (seen.insert(int(i)).second) chosen.push_back(int(i));
    }
    const TopTools_IndexedMapOfShape faces = subShapes(s, TopAbs_FACE);
    for (const Json& j : sel.value("faces", Json::array())) {
      const TopoDS_Face f =
          faceAtIndex(faces, j, "Una de las caras designadas ya no existe en el sólido.");
      for (TopExp_Explorer e(f, TopAbs_EDGE); e.More(); e.Next()) {
        // The map lookup ignores orientation, so an edge is found whichever way the face runs
        // along it.
        const int i = all.FindIndex(e.Current()) - 1;
        if (seen.insert(i).second) chosen.push_back(i);
      }
    }
  } else {
    for (int i = 0; i < all.Extent(); ++i) chosen.push_back(i);
  }
  const double size = sizeOf(s);
  Json out = Json::array();
  for (int i : chosen) {
    if (free.count(i)) continue;
    // Edges without a spec are left out, so positions in the answer need not match edge indices.
    Json spec = specFromEdge(TopoDS::Edge(all(i + 1)), size);
    if (!spec.is_null()) out.push_back(std::move(spec));
  }
  return out;
}

// Grows a smooth chain from the start edge: an edge joins when one of its ends meets an end of a
// taken edge with nearly parallel tangents. The result holds indices in order of discovery, not in
// order along the path.
Json edgeChain(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  const TopTools_IndexedMapOfShape all = subShapes(s, TopAbs_EDGE);
  const long start = args.at(1).is_number_integer() ? args[1].get<long>() : -1;
  if (start < 0 || start >= all.Extent()) refuse("La arista designada ya no existe en el sólido.");
  const std::set<int> free = freeEdges(s, all);
  // The gap allowed between ends scales with the shape: at size 100 it is about 1e-5. The constant
  // keeps it above zero for tiny shapes.
  const double tol = 1e-7 * sizeOf(s) + 1e-9;
  // Tangents may differ by up to one degree. The comparison uses the absolute dot product because
  // two adjoining edges may be parametrized in opposite directions.
  const double cos1 = std::cos(M_PI / 180);
  struct End {
    gp_Pnt p;
    gp_Vec t;
  };
  auto ends = [&](int i) {
    BRepAdaptor_Curve c(TopoDS::Edge(all(i + 1)));
    gp_Pnt p0, p1;
    gp_Vec t0, t1;
    // D1 yields the point and the first derivative, which is not unit length and can vanish; that
    // is why magnitudes are checked before normalizing below.
    c.D1(c.FirstParameter(), p0, t0);
    c.D1(c.LastParameter(), p1, t1);
    return std::array<End, 2>{End{p0, t0}, End{p1, t1}};
  };
  std::vector<int> taken{int(start)};
  std::set<int> in{int(start)};
  // An edge skipped early in a pass may touch one taken later, so passes repeat until one adds
  // nothing. If 5 touches 3 and 3 touches 1, starting at 5 takes 3 in the first pass and 1 in the
  // second; the third ends the loop.
  for (bool grew = true; grew;) {
    grew = false;
    for (int i = 0; i < all.Extent(); ++i) {
      // Free and degenerate edges never extend the chain. The start edge is taken without this
      // test.
      if (in.count(i) || free.count(i) || BRep_Tool::Degenerated(TopoDS::Edge(all(i + 1))))
        continue;
      const auto mine = ends(i);
      bool joins = false;
      for (int k : taken) {
        for (const End& a : ends(k))
          for (const End& b : mine)
            if (a.p.Distance(b.p) <= tol && a.t.Magnitude() > 0 && b.t.Magnitude() > 0 &&
                std::abs(a.t.Normalized().Dot(b.t.Normalized())) > cos1)
              joins = true;
        if (joins) break;
      }
      if (joins) {
        taken.push_back(i);
        in.insert(i);
        grew = true;
      }
    }
  }
  return taken;
}

// Gives one entry for each wire that contains the edge, with its face index. A hole is a wire of
// its own, so an entry covers one boundary loop and not the whole face.
Json edgeLoops(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  const TopTools_IndexedMapOfShape all = subShapes(s, TopAbs_EDGE);
  const TopTools_IndexedMapOfShape faces = subShapes(s, TopAbs_FACE);
  const long idx = args.at(1).is_number_integer() ? args[1].get<long>() : -1;
  if (idx < 0 || idx >= all.Extent()) refuse("La arista designada ya no existe en el sólido.");
  const TopoDS_Shape& edge = all(int(idx) + 1);
  Json out = Json::array();
  for (int f = 1; f <= faces.Extent(); ++f) {
    for (TopExp_Explorer w(faces(f), TopAbs_WIRE); w.More(); w.Next()) {
      std::vector<int> order;
      std::map<int, int> count;
      bool has = false;
      for (TopExp_Explorer e(w.Current(), TopAbs_EDGE); e.More(); e.Next()) {
        const int i = all.FindIndex(e.Current()) - 1;
        if (e.Current().IsSame(edge)) has = true;
        // Only the first occurrence enters the order, but every occurrence is counted for the
        // filter below.
        if (count[i]++ == 0) order.push_back(i);
      }
      if (!has) continue;
      Json list = Json::array();
      // Edges met twice in the wire are seams and are left out. A cylinder side made of circle,
      // seam, circle, seam has counts 1, 2, 1 and lists just the two circles.
      for (int i : order)
        if (count[i] == 1) list.push_back(i);
      out.push_back({{"face", f - 1}, {"edges", list}});
    }
  }
  return out;
}

Json outlineOf(const TopoDS_Face& f, double size) {
  Json out = Json::array();
  for (TopExp_Explorer e(f, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge edge = TopoDS::Edge(e.Current());
    if (BRep_Tool::Degenerated(edge)) continue;
    out.push_back(edgePolyline(edge, 0.001 * size));
  }
  return out;
}

// Finds the nearest face hit by a ray in two stages: the mesh triangles pick the face and a first
// t, then the exact surface refines t and the normal. The hit lies at origin + t * dir, so t is in
// units of dir's length. A miss returns null.
Json faceAt(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  const gp_Pnt o = pnt(args.at(1).at("origin"));
  const gp_Vec dir = vec(args.at(1).at("dir"));
  const double size = sizeOf(s, 1e-6);
  meshShape(s, 0.001 * size, 0.3);
  const TopTools_IndexedMapOfShape faces = subShapes(s, TopAbs_FACE);
  int hitFace = -1;
  double bestT = 0;
  gp_Vec triNormal;
  for (int i = 1; i <= faces.Extent(); ++i) {
    for (const Triangle& t : trianglesOf(TopoDS::Face(faces(i)))) {
      // Möller–Trumbore with a small slack on the barycentric bounds.
      const gp_Vec e1(t.a, t.b), e2(t.a, t.c);
      const gp_Vec p = dir.Crossed(e2);
      const double det = e1.Dot(p);
      // A determinant near zero means the ray runs parallel to the triangle or the triangle has
      // collapsed; dividing by it would be meaningless.
      if (std::abs(det) < 1e-300) continue;
      const gp_Vec tv(t.a, o);
      const double u = tv.Dot(p) / det;
      if (u < -1e-9 || u > 1 + 1e-9) continue;
      const gp_Vec q = tv.Crossed(e1);
      const double v = dir.Dot(q) / det;
      if (v < -1e-9 || u + v > 1 + 1e-9) continue;
      const double tt = e2.Dot(q) / det;
      // Hits at or behind the origin are ignored, and on equal t the earlier face stays.
      if (tt > 0 && (hitFace < 0 || tt < bestT)) {
        hitFace = i;
        bestT = tt;
        triNormal = e1.Crossed(e2);
      }
    }
  }
  if (hitFace < 0) return nullptr;
  const TopoDS_Face face = TopoDS::Face(faces(hitFace));
  const bool planarFace = isPlanar(face);
  gp_Vec normal;
  double t = bestT;
  if (planarFace) {
    normal = gp_Vec(faceNormal(face));
    const gp_Pln pl = BRepAdaptor_Surface(face).Plane();
    // The plane's axis may oppose the face normal, but its sign cancels because it appears in both
    // dividend and divisor. From z = 10 along (0, 0, -2) to the plane z = 0, t is -10 / -2 = 5.
    const double dn = dir.Dot(gp_Vec(pl.Axis().Direction()));
    // A ray almost within the plane keeps the t found on the triangle.
    if (std::abs(dn) > 1e-9 * dir.Magnitude())
      t = gp_Vec(o, pl.Location()).Dot(gp_Vec(pl.Axis().Direction())) / dn;
  } else {
    const Handle(Geom_Surface) surf = BRep_Tool::Surface(face);
    normal = triNormal.Normalized();
    // Each round projects the current hit onto the surface, takes the tangent plane there and
    // intersects the ray with it, which moves t from the mesh towards the true surface. Any early
    // exit keeps the last accepted t.
    for (int k = 0; k < 8; ++k) {
      const gp_Pnt hit = o.Translated(dir * t);
      GeomAPI_ProjectPointOnSurf proj(hit, surf);
      if (proj.NbPoints() == 0) break;
      double u, v;
      proj.LowerDistanceParameters(u, v);
      gp_Pnt sp;
      gp_Vec du, dv;
      surf->D1(u, v, sp, du, dv);
      gp_Vec n = du.Crossed(dv);
      if (n.Magnitude() < 1e-300) break;
      n.Normalize();
      // The cross product of the derivatives follows the surface's parametrization, so the
      // triangle's normal decides which side it should point to.
      if (n.Dot(triNormal) < 0) n.Reverse();
      normal = n;
      const double dn = dir.Dot(n);
      // At a grazing angle the division by dn would magnify small errors, so t stays while the new
      // normal is kept.
      if (std::abs(dn) <= 0.001 * dir.Magnitude()) break;
      const double nt = gp_Vec(o, sp).Dot(n) / dn;
      // The surface is not trimmed to the face, so a step longer than 5% of the shape's size is
      // taken as a jump to another part of it and rejected.
      if (std::abs(nt - t) * dir.Magnitude() > 0.05 * size) break;
      const bool same = std::abs(nt - t) <= 1e-12 * std::max(1.0, std::abs(t));
      t = nt;
      if (same) break;
    }
  }
  return {{"face", hitFace - 1},
          {"t", t},
          {"normal", toJson(normal.Normalized())},
          {"planar", planarFace},
          {"outline", outlineOf(face, size)}};
}

// Measures where a sheet lies against the planar faces of a shape, summing the overlap area
// separately for each side the faces look to.
Json contact(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  const TopoDS_Shape sheet = placedShape(args.at(1));
  TopExp_Explorer se(sheet, TopAbs_FACE);
  if (!se.More()) return Json::array();
  const gp_Dir sn = faceNormal(TopoDS::Face(se.Current()));
  const gp_Pnt sc = centroidOf(sheet);
  const double sheetArea = areaOf(sheet), size = sizeOf(s);
  std::vector<std::pair<gp_Dir, std::pair<double, gp_Vec>>> sums;
  for (TopExp_Explorer e(s, TopAbs_FACE); e.More(); e.Next()) {
    const TopoDS_Face f = TopoDS::Face(e.Current());
    if (!isPlanar(f)) continue;
    const gp_Dir n = faceNormal(f);
    // Accepts normals parallel or opposite to the sheet's, within about 1.4e-5 radians. Only the
    // sheet's first face supplies that normal.
    if (1 - std::abs(n.Dot(sn)) > 1e-10) continue;
    const gp_Pln pl = BRepAdaptor_Surface(f).Plane();
    const double dist = pl.Distance(sc);
    if (dist > 1e-6 * size) continue;
    // Moves the sheet's centroid exactly onto the face plane, so that the boolean below works on
    // coplanar faces. The axis occurs twice in the product, so its sign does not matter.
    const gp_Vec shift = gp_Vec(pl.Axis().Direction()) *
                         (gp_Vec(sc, pl.Location()).Dot(gp_Vec(pl.Axis().Direction())));
    gp_Trsf tr;
    tr.SetTranslation(shift);
    const TopoDS_Shape moved = BRepBuilderAPI_Transform(sheet, tr, Standard_True).Shape();
    const double a = areaOf(BRepAlgoAPI_Common(moved, f).Shape());
    // Contacts below a millionth of the sheet's area are treated as noise.
    if (a <= 1e-6 * sheetArea) continue;
    bool found = false;
    // All normals here are parallel to the sheet's, so a positive dot product means the same side
    // and at most two entries arise. Faces of area 3 and 4 on one side give a single entry of 7,
    // with the first face's shift.
    for (auto& [dir, acc] : sums)
      if (dir.Dot(n) > 0) {
        acc.first += a;
        found = true;
      }
    if (!found) sums.push_back({n, {a, shift}});
  }
  Json out = Json::array();
  for (const auto& [dir, acc] : sums)
    out.push_back({{"normal", toJson(dir)}, {"area", acc.first}, {"shift", toJson(acc.second)}});
  return out;
}

// Distance from the point's projection on the face plane to the nearest edge, negative inside the
// face. The centre of a 10 by 10 square gives -5. The point's height above the plane is not
// included.
Json faceDistance(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  const TopoDS_Face f = faceAtIndex(subShapes(s, TopAbs_FACE), args.at(1),
                                    "La cara designada ya no existe en el sólido.");
  if (!isPlanar(f)) refuse("Solo vale una cara plana.");
  const gp_Pln pl = BRepAdaptor_Surface(f).Plane();
  const gp_Pnt p = pnt(args.at(2));
  const gp_Vec n(pl.Axis().Direction());
  const gp_Pnt q = p.Translated(n * -gp_Vec(pl.Location(), p).Dot(n));
  double best = 1e300;
  for (TopExp_Explorer e(f, TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge edge = TopoDS::Edge(e.Current());
    BRepAdaptor_Curve c(edge);
    // The end points are measured separately because the extrema search looks for perpendicular
    // feet, and the nearest point of an edge may be an end with no such foot.
    best = std::min(
        {best, q.Distance(c.Value(c.FirstParameter())), q.Distance(c.Value(c.LastParameter()))});
    Extrema_ExtPC ext(q, c);
    if (ext.IsDone())
      for (int i = 1; i <= ext.NbExt(); ++i)
        best = std::min(best, std::sqrt(ext.SquareDistance(i)));
  }
  const BRepClass_FaceClassifier cls(f, q, 1e-9);
  return cls.State() == TopAbs_IN ? -best : best;
}

// Curves of a wire ordered end to end.
Json orderedLoop(const TopoDS_Wire& w, double size) {
  std::vector<Json> specs;
  // The wire explorer follows edges by their connections; a plain explorer would give them in
  // stored order.
  for (BRepTools_WireExplorer e(w); e.More(); e.Next()) {
    Json spec = specFromEdge(e.Current(), size);
    if (!spec.is_null()) specs.push_back(std::move(spec));
  }
  return specs;
}

// A wire that cannot bound a planar face yields 0, since the exception stops here. When offsetFace
// shrinks a loop, its a > 0 test then discards such a result.
double signedArea(const TopoDS_Wire& w) {
  try {
    const TopoDS_Face f = BRepBuilderAPI_MakeFace(w, Standard_True).Face();
    return areaOf(f);
  } catch (...) {
    return 0;
  }
}

// Offsets every wire of a planar face. A positive distance widens the material, a negative one
// narrows it, and a loop that gives no usable result is dropped; the call is refused only if none
// remain.
Json offsetFace(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  const TopoDS_Face f = faceAtIndex(subShapes(s, TopAbs_FACE), args.at(1),
                                    "La cara designada ya no existe en el sólido.");
  if (!isPlanar(f)) refuse("Solo vale una cara plana.");
  const double d = num(args, 2, 0);
  if (std::abs(d) <= 1e-12) refuse("La distancia debe ser distinta de cero.");
  // When true, gaps at corners are bridged with arcs; otherwise neighbouring curves are extended
  // until they meet.
  const bool round = args.size() > 3 && args[3].is_boolean() && args[3].get<bool>();
  const TopoDS_Wire outer = BRepTools::OuterWire(f);
  const double size = sizeOf(s);
  Json loops = Json::array();
  for (TopExp_Explorer w(f, TopAbs_WIRE); w.More(); w.Next()) {
    const TopoDS_Wire wire = TopoDS::Wire(w.Current());
    const bool isOuter = wire.IsSame(outer);
    // Holes move opposite to the outer wire: a positive distance grows the outline and shrinks the
    // holes, a negative one does the reverse.
    const bool grow = (d > 0) == isOuter;
    const double a0 = signedArea(wire);
    // Which sign grows a wire is not assumed; both are tried and the area decides. For a 10 by 10
    // outline with distance -1 and sharp corners, an offset giving 144 is rejected and one giving
    // 64 is kept.
    for (double off : {std::abs(d), -std::abs(d)}) {
      try {
        BRepOffsetAPI_MakeOffset mk(wire, round ? GeomAbs_Arc : GeomAbs_Intersection);
        mk.Perform(off);
        if (!mk.IsDone()) continue;
        bool kept = false;
        for (TopExp_Explorer r(mk.Shape(), TopAbs_WIRE); r.More(); r.Next()) {
          const double a = signedArea(TopoDS::Wire(r.Current()));
          // The small factors reject a loop whose area has not really changed. One offset can
          // split into several wires, and each that passes is kept.
          if (grow ? a > a0 * (1 + 1e-9) : (a < a0 * (1 - 1e-9) && a > 0)) {
            loops.push_back(orderedLoop(TopoDS::Wire(r.Current()), size));
            kept = true;
          }
        }
        if (kept) break;
      } catch (...) {
      }
    }
  }
  if (loops.empty()) refuse("Con esa distancia no queda ningún contorno: pruebe con una menor.");
  return loops;
}

// Tells whether a vertex of the piece lies on the base's outer border. Border edges are treated as
// straight segments between their ends, which fits the rectangle areaAt builds.
bool touchesBorder(const TopoDS_Face& piece, const TopoDS_Face& base) {
  const TopoDS_Wire border = BRepTools::OuterWire(base);
  const TopTools_IndexedMapOfShape borderEdges = subShapes(border, TopAbs_EDGE);
  const double tol = 1e-9 * sizeOf(base, 1.0);
  for (TopExp_Explorer e(piece, TopAbs_VERTEX); e.More(); e.Next()) {
    const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(e.Current()));
    for (int i = 1; i <= borderEdges.Extent(); ++i) {
      BRepAdaptor_Curve c(TopoDS::Edge(borderEdges(i)));
      const gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
      const gp_Vec ab(a, b), ap(a, p);
      // t is the position along the segment, 0 at a and 1 at b, and the cross product over the
      // length is the distance to its line. For a = (0, 0), b = (10, 0) and p = (4, 0), t is 0.4
      // and the distance 0, so it touches.
      const double t = ab.Dot(ap) / ab.SquareMagnitude();
      if (t >= -1e-12 && t <= 1 + 1e-12 && ap.Crossed(ab).Magnitude() / ab.Magnitude() <= tol)
        return true;
    }
  }
  return false;
}

// Cuts a base face with the curves and returns the piece around the point, or null when no bounded
// piece contains it. The base is a given planar face or, without one, a helper rectangle in the
// plane.
Json areaAt(const Json& args) {
  const std::vector<TopoDS_Edge> curves = edgesFromSpecs(args.at(0));
  const gp_Pln plane(pnt(args.at(1).at("origin")), gp_Dir(vec(args.at(1).at("normal"))));
  const gp_Pnt point = pnt(args.at(2));
  TopoDS_Face base;
  bool rectangle = false;
  if (args.size() > 3 && args[3].is_object()) {
    const TopoDS_Shape solid = placedShape(args[3]);
    const TopTools_IndexedMapOfShape faces = subShapes(solid, TopAbs_FACE);
    const long i = args[3].value("index", -1L);
    if (i < 0 || i >= faces.Extent()) return nullptr;
    base = TopoDS::Face(faces(int(i) + 1));
    if (!isPlanar(base)) return nullptr;
  } else {
    rectangle = true;
    Bnd_Box box;
    box.Add(point);
    for (const auto& e : curves) BRepBndLib::Add(e, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    // Keeps the curves away from the rectangle's border, so that reaching the border means being
    // open. A largest extent of 50 gives a margin of 5; an extent of 4 gives the minimum of 1.
    const double margin = std::max(1.0, 0.1 * std::max({x1 - x0, y1 - y0, z1 - z0}));
    double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
    // The box is aligned to the world axes and the plane may be tilted, so all eight corners are
    // projected to find the range in the plane's own coordinates.
    for (double x : {x0, x1})
      for (double y : {y0, y1})
        for (double z : {z0, z1}) {
          double u, v;
          ElSLib::Parameters(plane, gp_Pnt(x, y, z), u, v);
          umin = std::min(umin, u), umax = std::max(umax, u), vmin = std::min(vmin, v),
          vmax = std::max(vmax, v);
        }
    base =
        BRepBuilderAPI_MakeFace(plane, umin - margin, umax + margin, vmin - margin, vmax + margin)
            .Face();
  }
  const double baseArea = areaOf(base);
  BRepAlgoAPI_Splitter split;
  TopTools_ListOfShape a, t;
  a.Append(base);
  for (const auto& e : curves) t.Append(e);
  split.SetArguments(a);
  split.SetTools(t);
  split.Build();
  if (!split.IsDone()) return nullptr;
  std::vector<TopoDS_Face> pieces;
  for (TopExp_Explorer e(split.Shape(), TopAbs_FACE); e.More(); e.Next())
    pieces.push_back(TopoDS::Face(e.Current()));
  // An uncut rectangle means the curves enclose nothing.
  if (rectangle && pieces.size() < 2) return nullptr;
  const gp_Vec n(plane.Axis().Direction());
  const gp_Pnt q = point.Translated(n * -gp_Vec(plane.Location(), point).Dot(n));
  for (const TopoDS_Face& piece : pieces) {
    // A point exactly on a curve is not inside any piece and matches none.
    if (BRepClass_FaceClassifier(piece, q, 1e-9).State() != TopAbs_IN) continue;
    // A piece as large as the base means the curves cut nothing off around the point.
    if (std::abs(areaOf(piece) - baseArea) <= 1e-9 * baseArea) return nullptr;
    // On the helper rectangle, a piece that reaches its border is not enclosed by the curves.
    if (rectangle && touchesBorder(piece, base)) return nullptr;
    const TopoDS_Wire outer = BRepTools::OuterWire(piece);
    // The face is rebuilt from its outer wire, and an inner wire is added back only if it bounds a
    // valid face by itself.
    BRepBuilderAPI_MakeFace mk(outer, Standard_True);
    for (TopExp_Explorer w(piece, TopAbs_WIRE); w.More(); w.Next()) {
      if (w.Current().IsSame(outer)) continue;
      if (isValid(BRepBuilderAPI_MakeFace(TopoDS::Wire(w.Current()), Standard_True).Face()))
        mk.Add(TopoDS::Wire(w.Current()));
    }
    const TopoDS_Face face = mk.Face();
    Json outline = Json::array();
    const double size = sizeOf(face);
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
      Json spec = specFromEdge(TopoDS::Edge(e.Current()), size);
      if (!spec.is_null()) outline.push_back(std::move(spec));
    }
    return {{"brep", writeShape(face)}, {"outline", outline}};
  }
  return nullptr;
}

// A shape with a solid gets volume properties; otherwise its faces are treated as a flat region
// and integrated over mesh triangles, so curved borders are approximated by the fine mesh.
Json massProps(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  if (hasSolid(s)) {
    GProp_GProps p;
    BRepGProp::VolumeProperties(s, p);
    const gp_Mat m = p.MatrixOfInertia();
    const gp_Pnt g = p.CentreOfMass();
    MassProps out{"solid", p.Mass(), {g.X(), g.Y(), g.Z()}, {}, std::nullopt};
    // Moves the one-based matrix into a row-major array: row 2, column 3 lands at index 5.
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) out.inertia[std::size_t((r - 1) * 3 + c - 1)] = m(r, c);
    return toJson(out);
  }
  const double size = sizeOf(s);
  meshShape(s, 2e-4 * size, 0.05);
  double area = 0;
  gp_XYZ first(0, 0, 0);
  double second[3][3] = {};
  for (TopExp_Explorer e(s, TopAbs_FACE); e.More(); e.Next()) {
    for (const Triangle& t : trianglesOf(TopoDS::Face(e.Current()))) {
      const gp_XYZ a = t.a.XYZ(), b = t.b.XYZ(), c = t.c.XYZ();
      const double ar = (b - a).Crossed(c - a).Modulus() / 2;
      area += ar;
      first += (a + b + c) * (ar / 3);
      const gp_XYZ sum = a + b + c;
      const gp_XYZ v[3] = {a, b, c};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          // The integral of xi * xj over a triangle is area / 12 times the product of the
          // coordinate sums plus the products at each vertex. For (0, 0), (1, 0), (0, 1) the xx
          // term is 0.5 / 12 * (1 + 1) = 1/12.
          double acc = sum.Coord(i + 1) * sum.Coord(j + 1);
          for (const gp_XYZ& w : v) acc += w.Coord(i + 1) * w.Coord(j + 1);
          second[i][j] += ar / 12 * acc;
        }
    }
  }
  // Written as a negation so that a NaN area is refused too, before the division.
  if (!(area > 0)) refuse("La región no tiene área.");
  const gp_XYZ c = first / area;
  double centred[3][3];
  // Shifts the second moments from the origin to the centroid by the parallel axis rule.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      centred[i][j] = second[i][j] - area * c.Coord(i + 1) * c.Coord(j + 1);
  const double trace = centred[0][0] + centred[1][1] + centred[2][2];
  GProp_GProps lp;
  BRepGProp::LinearProperties(s, lp);
  MassProps out{"region", area, {c.X(), c.Y(), c.Z()}, {}, lp.Mass()};
  // Turns second moments into an inertia tensor: the diagonal is the trace minus its own term, the
  // rest changes sign. A unit square in XY has moments 1/12, 1/12, 0, giving 1/12, 1/12 and 1/6 on
  // the diagonal.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out.inertia[std::size_t(i * 3 + j)] = i == j ? trace - centred[i][i] : -centred[i][j];
  return toJson(out);
}

}  // namespace

// The functions above are local to this translation unit; these specializations expose them, one
// for each SolidMethod value handled here.
template <>
Json operation<SolidMethod::Check>(const Json& args) {
  return check(args);
}

template <>
Json operation<SolidMethod::Clean>(const Json& args) {
  return clean(args);
}

template <>
Json operation<SolidMethod::Separate>(const Json& args) {
  return separate(args);
}

template <>
Json operation<SolidMethod::Edges>(const Json& args) {
  return edges(args);
}

template <>
Json operation<SolidMethod::EdgeChain>(const Json& args) {
  return edgeChain(args);
}

template <>
Json operation<SolidMethod::EdgeLoops>(const Json& args) {
  return edgeLoops(args);
}

template <>
Json operation<SolidMethod::FaceAt>(const Json& args) {
  return faceAt(args);
}

template <>
Json operation<SolidMethod::Contact>(const Json& args) {
  return contact(args);
}

template <>
Json operation<SolidMethod::FaceDistance>(const Json& args) {
  return faceDistance(args);
}

template <>
Json operation<SolidMethod::OffsetFace>(const Json& args) {
  return offsetFace(args);
}

template <>
Json operation<SolidMethod::AreaAt>(const Json& args) {
  return areaAt(args);
}

template <>
Json operation<SolidMethod::MassProps>(const Json& args) {
  return massProps(args);
}

}  // namespace tessaro::solid
