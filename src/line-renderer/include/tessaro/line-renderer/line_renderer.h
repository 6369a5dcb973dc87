// The GPU side of the 2D display: instanced anti-aliased thick segments ("quads"), 1-pixel
// lines and textured image triangles, on an OpenGL 3.3 core (or ES 3.0) context made
// current by the caller. Chunks are kept per group and key; each drawn chunk costs one draw
// call and chunks outside the view are skipped.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "tessaro/line-renderer/camera.h"
#include "tessaro/line-renderer/chunk.h"

class QOpenGLExtraFunctions;

namespace tessaro::render {

// Shader compile or program link failure: "Shader compile error: {log}" /
// "Program link error: {log}".
class RendererError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class DrawMode { Quads, Lines };

struct DrawStats {
  int drawCalls = 0;
  int visibleChunks = 0;
  std::size_t visibleSegments = 0;
};

// RGBA bytes of a picture, rows from the top; the renderer keeps one texture per source.
struct ImageSource {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};
using ImageSourcePtr = std::shared_ptr<const ImageSource>;

struct ImageVertex {
  double x, y;  // world
  float s, t;   // texture
};
struct ImageStyle {
  int brightness = 50;
  int contrast = 50;
  int fade = 0;
  bool transparent = false;
};

// A device-pixel rectangle with y down.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

class LineRenderer : public ChunkStore {
 public:
  // Compiles the programs on the current context; throws RendererError.
  LineRenderer();
  ~LineRenderer() override;
  LineRenderer(const LineRenderer&) = delete;
  LineRenderer& operator=(const LineRenderer&) = delete;

  void setClearColor(float r, float g, float b);

  // Group 0 cleared, the chunks stored under keys 0, 1, 2, …
  void setScene(const std::vector<Chunk>& chunks);
  void setChunk(long key, ChunkPtr chunk, int group = 0) override;
  void clearChunks(int group = 0) override;
  std::size_t chunkCount(int group = 0) const;

  void begin(const Camera& camera);
  void scissor(const std::optional<PixelRect>& rect, const Camera& camera);
  DrawStats drawChunks(const Camera& camera, DrawMode mode, double pixelRatio, int group = 0);
  DrawStats drawImmediate(const Camera& camera, const SegmentBatch& batch, double pixelRatio);
  void drawImage(const Camera& camera, const ImageSourcePtr& source,
                 const std::vector<ImageVertex>& vertices, const ImageStyle& style);
  DrawStats draw(const Camera& camera, DrawMode mode, double pixelRatio);
  void sync();
  // Releases every GPU object; needs the context current. Also done by the destructor.
  void dispose();

 private:
  struct GpuChunk;
  struct Programs;
  unsigned texture(const ImageSourcePtr& source);
  void drawInstances(unsigned vao, std::size_t count, DrawMode mode);
  unsigned makeInstanceVao(unsigned buffer);

  QOpenGLExtraFunctions* gl_ = nullptr;
  std::unique_ptr<Programs> programs_;
  std::map<int, std::map<long, std::unique_ptr<GpuChunk>>> groups_;
  unsigned immediateVao_ = 0, immediateBuffer_ = 0;
  std::size_t immediateCapacity_ = 98304;  // bytes
  unsigned imageVao_ = 0, imageBuffer_ = 0;
  std::map<const ImageSource*, std::pair<std::weak_ptr<const ImageSource>, unsigned>> textures_;
  float clear_[3] = {0.13f, 0.14f, 0.16f};
  bool disposed_ = false;
};

}  // namespace tessaro::render
