// The Drawing: the one mutable object of the drawing model. It owns the entity records, the
// tables, the header, the draw order, the undo and redo stacks and the listeners. Everyone
// reads it freely; changes go through a Transaction handed to transact / amend /
// applyExternal, or wholesale through load and restoreState.
//
//   EntityPtr line = doc.transact("Línea", [&](Transaction& tx) {
//     return tx.add(Line{{0, 0}, {10, 0}});
//   });
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tessaro/core/change.h"
#include "tessaro/core/document_error.h"
#include "tessaro/core/entity.h"
#include "tessaro/core/tables.h"

namespace tessaro {

class Drawing;

// Common properties given to a new entity.
struct EntityProps {
  std::optional<Name> layer;
  std::optional<Color> color;
  std::optional<Name> linetype;
  std::optional<double> ltscale;
  std::optional<int> lineweight;
};

// The drawing's current properties (from the header).
struct CurrentProps {
  Name layer;
  Color color;
  Name linetype;
  double ltscale = 1;
  int lineweight = -1;
};

enum class DrawOrderMove : std::uint8_t { Front, Back, Above, Under };

// The reader's result handed to Drawing::load.
struct DrawingData {
  std::vector<EntityPtr> entities;
  std::vector<LayerPtr> layers;
  std::vector<LinetypePtr> linetypes;
  std::vector<BlockPtr> blocks;
  std::vector<TextStylePtr> textStyles;
  std::vector<DimStylePtr> dimStyles;
  std::optional<Header> header;  // absent = defaults
  std::optional<std::uint64_t> handleSeed;
};

// A whole drawing swapped in and out of the one Drawing object (document tabs).
class DrawingState {
 public:
  DrawingState();
  DrawingState(const DrawingState&);
  DrawingState(DrawingState&&) noexcept;
  DrawingState& operator=(const DrawingState&);
  DrawingState& operator=(DrawingState&&) noexcept;
  ~DrawingState();

 private:
  friend class Drawing;
  struct Data;
  std::unique_ptr<Data> d_;
};

// Passed to the callbacks of transact, amend and applyExternal. Every operation applies its
// change to the Drawing at once (later reads see it) and records it; an object changed
// twice keeps one change with the first `before`.
class Transaction {
 public:
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  Drawing& doc() const { return *doc_; }
  const std::vector<Change>& changes() const { return changes_; }

  // A new entity from type fields: the current properties, then `props`, then a new handle.
  template <class T>
  requires isEntityStruct<std::decay_t<T>> EntityPtr add(T&& data, const EntityProps& props = {}) {
    return addNew(Entity(std::forward<T>(data)), props);
  }
  // A new entity keeping the record's own common fields; it gets a new handle.
  EntityPtr add(Entity entity);
  // Replaces (or creates) the entity with the record's handle.
  EntityPtr put(Entity entity);
  EntityPtr put(EntityPtr entity);
  // Removes the entity if it exists.
  void remove(const Handle& handle);

  void setLayer(Layer layer);
  void renameLayer(std::string_view oldName, std::string_view newName);
  void removeLayer(std::string_view name);
  void setLinetype(Linetype linetype);
  void removeLinetype(std::string_view name);
  void setTextStyle(TextStyle style);
  void removeTextStyle(std::string_view name);
  // Also rewrites every DIMENSION and LEADER (in the drawing and in blocks) of that style.
  void setDimStyle(DimStyle style);
  // Also rewrites every INSERT of the block and every block containing one.
  void setBlock(Block block);
  void removeBlock(std::string_view name);

  // Records an order change when the key differs (absent = no key).
  void setDrawKey(const Handle& handle, std::optional<double> key);
  // Moves entities to the front, back, above or under `reference`; returns how many moved.
  int moveDrawOrder(const std::vector<Handle>& handles, DrawOrderMove where,
                    const std::vector<Handle>& reference = {});

  void setHeader(Header header);
  void setHeader(const std::function<void(Header&)>& change);  // on a copy of the current one

  // Sets `cannoscale` and rescales every model-space entity with another `anno`; returns
  // how many were rescaled.
  int setAnnotationScale(double scale);

 private:
  friend class Drawing;
  explicit Transaction(Drawing& doc, std::uint32_t serial) : doc_(&doc), serial_(serial) {}
  EntityPtr addNew(Entity entity, const EntityProps& props);
  EntityPtr finishAdd(Entity entity);
  void record(Change change);
  void recordEntity(const Handle& h, EntityPtr after);
  void putBlockRecord(BlockPtr block);

  Drawing* doc_;
  std::uint32_t serial_;
  std::vector<Change> changes_;
  std::unordered_map<std::string, std::size_t> otherIndex_;  // non-entity changes by object
};

using DocListener = std::function<void(const DocEvent&)>;
// Applied to every added or replaced entity (before = the replaced record or nullptr).
using HeightHook = std::function<EntityPtr(const EntityPtr& after, const EntityPtr& before)>;
// Evaluates a dynamic block for parameter values and a visibility state.
using DynamicHook =
    std::function<BlockPtr(const BlockPtr& block, const std::map<std::string, double>& values,
                           const std::optional<std::string>& state)>;
// Associativity upkeep: called inside transact with a copy of the changes; records its
// corrections in the same transaction.
using UpkeepHook = std::function<void(Transaction& tx, const std::vector<Change>& changes)>;
// Receives the message of an exception thrown by a listener.
using InternalErrorHandler = std::function<void(const std::string& message)>;

// Single-threaded: read and change it from the interface thread only.
class Drawing {
 public:
  static constexpr std::uint64_t kFirstHandle = 256;
  static constexpr std::size_t kUndoLimit = 10000;

