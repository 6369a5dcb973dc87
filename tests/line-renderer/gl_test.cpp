// Drawing through the real OpenGL path (Mesa's software renderer under Xvfb).
#include <gtest/gtest.h>

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <memory>
#include "tessaro/line-renderer/offscreen_context.h"

#include "tessaro/line-renderer/line_renderer.h"
#include "tessaro/testing/qt_app.h"

namespace tessaro::render {
namespace {

// Each test gets its own context, a 64 × 64 framebuffer and a renderer. The context must be
// current before the other two are built, because both create GL objects in it.
class RendererTest : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    testing::qtApp();
    context_ = std::make_unique<render::OffscreenGlContext>();
    ASSERT_TRUE(context_->makeCurrent());
    fbo_ = std::make_unique<QOpenGLFramebufferObject>(kSize, kSize);
    fbo_->bind();
    renderer_ = std::make_unique<LineRenderer>();
    renderer_->setClearColor(0, 0, 0);
  }
  void TearDown() override {
    // GL objects have to be released while their context is still current, so the renderer and
    // framebuffer go before doneCurrent().
    renderer_.reset();
    fbo_.reset();
    context_->doneCurrent();
  }

  // With scale 1 and centre (0, 0), world (0, 0) falls on the corner between pixels 31 and 32;
  // world y points up, image y down.
  static Camera camera(double cx, double cy, double scale) { return {cx, cy, scale, kSize, kSize}; }
  QImage frame(const Camera& cam, const SegmentBatch& batch) {
    renderer_->begin(cam);
    renderer_->drawImmediate(cam, batch, 1);
    // toImage() returns the picture upright, so row 0 is the top of the frame.
    return fbo_->toImage();
  }
  static int red(const QImage& img, int x, int y) { return qRed(img.pixel(x, y)); }
  static int litRowsInColumn(const QImage& img, int x) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) n += red(img, x, y) > 128;
    return n;
  }

  // Sums partial coverage instead of counting lit rows, so a line whose edges fall between pixels
  // still measures its true width.
  static double coverageInColumn(const QImage& img, int x) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y) sum += red(img, x, y) / 255.0;
    return sum;
  }

  std::unique_ptr<render::OffscreenGlContext> context_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;
  std::unique_ptr<LineRenderer> renderer_;
};

const Rgba kWhite{255, 255, 255, 255};

TEST_F(RendererTest, AZeroLengthSegmentOfWidthThreeIsAThreePixelSquare) {
  SegmentBatch b;
  b.add({0.5, -0.5}, {0.5, -0.5}, kWhite, 3);  // the centre of pixel (32, 32)
  const QImage img = frame(camera(0, 0, 1), b);
  for (int y = 29; y <= 35; ++y)
    for (int x = 29; x <= 35; ++x) {
      // The centre is at 32.5 in pixels, so width 3 spans 31 to 34 and fills pixels 31, 32 and 33
      // in both directions.
      const bool inside = x >= 31 && x <= 33 && y >= 31 && y <= 33;
      EXPECT_EQ(red(img, x, y) > 200, inside) << x << "," << y << " = " << red(img, x, y);
      if (!inside) {
        EXPECT_LT(red(img, x, y), 10) << x << "," << y;
      }
    }
}

TEST_F(RendererTest, AThinSegmentIsOnePixelWideAndFadedByItsCoverage) {
  SegmentBatch onCentre, offCentre;
  // Width 0.2 is below one pixel; the line is drawn one pixel wide at nearly full brightness, not
  // dimmed to a fifth.
  onCentre.add({-20, -0.5}, {20, -0.5}, kWhite, 0.2f);
  offCentre.add({-20, -0.25}, {20, -0.25}, kWhite, 0.2f);  // a quarter pixel above the centre
  const QImage a = frame(camera(0, 0, 1), onCentre);
  EXPECT_EQ(litRowsInColumn(a, 32), 1);
  EXPECT_GT(red(a, 32, 32), 245);
  const QImage b = frame(camera(0, 0, 1), offCentre);
  // World y -0.25 is image y 32.25, so the one-pixel line spans 31.75 to 32.75: three quarters in
  // row 32 (0.75 × 255 ≈ 191) and a quarter in row 31 (≈ 64).
  EXPECT_NEAR(red(b, 32, 32), 191, 6);  // coverage 0.75
  EXPECT_NEAR(red(b, 32, 31), 64, 6);   // coverage 0.25
}

TEST_F(RendererTest, NegativeWidthsAreWorldUnitsAndGrowWithZoom) {
  SegmentBatch b;
  // A width of -10 means 10 world units. At scale 0.5 that is 5 pixels, from 29.5 to 34.5: four
  // full rows and two half rows.
  b.add({-100, 0}, {100, 0}, kWhite, -10);
  // The summed coverage across the line is its width in device pixels.
  EXPECT_NEAR(coverageInColumn(frame(camera(0, 0, 0.5), b), 32), 5, 0.1);
  EXPECT_NEAR(coverageInColumn(frame(camera(0, 0, 1), b), 32), 10, 0.1);
  EXPECT_NEAR(coverageInColumn(frame(camera(0, 0, 2), b), 32), 20, 0.1);
}

