// A chunk store that keeps the scene's changes until the next frame and then hands them to
// the renderer. The drawing's events reach the scene at any time, also while the view's GL
// context is not current; the changes are applied inside the frame, where it is.
// Changes of a chunk between two frames coalesce to the last one.
#pragma once

#include <map>

#include "tessaro/line-renderer/chunk.h"

namespace tessaro::view2d {

class PendingChunks final : public render::ChunkStore {
 public:
  void setChunk(long key, render::ChunkPtr chunk, int group) override;
  void clearChunks(int group) override;
  // Applies every change in order of groups (a group's clearing first) and forgets them.
  void applyTo(render::ChunkStore& store);
  bool empty() const { return groups_.empty(); }

 private:
  struct Group {
    bool cleared = false;
    std::map<long, render::ChunkPtr> chunks;  // null = delete
  };
  std::map<int, Group> groups_;
};

}  // namespace tessaro::view2d
