/*
 * Converts shapes and curves between JSON and OpenCASCADE objects, and supplies the measuring,
 * clean-up and validity helpers that operations build on. Shapes come in as BRep text, get their
 * 4x4 placement applied to the geometry, and leave as text again. Curves become edges through
 * EdgeOfCurve, and makeWire joins the edges; curveOfEdge takes the way back. Malformed shape text
 * throws, whereas unify, isValid and makeWire catch kernel failures and answer with the input or
 * false. Nothing is remembered between calls, except that faceNormal leaves a mesh stored on the
 * face.
 */
#include "shape.h"

#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <variant>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Poly_Triangulation.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_GTrsf.hxx>

namespace tessaro::solid {

TopoDS_Shape readShape(const Json& text) {
  if (!text.is_string()) throw std::invalid_argument("shape text expected");
  std::istringstream in(text.get<std::string>());
  TopoDS_Shape shape;
  BRep_Builder builder;
  BRepTools::Read(shape, in, builder);
  // Read on a stream returns no status, so a shape still null is the sign that the text was not
  // understood.
  if (shape.IsNull()) throw std::invalid_argument("unreadable shape text");
  return shape;
}

std::string writeShape(const TopoDS_Shape& shape) {
  std::ostringstream out;
  // The two false flags leave triangles and normals out of the text, so a mesh made along the way,
  // as by faceNormal, does not travel with the shape.
  BRepTools::Write(shape, out, Standard_False, Standard_False, TopTools_FormatVersion_CURRENT);
  return out.str();
}

TopoDS_Shape transformed(const TopoDS_Shape& shape, const Json& m) {
  // Anything other than an array of 16 numbers counts as "no placement", not as an error.
  if (!m.is_array() || m.size() != 16) return shape;
  Matrix4 matrix;
  for (int i = 0; i < 16; ++i) matrix[i] = m[std::size_t(i)].get<double>();
  return transformed(shape, matrix);
}

TopoDS_Shape transformed(const TopoDS_Shape& shape, const Matrix4& matrix) {
  const std::array<double, 16>& v = matrix.m;
  bool identity = true;
  // Indices 0, 5, 10 and 15 form the diagonal. An identity matrix returns the same shape, which
  // saves a full copy of the geometry.
  for (int i = 0; i < 16; ++i)
    if (std::abs(v[std::size_t(i)] - ((i % 5 == 0) ? 1.0 : 0.0)) > 1e-15) identity = false;
  if (identity) return shape;
  // Column by column: element (row r, column c) is v[c * 4 + r].
  try {
    gp_Trsf t;
    // SetValues wants rows while v is stored by columns, so each row steps through v by 4 and ends
    // with its translation: v[12], v[13], v[14].
    t.SetValues(v[0], v[4], v[8], v[12], v[1], v[5], v[9], v[13], v[2], v[6], v[10], v[14]);
    return BRepBuilderAPI_Transform(shape, t, Standard_True).Shape();
  } catch (const Standard_Failure&) {
    // Reached only when the gp_Trsf route raises. A gp_GTrsf accepts a general 3x3 part, but the
    // kernel then rebuilds curves and surfaces as B-splines, so tests by type such as isPlanar may
    // no longer recognise them.
    gp_GTrsf g;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) g.SetValue(r + 1, c + 1, v[std::size_t(c * 4 + r)]);
    g.SetTranslationPart(gp_XYZ(v[12], v[13], v[14]));
    return BRepBuilderAPI_GTransform(shape, g, Standard_True).Shape();
  }
}

TopoDS_Shape placedShape(const Json& placed) {
  const PlacedShape p = placedFromJson(placed);
  return transformed(readShape(p.brep.get()), p.m);
}

std::vector<TopoDS_Shape> placedShapes(const Json& list) {
  std::vector<TopoDS_Shape> out;
  // A value that is not a list gives no shapes, but one unreadable entry throws and the whole list
  // is lost.
  if (!list.is_array()) return out;
  for (const Json& p : list) out.push_back(placedShape(p));
  return out;
}

double num(const Json& args, std::size_t i, double fallback) {
  if (i >= args.size() || !args[i].is_number()) return fallback;
  return args[i].get<double>();
}

