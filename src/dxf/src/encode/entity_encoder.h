// Writing one entity record as DXF objects, for release 2000 and release 12.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/core/tables.h"
#include "tessaro/dxf/group_writer.h"

namespace tessaro::dxfenc {

enum class Variant { R2000, R12 };

// Fresh handles for the sub-objects of entities, from a range counted before writing.
class HandlePool {
 public:
  HandlePool() = default;
  HandlePool(unsigned long long first, unsigned long long count)
      : next_(first), end_(first + count) {}
  // The next handle of the pool; past the counted range handles keep counting upwards, so
  // a miscount can never reuse a handle.
  std::string take();
  // Continues from `next` (the handles before it were taken elsewhere).
  void skipTo(unsigned long long next) { next_ = std::max(next_, next); }
  unsigned long long next() const { return next_; }
  unsigned long long end() const { return end_; }

 private:
  unsigned long long next_ = 0;
  unsigned long long end_ = 0;
};

// The sub-object handles the pool keeps for an entity (ATTRIB, VERTEX, SEQEND, extra mesh
// chunks, extension dictionaries and their records).
size_t poolHandlesOf(const Entity& e);
// The sub-object handles the entity takes from the pool while it is written: as many, except
// that a preserved entity without pairs or without children, an insert whose clip has fewer
// than two points and attributes that are not ATTRIBs take none.
size_t poolHandlesTaken(const Entity& e);

// Objects the OBJECTS section must write for an entity, noted while it is encoded.
struct SolidNote {
  std::string entity, dict, record;
  const SolidBody* body = nullptr;
  int faces = -1;       // of the written ACIS; -1 when none was written
  Point3 min{}, max{};  // of the ACIS points
};
struct ClipNote {
  std::string entity, dict, filterDict, filter;
  const Insert* insert = nullptr;
};

// Counts of what release 12 output had to drop or change.
struct R12Counts {
  int xlines = 0;       // construction lines and rays
  int ellipses = 0;     // written as polylines
  int unsupported = 0;  // preserved objects with no R12 form
  int solids = 0;       // 3D solids and regions
};

struct EncodeContext {
  DxfWriter* w = nullptr;
  Variant variant = Variant::R2000;
  std::string owner;  // block record handle
  HandlePool* pool = nullptr;
  bool inBlock = false;  // entities of block definitions lose their annotation links

  // Handles of the objects the file defines, looked up by the encoder.
  std::function<std::string(std::string_view style)> textStyleHandle;
  std::string mleaderStyleHandle = "0";
  std::string byLayerLinetypeHandle = "0";
  std::function<std::string(std::string_view arrow)> arrowBlockRecord;  // "dot", "none"
  std::function<std::string(const Entity&)> imageDefHandle;
  std::function<std::string(const Entity&)> imageReactorHandle;
  std::function<std::string(const Entity&)> dimensionBlockName;
  std::function<std::string(const Entity&)> insertBlockName;  // dynamic inserts: *U{k}
  std::function<int(const Entity&)> viewportId;
  // A TABLE is written as an insert of its table block, with an extension dictionary:
  // {block name, dictionary handle}; empty when the table has none.
  std::function<std::pair<std::string, std::string>(const Entity&)> tableBlock;
  std::string toleranceStyle = "Standard";
  std::function<bool(const Handle&)> handleExists;  // LEADER annotation links
  // The SAT lines of a solid's faceted ACIS form, or nothing.
  std::function<std::optional<std::vector<std::string>>(const SolidBody&)> solidAcis;

  // Noted while writing.
  std::vector<SolidNote> solids;
  std::vector<ClipNote> clips;
  size_t largeAcis = 0;    // solids with more than 5,000,000 characters of ACIS text
  size_t missingAcis = 0;  // solids written without ACIS
  R12Counts r12;
};

// Writes `e` with the handle `handle` (entities of block definitions get fresh ones).
void encodeEntity(EncodeContext& ctx, const Entity& e, const std::string& handle);

// The SOLID of an arrowhead: three corners, the fourth equal to the third.
void writeSolidPart(EncodeContext& ctx, const std::string& handle, std::string_view layer,
                    Color color, Point2 a, Point2 b, Point2 c, double elevation,
                    const std::optional<Ocs>& ocs);

}  // namespace tessaro::dxfenc
