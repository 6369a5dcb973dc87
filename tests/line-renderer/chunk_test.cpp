/*
 * Checks the arithmetic of the camera and of chunk building without drawing anything. Camera tests
 * compare screen and world positions before and after a zoom, pan or fit. Chunk tests fill a
 * SegmentBatch, turn it into one or more chunks and read the stored floats back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/line-renderer/camera.h"
#include "tessaro/line-renderer/chunk.h"

namespace tessaro::render {
namespace {

TEST(Camera, ZoomKeepsThePointUnderTheCursorAndPanFollowsThePointer) {
  Camera c{100, 200, 2, 800, 600};
  const Point2 before = c.screenToWorld(123, 45);
  c.zoomAt(123, 45, 3.5);
  const Point2 after = c.screenToWorld(123, 45);
  EXPECT_NEAR(before.x, after.x, 1e-9);
  EXPECT_NEAR(before.y, after.y, 1e-9);
  c.pan(10, 20);  // drag right and down: the world moves with the pointer
  const Point2 moved = c.screenToWorld(133, 65);
  EXPECT_NEAR(moved.x, after.x, 1e-9);
  EXPECT_NEAR(moved.y, after.y, 1e-9);
}

TEST(Camera, FitLeavesTheMarginAndCopesWithDegenerateBounds) {
  Camera c;
  c.resize(1000, 500);
  c.fit(Bounds{0, 0, 100, 100});
  // The tighter side decides: 1000/100 is 10 and 500/100 is 5, so 5 wins, and 0.9 leaves the
  // margin.
  EXPECT_DOUBLE_EQ(c.scale, 5 * 0.9);
  EXPECT_DOUBLE_EQ(c.cx, 50);
  c.fit(Bounds{3, 3, 3, 3});  // a single point: finite scale
  EXPECT_TRUE(std::isfinite(c.scale));
  c.resize(0, -5);
  EXPECT_EQ(c.width, 1);
  EXPECT_EQ(c.height, 1);
}

TEST(Chunk, StoresCoordinatesRelativeToTheCentreOfItsBounds) {
  SegmentBatch b;
  b.add({440000, 4474000}, {440010, 4474004}, {1, 2, 3, 4}, -2.5f);
  const Chunk c = makeChunk(b);
  EXPECT_DOUBLE_EQ(c.originX, 440005);
  EXPECT_DOUBLE_EQ(c.originY, 4474002);
  ASSERT_EQ(c.count(), 1u);
  // The centre of 440000 and 440010 is 440005, so the start is stored as -5; likewise y1 is
  // 4474004 - 4474002 = 2.
  EXPECT_FLOAT_EQ(c.data[0].x0, -5);
  EXPECT_FLOAT_EQ(c.data[0].y1, 2);
  EXPECT_EQ(c.data[0].a, 4);
  EXPECT_FLOAT_EQ(c.data[0].width, -2.5f);
  const Chunk empty = makeChunk(SegmentBatch{});
  EXPECT_EQ(empty.originX, 0);
  EXPECT_EQ(empty.count(), 0u);
}

TEST(Chunk, GridSplitsABigBatchByMidpointAndKeepsEverySegment) {
  SegmentBatch b;
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 200; ++j)
      b.add({440000.0 + i, 4474000.0 + j}, {440000.5 + i, 4474000.0 + j}, {0, 0, 0, 255}, 1);
  const GridChunks g = gridChunks(b, 10000);  // 40,000 segments → 2 × 2 cells
  ASSERT_EQ(g.chunks.size(), 4u);
  std::size_t total = 0;
  for (const Chunk& c : g.chunks) {
    total += c.count();
    // Half of the 199.5 extent is 99.75, and a segment placed by its midpoint may stick out of its
    // cell slightly.
    EXPECT_LT(c.bbox.maxX - c.bbox.minX, 101);
  }
  EXPECT_EQ(total, b.size());
  EXPECT_LT(g.quantisationError, 1e-5);
  EXPECT_TRUE(gridChunks(SegmentBatch{}).chunks.empty());
}

}  // namespace
}  // namespace tessaro::render
