/*
 * Keeps entity slots in a vector and finds them by handle through an open-addressing hash table. A
 * cell of index_ holds a slot number plus one, and tags_ holds a small piece of the hash beside
 * it. Adding a slot goes through lookup and insertIndex, which grows the table by rebuildIndex.
 * Moving a record's slot leaves a dead one behind until compact removes it and renumbers the rest.
 */
#include "drawing_impl.h"

namespace tessaro {

std::uint32_t EntityStore::lookup(const Handle& h) const {
  if (index_.empty()) return kNone;
  // A number above the highest one ever indexed cannot be here, so fresh ascending handles skip
  // the probing.
  if (h.isNumber() && (!anyNumber_ || h.number() > maxNumber_)) return kNone;
  // The table size is a power of two, so the mask does the work of a modulo. The search ends
  // because the load limit leaves empty cells.
  const std::size_t mask = index_.size() - 1;
  const std::size_t hash = h.hash();
  const std::uint8_t tag = tagOf(hash);
  for (std::size_t pos = hash & mask;; pos = (pos + 1) & mask) {
    const std::uint32_t cell = index_[pos];
    if (cell == kEmpty) return kNone;
    // The tag rules out most wrong cells without touching the slot itself.
    if (tags_[pos] == tag && slots_[cell - 1].handle == h) return cell - 1;
  }
}

void EntityStore::insertIndex(const Handle& h, std::uint32_t slot) {
  // At most seven tenths of the cells are used: 64 cells take 44, and the next one doubles the
  // table.
  if ((used_ + 1) * 10 > index_.size() * 7) {
    std::size_t cap = index_.empty() ? 64 : index_.size() * 2;
    while ((used_ + 1) * 10 > cap * 7) cap *= 2;
    rebuildIndex(cap);
  }
  const std::size_t mask = index_.size() - 1;
  const std::size_t hash = h.hash();
  std::size_t pos = hash & mask;
  while (index_[pos] != kEmpty) pos = (pos + 1) & mask;
  index_[pos] = slot + 1;
  tags_[pos] = tagOf(hash);
  ++used_;
  if (h.isNumber() && (!anyNumber_ || h.number() > maxNumber_)) {
    maxNumber_ = h.number();
    anyNumber_ = true;
  }
}

// The capacity must be a power of two with room to spare, or the mask skips cells and the probing
// may not end.
void EntityStore::rebuildIndex(std::size_t capacity) {
  index_.assign(capacity, kEmpty);
  tags_.assign(capacity, 0);
  used_ = 0;
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].dead()) continue;
    const std::size_t hash = slots_[i].handle.hash();
    std::size_t pos = hash & mask;
    while (index_[pos] != kEmpty) pos = (pos + 1) & mask;
    index_[pos] = static_cast<std::uint32_t>(i + 1);
    tags_[pos] = tagOf(hash);
    ++used_;
  }
}

// The returned reference lasts until the next slot is added, since the vector may then reallocate.
EntityStore::Slot& EntityStore::slotForKey(const Handle& h) {
  const std::uint32_t i = lookup(h);
  if (i != kNone) return slots_[i];
  slots_.push_back(Slot{h});
  insertIndex(h, static_cast<std::uint32_t>(slots_.size() - 1));
  return slots_.back();
}

EntityStore::Slot& EntityStore::slotForRecord(const Handle& h) {
  const std::uint32_t i = lookup(h);
  if (i == kNone) {
    slots_.push_back(Slot{h});
    insertIndex(h, static_cast<std::uint32_t>(slots_.size() - 1));
    return slots_.back();
  }
  if (slots_[i].entity) return slots_[i];
  // A handle without a record comes back after every present record. When no later slot
  // holds a record it can stay where it is.
  while (lastRecord_ > static_cast<std::int64_t>(i) &&
         !slots_[static_cast<std::size_t>(lastRecord_)].entity)
    --lastRecord_;
  if (lastRecord_ <= static_cast<std::int64_t>(i)) return slots_[i];
  // With slots A, h, B where h has no record, h moves behind B and its old place becomes dead.
  Slot moved = std::move(slots_[i]);
  slots_[i] = Slot{};
  ++dead_;
  slots_.push_back(std::move(moved));
  const std::uint32_t to = static_cast<std::uint32_t>(slots_.size() - 1);
  // Point the index cell of h at the new slot.
  const std::size_t mask = index_.size() - 1;
  for (std::size_t pos = h.hash() & mask;; pos = (pos + 1) & mask) {
    // The cell is found by slot number, and its tag stays right because the handle and its hash
    // have not changed.
    if (index_[pos] == i + 1) {
      index_[pos] = to + 1;
      break;
    }
  }
  return slots_.back();
}

// Keeps the order of the surviving slots but changes their numbers, so slot numbers taken earlier
// no longer hold.
void EntityStore::compact() {
  std::vector<Slot> kept;
  kept.reserve(slots_.size() - dead_);
  for (auto& s : slots_)
    if (!s.dead() && (s.entity || s.hasKey())) kept.push_back(std::move(s));
  slots_ = std::move(kept);
  dead_ = 0;
  lastRecord_ = -1;
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].entity) lastRecord_ = static_cast<std::int64_t>(i);
  std::size_t cap = 64;
  while (slots_.size() * 10 > cap * 7) cap *= 2;
  rebuildIndex(cap);
}

void EntityStore::clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  index_.clear();
  index_.shrink_to_fit();
  tags_.clear();
  tags_.shrink_to_fit();
  used_ = live_ = dead_ = 0;
  lastRecord_ = -1;
  maxNumber_ = 0;
  anyNumber_ = false;
}

}  // namespace tessaro
