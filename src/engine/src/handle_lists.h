// Ordered handle lists without repeats (selections), edited in linear time.
#pragma once

#include <unordered_set>
#include <vector>

#include "tessaro/core/handle.h"

namespace tessaro::engine_detail {

// Appends the handles that `list` does not hold yet, in their order.
inline void appendNew(std::vector<Handle>& list, const std::vector<Handle>& handles) {
  std::unordered_set<Handle> held(list.begin(), list.end());
  for (const Handle& h : handles)
    if (held.insert(h).second) list.push_back(h);
}

// Takes the handles out of `list`, keeping the order of the rest.
inline void removeAll(std::vector<Handle>& list, const std::vector<Handle>& handles) {
  const std::unordered_set<Handle> gone(handles.begin(), handles.end());
  std::erase_if(list, [&](const Handle& h) { return gone.count(h) > 0; });
}

}  // namespace tessaro::engine_detail