TEST_F(RendererTest, ChunksOutsideTheViewCostNoDrawCall) {
  SegmentBatch near, far;
  near.add({-5, 0}, {5, 0}, kWhite, 1);
  far.add({1000, 1000}, {1010, 1000}, kWhite, 1);
  renderer_->setChunk(7, std::make_shared<const Chunk>(makeChunk(near)));
  renderer_->setChunk(8, std::make_shared<const Chunk>(makeChunk(far)));
  // An empty chunk is stored under its key but must add neither a draw call nor a visible chunk.
  renderer_->setChunk(9, std::make_shared<const Chunk>(makeChunk(SegmentBatch{})));
  const DrawStats stats = renderer_->draw(camera(0, 0, 1), DrawMode::Quads, 1);
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.visibleChunks, 1);
  EXPECT_EQ(stats.visibleSegments, 1u);
  // Moving the camera over the far chunk swaps the roles: chunk 8 is drawn and chunk 7 is culled.
  EXPECT_EQ(renderer_->drawChunks(camera(1005, 1000, 1), DrawMode::Lines, 1).drawCalls, 1);
  // A null chunk removes the key. Keys 7 and 9 remain, so the empty chunk still counts in
  // chunkCount().
  renderer_->setChunk(8, nullptr);
  EXPECT_EQ(renderer_->chunkCount(), 2u);
  EXPECT_EQ(renderer_->drawChunks(camera(1005, 1000, 1), DrawMode::Quads, 1).drawCalls, 0);
}

TEST_F(RendererTest, AnEmptyImmediateBatchDrawsNothing) {
  const Camera cam = camera(0, 0, 1);
  renderer_->begin(cam);
  EXPECT_EQ(renderer_->drawImmediate(cam, SegmentBatch{}, 1).drawCalls, 0);
  const QImage img = fbo_->toImage();
  EXPECT_EQ(red(img, 32, 32), 0);
}

// The same picture near the origin and near surveying coordinates, seen at 50× zoom.
TEST_F(RendererTest, LargeCoordinatesDrawWithoutJitter) {
  // Floats near 440000 are 1/32 apart and near 4474000 half a unit apart, which at 50× is about
  // 1.6 and 25 pixels. Absolute float coordinates would visibly shift the strokes.
  const double ox = 440000.123, oy = 4474000.456;
  auto scene = [](double dx, double dy) {
    SegmentBatch b;
    for (int i = 0; i < 6; ++i)
      b.add({dx + 0.1 * i, dy - 0.3}, {dx + 0.1 * i + 0.05, dy + 0.3}, kWhite, 1);
    // 0.02 world units at 50× make a line one pixel wide, so a small vertical shift shows up as a
    // change in brightness.
    b.add({dx - 0.5, dy + 0.013}, {dx + 0.5, dy + 0.013}, kWhite, -0.02f);
    return b;
  };
  auto chunked = [&](double dx, double dy, const Camera& cam) {
    renderer_->setChunk(0, std::make_shared<const Chunk>(makeChunk(scene(dx, dy))));
    renderer_->draw(cam, DrawMode::Quads, 1);
    return fbo_->toImage();
  };
  const QImage nearOrigin = chunked(0, 0, camera(0.2, 0, 50));
  const QImage far = chunked(ox, oy, camera(ox + 0.2, oy, 50));
  const QImage farImmediate = frame(camera(ox + 0.2, oy, 50), scene(ox, oy));
  int lit = 0, worst = 0, worstImmediate = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      lit += red(nearOrigin, x, y) > 128;
      worst = std::max(worst, std::abs(red(nearOrigin, x, y) - red(far, x, y)));
      worstImmediate =
          std::max(worstImmediate, std::abs(red(nearOrigin, x, y) - red(farImmediate, x, y)));
    }
  // Guards the comparison: two black frames would also match.
  EXPECT_GT(lit, 100);
  EXPECT_LE(worst, 8);
  EXPECT_LE(worstImmediate, 8);
}

TEST_F(RendererTest, ScissorClipsToARectangleGivenWithYDown) {
  SegmentBatch b;
  b.add({-40, 0}, {40, 0}, kWhite, 64);  // covers the whole frame
  const Camera cam = camera(0, 0, 1);
  // GL clears obey the scissor box as well, so begin() comes before the clip is set.
  renderer_->begin(cam);
  renderer_->scissor(PixelRect{0, 0, 16, 8}, cam);  // top-left corner
  renderer_->drawImmediate(cam, b, 1);
  renderer_->scissor(std::nullopt, cam);
  const QImage img = fbo_->toImage();
  EXPECT_GT(red(img, 2, 2), 200);
  EXPECT_LT(red(img, 2, 12), 10);
  EXPECT_LT(red(img, 30, 2), 10);
  // GL counts scissor rows from the bottom. Without the flip the rectangle would light rows 56 to
  // 63, and this pixel would be white.
  EXPECT_LT(red(img, 2, 60), 10);
}

}  // namespace
}  // namespace tessaro::render
