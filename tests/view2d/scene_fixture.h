// A chunk store that records what the scene sends it.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "tessaro/line-renderer/chunk.h"

namespace tessaro::view2d::testing {

struct RecordingStore : render::ChunkStore {
  std::map<std::pair<int, long>, render::ChunkPtr> chunks;
  // The setChunk calls in order, removals included; clearChunks adds nothing here. Tests empty it
  // before the step whose calls they count.
  std::vector<std::pair<int, long>> writes;

  void setChunk(long key, render::ChunkPtr chunk, int group) override {
    writes.emplace_back(group, key);
    // A null chunk removes the entry, so find() then gives null, as for a key that was not set.
    if (chunk)
      chunks[{group, key}] = std::move(chunk);
    else
      chunks.erase({group, key});
  }
  void clearChunks(int group) override {
    std::erase_if(chunks, [&](const auto& kv) { return kv.first.first == group; });
  }
  const render::Chunk* find(int group, long key) const {
    auto it = chunks.find({group, key});
    return it == chunks.end() ? nullptr : it->second.get();
  }
};

}  // namespace tessaro::view2d::testing
