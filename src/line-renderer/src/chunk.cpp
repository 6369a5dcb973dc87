/*
 * Turns batches of world segments into chunks of 32-bit instances. makeChunkAt and gridChunks both
 * convert through instanceOf; makeChunk only picks the origin and hands over to makeChunkAt. The
 * three arrays of a batch run in parallel, four coordinates and four colour bytes to each width,
 * so they must grow together.
 */
#include "tessaro/line-renderer/chunk.h"

#include <algorithm>
#include <cmath>

#include "tessaro/geom/bounds.h"

namespace tessaro::render {

void SegmentBatch::add(Point2 a, Point2 b, Rgba rgba, float width) {
  segments.insert(segments.end(), {a.x, a.y, b.x, b.y});
  colors.insert(colors.end(), rgba.begin(), rgba.end());
  widths.push_back(width);
}

void SegmentBatch::append(const SegmentBatch& other) {
  segments.insert(segments.end(), other.segments.begin(), other.segments.end());
  colors.insert(colors.end(), other.colors.begin(), other.colors.end());
  widths.insert(widths.end(), other.widths.begin(), other.widths.end());
}

void SegmentBatch::clear() {
  segments.clear();
  colors.clear();
  widths.clear();
}

void SegmentBatch::reserve(std::size_t n) {
  segments.reserve(n * 4);
  colors.reserve(n * 4);
  widths.reserve(n);
}

Bounds SegmentBatch::bounds() const {
  Bounds b;
  for (std::size_t i = 0; i + 1 < segments.size(); i += 2)
    geom::extend(b, Point2{segments[i], segments[i + 1]});
  return b;
}

namespace {

// Subtracts the origin in double and narrows afterwards; narrowing first would lose the small
// differences between large coordinates.
Instance instanceOf(const SegmentBatch& batch, std::size_t i, double ox, double oy) {
  const double* s = &batch.segments[i * 4];
  const std::uint8_t* c = &batch.colors[i * 4];
  return {static_cast<float>(s[0] - ox),
          static_cast<float>(s[1] - oy),
          static_cast<float>(s[2] - ox),
          static_cast<float>(s[3] - oy),
          c[0],
          c[1],
          c[2],
          c[3],
          batch.widths[i]};
}

}  // namespace

Chunk makeChunkAt(const SegmentBatch& batch, double originX, double originY) {
  Chunk chunk;
  chunk.originX = originX;
  chunk.originY = originY;
  chunk.bbox = batch.bounds();
  chunk.data.reserve(batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i)
    chunk.data.push_back(instanceOf(batch, i, originX, originY));
  return chunk;
}

Chunk makeChunk(const SegmentBatch& batch) {
  const Bounds b = batch.bounds();
  if (b.empty()) return makeChunkAt(batch, 0, 0);
  return makeChunkAt(batch, (b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
}

GridChunks gridChunks(const SegmentBatch& batch, std::size_t target) {
  GridChunks out;
  const std::size_t count = batch.size();
  if (count == 0) return out;
  const Bounds b = batch.bounds();
  // 100000 segments at a target of 16384 give sqrt(6.1) = 2.47, so g is 3 and there are 9 cells.
  const std::size_t g = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::ceil(std::sqrt(double(count) / double(target)))));
  const double w = std::max(b.maxX - b.minX, 1e-9);
  const double h = std::max(b.maxY - b.minY, 1e-9);
  auto cellOf = [&](std::size_t i) {
    const double* s = &batch.segments[i * 4];
    const double mx = (s[0] + s[2]) / 2, my = (s[1] + s[3]) / 2;
    // A midpoint on the upper edge of the bounds gives f = g, one past the last cell, so it is
    // clamped to g - 1.
    const auto clampCell = [g](double f) {
      return static_cast<std::size_t>(std::clamp(std::floor(f), 0.0, double(g - 1)));
    };
    return clampCell((my - b.minY) / h * double(g)) * g + clampCell((mx - b.minX) / w * double(g));
  };
  // Counting sort by cell.
  std::vector<std::size_t> cell(count), start(g * g + 1, 0);
  // Counts go one slot late, so that after the running sum start[c] is the first position of cell
  // c and start[c + 1] its end. Cells 1, 0, 1 with g = 2 count as 0, 1, 2, 0, 0 and sum to 0, 1,
  // 3, 3, 3.
  for (std::size_t i = 0; i < count; ++i) ++start[(cell[i] = cellOf(i)) + 1];
  for (std::size_t c = 0; c < g * g; ++c) start[c + 1] += start[c];
  // fill is a copy that advances as positions are taken, because start is still needed for the
  // cell ranges; segments keep their batch order within a cell.
  std::vector<std::size_t> order(count), fill(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < count; ++i) order[fill[cell[i]]++] = i;
  for (std::size_t c = 0; c < g * g; ++c) {
    if (start[c] == start[c + 1]) continue;
    // Bounds come from the endpoints, not from the grid cell, since a segment may reach far
    // outside the cell that holds its midpoint and must not be culled there.
    Bounds cb;
    for (std::size_t k = start[c]; k < start[c + 1]; ++k) {
      const double* s = &batch.segments[order[k] * 4];
      geom::extend(cb, Point2{s[0], s[1]});
      geom::extend(cb, Point2{s[2], s[3]});
    }
    Chunk chunk;
    chunk.originX = (cb.minX + cb.maxX) / 2;
    chunk.originY = (cb.minY + cb.maxY) / 2;
    chunk.bbox = cb;
    for (std::size_t k = start[c]; k < start[c + 1]; ++k) {
      const std::size_t i = order[k];
      chunk.data.push_back(instanceOf(batch, i, chunk.originX, chunk.originY));
      const double* s = &batch.segments[i * 4];
      const Instance& in = chunk.data.back();
      const double rel[4] = {s[0] - chunk.originX, s[1] - chunk.originY, s[2] - chunk.originX,
                             s[3] - chunk.originY};
      const float q[4] = {in.x0, in.y0, in.x1, in.y1};
      for (int j = 0; j < 4; ++j)
        out.quantisationError = std::max(out.quantisationError, std::abs(rel[j] - double(q[j])));
    }
    out.chunks.push_back(std::move(chunk));
  }
  return out;
}

}  // namespace tessaro::render
