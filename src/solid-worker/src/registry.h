// The operation of each method.
#pragma once

#include "tessaro/solid-protocol/methods.h"
#include "tessaro/solid-worker/operations.h"

namespace tessaro::solid {

// The operation of method M. The families of operations (primitives.cpp, profiles.cpp, …)
// define the specialisations of their methods; the dispatch table takes one for every
// method, so a method without an operation fails to build.
template <SolidMethod M>
Json operation(const Json& args);

// Declared here, before any use, for every method.
template <>
Json operation<SolidMethod::Primitive>(const Json& args);
// The language requires a specialisation to be declared before the first use that would
// instantiate it, so these lines must stay ahead of any table that takes the functions' addresses.
// Each is an ordinary, non-inline function: it needs exactly one definition, in one .cpp file, and
// a declaration whose definition is lacking shows up at link time once something refers to it.
template <>
Json operation<SolidMethod::Region>(const Json& args);
template <>
Json operation<SolidMethod::Planar>(const Json& args);
template <>
Json operation<SolidMethod::Extrude>(const Json& args);
template <>
Json operation<SolidMethod::Until>(const Json& args);
template <>
Json operation<SolidMethod::Revolve>(const Json& args);
template <>
Json operation<SolidMethod::Sweep>(const Json& args);
template <>
Json operation<SolidMethod::Boolean>(const Json& args);
template <>
Json operation<SolidMethod::Fillet>(const Json& args);
template <>
Json operation<SolidMethod::Chamfer>(const Json& args);
template <>
Json operation<SolidMethod::FilletVariable>(const Json& args);
template <>
Json operation<SolidMethod::ChamferAngle>(const Json& args);
template <>
Json operation<SolidMethod::EdgeChain>(const Json& args);
template <>
Json operation<SolidMethod::EdgeLoops>(const Json& args);
template <>
Json operation<SolidMethod::FaceAt>(const Json& args);
template <>
Json operation<SolidMethod::Contact>(const Json& args);
template <>
Json operation<SolidMethod::PressPull>(const Json& args);
template <>
Json operation<SolidMethod::Shell>(const Json& args);
template <>
Json operation<SolidMethod::Taper>(const Json& args);
template <>
Json operation<SolidMethod::DeleteFaces>(const Json& args);
template <>
Json operation<SolidMethod::OffsetFaces>(const Json& args);
template <>
Json operation<SolidMethod::MoveFaces>(const Json& args);
template <>
Json operation<SolidMethod::Separate>(const Json& args);
template <>
Json operation<SolidMethod::Clean>(const Json& args);
template <>
Json operation<SolidMethod::Check>(const Json& args);
template <>
Json operation<SolidMethod::Edges>(const Json& args);
template <>
Json operation<SolidMethod::OffsetFace>(const Json& args);
template <>
Json operation<SolidMethod::FaceDistance>(const Json& args);
template <>
Json operation<SolidMethod::Imprint>(const Json& args);
template <>
Json operation<SolidMethod::AreaAt>(const Json& args);
template <>
Json operation<SolidMethod::View>(const Json& args);
template <>
Json operation<SolidMethod::Faceted>(const Json& args);
template <>
Json operation<SolidMethod::Loft>(const Json& args);
// Takes a list of placed shapes, a view with "dir" and "xAxis", and optionally an object whose
// "sources" flag asks for the index of the item behind each curve. Returns a flat array of 2D
// curves.
template <>
Json operation<SolidMethod::Project>(const Json& args);
// Takes the text of one shape and a plane given as "origin" and "normal". Returns "front" and
// "back", where null marks a side that holds no solid.
template <>
Json operation<SolidMethod::Slice>(const Json& args);
// Takes a list of placed shapes and a plane. Returns one array of faces per item, in input order.
template <>
Json operation<SolidMethod::Section>(const Json& args);
template <>
Json operation<SolidMethod::MassProps>(const Json& args);
template <>
Json operation<SolidMethod::ExportStep>(const Json& args);
template <>
Json operation<SolidMethod::ImportStep>(const Json& args);
template <>
Json operation<SolidMethod::Version>(const Json& args);

}  // namespace tessaro::solid
