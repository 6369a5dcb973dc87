// Change: one recorded change of the drawing, with the values before and after it. The
// single record that drives undo, redo, view updates and the follow-up updaters.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/core/handle.h"
#include "tessaro/core/name.h"
#include "tessaro/core/tables.h"

namespace tessaro {

enum class ChangeKind : std::uint8_t {
  Entity,     // handle; Entity records
  Layer,      // key = upper-cased name; Layer records
  Linetype,   // key; Linetype records
  Block,      // key; Block records
  TextStyle,  // key; TextStyle records
  DimStyle,   // key; DimStyle records
  Order,      // handle; draw keys
  Header,     // Header records
};

// Before absent = the object did not exist (added); after absent = removed. An object
// added and removed in one transaction leaves a change with neither.
class Change {
 public:
  static Change entity(Handle h, EntityPtr before, EntityPtr after);
  static Change layer(Name key, LayerPtr before, LayerPtr after);
  static Change linetype(Name key, LinetypePtr before, LinetypePtr after);
  static Change block(Name key, BlockPtr before, BlockPtr after);
  static Change textStyle(Name key, TextStylePtr before, TextStylePtr after);
  static Change dimStyle(Name key, DimStylePtr before, DimStylePtr after);
  static Change order(Handle h, std::optional<double> before, std::optional<double> after);
  static Change header(HeaderPtr before, HeaderPtr after);

  Change(const Change& o);
  Change(Change&& o) noexcept;
  Change& operator=(const Change& o);
  Change& operator=(Change&& o) noexcept;
  ~Change();

  ChangeKind kind() const { return kind_; }
  bool isTableKind() const { return kind_ >= ChangeKind::Layer && kind_ <= ChangeKind::DimStyle; }
  // Entity and Order changes.
  const Handle& handle() const;
  // Table changes: the upper-cased name.
  Name key() const;

  bool hasBefore() const { return before_ != nullptr; }
  bool hasAfter() const { return after_ != nullptr; }

  // The records of a change of the matching kind (R = Entity, Layer, Linetype, Block,
  // TextStyle, DimStyle or Header); nullptr when absent.
  template <class R>
  std::shared_ptr<const R> before() const {
    return std::static_pointer_cast<const R>(before_);
  }
  template <class R>
  std::shared_ptr<const R> after() const {
    return std::static_pointer_cast<const R>(after_);
  }
  // Without touching reference counts.
  template <class R>
  const R* beforeRaw() const {
    return static_cast<const R*>(before_.get());
  }
  template <class R>
  const R* afterRaw() const {
    return static_cast<const R*>(after_.get());
  }
  EntityPtr entityBefore() const { return before<Entity>(); }
  EntityPtr entityAfter() const { return after<Entity>(); }
  // Order changes: the draw keys.
  std::optional<double> keyBefore() const;
  std::optional<double> keyAfter() const;

  // The same change the other way round.
  Change inverse() const;
  // Keeps this change's before and takes `later`'s after (same object).
  void mergeLater(const Change& later);

  // Same kind and object.
  bool sameObject(const Change& o) const;

 private:
  Change() : none_(0) {}
  void destroyId();
  void copyId(const Change& o);

  ChangeKind kind_ = ChangeKind::Entity;
  // Handle for Entity and Order changes, Name for table changes, unused for Header.
  union {
    Handle handle_;
    Name key_;
    char none_;
  };
  std::shared_ptr<const void> before_;
  std::shared_ptr<const void> after_;
};

// The inverse of a change list: reversed, each change inverted.
std::vector<Change> inverseChanges(std::span<const Change> changes);

enum class DocReason : std::uint8_t { Edit, Undo, Redo, Load };
std::string_view docReasonName(DocReason r);  // "edit", "undo", "redo", "load"

// Emitted synchronously to the Drawing's listeners after every transaction, undo, redo and
// load; `changes` are the changes just applied, in application order (empty for load).
// The span is valid during the listener call only: copy what must be kept.
struct DocEvent {
  DocReason reason = DocReason::Edit;
  std::span<const Change> changes;
};

using ChangeList = std::vector<Change>;
using ChangeListPtr = std::shared_ptr<const ChangeList>;

// One undo step: its changes, in order, as the lists of the transactions folded into it.
struct UndoEntry {
  std::string label;
  std::vector<ChangeListPtr> parts;
  std::uint64_t id = 0;  // identity, for undo marks

  std::size_t changeCount() const;
  // All changes in order.
  ChangeList changes() const;
};

struct UndoMark {
  std::size_t depth = 0;
  std::optional<std::uint64_t> top;  // id of the top entry when the mark was taken
};

}  // namespace tessaro
