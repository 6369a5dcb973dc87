// What a release 2000 file will hold, decided and given handles before anything is written.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "encode/dimension_parts.h"
#include "encode/entity_encoder.h"
#include "tessaro/core/drawing.h"
#include "tessaro/dxf/writer.h"

namespace tessaro::dxfwrite {

// A list of entities that refers to the caller's list (alive while the file is written) or
// holds its own; large drawings are written without copying their list.
class EntityList {
 public:
  EntityList() = default;
  static EntityList refer(std::span<const EntityPtr> list) {
    EntityList l;
    l.view_ = list;
    return l;
  }
  static EntityList own(std::vector<EntityPtr> list) {
    EntityList l;
    l.owned_ = std::move(list);
    l.view_ = l.owned_;
    return l;
  }
  // Moving keeps the owned buffer where it is, so the view stays good; copies are not made.
  EntityList(EntityList&& o) noexcept : owned_(std::move(o.owned_)), view_(o.view_) {}
  EntityList& operator=(EntityList&& o) noexcept {
    owned_ = std::move(o.owned_);
    view_ = o.view_;
    return *this;
  }
  EntityList(const EntityList&) = delete;
  EntityList& operator=(const EntityList&) = delete;

  operator std::span<const EntityPtr>() const { return view_; }
  auto begin() const { return view_.begin(); }
  auto end() const { return view_.end(); }
  size_t size() const { return view_.size(); }
  bool empty() const { return view_.empty(); }
  const EntityPtr& operator[](size_t i) const { return view_[i]; }

 private:
  std::vector<EntityPtr> owned_;
  std::span<const EntityPtr> view_;
};

// The drawing being written, whatever it came from.
struct Source {
  EntityList entities;  // draw order
  std::vector<LayerPtr> layers;
  std::vector<LinetypePtr> linetypes;
  std::vector<BlockPtr> blocks;
  std::vector<TextStylePtr> textStyles;
  std::vector<DimStylePtr> dimStyles;
  Header header;
  std::uint64_t handleSeed = 256;
};

using dxfenc::BlockItem;
using dxfenc::SolidTriangle;

struct BlockPlan {
  std::string name;
  Point2 base;
  std::vector<BlockItem> items;
  int flags = 0;
  std::string xrefPath;
  std::string record, begin, end;
  std::optional<Handle> kept;  // the block record's handle from the file it was read from
  std::vector<std::string> itemHandles;
  bool paper = false;
};

struct LayoutPlan {
  std::string name;
  double w = 420, h = 297;
  std::string blockName;
  std::string record, begin, end, layout, viewport;
  std::vector<EntityPtr> entities;
};

// What one pass over the drawing's entities finds before anything is decided.
struct EntitySurvey {
  Bounds extents;           // 0, 0 to 420, 297 when nothing has extent
  std::uint64_t types = 0;  // one bit per EntityType present
  bool paperSpace = false;  // some entity (not a section plane) has a layout
  size_t poolHandles = 0;   // sub-object handles the entities take (poolHandlesOf)
  // The numeric handles of the model-space entities never go down in draw order, so the
  // draw order needs no sort table.
  bool modelInHandleOrder = true;
  // The positions of the entities that name styles or blocks (texts, attributes, dimensions,
  // leaders, multileaders, hatches, inserts), in draw order.
  std::vector<size_t> styled;

  bool has(EntityType t) const { return (types >> static_cast<unsigned>(t)) & 1; }
};

struct Plan {
  Source src;
  DxfWriteOptions options;
  unsigned threads = 1;  // for the entities and the extents
  EntitySurvey survey;   // of src.entities

  Bounds extents;
  std::vector<LayoutPlan> layouts;
  EntityList model;  // model-space entities in draw order
  std::vector<EntityPtr> sectionPlanes;
  std::map<const Entity*, int> viewportIds;
  std::vector<BlockPlan> blocks;     // definitions, 3D models, *U, arrows
  std::vector<BlockPlan> dimBlocks;  // *D{n}
  struct TablePlan {
    const Entity* entity = nullptr;
    BlockPlan block;  // *T{k}
    std::string dict, record;
  };
  std::vector<TablePlan> tables;
  std::map<const Entity*, std::string> dimBlockNames;
  std::map<const Entity*, std::string> insertBlockNames;  // dynamic inserts → *U{k}
  std::map<std::string, std::string> modelBlocks;         // block → its "$3D" block
  std::vector<TextStylePtr> textStyles;
  std::vector<DimStylePtr> dimStyles;
  std::string toleranceStyle;
  std::string headerDimStyle;
  bool needDot = false, needNone = false;
  bool hasMLeader = false, hasWipeout = false, hasImage = false;

