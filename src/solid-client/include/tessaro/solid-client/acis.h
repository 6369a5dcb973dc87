// ACIS solid data of other programs: SAT text and SAB bytes read, converted to STEP for the
// solid engine, and faceted ACIS written from a solid's mesh so that other programs see it.
//
// The conversion itself is plain text work and runs here; turning the STEP text into
// engine shapes (and a shape into its mesh) takes the engine: see acisToBrep and
// brepToAcis.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessaro/base/task.h"
#include "tessaro/solid-protocol/records.h"

namespace tessaro {

class SolidEngine;

struct AcisToken {
  enum class Kind { Ptr, Num, Str, Bool, Vec, Open, Close };
  Kind k = Kind::Str;
  double num = 0;               // Num
  long ptr = -1;                // Ptr: record index, -1 none
  std::string str;              // Str
  bool flag = false;            // Bool
  std::array<double, 3> vec{};  // Vec
};

struct AcisRecord {
  std::string type;
  std::vector<AcisToken> tokens;
};

struct AcisData {
  int version = 0;
  std::vector<AcisRecord> records;
};

// The data cannot be converted; the message is a Spanish sentence for the reader's warnings.
class AcisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The solid's mesh cannot become a closed faceted body.
class AcisMeshError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool isSab(const std::string& bytes);
// The SAT lines of an entity (already decoded from the DXF character transformation).
AcisData parseSat(const std::vector<std::string>& lines);
AcisData parseSab(const std::string& bytes);

struct AcisStep {
  std::string step;
  std::string kind;  // "solid" or "sheet"
  int parts = 0;
};
// STEP AP214 text of the body; `name` is the DXF type ("3DSOLID", "REGION", "BODY").
AcisStep acisToStep(const AcisData& data, const std::string& name);

struct AcisFingerprint {
  int faces = 0;
  std::array<double, 3> min{}, max{};
};
AcisFingerprint fingerprint(const AcisData& data);
bool fingerprintsMatch(const AcisFingerprint& a, const AcisFingerprint& b);

struct FacetedAcisOptions {
  Matrix4 m;
  bool sheet = false;  // a region: free boundary edges allowed, faces double-sided
  std::string product = "Tessaro";
  std::string date;  // e.g. "Tue Mar 04 14:05:09 2025"; empty: now (UTC)
};
// SAT lines (version 700) of the mesh as planar faces with straight edges.
std::vector<std::string> facetedAcis(const FacetedMesh& mesh, const FacetedAcisOptions& options);

// For the DXF reader and writer, through the engine:
// the ACIS lines of a 3DSOLID, REGION or BODY entity as engine shapes (each moved so that
// its box minimum is at the origin; `origin` says where it was). Fails with AcisError when
// the data cannot be converted, with EngineError when the engine cannot import it.
Completion<std::vector<ImportedBody>> acisToBrep(SolidEngine& engine,
                                                 const std::vector<std::string>& lines,
                                                 const std::string& dxfType);
// The SAT lines of a shape (faceted with the relative deflection, then placed and written as
// `options` say), for writing it as ACIS; AcisMeshError when the mesh is not closed.
Completion<std::vector<std::string>> brepToAcis(SolidEngine& engine, const std::string& brep,
                                                const FacetedAcisOptions& options = {},
                                                double relativeDeflection = 0.004);

}  // namespace tessaro
