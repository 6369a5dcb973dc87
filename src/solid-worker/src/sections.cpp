// Cutting by planes and hidden-line projection.
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_QuasiUniformAbscissa.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include "registry.h"
#include "shape.h"

namespace tessaro::solid {
namespace {

// The normal may have any length but zero: gp_Dir scales it to one and raises on a null vector. A
// missing "origin" or "normal" throws from at().
gp_Pln planeOf(const Json& p) {
  return gp_Pln(pnt(p.at("origin")), gp_Dir(vec(p.at("normal"))));
}

// The solid half-space on the side of the plane the normal points to (or the other).
TopoDS_Shape halfSpace(const gp_Pln& plane, bool front, double size) {
  // The result is a finite block, a square of side 2 * size centred on the plane's origin and
  // extruded by size. It acts as a half-space only while size exceeds the reach of the shape being
  // cut, which slice works out beforehand.
  const gp_Dir n = plane.Axis().Direction();
  const TopoDS_Face f = BRepBuilderAPI_MakeFace(plane, -size, size, -size, size).Face();
  const gp_Vec v = gp_Vec(n) * (front ? size : -size);
  return BRepPrimAPI_MakePrism(f, v).Shape();
}

// Half of the diagonal of the box and its centre.
std::pair<gp_Pnt, double> boxOf(const TopoDS_Shape& s) {
  // The pair holds the centre first, then the half diagonal. That half is the radius of a sphere
  // around the centre that encloses the box: sides 20, 20 and 10 give a diagonal of 30 and a half
  // of 15. Get raises on a void box, so a shape without geometry ends here.
  const Bnd_Box box = boundsOf(s);
  double x0, y0, z0, x1, y1, z1;
  box.Get(x0, y0, z0, x1, y1, z1);
  const gp_Pnt c((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
  return {c, gp_Pnt(x0, y0, z0).Distance(gp_Pnt(x1, y1, z1)) / 2};
}

Json slice(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  const gp_Pln plane = planeOf(args.at(1));
  const auto [centre, half] = boxOf(s);
  // No point of the solid is farther from the plane's origin than half plus the distance from
  // centre to origin, so four times that covers it with room to spare. With half 15 and an origin
  // 5 away, reach is 4 * 20 + 1 = 81. The 1 keeps the block from collapsing for a tiny shape.
  const double reach = 4 * (half + centre.Distance(plane.Location())) + 1;
  // Both keys exist from the start, so the caller finds null, not a gap, for a side the plane
  // leaves empty.
  Json out = {{"front", nullptr}, {"back", nullptr}};
  for (bool front : {true, false}) {
    const TopoDS_Shape part = kernel("El motor no ha podido cortar ese sólido por el plano.", [&] {
      BRepAlgoAPI_Common op(s, halfSpace(plane, front, reach));
      if (!op.IsDone()) throw std::runtime_error("slice");
      // unify goes first because oriented returns its argument, reversed if need be: the shape
      // checked and written below is then the final one.
      return oriented(unify(op.Shape()));
    });
    // A plane that misses the solid leaves nothing on one side, which is a normal answer and not
    // an error.
    if (!hasSolid(part)) continue;
    if (!isValid(part)) refuse("El corte ha dado un resultado mal formado y no se aplica.");
    out[front ? "front" : "back"] = writeShape(part);
  }
  return out;
}

// Every item adds exactly one entry to the output, even an empty one, so a result's index is the
// index of its item.
Json section(const Json& args) {
  const std::vector<TopoDS_Shape> items = placedShapes(args.at(0));
  const gp_Pln plane = planeOf(args.at(1));
  Json out = Json::array();
  for (const TopoDS_Shape& item : items) {
    Json faces = Json::array();
    const auto [centre, half] = boxOf(item);
    // Skips the boolean when the plane passes outside the item's bounding sphere. With half 15, a
    // centre 16 away is skipped and one 14 away is cut, though that cut may still find no faces.
    // The small slack lets a plane that just touches go on to the real computation.
    if (plane.Distance(centre) > half * (1 + 1e-9) + 1e-9) {
      out.push_back(faces);
      continue;
    }
    kernel("El motor no ha podido calcular la sección de esos sólidos.", [&] {
      const gp_Vec n(plane.Axis().Direction());
      // Projects the centre onto the plane by removing its offset along the normal. For a plane at
      // z = 3 with normal Z and a centre (5, 5, 10), the offset is 7 and the foot is (5, 5, 3).
      const gp_Pnt foot = centre.Translated(n * -gp_Vec(plane.Location(), centre).Dot(n));
      // Only the origin moves; normal and X axis stay those of the plane. Centring the cutting
      // square under the item makes its size depend on the item alone, however far away the
      // plane's origin lies.
      const gp_Pln local(gp_Ax3(foot, plane.Axis().Direction(), plane.XAxis().Direction()));
      const TopoDS_Face square =
          BRepBuilderAPI_MakeFace(local, -2 * half, 2 * half, -2 * half, 2 * half).Face();
      const TopoDS_Shape cut = BRepAlgoAPI_Common(singleSolid(item), square).Shape();
      gp_Trsf back;
      // Faces are returned relative to the plane's origin, but still in 3D and with unturned axes:
      // for origin (0, 0, 3), the point (5, 5, 3) becomes (5, 5, 0).
      back.SetTranslation(gp_Vec(plane.Location().XYZ()).Reversed());
      for (TopExp_Explorer e(cut, TopAbs_FACE); e.More(); e.Next())
        faces.push_back(
            writeShape(BRepBuilderAPI_Transform(unify(e.Current()), back, Standard_True).Shape()));
      return 0;
    });
    out.push_back(faces);
  }
  return out;
}

// A projected edge (in the view's 2D plane, z = 0) as a 2D curve.
Json curve2d(const TopoDS_Edge& edge, double size) {
  // Returns null for a line too short to draw, and projectShape drops those. The size argument is
  // the extent of the model and scales both the tolerances and the sampling step.
  BRepAdaptor_Curve c(edge);
  const double f = c.FirstParameter(), l = c.LastParameter();
  const gp_Pnt a = c.Value(f), b = c.Value(l);
  auto xy = [](const gp_Pnt& p) { return Json::array({p.X(), p.Y()}); };
  switch (c.GetType()) {
    case GeomAbs_Line:
      if (a.Distance(b) < 1e-9 * size) return nullptr;
      return {{"type", "line"}, {"a", xy(a)}, {"b", xy(b)}};
    case GeomAbs_Circle: {
      const gp_Circ circ = c.Circle();
      if (std::abs(l - f - 2 * M_PI) < 1e-9)
        return {{"type", "circle"}, {"c", xy(circ.Location())}, {"r", circ.Radius()}};
      double s0 = f, s1 = l;
      // The kernel measures a circle's parameter from the circle's own X axis, while the output
      // angles count from the view's X axis, so this rotation is added. When the circle's axis
      // points to -Z the parameter runs clockwise, and the ends are negated and swapped to keep
      // start below end: with rot 0, the range 0 to π/2 becomes -π/2 to 0.
      const double rot = std::atan2(circ.XAxis().Direction().Y(), circ.XAxis().Direction().X());
      if (circ.Axis().Direction().Z() < 0) {
        s0 = rot - l;
        s1 = rot - f;
      } else {
        s0 = rot + f;
        s1 = rot + l;
      }
      return {{"type", "arc"},
              {"c", xy(circ.Location())},
              {"r", circ.Radius()},
              {"start", s0},
              {"end", s1}};
    }
    case GeomAbs_Ellipse: {
      const gp_Elips e = c.Ellipse();
      gp_Dir x = e.XAxis().Direction();
      double s0 = f, s1 = l;
      // Start and end are parameters counted from the major axis, which is sent along, so no
      // rotation is added here. Only the sense is corrected for an axis that points away.
      if (e.Axis().Direction().Z() < 0) {
        s0 = -l;
        s1 = -f;
      }
      const gp_Vec major = gp_Vec(x) * e.MajorRadius();
      return {{"type", "ellipse"},
              {"c", xy(e.Location())},
              {"major", {major.X(), major.Y()}},
              {"ratio", e.MinorRadius() / e.MajorRadius()},
              {"start", s0},
              {"end", s1}};
    }
    default: {
      const double len = GCPnts_AbscissaPoint::Length(c);
      // One segment per 0.002 of the size, held between 8 and 400. For size 100 the step is 0.2: a
      // length of 10 gives 50 segments and 51 points, a length of 1 would give 5 and is raised to
      // 8. Points are even in parameter, not in length.
      const int n = std::clamp(int(std::ceil(len / (0.002 * size))), 8, 400);
      Json pts = Json::array();
      for (int i = 0; i <= n; ++i) pts.push_back(xy(c.Value(f + (l - f) * i / n)));
      return {{"type", "polyline"}, {"points", pts}, {"closed", a.Distance(b) < 1e-9 * size}};
    }
  }
}

double segDist(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  // A segment of zero length is treated as its first point. The clamp keeps the nearest point on
  // the segment: from (13, 4) to the segment (0, 0)-(10, 0), t is 1.3, becomes 1, and the distance
  // is 5.
  double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

bool onVisibleLine(const Json& pa, const Json& pb, const std::vector<Json>& visible, double tol) {
  for (const Json& v : visible) {
    if (v["type"] != "line") continue;
    const double ax = v["a"][0], ay = v["a"][1], bx = v["b"][0], by = v["b"][1];
    // Testing the two ends is enough, since everything between them is then within tol of the same
    // straight segment. Both must lie on one visible line; two lines that cover the stretch
    // jointly do not count.
    if (segDist(pa[0], pa[1], ax, ay, bx, by) <= tol &&
        segDist(pb[0], pb[1], ax, ay, bx, by) <= tol)
      return true;
  }
  return false;
}

bool hiddenCovered(const Json& h, const std::vector<Json>& visible, double tol) {
  const std::string type = h["type"];
  if (type == "line") return onVisibleLine(h["a"], h["b"], visible, tol);
  if (type == "polyline") {
    const Json& p = h["points"];
    // Each chord may rest on a different visible line, but one uncovered chord keeps the whole
    // polyline.
    for (std::size_t i = 1; i < p.size(); ++i)
      if (!onVisibleLine(p[i - 1], p[i], visible, tol)) return false;
    return true;
  }
  for (const Json& v : visible) {
    if (type == "circle" || type == "arc") {
      if (v["type"] != "circle" && v["type"] != "arc") continue;
      if (std::hypot(double(v["c"][0]) - double(h["c"][0]), double(v["c"][1]) - double(h["c"][1])) >
              tol ||
          std::abs(double(v["r"]) - double(h["r"])) > tol)
        continue;
      // A full visible circle covers any arc on it, while a hidden full circle is never taken as
      // covered by an arc.
      if (v["type"] == "circle") return true;
      if (type == "circle") continue;
      auto norm = [](double a) { return std::fmod(std::fmod(a, 2 * M_PI) + 2 * M_PI, 2 * M_PI); };
      // The visible range starts in 0 to 2π and may run past 2π, so a hidden start below it is
      // moved up one turn. Visible -π/2 to π/2 becomes 4.71 to 7.85; hidden 0 to 0.5 becomes 6.28
      // to 6.78 and is covered.
      const double vs = norm(v["start"]), ve = vs + norm(double(v["end"]) - double(v["start"]));
      double hs = norm(h["start"]);
      if (hs < vs) hs += 2 * M_PI;
      const double he = hs + norm(double(h["end"]) - double(h["start"]));
      if (hs >= vs - 1e-9 && he <= ve + 1e-9) return true;
    } else if (type == "ellipse" && v["type"] == "ellipse") {
      if (std::hypot(double(v["c"][0]) - double(h["c"][0]),
                     double(v["c"][1]) - double(h["c"][1])) <= tol &&
          std::abs(double(v["ratio"]) - double(h["ratio"])) <= 1e-9 &&
          std::hypot(double(v["major"][0]) - double(h["major"][0]),
                     double(v["major"][1]) - double(h["major"][1])) <= tol &&
          double(h["start"]) >= double(v["start"]) - 1e-9 &&
          double(h["end"]) <= double(v["end"]) + 1e-9)
        return true;
    }
  }
  return false;
}

// The type here is the class of edge ("outline", "sharp" or "smooth"), not the geometric type
// stored inside the curve.
struct Projected {
  Json curve;
  bool visible;
  std::string type;
};

std::vector<Projected> projectShape(const TopoDS_Shape& shape, const gp_Ax2& view, double size) {
  Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
  algo->Add(shape);
  algo->Projector(HLRAlgo_Projector(view));
  // Update must follow Add and Projector, and Hide must follow Update; the compounds read below
  // are right only after all of them.
  algo->Update();
  algo->Hide();
  HLRBRep_HLRToShape out(algo);
  std::vector<Projected> result;
  // In the kernel's names V means visible and H hidden, OutLine a silhouette and Rg1Line an edge
  // between faces that meet smoothly. A class without edges comes back as a null compound, hence
  // the check in the loop.
  const std::pair<TopoDS_Shape, std::pair<bool, const char*>> classes[] = {
      {out.OutLineVCompound(), {true, "outline"}}, {out.VCompound(), {true, "sharp"}},
      {out.Rg1LineVCompound(), {true, "smooth"}},  {out.OutLineHCompound(), {false, "outline"}},
      {out.HCompound(), {false, "sharp"}},         {out.Rg1LineHCompound(), {false, "smooth"}}};
  for (const auto& [compound, kind] : classes) {
    if (compound.IsNull()) continue;
    for (TopExp_Explorer e(compound, TopAbs_EDGE); e.More(); e.Next()) {
      Json c = curve2d(TopoDS::Edge(e.Current()), size);
      if (!c.is_null()) result.push_back({std::move(c), kind.first, kind.second});
    }
  }
  return result;
}

// A representative point used to match curves. For a polyline it is the middle sample (index 4 of
// 9), for an arc the point at the mean angle, and for a full circle the point at angle 0, not the
// centre.
Json midOf(const Json& c) {
  const std::string type = c["type"];
  if (type == "line")
    return {(double(c["a"][0]) + double(c["b"][0])) / 2,
            (double(c["a"][1]) + double(c["b"][1])) / 2};
  if (type == "polyline") return c["points"][c["points"].size() / 2];
  const double r =
      type == "ellipse" ? std::hypot(double(c["major"][0]), double(c["major"][1])) : double(c["r"]);
  const double a = type == "circle" ? 0.0 : (double(c["start"]) + double(c["end"])) / 2;
  return {double(c["c"][0]) + r * std::cos(a), double(c["c"][1]) + r * std::sin(a)};
}

Json project(const Json& args) {
  const std::vector<TopoDS_Shape> items = placedShapes(args.at(0));
  const gp_Dir dir(vec(args.at(1).at("dir")));
  const gp_Dir xAxis(vec(args.at(1).at("xAxis")));
  // With fewer than two items there is nothing to tell apart, so the flag is ignored and the
  // curves carry no "source".
  const bool sources = args.size() > 2 && args[2].is_object() && args[2].value("sources", false) &&
                       items.size() >= 2;
  return kernel("El motor no ha podido calcular las líneas ocultas de esos objetos.", [&] {
    const TopoDS_Shape all = compoundOf(items);
    const double size = sizeOf(all, 1e-6);
    // The projector looks along -Z of its frame: the frame's Z points back to the viewer.
    const gp_Ax2 view(gp_Pnt(0, 0, 0), dir.Reversed(), xAxis);
    // All items are projected as one compound so that they hide one another.
    std::vector<Projected> curves = projectShape(all, view, size);
    std::vector<Json> visible;
    for (const auto& c : curves)
      if (c.visible) visible.push_back(c.curve);
    std::vector<std::vector<Projected>> own;
    // Each item is also projected alone, with the same view and size so that the curves can be
    // compared. This costs one more hidden-line run per item.
    if (sources)
      for (const auto& item : items) own.push_back(projectShape(item, view, size));
    Json out = Json::array();
    for (const auto& c : curves) {
      // A hidden curve lying under a visible one would be drawn twice, so it is dropped. The
      // tolerance follows the model: 0.0001 for size 100.
      if (!c.visible && hiddenCovered(c.curve, visible, 1e-6 * size)) continue;
      Json r = {{"curve", c.curve}, {"visible", c.visible}, {"type", c.type}};
      if (sources) {
        const Json m = midOf(c.curve);
        int best = 0;
        double bestD = 1e300;
        for (std::size_t i = 0; i < own.size(); ++i)
          for (const auto& p : own[i]) {
            const Json q = midOf(p.curve);
            const double d = std::hypot(double(q[0]) - double(m[0]), double(q[1]) - double(m[1]));
            // The item whose own curve has the nearest middle wins. This is an estimate, because a
            // curve partly hidden by another item is split and its middle shifts. On a tie the
            // strict comparison keeps the earlier item.
            if (d < bestD) bestD = d, best = int(i);
          }
        r["source"] = best;
      }
      out.push_back(std::move(r));
    }
    return out;
  });
}

}  // namespace

// The specialisations stand outside the unnamed namespace because they must match the declarations
// in registry.h; the functions doing the work stay private to this file.
template <>
Json operation<SolidMethod::Slice>(const Json& args) {
  return slice(args);
}

template <>
Json operation<SolidMethod::Section>(const Json& args) {
  return section(args);
}

template <>
Json operation<SolidMethod::Project>(const Json& args) {
  return project(args);
}

}  // namespace tessaro::solid