gp_Pnt pnt(const Json& v) {
  // Accepts both {x, y, z}, where missing keys count as 0, and an array of at least two numbers:
  // [3, 4] becomes (3, 4, 0).
  if (v.is_object()) return gp_Pnt(v.value("x", 0.0), v.value("y", 0.0), v.value("z", 0.0));
  return gp_Pnt(v.at(0).get<double>(), v.at(1).get<double>(),
                v.size() > 2 ? v[2].get<double>() : 0.0);
}

gp_Vec vec(const Json& v) {
  return gp_Vec(pnt(v).XYZ());
}

Json toJson(const gp_Pnt& p) {
  return Json::array({p.X(), p.Y(), p.Z()});
}
Json toJson(const gp_Vec& v) {
  return Json::array({v.X(), v.Y(), v.Z()});
}
Json toJson(const gp_Dir& d) {
  return Json::array({d.X(), d.Y(), d.Z()});
}

TopTools_IndexedMapOfShape subShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind) {
  // The map holds each shared sub-shape once, whatever its orientation: a box has 12 edges here,
  // although walking its faces meets 24. Its indices start at 1.
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(shape, kind, map);
  return map;
}

int countOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind) {
  return subShapes(shape, kind).Extent();
}

TopoDS_Shape unify(const TopoDS_Shape& shape) {
  try {
    // Merges edges and faces that lie on the same geometry; the last flag leaves B-splines
    // unjoined. It is only a simplification, so any failure falls back to the shape as it was.
    ShapeUpgrade_UnifySameDomain u(shape, Standard_True, Standard_True, Standard_False);
    u.Build();
    const TopoDS_Shape out = u.Shape();
    return out.IsNull() ? shape : out;
  } catch (...) {
    return shape;
  }
}

std::vector<TopoDS_Shape> solidsOf(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> out;
  for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More(); e.Next()) out.push_back(e.Current());
  return out;
}

TopoDS_Shape singleSolid(const TopoDS_Shape& shape) {
  const auto solids = solidsOf(shape);
  // Takes a lone solid out of its compound. With none or several the shape is returned whole, so
  // that nothing is lost.
  return solids.size() == 1 ? solids.front() : shape;
}

bool hasSolid(const TopoDS_Shape& shape) {
  return TopExp_Explorer(shape, TopAbs_SOLID).More();
}

TopoDS_Shape compoundOf(const std::vector<TopoDS_Shape>& shapes) {
  // A single shape is returned without a wrapper; an empty list gives an empty compound, not a
  // null shape.
  if (shapes.size() == 1) return shapes.front();
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  for (const auto& s : shapes) b.Add(c, s);
  return c;
}

double volumeOf(const TopoDS_Shape& shape) {
  GProp_GProps p;
  // The volume is signed: a solid whose faces point inwards gives a negative value, which is what
  // oriented relies on.
  BRepGProp::VolumeProperties(shape, p);
  return p.Mass();
}

double areaOf(const TopoDS_Shape& shape) {
  GProp_GProps p;
  BRepGProp::SurfaceProperties(shape, p);
  return p.Mass();
}

gp_Pnt centroidOf(const TopoDS_Shape& shape) {
  GProp_GProps p;
  if (hasSolid(shape))
    BRepGProp::VolumeProperties(shape, p);
  else
    BRepGProp::SurfaceProperties(shape, p);
  return p.CentreOfMass();
}

TopoDS_Shape oriented(const TopoDS_Shape& shape) {
  if (hasSolid(shape) && volumeOf(shape) < 0) return shape.Reversed();
  return shape;
}

bool isValid(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return false;
  try {
    // The analyser can itself raise on badly broken geometry, and that counts as invalid.
    return BRepCheck_Analyzer(shape).IsValid();
  } catch (...) {
    return false;
  }
}

Bnd_Box boundsOf(const TopoDS_Shape& shape) {
  Bnd_Box box;
  // The flags ignore any stored mesh and the shape's tolerances, so the box follows the exact
  // geometry and is not padded.
  BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
  return box;
}

