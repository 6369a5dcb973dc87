/*
 * Hands out the handles of a written file so that no new one meets a number already in use.
 * Numbers are collected with take and reserve, claim lets a record keep its own handle if it is
 * free, and seal merges everything into one sorted list. Only then can next and run give out fresh
 * numbers, because they rely on that order.
 */
#include "write/handle_allocator.h"

#include <algorithm>

#include "decode/util.h"
#include "encode/pieces.h"

namespace tessaro::dxfwrite {

namespace {

// Handles kept as text because they are not in canonical form ("0FF", "ff") still name a
// number in the file.
std::optional<std::uint64_t> numberOf(const Handle& h) {
  if (h.isNumber()) return h.number();
  if (h.empty()) return std::nullopt;
  return dxfdecode::readHandle(h.str()).asNumber();
}

}  // namespace

void HandleAllocator::take(const Handle& h) {
  if (auto n = numberOf(h)) taken_.push_back(*n);
}

void HandleAllocator::reserve(const Handle& h) {
  if (auto n = numberOf(h)) reserved_.push_back(*n);
}

bool HandleAllocator::isTaken(std::uint64_t n) const {
  return std::binary_search(taken_.begin(), taken_.end(), n) || claimed_.count(n) > 0;
}

std::string HandleAllocator::claim(const std::optional<Handle>& kept) {
  // isTaken searches by halves, so the list is sorted once, at the first claim; every take must
  // come before it.
  if (!entitiesSorted_) {
    std::sort(taken_.begin(), taken_.end());
    taken_.erase(std::unique(taken_.begin(), taken_.end()), taken_.end());
    entitiesSorted_ = true;
  }
  if (!kept || !kept->isNumber() || kept->number() == 0 || isTaken(kept->number())) return {};
  claimed_.insert(kept->number());
  return kept->str();
}

void HandleAllocator::seal() {
  taken_.insert(taken_.end(), claimed_.begin(), claimed_.end());
  taken_.insert(taken_.end(), reserved_.begin(), reserved_.end());
  reserved_.clear();
  std::sort(taken_.begin(), taken_.end());
  taken_.erase(std::unique(taken_.begin(), taken_.end()), taken_.end());
  claimed_.clear();
  index_ = 0;
}

std::string HandleAllocator::next() {
  // Both positions only move forward. With 5, 6 and 8 taken and the cursor at 5, the calls return
  // 7, then 9.
  for (;;) {
    while (index_ < taken_.size() && taken_[index_] < cursor_) ++index_;
    if (index_ < taken_.size() && taken_[index_] == cursor_) {
      ++cursor_;
      continue;
    }
    return dxfenc::hexHandle(cursor_++);
  }
}

std::uint64_t HandleAllocator::run(std::uint64_t count) {
  // Above every taken handle, so that a sub-object counted short can never meet an entity.
  if (!taken_.empty()) cursor_ = std::max(cursor_, taken_.back() + 1);
  // Nothing taken lies at or above the cursor now, so next need not search the list again.
  index_ = taken_.size();
  const std::uint64_t first = cursor_;
  cursor_ += count;
  return first;
}

std::uint64_t HandleAllocator::seed(std::uint64_t floor) const {
  std::uint64_t s = std::max(floor, cursor_);
  if (!taken_.empty()) s = std::max(s, taken_.back() + 1);
  return s;
}

}  // namespace tessaro::dxfwrite
