// Helpers shared by the operations: shape text, placement, validity, measures.
#pragma once

#include <new>
#include <string>
#include <vector>

#include <Bnd_Box.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include "tessaro/solid-protocol/records.h"
#include "tessaro/solid-worker/operations.h"

namespace tessaro::solid {

// Shape text.
TopoDS_Shape readShape(const Json& text);
std::string writeShape(const TopoDS_Shape& shape);

// A PlacedShape {brep, m}: the shape moved by its matrix.
TopoDS_Shape placedShape(const Json& placed);
TopoDS_Shape transformed(const TopoDS_Shape& shape, const Json& matrix);
TopoDS_Shape transformed(const TopoDS_Shape& shape, const Matrix4& matrix);
// The shape text of a list of PlacedShapes, as shapes.
std::vector<TopoDS_Shape> placedShapes(const Json& list);

// Numbers and vectors of the arguments.
double num(const Json& args, std::size_t i, double fallback);
gp_Pnt pnt(const Json& v);
gp_Vec vec(const Json& v);
Json toJson(const gp_Pnt& p);
Json toJson(const gp_Vec& v);
Json toJson(const gp_Dir& d);

// Sub-shapes by index in the shape's list of distinct sub-shapes of a kind.
TopTools_IndexedMapOfShape subShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind);
int countOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind);

// Merges co-surface faces and collinear edges; the input when that fails.
TopoDS_Shape unify(const TopoDS_Shape& shape);
// The only solid of the shape when it holds exactly one, otherwise the shape.
TopoDS_Shape singleSolid(const TopoDS_Shape& shape);
bool hasSolid(const TopoDS_Shape& shape);
std::vector<TopoDS_Shape> solidsOf(const TopoDS_Shape& shape);
TopoDS_Shape compoundOf(const std::vector<TopoDS_Shape>& shapes);
// Reverses a shape of negative signed volume.
TopoDS_Shape oriented(const TopoDS_Shape& shape);
bool isValid(const TopoDS_Shape& shape);
double volumeOf(const TopoDS_Shape& shape);
double areaOf(const TopoDS_Shape& shape);
gp_Pnt centroidOf(const TopoDS_Shape& shape);  // centre of mass of the faces (or volume)
// The exact bounding box (no tolerance gap, no mesh).
Bnd_Box boundsOf(const TopoDS_Shape& shape);
// Largest side of the bounding box, at least `floor`.
double sizeOf(const TopoDS_Shape& shape, double floor = 1e-9);

// Planar faces.
bool isPlanar(const TopoDS_Face& face);
// Area-weighted sum of the triangle normals of a relative tessellation, normalised.
gp_Dir faceNormal(const TopoDS_Face& face);

// Curves sent by the program (CurveSpec) as edges, and a wire through them.
TopoDS_Edge edgeFromSpec(const Json& spec);
std::vector<TopoDS_Edge> edgesFromSpecs(const Json& specs);
// Joins the edges into one wire; false when they do not form one connected wire.
bool makeWire(const std::vector<TopoDS_Edge>& edges, TopoDS_Wire& wire);
// Curves returned to the program.
Json specFromEdge(const TopoDS_Edge& edge, double size);
// An edge as a polyline (flat x, y, z list) with the end points on the exact ends.
std::vector<double> edgePolyline(const TopoDS_Edge& edge, double deflection);

// Runs `fn`, turning kernel exceptions into a refusal with `message`. Running out of memory
// is not the user's refusal: it passes through and restarts the worker.
template <typename Fn>
auto kernel(const char* message, Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const Refusal&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    throw Refusal(message);
  }
}

[[noreturn]] inline void refuse(const char* message) {
  throw Refusal(message);
}

}  // namespace tessaro::solid

namespace tessaro::solid {

// A face's triangles (after the shape was meshed), corners in face orientation.
struct Triangle {
  gp_Pnt a, b, c;
};
void meshShape(const TopoDS_Shape& shape, double linear, double angular, bool relative = false);
std::vector<Triangle> trianglesOf(const TopoDS_Face& face);

}  // namespace tessaro::solid