double sizeOf(const TopoDS_Shape& shape, double floor) {
  const Bnd_Box box = boundsOf(shape);
  // Get raises on a void box, so an empty shape has to leave here with the floor.
  if (box.IsVoid()) return floor;
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  // The longest side, not the diagonal: 20 x 20 x 10 gives 20. The floor keeps tolerances derived
  // from it above zero.
  return std::max({x1 - x0, y1 - y0, z1 - z0, floor});
}

bool isPlanar(const TopoDS_Face& face) {
  // Judged by the kind of surface, so a B-spline that happens to be flat is not planar.
  return BRepAdaptor_Surface(face).GetType() == GeomAbs_Plane;
}

gp_Dir faceNormal(const TopoDS_Face& face) {
  BRepMesh_IncrementalMesh(face, 0.01, Standard_True, 0.5);
  TopLoc_Location loc;
  const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
  gp_XYZ sum(0, 0, 0);
  if (!tri.IsNull()) {
    // The nodes are stored in the face's own frame, and its location brings them to where the face
    // stands.
    const gp_Trsf t = loc.Transformation();
    for (int i = 1; i <= tri->NbTriangles(); ++i) {
      int a, b, c;
      tri->Triangle(i).Get(a, b, c);
      // A reversed face uses its surface from the other side; swapping two corners turns the
      // triangle's normal to match.
      if (face.Orientation() == TopAbs_REVERSED) std::swap(b, c);
      const gp_XYZ pa = tri->Node(a).Transformed(t).XYZ();
      const gp_XYZ pb = tri->Node(b).Transformed(t).XYZ();
      const gp_XYZ pc = tri->Node(c).Transformed(t).XYZ();
      // The cross product is the normal times twice the triangle's area, so larger triangles weigh
      // more: legs of 3 and 4 in the XY plane add (0, 0, 12).
      sum += (pb - pa).Crossed(pc - pa);
    }
  }
  if (sum.Modulus() < 1e-300) {
    BRepAdaptor_Surface s(face);
    if (s.GetType() == GeomAbs_Plane) {
      gp_Dir n = s.Plane().Axis().Direction();
      return face.Orientation() == TopAbs_REVERSED ? n.Reversed() : n;
    }
    return gp_Dir(0, 0, 1);
  }
  return gp_Dir(sum);
}

namespace {

gp_Pnt pointOf(const Point3& p) {
  return gp_Pnt(p.x, p.y, p.z);
}

gp_Dir dirOf(const Point3& p) {
  return gp_Dir(p.x, p.y, p.z);
}

// The edge of one curve sent by the program (a polyline makes several: edgesFromSpecs).
struct EdgeOfCurve {
  TopoDS_Edge operator()(const CurveLine& c) const {
    return BRepBuilderAPI_MakeEdge(pointOf(c.a), pointOf(c.b)).Edge();
  }
  TopoDS_Edge operator()(const CurveArc3& c) const {
    // Collinear points define no arc, and Value then raises.
    GC_MakeArcOfCircle arc(pointOf(c.a), pointOf(c.mid), pointOf(c.b));
    return BRepBuilderAPI_MakeEdge(arc.Value()).Edge();
  }
  TopoDS_Edge operator()(const CurveArc& c) const {
    // The middle point decides which of the two arcs between the ends is meant.
    return (*this)(CurveArc3{c.a, arcMiddle(c), c.b});
  }
  TopoDS_Edge operator()(const CurveCircle& c) const {
    return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(pointOf(c.c), dirOf(c.normal)), c.r)).Edge();
  }
  TopoDS_Edge operator()(const CurveEllipse& c) const {
    const gp_Vec major(c.major.x, c.major.y, c.major.z);
    const bool full = c.end - c.start >= 2 * M_PI - 1e-12;
    const gp_Ax2 ax(pointOf(c.c), dirOf(c.normal), gp_Dir(major));
    const double R = major.Magnitude();
    // A ratio of 1 is built as a true circle so that later checks by curve type see a circle and
    // not an ellipse.
    if (full && std::abs(c.ratio - 1) < 1e-12)
      return BRepBuilderAPI_MakeEdge(gp_Circ(ax, R)).Edge();
    Handle(Geom_Curve) curve;
    if (std::abs(c.ratio - 1) < 1e-12)
      curve = new Geom_Circle(ax, R);
    else
      curve = new Geom_Ellipse(ax, R, R * c.ratio);
    if (full) return BRepBuilderAPI_MakeEdge(curve).Edge();
    // Start and end are parameters counted from the major axis, turning counterclockwise around
    // the normal.
    return BRepBuilderAPI_MakeEdge(new Geom_TrimmedCurve(curve, c.start, c.end)).Edge();
  }
  TopoDS_Edge operator()(const CurveSpline& c) const {
    // The kernel's arrays count from 1, hence the shift in the loop.
    Handle(TColgp_HArray1OfPnt) arr = new TColgp_HArray1OfPnt(1, int(c.points.size()));
    for (std::size_t i = 0; i < c.points.size(); ++i)
      arr->SetValue(int(i) + 1, pointOf(c.points[i]));
    // A closed spline is interpolated as periodic. The constructor rejects neighbouring points
    // closer than 1e-9.
    GeomAPI_Interpolate interp(arr, c.closed, 1e-9);
    interp.Perform();
    return BRepBuilderAPI_MakeEdge(interp.Curve()).Edge();
  }
  // std::visit needs an overload for every kind of curve. A polyline makes several edges, so
  // edgeFromSpec throws for it.
  TopoDS_Edge operator()(const CurvePolyline&) const {
    throw std::invalid_argument("polyline handled by edgesFromSpecs");
  }
};

}  // namespace

