// Profiles and the solids made from them: regions, extrusion, revolution, sweep, loft.
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Law_Linear.hxx>
#include <LocOpe_DPrism.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pln.hxx>

#include "registry.h"
#include "shape.h"

namespace tessaro::solid {
namespace {

// The planar face of a profile shape (its first face).
TopoDS_Face profileFace(const TopoDS_Shape& s) {
  TopExp_Explorer e(s, TopAbs_FACE);
  if (!e.More()) throw std::invalid_argument("profile without face");
  return TopoDS::Face(e.Current());
}

// Chains the edges into one closed wire, fills it with a planar face and checks that it encloses
// area. An optional second argument gives the side the normal should face.
Json region(const Json& args) {
  const std::vector<TopoDS_Edge> edges = edgesFromSpecs(args.at(0));
  if (edges.empty()) refuse("El contorno está vacío.");
  TopoDS_Wire wire;
  if (!makeWire(edges, wire) || !BRep_Tool::IsClosed(wire))
    refuse("El contorno no es cerrado: sus extremos no se tocan.");
  // The flag accepts planar contours only, so a bent one leaves IsDone false instead of getting a
  // curved surface.
  BRepBuilderAPI_MakeFace mk(wire, Standard_True);
  if (!mk.IsDone()) refuse("El contorno no es plano.");
  TopoDS_Face face = mk.Face();
  if (!isValid(face) || !(areaOf(face) > 0))
    refuse("El contorno se corta a sí mismo o no encierra ningún área.");
  if (args.size() > 1 && args[1].is_array()) {
    const gp_Vec want = vec(args[1]);
    // Only a normal pointing against the wanted direction is flipped: (0, 0, 1) with a wish of (0,
    // 0, -1) is reversed. A zero or perpendicular wish changes nothing.
    if (want.Magnitude() > 0 && gp_Vec(faceNormal(face)).Dot(want) < 0)
      face = TopoDS::Face(face.Reversed());
  }
  return writeShape(face);
}

// Answers null, not an error, for anything but a single planar face without a solid.
Json planar(const Json& args) {
  const TopoDS_Shape s = readShape(args.at(0));
  // The solid test matters for shapes such as a sphere, a solid with just one face.
  if (hasSolid(s) || countOf(s, TopAbs_FACE) != 1) return nullptr;
  const TopoDS_Face f = profileFace(s);
  if (!isPlanar(f)) return nullptr;
  GProp_GProps p;
  BRepGProp::SurfaceProperties(f, p);
  return {{"normal", toJson(faceNormal(f))},
          {"area", p.Mass()},
          {"centroid", toJson(p.CentreOfMass())}};
}

// Shared by extrude and until. The vector v carries both direction and height, and draft is in
// degrees. Without draft the profile follows v even when it is oblique; with draft it grows along
// the face normal, and only the part of v along that normal counts.
TopoDS_Shape prism(const TopoDS_Shape& profile, const gp_Vec& v, double draft) {
  if (v.Magnitude() <= 1e-9) refuse("La altura de extrusión debe ser distinta de cero.");
  if (!(draft > -90 && draft < 90)) refuse("El ángulo de inclinación debe estar entre −90° y 90°.");
  TopoDS_Shape out;
  if (std::abs(draft) <= 1e-12) {
    out = BRepPrimAPI_MakePrism(profile, v, Standard_True).Shape();
  } else {
    out = kernel("El motor no ha podido extruir el perfil con esa inclinación.", [&] {
      TopoDS_Face face = profileFace(profile);
      const gp_Dir n = faceNormal(face);
      // Signed height along the normal: v = (0, 3, 4) on a face with normal Z gives 4. A v lying
      // in the face's plane gives 0 and is refused.
      const double h = v.Dot(gp_Vec(n));
      if (std::abs(h) <= 1e-9)
        refuse("El motor no ha podido extruir el perfil con esa inclinación.");
      // The drafted prism grows along the face's own normal.
      if (h < 0) face = TopoDS::Face(face.Reversed());
      // The kernel measures the height along the drafted sides.
      const double a = draft * M_PI / 180;
      // Dividing by the cosine turns the height into the slanted length: a height of 10 at 60° is
      // passed as 20.
      LocOpe_DPrism dp(face, std::abs(h) / std::cos(a), a);
      if (!dp.IsDone()) refuse("El motor no ha podido extruir el perfil con esa inclinación.");
      // When the sides cross before the full height the kernel stops the prism at the
      // crossing; that is not the asked extrusion.
      const gp_Pnt base = centroidOf(face);
      const gp_Vec along = v.Normalized();
      // The farthest vertex from the base centroid, measured along v, shows how far the prism
      // really got.
      double reach = 0;
      for (TopExp_Explorer e(dp.Shape(), TopAbs_VERTEX); e.More(); e.Next())
        reach = std::max(
            reach, std::abs(gp_Vec(base, BRep_Tool::Pnt(TopoDS::Vertex(e.Current()))).Dot(along)));
      // The slack of 1e-7 absorbs rounding: for a height of 10, a reach below 9.999999 is refused.
      if (reach < std::abs(h) * (1 - 1e-7))
        refuse("Con esa inclinación y esa altura los lados se cruzan: pruebe con un ángulo menor.");
      return dp.Shape();
    });
  }
  out = oriented(out);
  if (!isValid(out) || std::abs(volumeOf(out)) <= 1e-12)
    refuse("Con esa inclinación y esa altura los lados se cruzan: pruebe con un ángulo menor.");
  return out;
}

Json extrude(const Json& args) {
  const TopoDS_Shape p = readShape(args.at(0));
  return writeShape(prism(p, vec(args.at(1)), num(args, 2, 0)));
}

// Extrudes the full length, cuts the body with the targets and keeps the pieces that still touch
// the profile. Null means there were no targets or no piece was left at the profile.
Json until(const Json& args) {
  const std::vector<TopoDS_Shape> targets = placedShapes(args.at(3));
  if (targets.empty()) return nullptr;
  const TopoDS_Shape profile = readShape(args.at(0));
  const gp_Vec v = vec(args.at(1));
  const TopoDS_Shape body = prism(profile, v, num(args, 2, 0));
  // Chooses which part of the body survives: true keeps what lies inside the targets, false what
  // lies outside them.
  const bool inside = args.size() > 4 && args[4].is_boolean() && args[4].get<bool>();
  const double profileArea = areaOf(profile);
  std::vector<TopoDS_Shape> kept =
      kernel("El motor no ha podido calcular hasta dónde llega la extrusión.", [&] {
        // The targets are fused first so that the body is cut once, by all of them together.
        TopoDS_Shape tool = targets.front();
        for (std::size_t i = 1; i < targets.size(); ++i)
          tool = BRepAlgoAPI_Fuse(tool, targets[i]).Shape();
        const TopoDS_Shape cut =
            inside ? BRepAlgoAPI_Common(body, tool).Shape() : BRepAlgoAPI_Cut(body, tool).Shape();
        std::vector<TopoDS_Shape> out;
        for (const TopoDS_Shape& s : solidsOf(cut)) {
          // A piece counts only if it covers more than a millionth of the profile's area. Take a
          // body 100 long that a wall crosses from 40 to 50: it splits into 0 to 40 and 50 to 100,
          // and only the first touches the profile.
          const double a = areaOf(BRepAlgoAPI_Common(s, profile).Shape());
          if (a > 1e-6 * profileArea) out.push_back(s);
        }
        return out;
      });
  if (kept.empty()) return nullptr;
  TopoDS_Shape result =
      kernel("El motor no ha podido calcular hasta dónde llega la extrusión.", [&] {
        TopoDS_Shape r = kept.front();
        for (std::size_t i = 1; i < kept.size(); ++i) r = BRepAlgoAPI_Fuse(r, kept[i]).Shape();
        return oriented(unify(r));
      });
  if (!isValid(result)) refuse("La extrusión sale mal formada y no se aplica.");
  GProp_GProps gp;
  BRepGProp::SurfaceProperties(profile, gp);
  const gp_Pnt c = gp.CentreOfMass();
  const double len = v.Magnitude();
  // The division cannot be by zero, because prism has already refused a vector that short.
  const gp_Vec dir = v / len;
  bool open = false;
  for (TopExp_Explorer e(result, TopAbs_VERTEX); e.More() && !open; e.Next()) {
    const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(e.Current()));
    // Open means that some part ran the whole length without being stopped. With a length of 100,
    // a vertex beyond 99.99999 sets it; a body that ends at 40 does not.
    if (gp_Vec(c, p).Dot(dir) > (1 - 1e-7) * len) open = true;
  }
  return {{"brep", writeShape(result)}, {"open", open}};
}

gp_Ax1 axisOf(const Json& a) {
  const gp_Vec d = vec(a.at("direction"));
  if (d.Magnitude() <= 1e-12) refuse("Los dos puntos del eje deben ser distintos.");
  return gp_Ax1(pnt(a.at("point")), gp_Dir(d));
}

Json revolve(const Json& args) {
  TopoDS_Shape p = readShape(args.at(0));
  const gp_Ax1 axis = axisOf(args.at(1));
  const double angle = num(args, 2, 0);
  // Written as a negated condition so that NaN is refused too. Negative angles turn the other way.
  if (!(std::abs(angle) > 1e-9 && std::abs(angle) <= 360))
    refuse("El ángulo de revolución debe estar entre −360° y 360°, sin ser 0.");
  // The optional fourth argument, in degrees, turns the profile about the axis before the
  // revolution. A start of -45 with an angle of 90 gives a solid from -45° to 45°.
  if (args.size() > 3 && args[3].is_number()) {
    gp_Trsf t;
    t.SetRotation(axis, args[3].get<double>() * M_PI / 180);
    p = BRepBuilderAPI_Transform(p, t, Standard_True).Shape();
  }
  TopoDS_Shape out = kernel(
      "No se puede revolucionar: el perfil cruza el eje o está en su mismo plano perpendicular.",
      [&] {
        BRepPrimAPI_MakeRevol mk(p, axis, angle * M_PI / 180, Standard_True);
        return oriented(mk.Shape());
      });
  // A revolution can succeed and still enclose nothing, so the volume is tested as well.
  if (!isValid(out) || std::abs(volumeOf(out)) <= 1e-12)
    refuse("No se puede revolucionar: el perfil cruza el eje.");
  return writeShape(out);
}

// The twisted sweep's auxiliary spine: a curve circling the path by `twist` degrees.
TopoDS_Wire twistSpine(const std::vector<TopoDS_Edge>& path, double twist) {
  struct Piece {
    std::vector<gp_Pnt> pts;
    std::vector<gp_Vec> tans;
  };
  // The length of each edge, and their sum, set how the samples are shared out and how fast the
  // twist advances.
  double total = 0;
  std::vector<double> lengths;
  for (const auto& e : path) {
    GProp_GProps g;
    BRepGProp::LinearProperties(e, g);
    lengths.push_back(g.Mass());
    total += g.Mass();
  }
  // About one sample per 0.1° of twist, and at least 24: a full turn gives about 3600, a twist of
  // 1° gives 24.
  const int a = std::max(24, int(std::ceil(std::abs(twist) / 0.1)));
  std::vector<gp_Pnt> pts;
  std::vector<gp_Vec> tans;
  for (std::size_t i = 0; i < path.size(); ++i) {
    BRepAdaptor_Curve c(path[i]);
    const bool line = c.GetType() == GeomAbs_Line;
    // Samples are shared by length: with 3600 in total, edges of 30 and 10 get 2700 and 900. A
    // straight edge then gets at least 2 and a curved one at least 24.
    int n = int(std::ceil(a * lengths[i] / total));
    n = line ? std::max(2, n) : std::max(8, std::max(24, n));
    const bool rev = path[i].Orientation() == TopAbs_REVERSED;
    const double f = c.FirstParameter(), l = c.LastParameter();
    // Later edges start at k = 1, because their first point repeats the end of the previous edge
    // and interpolation fails on coincident points.
    for (int k = (i == 0 ? 0 : 1); k <= n; ++k) {
      // A reversed edge is walked from its last parameter to its first, and its tangent is flipped
      // below, so samples and tangents run along the path.
      const double u = rev ? l - (l - f) * k / n : f + (l - f) * k / n;
      gp_Pnt p;
      gp_Vec d;
      c.D1(u, p, d);
      if (rev) d.Reverse();
      if (k == 0 && i > 0) continue;
      // Checked once per joint: the last tangent of the previous edge against the start tangent of
      // this one. The limit on the dot product allows an angle of about 0.08°.
      if (k == 1 && i > 0 && !tans.empty()) {
        gp_Vec prev = tans.back();
        gp_Pnt q;
        gp_Vec d0;
        c.D1(rev ? l : f, q, d0);
        if (rev) d0.Reverse();
        if (prev.Normalized().Dot(d0.Normalized()) < 1 - 1e-6)
          refuse(
              "La torsión necesita una trayectoria sin esquinas: una línea, un arco o tramos "
              "tangentes.");
      }
      pts.push_back(p);
      tans.push_back(d);
    }
  }
  if (pts.front().Distance(pts.back()) <= 1e-6 * total)
    refuse("La torsión no vale con una trayectoria cerrada.");
  // Offset radius, reduced where the path turns.
  double rho = total / 10;
  // Distance over turning angle approximates the local bend radius, and the offset stays within
  // 0.4 of it. On an arc of radius 50 that caps rho at about 20, so the offset curve does not fold
  // over on the inside of the bend.
  for (std::size_t i = 1; i < tans.size(); ++i) {
    const double turn = tans[i - 1].Angle(tans[i]);
    if (turn > 1e-12) rho = std::min(rho, 0.4 * pts[i].Distance(pts[i - 1]) / turn);
  }
  gp_Vec t0 = tans.front().Normalized();
  // Crosses the tangent with X, or with Y when the tangent is nearly along X, so that the product
  // is never close to zero.
  gp_Vec u = std::abs(t0.X()) < 0.9 ? t0.Crossed(gp_Vec(1, 0, 0)) : t0.Crossed(gp_Vec(0, 1, 0));
  u.Normalize();
  Handle(TColgp_HArray1OfPnt) arr = new TColgp_HArray1OfPnt(1, int(pts.size()));
  double s = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i > 0) s += pts[i].Distance(pts[i - 1]);
    const gp_Vec t = tans[i].Normalized();
    // Carries the previous direction forward, dropping only its part along the new tangent. This
    // adds no spin of its own, so the rotation about the path comes from phi alone. The order of
    // the samples therefore matters.
    u = u - t * u.Dot(t);
    if (u.Magnitude() < 1e-12)
      u = std::abs(t.X()) < 0.9 ? t.Crossed(gp_Vec(1, 0, 0)) : t.Crossed(gp_Vec(0, 1, 0));
    u.Normalize();
    // The angle grows in proportion to the distance covered: a twist of 90 has turned about 45°
    // halfway along. Here s adds up chords while total is the true length.
    const double phi = twist * M_PI / 180 * s / total;
    // u and t × u are perpendicular unit vectors across the path, so the offset has length rho at
    // every angle.
    const gp_Vec off = (u * std::cos(phi) + t.Crossed(u) * std::sin(phi)) * rho;
    arr->SetValue(int(i) + 1, pts[i].Translated(off));
  }
  GeomAPI_Interpolate interp(arr, Standard_False, 1e-9);
  interp.Perform();
  return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(interp.Curve()).Edge()).Wire();
}

