#include "shape.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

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
  if (shape.IsNull()) throw std::invalid_argument("unreadable shape text");
  return shape;
}

std::string writeShape(const TopoDS_Shape& shape) {
  std::ostringstream out;
  BRepTools::Write(shape, out, Standard_False, Standard_False, TopTools_FormatVersion_CURRENT);
  return out.str();
}

TopoDS_Shape transformed(const TopoDS_Shape& shape, const Json& m) {
  if (!m.is_array() || m.size() != 16) return shape;
  double v[16];
  for (int i = 0; i < 16; ++i) v[i] = m[std::size_t(i)].get<double>();
  bool identity = true;
  for (int i = 0; i < 16; ++i)
    if (std::abs(v[i] - ((i % 5 == 0) ? 1.0 : 0.0)) > 1e-15) identity = false;
  if (identity) return shape;
  // Column by column: element (row r, column c) is v[c * 4 + r].
  try {
    gp_Trsf t;
    t.SetValues(v[0], v[4], v[8], v[12], v[1], v[5], v[9], v[13], v[2], v[6], v[10], v[14]);
    return BRepBuilderAPI_Transform(shape, t, Standard_True).Shape();
  } catch (const Standard_Failure&) {
    gp_GTrsf g;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) g.SetValue(r + 1, c + 1, v[c * 4 + r]);
    g.SetTranslationPart(gp_XYZ(v[12], v[13], v[14]));
    return BRepBuilderAPI_GTransform(shape, g, Standard_True).Shape();
  }
}

TopoDS_Shape placedShape(const Json& placed) {
  return transformed(readShape(placed.at("brep")), placed.value("m", Json()));
}

std::vector<TopoDS_Shape> placedShapes(const Json& list) {
  std::vector<TopoDS_Shape> out;
  if (!list.is_array()) return out;
  for (const Json& p : list) out.push_back(placedShape(p));
  return out;
}

double num(const Json& args, std::size_t i, double fallback) {
  if (i >= args.size() || !args[i].is_number()) return fallback;
  return args[i].get<double>();
}

gp_Pnt pnt(const Json& v) {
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
  TopTools_IndexedMapOfShape map;
  TopExp::MapShapes(shape, kind, map);
  return map;
}

int countOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind) {
  return subShapes(shape, kind).Extent();
}

TopoDS_Shape unify(const TopoDS_Shape& shape) {
  try {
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
  return solids.size() == 1 ? solids.front() : shape;
}

bool hasSolid(const TopoDS_Shape& shape) {
  return TopExp_Explorer(shape, TopAbs_SOLID).More();
}

TopoDS_Shape compoundOf(const std::vector<TopoDS_Shape>& shapes) {
  if (shapes.size() == 1) return shapes.front();
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  for (const auto& s : shapes) b.Add(c, s);
  return c;
}

double volumeOf(const TopoDS_Shape& shape) {
  GProp_GProps p;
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
    return BRepCheck_Analyzer(shape).IsValid();
  } catch (...) {
    return false;
  }
}

Bnd_Box boundsOf(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
  return box;
}

double sizeOf(const TopoDS_Shape& shape, double floor) {
  const Bnd_Box box = boundsOf(shape);
  if (box.IsVoid()) return floor;
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  return std::max({x1 - x0, y1 - y0, z1 - z0, floor});
}

bool isPlanar(const TopoDS_Face& face) {
  return BRepAdaptor_Surface(face).GetType() == GeomAbs_Plane;
}