TopoDS_Edge edgeFromSpec(const Json& s) {
  return std::visit(EdgeOfCurve{}, curveFromJson(s));
}

std::vector<TopoDS_Edge> edgesFromSpecs(const Json& specs) {
  std::vector<TopoDS_Edge> out;
  if (!specs.is_array()) return out;
  for (const CurveSpec& c : curvesFromJson(specs)) {
    if (const auto* poly = std::get_if<CurvePolyline>(&c)) {
      std::vector<gp_Pnt> p;
      for (const Point3& q : poly->points) p.push_back(pointOf(q));
      // Repeating the first point adds the closing side: a square's 4 points become 5 and give 4
      // edges. Coinciding neighbours are skipped in the loop below, as no line can be built
      // between them.
      if (poly->closed && p.size() > 2) p.push_back(p.front());
      for (std::size_t i = 1; i < p.size(); ++i)
        if (p[i].Distance(p[i - 1]) > 1e-12)
          out.push_back(BRepBuilderAPI_MakeEdge(p[i - 1], p[i]).Edge());
      continue;
    }
    out.push_back(std::visit(EdgeOfCurve{}, c));
  }
  return out;
}

bool makeWire(const std::vector<TopoDS_Edge>& edges, TopoDS_Wire& wire) {
  if (edges.empty()) return false;
  try {
    BRepBuilderAPI_MakeWire mk;
    // Adding edges one by one requires order; TopTools list form connects in any order.
    TopTools_ListOfShape list;
    for (const auto& e : edges) list.Append(e);
    mk.Add(list);
    // Edges that do not connect into one wire end here as false, and the caller's wire is left
    // untouched.
    if (!mk.IsDone()) return false;
    wire = mk.Wire();
    return !wire.IsNull();
  } catch (...) {
    return false;
  }
}

std::vector<double> edgePolyline(const TopoDS_Edge& edge, double deflection) {
  std::vector<double> out;
  BRepAdaptor_Curve c(edge);
  const double f = c.FirstParameter(), l = c.LastParameter();
  std::vector<gp_Pnt> pts;
  if (c.GetType() == GeomAbs_Line) {
    pts = {c.Value(f), c.Value(l)};
  } else {
    // The deflection is the largest allowed gap between curve and chord, kept above zero here. If
    // the sampler fails, 17 points even in parameter take its place.
    GCPnts_QuasiUniformDeflection d(c, std::max(deflection, 1e-12), f, l);
    if (d.IsDone() && d.NbPoints() >= 2)
      for (int i = 1; i <= d.NbPoints(); ++i) pts.push_back(d.Value(i));
    else
      for (int i = 0; i <= 16; ++i) pts.push_back(c.Value(f + (l - f) * i / 16));
  }
  // The ends are set to the curve's exact end points so that polylines of neighbouring edges meet.
  // This must come before the reversal, because f and l follow the curve's direction, not the
  // edge's.
  pts.front() = c.Value(f);
  pts.back() = c.Value(l);
  if (edge.Orientation() == TopAbs_REVERSED) std::reverse(pts.begin(), pts.end());
  for (const auto& p : pts) {
    out.push_back(p.X());
    out.push_back(p.Y());
    out.push_back(p.Z());
  }
  return out;
}