// Moves the profile to the start of the path, sweeps each of its wires into a solid, subtracts the
// holes and, unless told otherwise, moves the result back to where the profile was drawn.
Json sweep(const Json& args) {
  TopoDS_Shape profile = readShape(args.at(0));
  const std::vector<TopoDS_Edge> path = edgesFromSpecs(args.at(1));
  const Json opts = args.size() > 2 && args[2].is_object() ? args[2] : Json::object();
  if (path.empty()) refuse("La trayectoria está vacía.");
  const double scale = opts.value("scale", 1.0);
  if (!(scale > 0)) refuse("El factor de escala debe ser positivo.");
  TopoDS_Wire spine;
  if (!makeWire(path, spine)) refuse("La trayectoria no es continua: sus tramos no se tocan.");
  BRepAdaptor_Curve first(path.front());
  gp_Pnt S;
  gp_Vec T;
  // The start of the first path curve as given (before the wire re-ordered anything).
  first.D1(first.FirstParameter(), S, T);
  T.Normalize();
  const TopoDS_Face face = profileFace(profile);
  const gp_Dir N = faceNormal(face);
  // B is the point of the profile that lands on the path's start: its centroid, unless the options
  // name another.
  gp_Pnt B = centroidOf(face);
  if (opts.contains("base") && opts["base"].is_array()) B = pnt(opts["base"]);
  if (opts.value("align", false)) {
    const gp_Vec n(N);
    const gp_Vec axis = n.Crossed(T);
    // The two arguments are the sine and cosine of the angle, since both vectors have unit length.
    // A normal along Z and a tangent along X give an axis along Y and 90°.
    const double ang = std::atan2(axis.Magnitude(), n.Dot(T));
    if (axis.Magnitude() > 1e-12) {
      gp_Trsf r;
      r.SetRotation(gp_Ax1(B, gp_Dir(axis)), ang);
      profile = BRepBuilderAPI_Transform(profile, r, Standard_True).Shape();
    } else if (n.Dot(T) < 0) {
      const gp_Vec perp =
          std::abs(n.X()) < 0.9 ? n.Crossed(gp_Vec(1, 0, 0)) : n.Crossed(gp_Vec(0, 1, 0));
      gp_Trsf r;
      r.SetRotation(gp_Ax1(B, gp_Dir(perp)), M_PI);
      profile = BRepBuilderAPI_Transform(profile, r, Standard_True).Shape();
    }
  } else if (std::abs(gp_Vec(N).Dot(T)) < 1e-9) {
    refuse(
        "La trayectoria empieza en el plano del perfil: no hay nada que barrer. Pruebe con "
        "Alineación Sí.");
  }
  gp_Trsf toStart;
  toStart.SetTranslation(B, S);
  profile = BRepBuilderAPI_Transform(profile, toStart, Standard_True).Shape();
  const double twist = opts.value("twist", 0.0);
  TopoDS_Wire aux;
  // Left null without twist, in which case the pipe keeps its default way of guiding the section.
  if (std::abs(twist) > 1e-12) aux = twistSpine(path, twist);
  std::vector<TopoDS_Shape> solids = kernel(
      "El motor no ha podido barrer el perfil por esa trayectoria (¿se corta a sí mismo en una "
      "curva cerrada?).",
      [&] {
        std::vector<TopoDS_Shape> out;
        // Outer contour and holes are swept separately: a profile with one hole gives two solids.
        // Each pipe must cap its ends through MakeSolid, or the exception leaves for kernel.
        for (TopExp_Explorer w(profileFace(profile), TopAbs_WIRE); w.More(); w.Next()) {
          BRepOffsetAPI_MakePipeShell pipe(spine);
          pipe.SetTransitionMode(BRepBuilderAPI_Transformed);
          if (!aux.IsNull()) pipe.SetMode(aux, Standard_False);
          if (std::abs(scale - 1) > 1e-12) {
            Handle(Law_Linear) law = new Law_Linear();
            // The scale runs linearly from 1 at the start to the given factor at the end: with 0.5
            // the section is at 0.75 midway.
            law->Set(0, 1, 1, scale);
            pipe.SetLaw(w.Current(), law, Standard_False, Standard_False);
          } else {
            pipe.Add(w.Current());
          }
          pipe.Build();
          if (!pipe.IsDone() || !pipe.MakeSolid()) throw std::runtime_error("pipe");
          out.push_back(oriented(pipe.Shape()));
        }
        return out;
      });
  // The outer solid is found by volume, not by wire order: the outer contour encloses the holes,
  // so its solid is the largest. The rest are cut from it.
  std::size_t outer = 0;
  for (std::size_t i = 1; i < solids.size(); ++i)
    if (std::abs(volumeOf(solids[i])) > std::abs(volumeOf(solids[outer]))) outer = i;
  TopoDS_Shape result = solids[outer];
  for (std::size_t i = 0; i < solids.size(); ++i)
    if (i != outer) result = BRepAlgoAPI_Cut(result, solids[i]).Shape();
  // The reverse of the earlier move from B to S. With moveProfile the solid stays on the path.
  if (!opts.value("moveProfile", false)) {
    gp_Trsf back;
    back.SetTranslation(S, B);
    result = BRepBuilderAPI_Transform(result, back, Standard_True).Shape();
  }
  result = oriented(result);
  if (!isValid(result) || !(volumeOf(result) > 0))
    refuse(
        "El barrido sale mal formado: el perfil es demasiado grande para las curvas de la "
        "trayectoria.");
  return writeShape(result);
}

