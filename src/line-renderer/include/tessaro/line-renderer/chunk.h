// Segment batches (the renderer's input) and chunks (what it keeps on the GPU): every chunk
// stores its segments in 32-bit floats relative to its own origin, so large world
// coordinates keep their precision near each chunk.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "tessaro/core/types.h"

namespace tessaro::render {

using Rgba = std::array<std::uint8_t, 4>;

// Width sign convention: above 0 in CSS pixels (scaled by the device pixel ratio), below 0
// in world units (its magnitude). The drawn width is never below one device pixel.
struct SegmentBatch {
  std::vector<double> segments;      // x0, y0, x1, y1 per segment (world)
  std::vector<std::uint8_t> colors;  // R, G, B, A per segment
  std::vector<float> widths;         // one per segment

  std::size_t size() const { return widths.size(); }
  bool empty() const { return widths.empty(); }
  void add(Point2 a, Point2 b, Rgba rgba, float width);
  void append(const SegmentBatch& other);
  void clear();
  void reserve(std::size_t n);
  Bounds bounds() const;
};

// One GPU instance: 24 bytes.
struct Instance {
  float x0, y0, x1, y1;  // relative to the chunk origin
  std::uint8_t r, g, b, a;
  float width;
};
static_assert(sizeof(Instance) == 24);

struct Chunk {
  double originX = 0;
  double originY = 0;
  Bounds bbox;
  std::vector<Instance> data;
  std::size_t count() const { return data.size(); }
};
using ChunkPtr = std::shared_ptr<const Chunk>;

// One chunk of the whole batch, its origin at the centre of the batch's bounds (0, 0 when
// empty).
Chunk makeChunk(const SegmentBatch& batch);
// The batch stored relative to a given origin (the immediate batch uses the camera centre).
Chunk makeChunkAt(const SegmentBatch& batch, double originX, double originY);

// A big batch cut into a g × g grid of about `target` segments per cell (by segment
// midpoint); every non-empty cell becomes a chunk centred on its own bounds.
struct GridChunks {
  std::vector<Chunk> chunks;
  double quantisationError = 0;  // largest |relative coordinate − its 32-bit value|
};
GridChunks gridChunks(const SegmentBatch& batch, std::size_t target = 16384);

// Where scene builders put their chunks: the renderer, or a recorder in tests.
class ChunkStore {
 public:
  virtual ~ChunkStore() = default;
  // Creates or replaces the chunk under `key` in `group`; null deletes it.
  virtual void setChunk(long key, ChunkPtr chunk, int group) = 0;
  virtual void clearChunks(int group) = 0;
};

}  // namespace tessaro::render
