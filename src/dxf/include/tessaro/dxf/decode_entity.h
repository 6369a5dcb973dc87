// Decoding of one DXF entity object into an entity record.
//
// The reader calls decodeDxfEntity for every object of the ENTITIES section and of block
// definitions. The result is an entity, an attribute for the pending insert, or a decision:
// the object is kept unchanged as a preserved (RAW) entity, dropped (counted under its type)
// or skipped silently.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/core/tables.h"
#include "tessaro/dxf/decode_pairs.h"

namespace tessaro {

// What the reader knows when it decodes an entity.
struct DxfDecodeContext {
  // Dimension styles read from TABLES, by upper-cased name.
  const std::map<std::string, DimStylePtr>* dimStyles = nullptr;
  // Block-record names by upper-cased handle.
  const std::unordered_map<std::string, std::string>* blockRecords = nullptr;
  // Image definition paths by upper-cased handle.
  const std::unordered_map<std::string, std::string>* imagePaths = nullptr;
  bool inBlock = false;     // inside a block definition
  bool paperSpace = false;  // the entity lies in paper space
};

enum class DxfDecodeKind {
  Entity,     // `entity` holds the record
  Attrib,     // `entity` holds an ATTRIB record for the pending insert
  Preserved,  // `entity` holds a RAW record, counted under `countKey`
  Dropped,    // counted under `countKey` in the unsupported objects
  Skipped,    // silently left out
  SeqEnd,     // closes the pending insert
};

struct DxfDecoded {
  DxfDecodeKind kind = DxfDecodeKind::Skipped;
  std::optional<Entity> entity;
  std::string countKey;
  bool pendingInsert = false;           // an INSERT with attributes following (66 = 1)
  std::optional<std::string> xdict;     // extension dictionary handle (INSERT, solids)
  std::optional<std::vector<std::string>> acis;  // decoded ACIS text lines of a solid
};

// Decodes `object`; a POLYLINE also consumes its VERTEX objects and SEQEND from `stream`.
DxfDecoded decodeDxfEntity(const DxfObject& object, DxfPairStream& stream,
                           const DxfDecodeContext& context);

// Builds the RAW record of an object (pairs as kept for writing back), or nothing when the
// object cannot be kept.
std::optional<RawPairs> dxfRawPairs(const DxfObject& object);

// The points of a hatch spline edge: the rational curve sampled at max(16, 8 × control
// points) + 1 even parameters, without the last; the control points without the last when
// the data is not a valid spline.
std::vector<Point2> hatchSplinePoints(int degree, const std::vector<double>& knots,
                                      const std::vector<Point2>& ctrl,
                                      const std::vector<double>& weights);

}  // namespace tessaro
