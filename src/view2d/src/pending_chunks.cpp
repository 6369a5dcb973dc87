/*
 * Collects chunk changes by group and later replays them on a ChunkStore, the clear of a group
 * before the chunks set after it.
 */
#include "tessaro/view2d/pending_chunks.h"

namespace tessaro::view2d {

void PendingChunks::setChunk(long key, render::ChunkPtr chunk, int group) {
  groups_[group].chunks[key] = std::move(chunk);
}

void PendingChunks::clearChunks(int group) {
  Group& g = groups_[group];
  g.cleared = true;
  g.chunks.clear();
}

void PendingChunks::applyTo(render::ChunkStore& store) {
  std::map<int, Group> groups = std::move(groups_);
  groups_.clear();
  for (auto& [id, g] : groups) {
    if (g.cleared) store.clearChunks(id);
    for (auto& [key, chunk] : g.chunks)
      if (chunk || !g.cleared) store.setChunk(key, std::move(chunk), id);
  }
}

}  // namespace tessaro::view2d
