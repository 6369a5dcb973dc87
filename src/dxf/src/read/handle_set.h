// The set of entity handles seen while reading: an open-addressing table of the numbers of
// ordinary handles (the usual case), and a plain set for handles in any other form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "tessaro/core/handle.h"

namespace tessaro::dxfread {

class HandleSet {
 public:
  // True when the handle was not in the set yet.
  bool insert(const Handle& h) {
    if (!h.isNumber()) return others_.insert(h.str()).second;
    const std::uint64_t key = h.number();  // ordinary handles are never 0
    // Handles are mostly a dense range of small numbers: a bit per number.
    if (key < kDenseLimit) {
      const size_t word = static_cast<size_t>(key >> 6);
      if (word >= dense_.size()) dense_.resize(std::max<size_t>(word + 1, dense_.size() * 2), 0);
      const std::uint64_t bit = 1ull << (key & 63);
      if (dense_[word] & bit) return false;
      dense_[word] |= bit;
      return true;
    }
    if ((count_ + 1) * 2 > slots_.size()) grow();
    return place(key);
  }
  bool contains(const Handle& h) const {
    if (!h.isNumber()) return others_.count(h.str()) > 0;
    const std::uint64_t key = h.number();
    if (key < kDenseLimit) {
      const size_t word = static_cast<size_t>(key >> 6);
      return word < dense_.size() && (dense_[word] & (1ull << (key & 63))) != 0;
    }
    if (slots_.empty()) return false;
    for (size_t i = slot(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == key) return true;
      if (slots_[i] == 0) return false;
    }
  }

 private:
  static constexpr std::uint64_t kDenseLimit = 1ull << 27;  // at most 16 MB of bits

  size_t slot(std::uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 17) & (slots_.size() - 1);
  }
  bool place(std::uint64_t key) {
    for (size_t i = slot(key);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == key) return false;
      if (slots_[i] == 0) {
        slots_[i] = key;
        ++count_;
        return true;
      }
    }
  }
  void grow() {
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, 0);
    count_ = 0;
    for (std::uint64_t k : old) {
      if (k != 0) place(k);
    }
  }

  std::vector<std::uint64_t> dense_;
  std::vector<std::uint64_t> slots_;
  size_t count_ = 0;
  std::unordered_set<std::string> others_;
};

}  // namespace tessaro::dxfread
