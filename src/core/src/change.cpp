/*
 * Implements a record of one edit: what changed, plus shared before and after pointers. The
 * identity lives in overlapping storage, and kind_ decides whether a Handle, a Name or just none_
 * is alive there, so factories, copies, moves and the destructor manage that member by hand. Undo
 * relies on inverse() and inverseChanges() swapping the two sides, and UndoEntry flattens its
 * parts into one list in the order they were made.
 */
#include "tessaro/core/change.h"

#include <new>

namespace tessaro {

namespace {
bool usesHandle(ChangeKind k) {
  return k == ChangeKind::Entity || k == ChangeKind::Order;
}
// A range test, so Layer to DimStyle must stay contiguous in ChangeKind; a kind inserted between
// them would be treated as holding a Name.
bool usesKey(ChangeKind k) {
  return k >= ChangeKind::Layer && k <= ChangeKind::DimStyle;
}

// Boxes the draw key to fit the type-erased before_ and after_ pointers; null stands for no key.
std::shared_ptr<const void> drawKeyValue(std::optional<double> k) {
  if (!k) return nullptr;
  return std::make_shared<const double>(*k);
}
}  // namespace

// Must run while kind_ still describes the live member, which is why both assignments call it
// before overwriting kind_.
void Change::destroyId() {
  if (usesHandle(kind_))
    handle_.~Handle();
  else if (usesKey(kind_))
    key_.~Name();
}

void Change::copyId(const Change& o) {
  if (usesHandle(o.kind_))
    new (&handle_) Handle(o.handle_);
  else if (usesKey(o.kind_))
    new (&key_) Name(o.key_);
  else
    none_ = 0;
}

Change::Change(const Change& o) : kind_(o.kind_), before_(o.before_), after_(o.after_) {
  copyId(o);
}

Change::Change(Change&& o) noexcept
    : kind_(o.kind_), before_(std::move(o.before_)), after_(std::move(o.after_)) {
  // The source keeps its kind_ and a moved-from but still constructed Handle, so its own
  // destructor stays valid.
  if (usesHandle(kind_))
    new (&handle_) Handle(std::move(o.handle_));
  else if (usesKey(kind_))
    new (&key_) Name(o.key_);
  else
    none_ = 0;
}

Change& Change::operator=(const Change& o) {
  // Without this check destroyId() would end the very identity that copyId() reads next.
  if (this == &o) return *this;
  destroyId();
  kind_ = o.kind_;
  copyId(o);
  before_ = o.before_;
  after_ = o.after_;
  return *this;
}

Change& Change::operator=(Change&& o) noexcept {
  if (this == &o) return *this;
  destroyId();
  kind_ = o.kind_;
  if (usesHandle(kind_))
    new (&handle_) Handle(std::move(o.handle_));
  else if (usesKey(kind_))
    new (&key_) Name(o.key_);
  else
    none_ = 0;
  before_ = std::move(o.before_);
  after_ = std::move(o.after_);
  return *this;
}

Change::~Change() {
  destroyId();
}

Change Change::entity(Handle h, EntityPtr before, EntityPtr after) {
  Change c;
  c.kind_ = ChangeKind::Entity;
  new (&c.handle_) Handle(std::move(h));
  c.before_ = std::move(before);
  c.after_ = std::move(after);
  return c;
}

#define TESSARO_TABLE_CHANGE(fn, Kind, Ptr)            \
  Change Change::fn(Name key, Ptr before, Ptr after) { \
    Change c;                                          \
    c.kind_ = ChangeKind::Kind;                        \
    new (&c.key_) Name(key);                           \
    c.before_ = std::move(before);                     \
    c.after_ = std::move(after);                       \
    return c;                                          \
  }
TESSARO_TABLE_CHANGE(layer, Layer, LayerPtr)
TESSARO_TABLE_CHANGE(linetype, Linetype, LinetypePtr)
TESSARO_TABLE_CHANGE(block, Block, BlockPtr)
TESSARO_TABLE_CHANGE(textStyle, TextStyle, TextStylePtr)
TESSARO_TABLE_CHANGE(dimStyle, DimStyle, DimStylePtr)
#undef TESSARO_TABLE_CHANGE

Change Change::order(Handle h, std::optional<double> before, std::optional<double> after) {
  Change c;
  c.kind_ = ChangeKind::Order;
  new (&c.handle_) Handle(std::move(h));
  c.before_ = drawKeyValue(before);
  c.after_ = drawKeyValue(after);
  return c;
}

Change Change::header(HeaderPtr before, HeaderPtr after) {
  Change c;
  c.kind_ = ChangeKind::Header;
  c.none_ = 0;
  c.before_ = std::move(before);
  c.after_ = std::move(after);
  return c;
}

const Handle& Change::handle() const {
  static const Handle none;
  return usesHandle(kind_) ? handle_ : none;
}

Name Change::key() const {
  return usesKey(kind_) ? key_ : Name();
}

std::optional<double> Change::keyBefore() const {
  // The cast holds only for Order changes; other kinds keep records, not doubles, behind the same
  // pointer.
  if (kind_ != ChangeKind::Order || !before_) return std::nullopt;
  return *static_cast<const double*>(before_.get());
}

std::optional<double> Change::keyAfter() const {
  if (kind_ != ChangeKind::Order || !after_) return std::nullopt;
  return *static_cast<const double*>(after_.get());
}

Change Change::inverse() const {
  Change c(*this);
  std::swap(c.before_, c.after_);
  return c;
}

// Folds a later change of the same object into this one: A→B followed by B→C becomes A→C, and the
// inverse still returns to A. The match is not checked here.
void Change::mergeLater(const Change& later) {
  after_ = later.after_;
}

bool Change::sameObject(const Change& o) const {
  if (kind_ != o.kind_) return false;
  if (usesHandle(kind_)) return handle_ == o.handle_;
  if (usesKey(kind_)) return key_ == o.key_;
  // A Header change has no identity beyond its kind, so two of them match.
  return true;
}

std::vector<Change> inverseChanges(std::span<const Change> changes) {
  std::vector<Change> out;
  out.reserve(changes.size());
  // Newest first: A→B, B→C becomes C→B, B→A, which ends at A.
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) out.push_back(it->inverse());
  return out;
}

std::size_t UndoEntry::changeCount() const {
  std::size_t n = 0;
  for (const auto& p : parts) n += p->size();
  return n;
}

ChangeList UndoEntry::changes() const {
  ChangeList out;
  out.reserve(changeCount());
  for (const auto& p : parts) out.insert(out.end(), p->begin(), p->end());
  return out;
}

std::string_view docReasonName(DocReason r) {
  switch (r) {
    case DocReason::Edit:
      return "edit";
    case DocReason::Undo:
      return "undo";
    case DocReason::Redo:
      return "redo";
    case DocReason::Load:
      return "load";
  }
  return "edit";
}

}  // namespace tessaro