gp_Dir faceNormal(const TopoDS_Face& face) {
  BRepMesh_IncrementalMesh(face, 0.01, Standard_True, 0.5);
  TopLoc_Location loc;
  const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
  gp_XYZ sum(0, 0, 0);
  if (!tri.IsNull()) {
    const gp_Trsf t = loc.Transformation();
    for (int i = 1; i <= tri->NbTriangles(); ++i) {
      int a, b, c;
      tri->Triangle(i).Get(a, b, c);
      if (face.Orientation() == TopAbs_REVERSED) std::swap(b, c);
      const gp_XYZ pa = tri->Node(a).Transformed(t).XYZ();
      const gp_XYZ pb = tri->Node(b).Transformed(t).XYZ();
      const gp_XYZ pc = tri->Node(c).Transformed(t).XYZ();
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

TopoDS_Edge edgeFromSpec(const Json& s) {
  const std::string type = s.at("type").get<std::string>();
  if (type == "line") return BRepBuilderAPI_MakeEdge(pnt(s.at("a")), pnt(s.at("b"))).Edge();
  if (type == "arc") {
    GC_MakeArcOfCircle arc(pnt(s.at("a")), pnt(s.at("mid")), pnt(s.at("b")));
    return BRepBuilderAPI_MakeEdge(arc.Value()).Edge();
  }
  if (type == "circle") {
    const gp_Circ c(gp_Ax2(pnt(s.at("c")), gp_Dir(vec(s.at("normal")))), s.at("r").get<double>());
    return BRepBuilderAPI_MakeEdge(c).Edge();
  }
  if (type == "ellipse") {
    const gp_Vec major = vec(s.at("major"));
    const double ratio = s.at("ratio").get<double>();
    const double start = s.value("start", 0.0), end = s.value("end", 2 * M_PI);
    const bool full = end - start >= 2 * M_PI - 1e-12;
    const gp_Ax2 ax(pnt(s.at("c")), gp_Dir(vec(s.at("normal"))), gp_Dir(major));
    const double R = major.Magnitude();
    if (full && std::abs(ratio - 1) < 1e-12) return BRepBuilderAPI_MakeEdge(gp_Circ(ax, R)).Edge();
    Handle(Geom_Curve) curve;
    if (std::abs(ratio - 1) < 1e-12)
      curve = new Geom_Circle(ax, R);
    else
      curve = new Geom_Ellipse(ax, R, R * ratio);
    if (full) return BRepBuilderAPI_MakeEdge(curve).Edge();
    return BRepBuilderAPI_MakeEdge(new Geom_TrimmedCurve(curve, start, end)).Edge();
  }
  if (type == "spline") {
    const Json& pts = s.at("points");
    Handle(TColgp_HArray1OfPnt) arr = new TColgp_HArray1OfPnt(1, int(pts.size()));
    for (std::size_t i = 0; i < pts.size(); ++i) arr->SetValue(int(i) + 1, pnt(pts[i]));
    GeomAPI_Interpolate interp(arr, s.value("closed", false), 1e-9);
    interp.Perform();
    return BRepBuilderAPI_MakeEdge(interp.Curve()).Edge();
  }
  if (type == "polyline") {
    // A polyline arrives as several line edges; build the first segment only when called
    // on a single spec (edgesFromSpecs splits polylines).
    throw std::invalid_argument("polyline handled by edgesFromSpecs");
  }
  throw std::invalid_argument("unknown curve type " + type);
}

std::vector<TopoDS_Edge> edgesFromSpecs(const Json& specs) {
  std::vector<TopoDS_Edge> out;
  if (!specs.is_array()) return out;
  for (const Json& s : specs) {
    if (s.value("type", "") == "polyline") {
      const Json& pts = s.at("points");
      std::vector<gp_Pnt> p;
      for (const Json& q : pts) p.push_back(pnt(q));
      if (s.value("closed", false) && p.size() > 2) p.push_back(p.front());
      for (std::size_t i = 1; i < p.size(); ++i)
        if (p[i].Distance(p[i - 1]) > 1e-12)
          out.push_back(BRepBuilderAPI_MakeEdge(p[i - 1], p[i]).Edge());
      continue;
    }
    out.push_back(edgeFromSpec(s));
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
    GCPnts_QuasiUniformDeflection d(c, std::max(deflection, 1e-12), f, l);
    if (d.IsDone() && d.NbPoints() >= 2)
      for (int i = 1; i <= d.NbPoints(); ++i) pts.push_back(d.Value(i));
    else
      for (int i = 0; i <= 16; ++i) pts.push_back(c.Value(f + (l - f) * i / 16));
  }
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

Json specFromEdge(const TopoDS_Edge& edge, double size) {
  if (BRep_Tool::Degenerated(edge)) return nullptr;
  BRepAdaptor_Curve c(edge);
  const double f = c.FirstParameter(), l = c.LastParameter();
  const bool rev = edge.Orientation() == TopAbs_REVERSED;
  gp_Pnt a = c.Value(rev ? l : f), b = c.Value(rev ? f : l), mid = c.Value((f + l) / 2);
  const double tol = 1e-9 * size;
  if (a.Distance(b) <= tol && a.Distance(mid) <= tol) return nullptr;
  const bool closed = a.Distance(b) <= tol;
  switch (c.GetType()) {
    case GeomAbs_Line:
      return {{"type", "line"}, {"a", toJson(a)}, {"b", toJson(b)}};
    case GeomAbs_Circle: {
      const gp_Circ circ = c.Circle();
      gp_Dir n = circ.Axis().Direction();
      if (closed) {
        if (n.Z() < 0) n.Reverse();
        return {{"type", "circle"},
                {"c", toJson(circ.Location())},
                {"normal", toJson(n)},
                {"r", circ.Radius()}};
      }
      if (rev) n.Reverse();
      return {{"type", "arc"},       {"c", toJson(circ.Location())},
              {"normal", toJson(n)}, {"r", circ.Radius()},
              {"a", toJson(a)},      {"b", toJson(b)}};
    }
    case GeomAbs_Ellipse: {
      const gp_Elips e = c.Ellipse();
      gp_Dir n = e.Axis().Direction();
      double s0 = f, s1 = l;
      if (rev) {
        n.Reverse();
        s0 = -l;
        s1 = -f;
      }
      const gp_Vec major = gp_Vec(e.XAxis().Direction()) * e.MajorRadius();
      return {{"type", "ellipse"},
              {"c", toJson(e.Location())},
              {"normal", toJson(n)},
              {"major", toJson(major)},
              {"ratio", e.MinorRadius() / e.MajorRadius()},
              {"start", s0},
              {"end", s1}};
    }
    default: {
      const std::vector<double> flat = edgePolyline(edge, 0.001 * size);
      Json pts = Json::array();
      for (std::size_t i = 0; i + 2 < flat.size(); i += 3)
        pts.push_back({flat[i], flat[i + 1], flat[i + 2]});
      return {{"type", "polyline"}, {"points", pts}, {"closed", closed}};
    }
  }
}

}  // namespace tessaro::solid
