// The operations of the solid engine, one typed list for the program and the worker.
//
// A request names its operation by the wire name of its SolidMethod; the client only sends
// SolidMethods and the worker runs one operation per SolidMethod, so the two sides cannot
// disagree on a name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaro {

enum class SolidMethod : std::uint8_t {
  Primitive,
  Region,
  Planar,
  Extrude,
  Until,
  Revolve,
  Sweep,
  Boolean,
  Fillet,
  Chamfer,
  FilletVariable,
  ChamferAngle,
  EdgeChain,
  EdgeLoops,
  FaceAt,
  Contact,
  PressPull,
  Shell,
  Taper,
  DeleteFaces,
  OffsetFaces,
  MoveFaces,
  Separate,
  Clean,
  Check,
  Edges,
  OffsetFace,
  FaceDistance,
  Imprint,
  AreaAt,
  View,
  Faceted,
  Loft,
  Project,
  Slice,
  Section,
  MassProps,
  ExportStep,
  ImportStep,
  Version,
};

inline constexpr std::size_t kSolidMethodCount = std::size_t(SolidMethod::Version) + 1;

struct SolidMethodName {
  SolidMethod method;
  std::string_view name;
};

// The wire names, one per method in the order of the enumerators.
inline constexpr std::array<SolidMethodName, kSolidMethodCount> kSolidMethodNames = {{
    {SolidMethod::Primitive, "primitive"},
    {SolidMethod::Region, "region"},
    {SolidMethod::Planar, "planar"},
    {SolidMethod::Extrude, "extrude"},
    {SolidMethod::Until, "until"},
    {SolidMethod::Revolve, "revolve"},
    {SolidMethod::Sweep, "sweep"},
    {SolidMethod::Boolean, "boolean"},
    {SolidMethod::Fillet, "fillet"},
    {SolidMethod::Chamfer, "chamfer"},
    {SolidMethod::FilletVariable, "filletVariable"},
    {SolidMethod::ChamferAngle, "chamferAngle"},
    {SolidMethod::EdgeChain, "edgeChain"},
    {SolidMethod::EdgeLoops, "edgeLoops"},
    {SolidMethod::FaceAt, "faceAt"},
    {SolidMethod::Contact, "contact"},
    {SolidMethod::PressPull, "pressPull"},
    {SolidMethod::Shell, "shell"},
    {SolidMethod::Taper, "taper"},
    {SolidMethod::DeleteFaces, "deleteFaces"},
    {SolidMethod::OffsetFaces, "offsetFaces"},
    {SolidMethod::MoveFaces, "moveFaces"},
    {SolidMethod::Separate, "separate"},
    {SolidMethod::Clean, "clean"},
    {SolidMethod::Check, "check"},
    {SolidMethod::Edges, "edges"},
    {SolidMethod::OffsetFace, "offsetFace"},
    {SolidMethod::FaceDistance, "faceDistance"},
    {SolidMethod::Imprint, "imprint"},
    {SolidMethod::AreaAt, "areaAt"},
    {SolidMethod::View, "view"},
    {SolidMethod::Faceted, "faceted"},
    {SolidMethod::Loft, "loft"},
    {SolidMethod::Project, "project"},
    {SolidMethod::Slice, "slice"},
    {SolidMethod::Section, "section"},
    {SolidMethod::MassProps, "massProps"},
    {SolidMethod::ExportStep, "exportStep"},
    {SolidMethod::ImportStep, "importStep"},
    {SolidMethod::Version, "version"},
}};

// Each row is at its enumerator's place, and no two methods share a name.
static_assert([] {
  for (std::size_t i = 0; i < kSolidMethodCount; ++i) {
    if (kSolidMethodNames[i].method != SolidMethod(i) || kSolidMethodNames[i].name.empty())
      return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kSolidMethodNames[i].name == kSolidMethodNames[j].name) return false;
  }
  return true;
}());

constexpr std::string_view methodName(SolidMethod m) {
  return kSolidMethodNames[std::size_t(m)].name;
}

// The method of a wire name; nothing for a name no method has.
constexpr std::optional<SolidMethod> methodNamed(std::string_view name) {
  for (const SolidMethodName& row : kSolidMethodNames)
    if (row.name == name) return row.method;
  return std::nullopt;
}

}  // namespace tessaro