  // Handles.
  std::map<std::string, std::string> symbolTables;  // table name → handle
  std::vector<std::string> viewHandles, ucsHandles;
  std::string root, groupDict, layoutDict, plotStyleDict, placeholder, modelLayout;
  std::string modelRecord, modelBegin, modelEnd;
  std::string sectionRecord, wipeoutDict, wipeoutVars;
  struct Group {
    std::string handle, name, description;
    bool selectable = true;
    std::vector<std::string> members;
  };
  std::vector<Group> groups;
  std::string sortDict, sortTable;
  std::vector<std::pair<std::string, std::string>> sortPairs;  // entity, assigned
  std::vector<std::string> vportHandles;
  std::string appAcad, appTsro, ltByBlock, ltByLayer;
  std::vector<std::pair<LinetypePtr, std::string>> linetypes;  // Continuous first
  std::vector<std::pair<LayerPtr, std::string>> layers;
  struct Record {
    std::string name, handle;
    std::vector<DxfPair> pairs;
  };
  std::vector<Record> records;
  std::vector<std::string> dimStyleHandles, textStyleHandles;
  std::string mleaderDict, mleaderStyle;
  dxfenc::HandlePool pool;
  std::string imageDict, imageVars;
  struct ImageDef {
    std::string name, path, handle;
    double w = 0, h = 0;
    std::vector<std::string> reactors;
  };
  std::vector<ImageDef> imageDefs;
  std::map<const Entity*, std::pair<std::string, std::string>> imageHandles;  // def, reactor
  std::string handSeed;

  std::map<std::string, std::string> blockRecordByName;  // upper-cased name → record
  // Whether an entity of the drawing has the handle (the set is built on first use, by one
  // thread when several ask at once).
  bool hasEntity(const Handle& h) const;

 private:
  mutable std::unordered_set<Handle> entityHandles_;
  mutable std::once_flag entityHandlesBuilt_;
};

Source sourceOf(const Drawing& doc);
Source sourceOf(const DrawingData& data);

// The union of the boxes of the entities (section planes left out), computed on up to
// `threads` threads; 0, 0 to 420, 297 when nothing has extent.
Bounds extentsOf(std::span<const EntityPtr> entities, unsigned threads);
// The extents and the rest of EntitySurvey in one pass; the sub-object handles are counted
// only when `handles` is set.
EntitySurvey surveyEntities(std::span<const EntityPtr> entities, unsigned threads, bool handles);

// Gives every object of the plan its handle, in the fixed order that makes the same drawing
// always give the same file. Records keep the handles they were read with (see
// HandleAllocator), so a file read back and written again keeps its bytes.
void allocateHandles(Plan& plan);

// Decides every object of the file and allocates the handles in their fixed order.
void preparePlan(Plan& plan);

// The relations (a JSON array) whose referenced entities all exist, each without its `dim`
// when that dimension does not exist.
nlohmann::json liveRelations(const nlohmann::json& relations,
                             const std::function<bool(const Handle&)>& exists);

// The program records of the root dictionary, in their order.
std::vector<Plan::Record> programRecords(const Plan& plan);

// The TSRO_BREP record of a solid (after the XRECORD head) and the TSRO_SECCIONES record.
void writeBrepRecord(DxfWriter& w, const dxfenc::SolidNote& solid);
void writeSectionsRecord(DxfWriter& w, const std::vector<EntityPtr>& planes);
// The TSRO_TABLA record of a TABLE (after the XRECORD head).
void writeTableRecord(DxfWriter& w, const Table& table);

std::string largeAcisWarning(size_t n);
std::string missingAcisWarning(size_t n);

void writeR2000(Plan& plan, DxfWriter& w);
void writeR12(const Source& src, DxfWriter& w, DxfR12Report* report, unsigned threads);

}  // namespace tessaro::dxfwrite
