// Fillets and chamfers on edges picked by index.
#include <cmath>
#include <map>
#include <set>

#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include "registry.h"
#include "shape.h"

namespace tessaro::solid {
namespace {

// The solid to blend and its edges, numbered from that same solid. Callers count edges from 0 and
// the kernel's map from 1, hence the + 1 at each lookup.
struct Target {
  TopoDS_Shape solid;
  TopTools_IndexedMapOfShape edges;
};

// The edges are listed after the single solid has been taken out, so that the picked edges belong
// to the very shape given to the fillet or chamfer builder.
Target targetOf(const Json& text) {
  const TopoDS_Shape shape = readShape(text);
  if (!hasSolid(shape)) refuse("Solo se pueden empalmar o achaflanar aristas de sólidos.");
  Target t{singleSolid(shape), {}};
  t.edges = subShapes(t.solid, TopAbs_EDGE);
  return t;
}

// Anything that is not an integer becomes -1 and meets the same refusal as an index out of range.
// With 12 edges, 0 to 11 are accepted and 11 reads map entry 12. The returned reference points
// into t, which must outlive it.
const TopoDS_Edge& edgeAt(const Target& t, const Json& index) {
  const long i = index.is_number_integer() ? index.get<long>() : -1;
  if (i < 0 || i >= t.edges.Extent()) refuse("Las aristas designadas ya no existen en el sólido.");
  return TopoDS::Edge(t.edges(int(i) + 1));
}

// Keeps the order of first mention and drops repeats, so [3, 1, 3] gives [3, 1] and no edge is
// added to a builder twice. An absent or empty list is refused.
std::vector<int> indicesOf(const Target& t, const Json& list) {
  std::set<int> seen;
  std::vector<int> out;
  if (!list.is_array() || list.empty())
    refuse("Las aristas designadas ya no existen en el sólido.");
  for (const Json& j : list) {
    // Called only for its check; the conversions to int below rely on it.
    edgeAt(t, j);
    if (seen.insert(j.get<int>()).second) out.push_back(j.get<int>());
  }
  return out;
}

// Shared last step of the four operations: orients the result, refuses it with the caller's
// message if the shape is not valid, and only then writes the BREP text.
Json finish(TopoDS_Shape result, const char* invalid) {
  result = oriented(result);
  if (!isValid(result)) refuse(invalid);
  return writeShape(result);
}

Json fillet(const Json& args) {
  const Target t = targetOf(args.at(0));
  const std::vector<int> idx = indicesOf(t, args.at(1));
  const double r = num(args, 2, 0);
  // Written as a negated comparison so that NaN is refused along with zero and negative radii.
  if (!(r > 0)) refuse("El radio del empalme debe ser positivo.");
  TopoDS_Shape out = kernel(
      "No se puede empalmar con ese radio: es demasiado grande para las caras que tocan esas "
      "aristas.",
      [&] {
        BRepFilletAPI_MakeFillet mk(t.solid);
        for (int i : idx) mk.Add(r, TopoDS::Edge(t.edges(i + 1)));
        mk.Build();
        if (!mk.IsDone()) throw std::runtime_error("fillet");
        return mk.Shape();
      });
  return finish(out, "El empalme sale mal formado: pruebe con un radio menor.");
}

Json chamfer(const Json& args) {
  const Target t = targetOf(args.at(0));
  const std::vector<int> idx = indicesOf(t, args.at(1));
  // The first distance is passed as the fallback for the second, so a call with one distance makes
  // a symmetric chamfer.
  const double d1 = num(args, 2, 0), d2 = num(args, 3, d1);
  if (!(d1 > 0 && d2 > 0)) refuse("Las distancias del chaflán deben ser positivas.");
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  // The two-distance form needs to know a face beside each edge, which this map from edges to
  // their faces supplies.
  TopExp::MapShapesAndAncestors(t.solid, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  TopoDS_Shape out = kernel(
      "No se puede achaflanar con esas distancias: son demasiado grandes para las caras que tocan "
      "esas aristas.",
      [&] {
        BRepFilletAPI_MakeChamfer mk(t.solid);
        for (int i : idx) {
          const TopoDS_Edge& e = TopoDS::Edge(t.edges(i + 1));
          if (std::abs(d1 - d2) <= 1e-12) {
            mk.Add(d1, e);
          } else {
            // d1 is laid off on this face and d2 on the other one. The first face in the map's
            // list is taken, so the face order in the solid decides which side gets d1.
            const TopoDS_Face& f = TopoDS::Face(edgeFaces.FindFromKey(e).First());
            mk.Add(d1, d2, e, f);
          }
        }
        mk.Build();
        if (!mk.IsDone()) throw std::runtime_error("chamfer");
        return mk.Shape();
      });
  return finish(out, "El chaflán sale mal formado: pruebe con distancias menores.");
}

// Each entry names an edge with a radius at its start and end. The entries are gathered first and
// added to the builder afterwards, so a repeated edge is added once: entries for 5, 3 and 5 again
// give the order 5, 3, with the radii of the last entry for 5.
Json filletVariable(const Json& args) {
  const Target t = targetOf(args.at(0));
  std::map<int, std::pair<double, double>> radii;  // the last entry of an edge wins
  std::vector<int> order;
  if (!args.at(1).is_array() || args[1].empty())
    refuse("Las aristas designadas ya no existen en el sólido.");
  for (const Json& e : args[1]) {
    const Json& idx = e.at("edge");
    edgeAt(t, idx);
    const double a = e.value("start", 0.0), b = e.value("end", 0.0);
    // One end may be 0 but not both: (0, 2) passes while (0, 0) and (-1, 2) are refused. NaN fails
    // the first test.
    if (!(a >= 0 && b >= 0) || (a <= 0 && b <= 0))
      refuse(
          "Los radios del empalme deben ser positivos (uno de los dos puede ser 0 en un extremo "
          "libre).");
    // Has to be tested before the assignment below, which creates the key.
    if (!radii.count(idx.get<int>())) order.push_back(idx.get<int>());
    radii[idx.get<int>()] = {a, b};
  }
  TopoDS_Shape out = kernel(
      "No se puede empalmar con esos radios: alguno es demasiado grande, o dos aristas seguidas no "
      "coinciden en el radio donde se tocan.",
      [&] {
        BRepFilletAPI_MakeFillet mk(t.solid);
        for (int i : order) {
          const auto [a, b] = radii[i];
          const TopoDS_Edge& e = TopoDS::Edge(t.edges(i + 1));
          // Equal radii use the constant-radius form; the other one makes the radius evolve from a
          // to b along the edge.
          if (std::abs(a - b) <= 1e-12)
            mk.Add(a, e);
          else
            mk.Add(a, b, e);
        }
        mk.Build();
        if (!mk.IsDone()) throw std::runtime_error("fillet");
        return mk.Shape();
      });
  return finish(out, "El empalme sale mal formado: pruebe con radios menores.");
}

Json chamferAngle(const Json& args) {
  const Target t = targetOf(args.at(0));
  const std::vector<int> idx = indicesOf(t, args.at(1));
  const double d = num(args, 2, 0), angle = num(args, 3, 0);
  if (!(d > 0)) refuse("La distancia del chaflán debe ser positiva.");
  // Both limits are excluded. Between perpendicular faces the second setback is d * tan(angle), so
  // d = 2 at 45 degrees gives 2, while 0 degrees would give nothing and 90 no finite length.
  if (!(angle > 0 && angle < 90))
    refuse("El ángulo del chaflán va de más de 0 a menos de 90 grados.");
  const TopTools_IndexedMapOfShape faces = subShapes(t.solid, TopAbs_FACE);
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(t.solid, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  const Json refs = args.size() > 4 ? args[4] : Json();
  TopoDS_Shape out = kernel(
      "No se puede achaflanar así: la distancia es demasiado grande o el ángulo no cabe en esas "
      "caras.",
      [&] {
        BRepFilletAPI_MakeChamfer mk(t.solid);
        for (std::size_t k = 0; k < idx.size(); ++k) {
          const TopoDS_Edge& e = TopoDS::Edge(t.edges(idx[k] + 1));
          const TopTools_ListOfShape& adj = edgeFaces.FindFromKey(e);
          // The default reference face, kept when no usable index is given for the edge.
          TopoDS_Face f = TopoDS::Face(adj.First());
          if (refs.is_array() && k < refs.size() && refs[k].is_number_integer()) {
            const int fi = refs[k].get<int>();
            // A reference face counts only if it touches this edge. IsSame ignores orientation, so
            // the face is found however it is turned, and an index to some other face leaves the
            // default in place.
            if (fi >= 0 && fi < faces.Extent())
              for (const TopoDS_Shape& a : adj)
                if (a.IsSame(faces(fi + 1))) f = TopoDS::Face(a);
          }
          // The kernel takes radians: 30 degrees becomes about 0.5236. The distance is laid off on
          // f and the angle is measured from it.
          mk.AddDA(d, angle * M_PI / 180, e, f);
        }
        mk.Build();
        if (!mk.IsDone()) throw std::runtime_error("chamfer");
        return mk.Shape();
      });
  return finish(out, "El chaflán sale mal formado: pruebe con una distancia menor.");
}

}  // namespace

// These specialisations are the entry points that the table in dispatch.cpp refers to by method
// value.
template <>
Json operation<SolidMethod::Fillet>(const Json& args) {
  return fillet(args);
}

template <>
Json operation<SolidMethod::Chamfer>(const Json& args) {
  return chamfer(args);
}

template <>
Json operation<SolidMethod::FilletVariable>(const Json& args) {
  return filletVariable(args);
}

template <>
Json operation<SolidMethod::ChamferAngle>(const Json& args) {
  return chamferAngle(args);
}

}  // namespace tessaro::solid
