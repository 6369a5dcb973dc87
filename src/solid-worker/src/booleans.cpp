// Booleans between a base shape and placed others.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <TopTools_ListOfShape.hxx>

#include "registry.h"
#include "shape.h"

namespace tessaro::solid {
namespace {

// `base` with every tool at once, by the kernel's boolean of kind Op.
template <typename Op>
TopoDS_Shape apply(const TopoDS_Shape& base, const std::vector<TopoDS_Shape>& tools) {
  Op op;
  TopTools_ListOfShape a, t;
  a.Append(base);
  for (const auto& o : tools) t.Append(o);
  op.SetArguments(a);
  op.SetTools(t);
  op.Build();
  if (!op.IsDone() || op.HasErrors()) throw std::runtime_error("boolean failed");
  return op.Shape();
}

Json boolean(const Json& args) {
  const std::string kind = args.at(0).get<std::string>();
  if (kind != "union" && kind != "subtract" && kind != "intersect")
    throw std::invalid_argument("unknown boolean " + kind);
  const TopoDS_Shape base = readShape(args.at(1));
  const std::vector<TopoDS_Shape> others = placedShapes(args.at(2));
  const bool region = !hasSolid(base);
  TopoDS_Shape out = kernel("El motor no ha podido hacer la operación con esos objetos.", [&] {
    TopoDS_Shape r = base;
    if (others.empty()) {
      // nothing to combine
    } else if (kind == "union") {
      // One general fuse of all the pieces gives what fusing them in turn gives, without
      // rebuilding the growing result for every piece.
      r = apply<BRepAlgoAPI_Fuse>(r, others);
    } else if (kind == "subtract") {
      r = apply<BRepAlgoAPI_Cut>(r, others);
    } else {
      for (const auto& o : others) r = apply<BRepAlgoAPI_Common>(r, {o});
    }
    return oriented(unify(r));
  });
  if (region ? countOf(out, TopAbs_FACE) == 0 : !hasSolid(out)) return nullptr;
  if (!isValid(out)) refuse("La operación ha dado un resultado mal formado y no se aplica.");
  return writeShape(out);
}

}  // namespace

template <>
Json operation<SolidMethod::Boolean>(const Json& args) {
  return boolean(args);
}

}  // namespace tessaro::solid