// A loft section: a closed wire from curves, or an apex point.
TopoDS_Wire sectionWire(const Json& curves) {
  TopoDS_Wire w;
  if (!makeWire(edgesFromSpecs(curves), w) || !BRep_Tool::IsClosed(w))
    refuse("Una de las secciones no es un contorno cerrado.");
  return w;
}

// Sections are joined in the order they are added, so the start point must come first and the end
// point last. Either pointer may be null, which leaves that end as a flat section.
TopoDS_Shape loftThrough(const std::vector<TopoDS_Wire>& wires, const gp_Pnt* start,
                         const gp_Pnt* end, bool ruled) {
  BRepOffsetAPI_ThruSections loft(Standard_True, ruled ? Standard_True : Standard_False);
  if (start) loft.AddVertex(BRepBuilderAPI_MakeVertex(*start).Vertex());
  for (const auto& w : wires) loft.AddWire(w);
  if (end) loft.AddVertex(BRepBuilderAPI_MakeVertex(*end).Vertex());
  loft.Build();
  if (!loft.IsDone()) throw std::runtime_error("loft");
  return loft.Shape();
}

// The cone from a section to an apex: lofted from the apex mirrored through the section's
// plane to the apex, then cut at the section's plane.
TopoDS_Shape apexCone(const TopoDS_Wire& section, const gp_Pnt& apex) {
  const TopoDS_Face f = BRepBuilderAPI_MakeFace(section, Standard_True).Face();
  const gp_Dir n = faceNormal(f);
  const gp_Pnt c = centroidOf(f);
  // Signed distance of the apex from the section's plane; the sign tells which side it is on. The
  // limit below scales with the section's size.
  const double d = gp_Vec(c, apex).Dot(gp_Vec(n));
  if (std::abs(d) <= 1e-9 * std::max(1.0, sizeOf(f)))
    refuse("El punto está en el plano de la sección: no hay punta que hacer.");
  // With the section at z = 0 and the apex at z = 10, d is 10 and the mirrored point lies at z =
  // -10.
  const gp_Pnt mirror = apex.Translated(gp_Vec(n) * (-2 * d));
  const TopoDS_Shape both = loftThrough({section}, &mirror, &apex, true);
  // Keep the half on the apex's side.
  const gp_Vec side = gp_Vec(n) * (d > 0 ? 1.0 : -1.0);
  const TopoDS_Face plane =
      BRepBuilderAPI_MakeFace(gp_Pln(c, gp_Dir(side)), -1e7, 1e7, -1e7, 1e7).Face();
  // The half-space is a very wide slab starting at the section's plane. Its depth of over 4·|d|
  // reaches well past the apex, which is only |d| away, so the common part is the whole cone on
  // that side.
  const TopoDS_Shape half =
      BRepPrimAPI_MakePrism(plane, side * (4 * std::abs(d) + sizeOf(both))).Shape();
  return BRepAlgoAPI_Common(both, half).Shape();
}