  Drawing();
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  // ---- Entities
  EntityPtr entity(const Handle& handle) const;  // nullptr when none
  bool hasEntity(const Handle& handle) const { return entity(handle) != nullptr; }
  std::size_t entityCount() const;
  // In insertion order.
  std::vector<EntityPtr> entities() const;
  void forEachEntity(const std::function<void(const EntityPtr&)>& fn) const;

  // ---- Draw order
  double drawKey(const Handle& handle) const;  // infinity when none
  std::optional<double> drawKeyIfAny(const Handle& handle) const;
  std::vector<EntityPtr> entitiesInDrawOrder() const;
  // Ascending draw key; ties keep the input order.
  std::vector<Handle> sortByDrawOrder(std::vector<Handle> handles) const;
  double keyTop() const;

  // ---- Tables (names compare without case)
  LayerPtr layer(std::string_view name) const;
  std::vector<LayerPtr> layers() const;  // "0" first, then Spanish collation
  LinetypePtr linetype(std::string_view name) const;
  std::vector<LinetypePtr> linetypes() const;  // insertion order
  BlockPtr block(std::string_view name) const;
  std::vector<BlockPtr> blocks() const;  // Spanish collation
  TextStylePtr textStyle(std::string_view name) const;
  std::vector<TextStylePtr> textStyles() const;  // "Standard" first, then Spanish collation
  DimStylePtr dimStyle(std::string_view name) const;
  std::vector<DimStylePtr> dimStyles() const;  // Spanish collation
  DimStylePtr currentDimStyle() const;

  // Upper-cased names of the blocks inserted by drawing entities (nested to depth 16).
  std::set<std::string> blocksInUse() const;
  // Upper-cased layer name → number of drawing entities on it.
  std::unordered_map<std::string, std::size_t> layerUsage() const;
  // Handles of the DIMENSIONs that carry `assoc`.
  const std::set<Handle>& associated() const;

  const Header& header() const;
  const HeaderPtr& headerPtr() const;

  // ---- Resolution of effective properties
  // The layer record of an entity (nullptr when missing), looked up by its interned name.
  LayerPtr layerOf(const Entity& e) const;
  Color effectiveColor(const Entity& e) const;
  LinetypePtr effectiveLinetype(const Entity& e) const;
  int effectiveLineweight(const Entity& e) const;
  bool isVisible(const Entity& e) const;
  bool isEditable(const Entity& e) const;
  CurrentProps currentProps() const;

  // ---- Handles
  Handle newHandle();
  std::uint64_t nextHandleValue() const;

  // ---- Listeners: called synchronously, in subscription order. Returns the unsubscriber.
  std::function<void()> subscribe(DocListener listener);
  // Where exceptions thrown by listeners go (default: standard error). Each listener call
  // is isolated, so one failing listener never keeps the others from running.
  void setInternalErrorHandler(InternalErrorHandler handler);

  // ---- Transactions
  template <class F>
  auto transact(std::string_view label, F&& fn) {
    return call(Mode::Transact, label, std::forward<F>(fn));
  }
  template <class F>
  auto amend(std::string_view label, F&& fn) {
    return call(Mode::Amend, label, std::forward<F>(fn));
  }
  template <class F>
  auto applyExternal(F&& fn) {
    return call(Mode::External, {}, std::forward<F>(fn));
  }

  void beginGroup(std::string_view label);
  void endGroup();
  std::size_t groupDepth() const;

  UndoMark undoMark() const;
  bool joinUndoSince(const UndoMark& mark, std::string_view label);

  bool canUndo() const;
  bool canRedo() const;
  std::optional<std::string> undo();
  std::optional<std::string> redo();
  const std::vector<UndoEntry>& undoStack() const;
  const std::vector<UndoEntry>& redoStack() const;

  bool modified() const;
  void setModified(bool modified);

  // ---- Layer walk (upper-cased names shown; nullopt ends the walk)
  void setLayerWalk(const std::optional<std::vector<std::string>>& names);
  const std::optional<std::set<std::string>>& layerWalk() const;

  // ---- Edit space: nullopt = model space, else the paper-space layout being edited.
  const std::optional<std::string>& editSpace() const;
  void setEditSpace(std::optional<std::string> layout);

  // ---- Annotation
  bool annoActive() const;
  void setAnnoActive(bool on);
  // Any model-space entity carries `anno`.
  bool usesAnnotationScaling() const;

  // ---- Hooks
  void setHeightHook(HeightHook hook);
  const HeightHook& heightHook() const;
  void setDynamicHook(DynamicHook hook);
  const DynamicHook& dynamicHook() const;
  void setUpkeepHook(UpkeepHook hook);

  // ---- Whole drawings
  void load(const DrawingData& data);
  DrawingState saveState() const;
  void restoreState(const DrawingState& state);
  static DrawingState emptyState();

  // Apply changes without recording them.
  void applyChange(const Change& change);
  void applyChanges(std::span<const Change> changes);

 private:
  friend class Transaction;
  struct Impl;
  enum class Mode { Transact, Amend, External };

  template <class F>
  auto call(Mode mode, std::string_view label, F&& fn) {
    using R = std::invoke_result_t<F&, Transaction&>;
    if constexpr (std::is_void_v<R>) {
      run(mode, label, [&](Transaction& tx) { fn(tx); });
    } else {
      std::optional<R> result;
      run(mode, label, [&](Transaction& tx) { result.emplace(fn(tx)); });
      return std::move(*result);
    }
  }
  void run(Mode mode, std::string_view label, const std::function<void(Transaction&)>& fn);
  void emit(DocReason reason, std::span<const Change> changes);

  std::unique_ptr<Impl> d_;
};

}  // namespace tessaro
