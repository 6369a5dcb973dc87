// The Drawing's storage, shared by drawing.cpp and transaction.cpp.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/core/text_case.h"

namespace tessaro {

// Entities and draw keys by handle. One slot per handle: the record (null once removed),
// its draw key (NaN = none; a removed entity keeps its key) and the position of its change
// in the open transaction. Slots sit in insertion order; a handle added again after its
// removal moves to the end, as a map would. An open-addressing index finds slots by handle.
class EntityStore {
 public:
  struct Slot {
    Handle handle;
    EntityPtr entity;
    double key = std::numeric_limits<double>::quiet_NaN();
    std::uint32_t txSerial = 0;
    std::uint32_t txIndex = 0;
    bool dead() const { return handle.empty(); }
    bool hasKey() const { return !std::isnan(key); }
  };

  const Slot* find(const Handle& h) const {
    const std::uint32_t i = lookup(h);
    return i == kNone ? nullptr : &slots_[i];
  }
  Slot* find(const Handle& h) {
    const std::uint32_t i = lookup(h);
    return i == kNone ? nullptr : &slots_[i];
  }
  // The slot of h, made when missing. A slot that has no record yet moves to the end.
  Slot& slotForRecord(const Handle& h);
  Slot& slotForKey(const Handle& h);

  // Stores or removes the record (draw keys are left to the caller).
  void setEntity(Slot& s, EntityPtr e) {
    if (s.entity && !e) --live_;
    if (!s.entity && e) {
      ++live_;
      const auto i = static_cast<std::int64_t>(&s - slots_.data());
      if (i > lastRecord_) lastRecord_ = i;
    }
    s.entity = std::move(e);
  }

  std::size_t liveCount() const { return live_; }
  const std::vector<Slot>& slots() const { return slots_; }
  std::vector<Slot>& slots() { return slots_; }

  // Drops dead slots and slots with neither record nor key (between transactions only).
  void compact();
  bool wantsCompaction() const { return dead_ > 1024 && dead_ * 2 > slots_.size(); }
  void clear();

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  static constexpr std::uint32_t kEmpty = 0;  // index cells hold slot + 1
  static std::uint8_t tagOf(std::size_t hash) {
    return static_cast<std::uint8_t>(Handle::mix(hash) >> 56);
  }
  std::uint32_t lookup(const Handle& h) const;
  void insertIndex(const Handle& h, std::uint32_t slot);
  void rebuildIndex(std::size_t capacity);

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> index_;  // power-of-two size
  std::vector<std::uint8_t> tags_;    // top hash bits of each used cell, to skip most slots
  std::size_t used_ = 0;              // index cells in use
  std::size_t live_ = 0;
  std::size_t dead_ = 0;
  // Every numeric handle with a slot is at most this (lets new handles skip the lookup).
  std::uint64_t maxNumber_ = 0;
  bool anyNumber_ = false;
  // No slot after this one holds a record (-1: none does).
  std::int64_t lastRecord_ = -1;
};

// A table keyed by upper-cased name, in insertion order.
template <class T>
class NamedTable {
 public:
  using Ptr = std::shared_ptr<const T>;
  Ptr get(const std::string& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : items_[it->second].second;
  }
  void set(const std::string& key, Ptr value) {
    auto it = index_.find(key);
    if (!value) {
      if (it == index_.end()) return;
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(it->second));
      reindex();
      return;
    }
    if (it != index_.end()) {
      items_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(key, items_.size());
    items_.emplace_back(key, std::move(value));
  }
  void clear() {
    items_.clear();
    index_.clear();
  }
  const std::vector<std::pair<std::string, Ptr>>& items() const { return items_; }
  std::vector<Ptr> values() const {
    std::vector<Ptr> v;
    v.reserve(items_.size());
    for (const auto& [k, p] : items_) v.push_back(p);
    return v;
  }

 private:
  void reindex() {
    index_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].first, i);
  }
  std::vector<std::pair<std::string, Ptr>> items_;
  std::unordered_map<std::string, std::size_t> index_;
};

struct Listener {
  DocListener fn;
  bool active = true;
};

struct OpenGroup {
  std::string label;
  std::vector<ChangeListPtr> parts;
};

// Everything a saved state holds.
struct DrawingContent {
  EntityStore store;
  NamedTable<Layer> layers;
  NamedTable<Linetype> linetypes;
  NamedTable<Block> blocks;
  NamedTable<TextStyle> textStyles;
  NamedTable<DimStyle> dimStyles;
  std::set<Handle> associated;
  double keyTop = 0;
  HeaderPtr header;
  std::uint64_t handleSeed = Drawing::kFirstHandle;
  std::vector<UndoEntry> undo;
  std::vector<UndoEntry> redo;
  bool modified = false;
};

struct Drawing::Impl {
  DrawingContent c;
  // Shared with the unsubscribers, which may outlive the Drawing.
  std::shared_ptr<std::vector<std::shared_ptr<Listener>>> listeners =
      std::make_shared<std::vector<std::shared_ptr<Listener>>>();
  std::optional<OpenGroup> group;
  std::size_t groupDepth = 0;
  std::optional<std::set<std::string>> walk;
  std::optional<std::string> editSpace;
  HeightHook heightHook;
  DynamicHook dynamicHook;
  UpkeepHook upkeepHook;
  InternalErrorHandler internalError;
  bool annoActive = false;
  // Lookups by the interned names records carry (the view resolves every entity's layer
  // each frame). Emptied whenever the tables they read change.
  struct NameCaches {
    std::unordered_map<Name, LayerPtr> layer;
    std::unordered_map<Name, LinetypePtr> byLayerLinetype;  // entity layer → its linetype
    std::unordered_map<Name, LinetypePtr> linetype;
    std::unordered_map<Name, bool> walked;
    void clear() {
      layer.clear();
      byLayerLinetype.clear();
      linetype.clear();
      walked.clear();
    }
  } caches;
  // currentProps() of the header at `propsHeader`, so adds do not intern names each time.
  HeaderPtr propsHeader;
  CurrentProps props;
  std::uint32_t txSerial = 0;
  std::uint64_t entrySerial = 0;
};

struct DrawingState::Data {
  DrawingContent c;
};

// A new drawing's content: layer "0", the built-in linetypes, "Standard", "ISO-25".
DrawingContent freshContent();

}  // namespace tessaro
