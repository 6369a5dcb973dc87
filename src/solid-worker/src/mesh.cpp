// Display and export meshes.
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Extrema_ExtPC.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "registry.h"
#include "shape.h"

namespace tessaro::solid {

// Turns shapes into triangles and packs them into flat arrays for display and export. The kernel
// stores a triangulation on the shape's own faces, so meshShape has to run first; trianglesOf and
// meshOf only read back what it left there. Both view and faceted read a shape, set the mesh
// tolerances from its size, mesh it and pass it to meshOf. The view adds edge polylines, a
// bounding box and a volume.
void meshShape(const TopoDS_Shape& shape, double linear, double angular, bool relative) {
  BRepMesh_IncrementalMesh(shape, linear, relative ? Standard_True : Standard_False, angular,
                           Standard_False);
}

// Corners come out in the placed position of the face. An unmeshed face gives an empty list.
std::vector<Triangle> trianglesOf(const TopoDS_Face& face) {
  std::vector<Triangle> out;
  TopLoc_Location loc;
  const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
  if (tri.IsNull()) return out;
  const gp_Trsf t = loc.Transformation();
  const bool rev = face.Orientation() == TopAbs_REVERSED;
  for (int i = 1; i <= tri->NbTriangles(); ++i) {
    int a, b, c;
    tri->Triangle(i).Get(a, b, c);
    // Swapping two corners turns the winding over, so the triangle follows the reversed face: (1,
    // 2, 3) becomes (1, 3, 2).
    if (rev) std::swap(b, c);
    out.push_back(
        {tri->Node(a).Transformed(t), tri->Node(b).Transformed(t), tri->Node(c).Transformed(t)});
  }
  return out;
}

namespace {

// Positions and normals run in step, three numbers per vertex. Indices count vertices from 0,
// three per triangle. faceStarts holds each face's first triangle, with no closing entry.
struct Mesh {
  std::vector<double> positions;
  std::vector<float> normals;
  std::vector<std::uint32_t> indices;
  std::vector<std::int32_t> faceStarts;
};

// Every face's triangles with shared vertices per face and smooth normals from the surface.
Mesh meshOf(const TopoDS_Shape& shape) {
  Mesh m;
  // The faces in the order of their indices (the distinct faces of the shape).
  const TopTools_IndexedMapOfShape faces = subShapes(shape, TopAbs_FACE);
  for (int f = 1; f <= faces.Extent(); ++f) {
    const TopoDS_Face face = TopoDS::Face(faces(f));
    // Pushed before the null check, so an unmeshed face still has its entry. Faces with 2, 0 and 4
    // triangles give 0, 2, 2.
    m.faceStarts.push_back(std::int32_t(m.indices.size() / 3));
    TopLoc_Location loc;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
    if (tri.IsNull()) continue;
    const gp_Trsf t = loc.Transformation();
    const bool rev = face.Orientation() == TopAbs_REVERSED;
    // Kernel nodes count from 1 within each face; base shifts them into the shared array. After a
    // first face of 4 nodes, node 1 of the next face is index 4.
    const auto base = std::uint32_t(m.positions.size() / 3);
    std::vector<gp_XYZ> normals(std::size_t(tri->NbNodes()), gp_XYZ(0, 0, 0));
    for (int i = 1; i <= tri->NbTriangles(); ++i) {
      int a, b, c;
      tri->Triangle(i).Get(a, b, c);
      if (rev) std::swap(b, c);
      const gp_XYZ pa = tri->Node(a).Transformed(t).XYZ(), pb = tri->Node(b).Transformed(t).XYZ(),
                   pc = tri->Node(c).Transformed(t).XYZ();
      // The cross product is twice the triangle's area long, so larger triangles weigh more in the
      // node's summed normal.
      const gp_XYZ n = (pb - pa).Crossed(pc - pa);
      normals[std::size_t(a - 1)] += n;
      normals[std::size_t(b - 1)] += n;
      normals[std::size_t(c - 1)] += n;
      m.indices.push_back(base + std::uint32_t(a - 1));
      m.indices.push_back(base + std::uint32_t(b - 1));
      m.indices.push_back(base + std::uint32_t(c - 1));
    }
    for (int i = 1; i <= tri->NbNodes(); ++i) {
      const gp_Pnt p = tri->Node(i).Transformed(t);
      gp_XYZ n = normals[std::size_t(i - 1)];
      const double len = n.Modulus();
      // A node with no usable triangle keeps a zero normal instead of dividing by zero.
      if (len > 0) n /= len;
      m.positions.insert(m.positions.end(), {p.X(), p.Y(), p.Z()});
      m.normals.insert(m.normals.end(), {float(n.X()), float(n.Y()), float(n.Z())});
    }
  }
  return m;
}

Json view(const Json& args) {
  const TopoDS_Shape shape = readShape(args.at(0));
  const double size = sizeOf(shape, 1e-6);
  meshShape(shape, 0.001 * size, 0.3);
  const Mesh m = meshOf(shape);
  std::vector<double> edgePoints;
  std::vector<std::int32_t> edgeStarts;
  const TopTools_IndexedMapOfShape edges = subShapes(shape, TopAbs_EDGE);
  std::vector<std::vector<double>> lines;
  std::size_t total = 0;
  for (int i = 1; i <= edges.Extent(); ++i) {
    lines.push_back(edgePolyline(TopoDS::Edge(edges(i)), 0.001 * size));
    total += lines.back().size() / 3;
  }
  // Snapping runs an extremum search for each interior point, so the total over all edges must be
  // known first.
  const bool snapInterior = total < 6000;
  for (int i = 1; i <= edges.Extent(); ++i) {
    std::vector<double>& pts = lines[std::size_t(i - 1)];
    const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
    if (snapInterior && !BRep_Tool::Degenerated(edge) && pts.size() > 6) {
      BRepAdaptor_Curve c(edge);
      // Skips the first and last points, so edges that meet at a vertex still meet. Four points
      // are 12 numbers, and k takes 3 and 6.
      for (std::size_t k = 3; k + 3 < pts.size(); k += 3) {
        const gp_Pnt p(pts[k], pts[k + 1], pts[k + 2]);
        Extrema_ExtPC ext(p, c);
        if (!ext.IsDone() || ext.NbExt() == 0) continue;
        int best = 1;
        for (int j = 2; j <= ext.NbExt(); ++j)
          if (ext.SquareDistance(j) < ext.SquareDistance(best)) best = j;
        const gp_Pnt q = ext.Point(best).Value();
        // The tolerance grows with the coordinates: at (100, 0, 0) it is about 0.0001. A point
        // further from the curve stays put.
        if (p.Distance(q) <= 1e-6 * (1 + std::abs(p.X()) + std::abs(p.Y()) + std::abs(p.Z()))) {
          pts[k] = q.X();
          pts[k + 1] = q.Y();
          pts[k + 2] = q.Z();
        }
      }
    }
    // Counts points, not numbers, and is pushed for every edge, even one with an empty polyline.
    edgeStarts.push_back(std::int32_t(edgePoints.size() / 3));
    edgePoints.insert(edgePoints.end(), pts.begin(), pts.end());
  }
  SolidView v;
  v.edgePoints = std::move(edgePoints);
  v.edgeStarts = std::move(edgeStarts);
  v.positions.assign(m.positions.begin(), m.positions.end());
  v.normals = m.normals;
  v.indices = m.indices;
  v.faceStarts = m.faceStarts;
  const Bnd_Box box = boundsOf(shape);
  // A void box has no corners, and Get would throw.
  if (!box.IsVoid()) {
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    v.boxMin = {x0, y0, z0};
    v.boxMax = {x1, y1, z1};
  }
  v.volume = hasSolid(shape) ? volumeOf(shape) : 0.0;
  return toJson(v);
}

Json faceted(const Json& args) {
  const TopoDS_Shape shape = readShape(args.at(0));
  const double d = num(args, 1, 0.004);
  const double size = sizeOf(shape, 1e-6);
  // The angular tolerance, in radians, follows d within limits: 0.004 gives 0.36, 0.001 is raised
  // to 0.1 and 0.01 is cut to 0.5.
  meshShape(shape, d * size, std::clamp(90 * d, 0.1, 0.5));
  const Mesh m = meshOf(shape);
  return toJson(FacetedMesh{m.positions, m.indices});
}

}  // namespace

template <>
Json operation<SolidMethod::View>(const Json& args) {
  return view(args);
}

template <>
Json operation<SolidMethod::Faceted>(const Json& args) {
  return faceted(args);
}

}  // namespace tessaro::solid