Json loft(const Json& args) {
  const Json& sections = args.at(0);
  const Json opts = args.size() > 1 && args[1].is_object() ? args[1] : Json::object();
  const bool hasStart = opts.contains("start") && opts["start"].is_array();
  const bool hasEnd = opts.contains("end") && opts["end"].is_array();
  const std::size_t n = sections.is_array() ? sections.size() : 0;
  // The flags add as 0 or 1: one section and one point are enough, but two points with no section
  // are refused by the first test.
  if (n < 1 || n + hasStart + hasEnd < 2)
    refuse("La solevación necesita al menos dos secciones (una de ellas puede ser un punto).");
  std::vector<TopoDS_Wire> wires;
  for (const Json& s : sections) wires.push_back(sectionWire(s));
  // The default points are placeholders, read only when the matching flag is set.
  const gp_Pnt ps = hasStart ? pnt(opts["start"]) : gp_Pnt();
  const gp_Pnt pe = hasEnd ? pnt(opts["end"]) : gp_Pnt();
  TopoDS_Shape out = kernel(
      "El motor no ha podido solevar esas secciones (¿se cortan, o están en el mismo plano?).",
      [&] {
        // With points at both ends a single smooth loft goes through everything, and the ruled
        // option is not read.
        if (hasStart && hasEnd) return loftThrough(wires, &ps, &pe, false);
        // With one point, a straight cone is built on the nearest section, the first for a start
        // and the last for an end. It is then fused to the loft through the sections; with a
        // single section the cone is the whole result.
        if (hasStart || hasEnd) {
          const TopoDS_Shape cone =
              hasStart ? apexCone(wires.front(), ps) : apexCone(wires.back(), pe);
          if (wires.size() < 2) return cone;
          const TopoDS_Shape body =
              loftThrough(wires, nullptr, nullptr, opts.value("ruled", false));
          return unify(BRepAlgoAPI_Fuse(body, cone).Shape());
        }
        return loftThrough(wires, nullptr, nullptr, opts.value("ruled", false));
      });
  out = oriented(singleSolid(out));
  if (!isValid(out) || !(std::abs(volumeOf(out)) > 1e-12))
    refuse("La solevación sale mal formada: compruebe el orden y la posición de las secciones.");
  return writeShape(out);
}

}  // namespace

// The functions above have internal linkage, so these specializations are the way in for code
// elsewhere.
template <>
Json operation<SolidMethod::Region>(const Json& args) {
  return region(args);
}

template <>
Json operation<SolidMethod::Planar>(const Json& args) {
  return planar(args);
}

template <>
Json operation<SolidMethod::Extrude>(const Json& args) {
  return extrude(args);
}

template <>
Json operation<SolidMethod::Until>(const Json& args) {
  return until(args);
}

template <>
Json operation<SolidMethod::Revolve>(const Json& args) {
  return revolve(args);
}

template <>
Json operation<SolidMethod::Sweep>(const Json& args) {
  return sweep(args);
}

template <>
Json operation<SolidMethod::Loft>(const Json& args) {
  return loft(args);
}

}  // namespace tessaro::solid
