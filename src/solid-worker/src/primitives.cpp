// Primitive solids built at the origin.
#include <cmath>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <Standard_Version.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "registry.h"
#include "shape.h"

namespace tessaro::solid {
namespace {

// Builds a basic solid from a JSON description and returns it in written form. The primitive
// function hands the description to build, which picks a branch by its type string, checks the
// measures and calls the kernel. The result is then oriented and must pass a validity and volume
// check before it is written. Missing lengths and radii read as 0, which the checks refuse except
// where 0 has a meaning, such as a pointed cone or pyramid.
constexpr const char* kInvalid =
    "El motor no ha podido construir un sólido válido con esas medidas.";

// The last argument makes the kernel copy the geometry at its new place instead of only attaching
// a location.
TopoDS_Shape moved(const TopoDS_Shape& s, double dz) {
  gp_Trsf t;
  t.SetTranslation(gp_Vec(0, 0, dz));
  return BRepBuilderAPI_Transform(s, t, Standard_True).Shape();
}

// Corner i sits at angle 360·i/n from the X axis, and r reaches the corners, not the sides. With n
// = 4 and r = 10 the corners are (10, 0), (0, 10), (-10, 0) and (0, -10).
TopoDS_Wire polygon(int n, double r, double z) {
  BRepBuilderAPI_MakePolygon p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    p.Add(gp_Pnt(r * std::cos(a), r * std::sin(a), z));
  }
  p.Close();
  return p.Wire();
}

TopoDS_Shape pyramid(const Json& s) {
  const int n = s.value("n", 4);
  const double r = s.value("r", 0.0), h = s.value("h", 0.0), top = s.value("top", 0.0);
  if (n < 3 || n > 32) refuse("La pirámide necesita de 3 a 32 lados.");
  if (!(r > 0) || std::abs(h) <= 1e-9 || !(top >= 0))
    refuse("La pirámide necesita un radio de base positivo y una altura.");
  // A positive top gives a truncated pyramid. Both polygons start at angle 0, so their corners
  // pair up, and the ruled loft joins them with straight sides.
  if (top > 0) {
    BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
    loft.AddWire(polygon(n, r, 0));
    loft.AddWire(polygon(n, top, h));
    loft.Build();
    return loft.Shape();
  }
  const TopoDS_Wire base = polygon(n, r, 0);
  // The base and the sides are built apart and share no edges. Sewing merges the edges that
  // coincide within 1e-7, which is what turns the faces into a closed shell.
  BRepBuilderAPI_Sewing sew(1e-7);
  sew.Add(BRepBuilderAPI_MakeFace(base, Standard_True).Face());
  const gp_Pnt apex(0, 0, h);
  for (int i = 0; i < n; ++i) {
    // For the last side a1 is a full turn, so its corner matches the first one only up to
    // rounding; the sewing tolerance absorbs that.
    const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
    BRepBuilderAPI_MakePolygon tri(gp_Pnt(r * std::cos(a0), r * std::sin(a0), 0),
                                   gp_Pnt(r * std::cos(a1), r * std::sin(a1), 0), apex,
                                   Standard_True);
    sew.Add(BRepBuilderAPI_MakeFace(tri.Wire(), Standard_True).Face());
  }
  sew.Perform();
  // The cast throws if sewing produced something other than a single shell.
  BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(sew.SewedShape()));
  return solid.Solid();
}

