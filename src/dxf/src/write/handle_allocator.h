// The handles of the objects a release 2000 file holds besides the drawing's entities.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "tessaro/core/handle.h"

namespace tessaro::dxfwrite {

// Hands out handles that no entity and no kept record uses. Records read from a file keep
// their handle when it is an ordinary one that nothing else has claimed; every other object
// gets the lowest free handle at or above a cursor that only moves up.
//
// The choice depends on nothing but the taken handles and the order of the requests. When a
// written file is read back, its records keep the handles they were given and every other
// object finds, in the same order, the same lowest free handle it found the first time: the
// second file has the same bytes as the first.
//
// Use: take() every entity handle, reserve() the pointers of preserved objects, claim() the
// kept handles in the plan's order, seal(), then next() and run() in the plan's order.
class HandleAllocator {
 public:
  void take(const Handle& h);
  // A handle nothing new may take, though a kept record may still claim it (a preserved
  // object's pointer to that record).
  void reserve(const Handle& h);
  // The kept handle as text, or "" when it is not an ordinary handle or is taken already.
  std::string claim(const std::optional<Handle>& kept);
  void seal();

  std::string next();
  // The first of `count` consecutive handles, above every taken handle.
  std::uint64_t run(std::uint64_t count);
  // The file's $HANDSEED: above every handle handed out or taken, and at least `floor`.
  std::uint64_t seed(std::uint64_t floor) const;

 private:
  bool isTaken(std::uint64_t n) const;

  std::vector<std::uint64_t> taken_;  // sorted once sealed
  std::unordered_set<std::uint64_t> claimed_;
  std::vector<std::uint64_t> reserved_;
  bool entitiesSorted_ = false;
  size_t index_ = 0;          // first taken handle not below the cursor
  std::uint64_t cursor_ = 1;  // handle 0 means "none" in DXF
};

}  // namespace tessaro::dxfwrite
