// The state of one reading pass, shared by the section readers.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tessaro/dxf/decode_entity.h"
#include "tessaro/dxf/decode_pairs.h"
#include "tessaro/dxf/reader.h"
#include "read/handle_set.h"

namespace tessaro::dxfread {

// A block definition as read, before resolution.
struct BlockDef {
  std::string name;
  Point2 base;
  std::vector<Entity> entities;
  std::optional<BlockXref> xref;
  std::optional<Handle> record;  // the block record's handle
  std::map<std::string, int> unsupported, preserved;
};

// A solid noted for resolution: where its record stands and what it carries.
struct NotedSolid {
  int block = -1;      // -1: the drawing's entity list
  size_t index = 0;    // position in that list
  std::string dxfType;
  std::optional<std::string> xdict;
  std::vector<std::string> acis;
  bool pairsKept = true;
};

// An owned copy of an object's pairs (views into the text).
using PairList = std::vector<DxfPairRef>;

struct LayoutInfo {
  std::string name;
  std::string record;  // block-record handle, upper-cased
  int tab = 0;
  double w = 0, h = 0;
  std::string media;
};

struct SortTable {
  std::string owner;  // block-record handle
  std::vector<std::pair<std::string, std::uint64_t>> keys;  // entity handle → sort key
};

struct State {
  explicit State(std::string_view text) : stream(text), text(text) {}

  DxfPairStream stream;
  std::string_view text;
  DxfObject obj;
  DxfReadResult r;
  bool eof = false;  // (0, "EOF") seen

  // Tables.
  std::map<std::string, DimStylePtr> dimStyles;  // upper-cased name
  std::unordered_map<std::string, std::string> blockRecords;  // handle → name
  std::unordered_map<std::string, std::string> styleNames;    // handle → name
  std::unordered_map<std::string, std::string> imagePaths;    // IMAGEDEF handle → path
  std::vector<nlohmann::json> viewports;

  // Entities of the drawing.
  std::vector<EntityPtr> entities;
  std::vector<std::pair<size_t, std::string>> paperOwners;  // entity index → owner record
  std::vector<Entity> setAside;
  std::vector<std::optional<std::string>> setAsideOwners;
  std::vector<int> setAsideSolid;  // index into `solids` or -1
  HandleSet usedHandles;
  std::uint64_t highestHandle = 0;
  std::uint64_t highestRecord = 0;  // of the table records that keep their handles
  std::uint64_t handSeed = 0;

  // Blocks.
  std::vector<BlockDef> blocks;

  // The pending insert and its attributes.
  std::optional<Entity> pending;
  std::optional<std::string> pendingXdict;
  std::optional<std::string> pendingOwner;
  int pendingBlock = -1;
  std::vector<Entity> pendingAttribs;

  // Solids and insert extension dictionaries.
  std::vector<NotedSolid> solids;
  std::unordered_map<Handle, std::string> insertXdicts;  // insert handle → dictionary
  std::unordered_map<std::string, std::string> acds;     // entity handle → SAB bytes

  // OBJECTS.
  bool rootSeen = false;
  std::map<std::string, std::string> rootEntries;  // name → handle
  std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> dicts;
  std::unordered_map<std::string, PairList> xrecords;
  std::unordered_map<std::string, PairList> filters;
  std::unordered_map<std::string, PairList> groupObjects;
  std::vector<LayoutInfo> layouts;
  std::vector<SortTable> sortTables;
  std::optional<int> imageFrame;

  DxfDecodeContext context(bool inBlock, bool paper) const {
    DxfDecodeContext c;
    c.dimStyles = &dimStyles;
    c.blockRecords = &blockRecords;
    c.imagePaths = &imagePaths;
    c.inBlock = inBlock;
    c.paperSpace = paper;
    return c;
  }
  bool keepsExtensionData() const { return !solids.empty() || !insertXdicts.empty(); }
};

// Section readers.
void readHeader(State& st);
void readTables(State& st);
void readObjects(State& st);
void readAcdsData(State& st);
void prescanImages(State& st);

// Post-processing steps.
void resolveSolids(State& st);
void applyInsertExtensionData(State& st);
void applySortTables(State& st);
void resolveLayouts(State& st);
void interpretRecords(State& st);
void collectGroups(State& st);

std::string upperAscii(std::string_view s);
std::string_view trimView(std::string_view s);
std::uint64_t hexNumber(std::string_view s);  // 0 when not hexadecimal
// The handle of a table record under `code`, when it is an ordinary handle other than 0.
std::optional<Handle> recordHandle(DxfPairs ps, int code);
// recordHandle, also noted as the highest record handle when it is.
std::optional<Handle> keptHandle(State& st, DxfPairs ps, int code);

}  // namespace tessaro::dxfread