namespace {

Point3 point3(const gp_Pnt& p) {
  return {p.X(), p.Y(), p.Z()};
}

Point3 point3(const gp_XYZ& p) {
  return {p.X(), p.Y(), p.Z()};
}

std::optional<CurveSpec> curveOfEdge(const TopoDS_Edge& edge, double size) {
  // A degenerated edge, such as the pole of a sphere, has no 3D curve to describe.
  if (BRep_Tool::Degenerated(edge)) return std::nullopt;
  BRepAdaptor_Curve c(edge);
  const double f = c.FirstParameter(), l = c.LastParameter();
  const bool rev = edge.Orientation() == TopAbs_REVERSED;
  gp_Pnt a = c.Value(rev ? l : f), b = c.Value(rev ? f : l), mid = c.Value((f + l) / 2);
  const double tol = 1e-9 * size;
  // Equal ends alone do not mean an empty edge: on a full circle of radius 5 they coincide, but
  // the middle is 10 away. Only when the middle coincides too is the edge dropped.
  if (a.Distance(b) <= tol && a.Distance(mid) <= tol) return std::nullopt;
  const bool closed = a.Distance(b) <= tol;
  switch (c.GetType()) {
    case GeomAbs_Line:
      return CurveLine{point3(a), point3(b)};
    case GeomAbs_Circle: {
      const gp_Circ circ = c.Circle();
      gp_Dir n = circ.Axis().Direction();
      if (closed) {
        // A full circle has no start or sense worth keeping, so its normal is turned to the upper
        // side, and equal circles read alike.
        if (n.Z() < 0) n.Reverse();
        return CurveCircle{point3(circ.Location()), point3(n.XYZ()), circ.Radius()};
      }
      // The arc runs from a to b counterclockwise around the normal; as a reversed edge has its
      // ends swapped, the normal must turn as well.
      if (rev) n.Reverse();
      return CurveArc{point3(circ.Location()), point3(n.XYZ()), circ.Radius(), point3(a),
                      point3(b)};
    }
    case GeomAbs_Ellipse: {
      const gp_Elips e = c.Ellipse();
      gp_Dir n = e.Axis().Direction();
      double s0 = f, s1 = l;
      // Flipping the normal mirrors the parameter, so the range is negated and swapped: 0 to 1
      // becomes -1 to 0. The major axis stays.
      if (rev) {
        n.Reverse();
        s0 = -l;
        s1 = -f;
      }
      const gp_Vec major = gp_Vec(e.XAxis().Direction()) * e.MajorRadius();
      return CurveEllipse{point3(e.Location()),
                          point3(n.XYZ()),
                          point3(major.XYZ()),
                          e.MinorRadius() / e.MajorRadius(),
                          s0,
                          s1};
    }
    default: {
      // Other curves are sent as chords, within 0.1 for size 100. edgePolyline already follows the
      // edge's orientation, so nothing is reversed here.
      const std::vector<double> flat = edgePolyline(edge, 0.001 * size);
      CurvePolyline poly{{}, closed};
      for (std::size_t i = 0; i + 2 < flat.size(); i += 3)
        poly.points.push_back({flat[i], flat[i + 1], flat[i + 2]});
      return poly;
    }
  }
}

}  // namespace

Json specFromEdge(const TopoDS_Edge& edge, double size) {
  const std::optional<CurveSpec> curve = curveOfEdge(edge, size);
  // Null JSON means the edge has no usable curve. The qualified name selects the outer namespace's
  // overload for curves over the point, vector and direction ones above.
  return curve ? tessaro::toJson(*curve) : Json();
}

}  // namespace tessaro::solid
