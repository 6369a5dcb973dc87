// Booleans between a base shape and placed others.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <TopTools_ListOfShape.hxx>

#include "registry.h"
#include "shape.h"

namespace tessaro::solid {
namespace {

TopoDS_Shape checked(BRepAlgoAPI_BooleanOperation& op) {
  op.Build();
  if (!op.IsDone() || op.HasErrors()) throw std::runtime_error("boolean failed");
  return op.Shape();
}

Json boolean(const Json& args) {
  const std::string kind = args.at(0).get<std::string>();
  const TopoDS_Shape base = readShape(args.at(1));
  const std::vector<TopoDS_Shape> others = placedShapes(args.at(2));
  const bool region = !hasSolid(base);
  TopoDS_Shape out = kernel("El motor no ha podido hacer la operación con esos objetos.", [&] {
    TopoDS_Shape r = base;
    if (kind == "union") {
      // One general fuse of all the pieces gives what fusing them in turn gives, without
      // rebuilding the growing result for every piece.
      if (!others.empty()) {
        BRepAlgoAPI_Fuse op;
        TopTools_ListOfShape a, t;
        a.Append(r);
        for (const auto& o : others) t.Append(o);
        op.SetArguments(a);
        op.SetTools(t);
        r = checked(op);
      }
    } else if (kind == "subtract") {
      if (!others.empty()) {
        BRepAlgoAPI_Cut op;
        TopTools_ListOfShape a, t;
        a.Append(r);
        for (const auto& o : others) t.Append(o);
        op.SetArguments(a);
        op.SetTools(t);
        r = checked(op);
      }
    } else if (kind == "intersect") {
      for (const auto& o : others) {
        BRepAlgoAPI_Common op;
        TopTools_ListOfShape a, t;
        a.Append(r);
        t.Append(o);
        op.SetArguments(a);
        op.SetTools(t);
        r = checked(op);
      }
    } else {
      throw std::invalid_argument("unknown boolean " + kind);
    }
    return oriented(unify(r));
  });
  if (region ? countOf(out, TopAbs_FACE) == 0 : !hasSolid(out)) return nullptr;
  if (!isValid(out)) refuse("La operación ha dado un resultado mal formado y no se aplica.");
  return writeShape(out);
}

}  // namespace

void addBooleanOperations(OperationTable& table) { table["boolean"] = boolean; }

}  // namespace tessaro::solid