TopoDS_Shape build(const Json& s) {
  const std::string type = s.at("type").get<std::string>();
  if (type == "box") {
    const double dx = s.value("dx", 0.0), dy = s.value("dy", 0.0), dz = s.value("dz", 0.0);
    if (!(std::abs(dx) > 1e-9 && std::abs(dy) > 1e-9 && std::abs(dz) > 1e-9))
      refuse("Las tres medidas del prisma deben ser distintas de cero.");
    // Sorting the corners lets a measure be negative: dx = -5 spans -5 to 0. The origin stays a
    // corner of the box.
    return BRepPrimAPI_MakeBox(gp_Pnt(std::min(0.0, dx), std::min(0.0, dy), std::min(0.0, dz)),
                               gp_Pnt(std::max(0.0, dx), std::max(0.0, dy), std::max(0.0, dz)))
        .Shape();
  }
  if (type == "cylinder") {
    const double r = s.value("r", 0.0), h = s.value("h", 0.0);
    if (!(r > 0) || std::abs(h) <= 1e-9)
      refuse("El radio debe ser positivo y la altura distinta de cero.");
    // Built upwards with the absolute height, then shifted: h = -5 is made from 0 to 5 and moved
    // to -5 to 0.
    const TopoDS_Shape c = BRepPrimAPI_MakeCylinder(r, std::abs(h)).Shape();
    return h < 0 ? moved(c, h) : c;
  }
  if (type == "cone") {
    const double r1 = s.value("r1", 0.0), r2 = s.value("r2", 0.0), h = s.value("h", 0.0);
    // One radius may be 0, which gives a point. Equal radii are refused because the kernel's cone
    // needs a sloping side.
    if (!(r1 >= 0 && r2 >= 0) || (r1 <= 0 && r2 <= 0) || std::abs(r1 - r2) <= 1e-12 ||
        std::abs(h) <= 1e-9)
      refuse("El cono necesita una altura y dos radios distintos, uno de ellos positivo.");
    if (h > 0) return BRepPrimAPI_MakeCone(r1, r2, h).Shape();
    // Upside down: r2 at the bottom (z = h), r1 on top (z = 0).
    return moved(BRepPrimAPI_MakeCone(r2, r1, -h).Shape(), h);
  }
  if (type == "sphere") {
    const double r = s.value("r", 0.0);
    if (!(r > 0)) refuse("El radio de la esfera debe ser positivo.");
    return BRepPrimAPI_MakeSphere(r).Shape();
  }
  if (type == "torus") {
    const double R = s.value("R", 0.0), r = s.value("r", 0.0);
    // With R equal to r the tube would touch itself at the centre.
    if (!(r > 0) || !(R > r))
      refuse("El radio del tubo debe ser positivo y menor que el del toroide.");
    return BRepPrimAPI_MakeTorus(R, r).Shape();
  }
  if (type == "wedge") {
    const double dx = s.value("dx", 0.0), dy = s.value("dy", 0.0), dz = s.value("dz", 0.0);
    if (!(std::abs(dx) > 1e-9 && std::abs(dy) > 1e-9 && std::abs(dz) > 1e-9))
      refuse("Las tres medidas de la cuña deben ser distintas de cero.");
    // A right triangle in the XZ plane, pushed along Y by dy. Signs pass straight into the
    // corners, so negative measures extend the other way. For dx = 4, dy = 2, dz = 3 the volume is
    // 12.
    BRepBuilderAPI_MakePolygon tri(gp_Pnt(0, 0, 0), gp_Pnt(dx, 0, 0), gp_Pnt(0, 0, dz),
                                   Standard_True);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(tri.Wire(), Standard_True).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(0, dy, 0)).Shape();
  }
  if (type == "pyramid") return pyramid(s);
  // An unknown type throws invalid_argument instead of going through refuse, unlike a bad measure.
  throw std::invalid_argument("unknown primitive " + type);
}

Json primitive(const Json& args) {
  const TopoDS_Shape shape = kernel(kInvalid, [&] { return oriented(build(args.at(0))); });
  if (!isValid(shape) || std::abs(volumeOf(shape)) <= 0) refuse(kInvalid);
  return writeShape(shape);
}

Json version(const Json&) {
  // The macro is a string literal joined at compile time, so this reports the version of the
  // headers used for the build.
  return "Open CASCADE Technology " OCC_VERSION_COMPLETE;
}

}  // namespace

template <>
Json operation<SolidMethod::Primitive>(const Json& args) {
  return primitive(args);
}

template <>
Json operation<SolidMethod::Version>(const Json& args) {
  return version(args);
}

}  // namespace tessaro::solid
