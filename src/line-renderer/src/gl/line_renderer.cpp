/*
 * Uploads chunks to GPU buffers and draws them with three shader programs: quads, lines and
 * images. The constructor builds the programs and shared buffers, setChunk fills one buffer and
 * vertex array per key, and a frame runs begin, an optional scissor, then the draw calls. World
 * positions reach the shaders relative to the camera centre or a chunk origin, never as absolute
 * 32-bit values. Every call except setClearColor and chunkCount may issue GL commands, so the
 * context must be current, and nothing may be drawn after dispose.
 */
#include "tessaro/line-renderer/line_renderer.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <algorithm>
#include <cstddef>
#include <string>

namespace tessaro::render {

namespace {

// Expands one instance into a four-corner strip: bit 1 of gl_VertexID picks the end of the
// segment, bit 0 the side. A width of 2 at pixel ratio 1.5 gives w = 3, hw = 1.5 and pad = 2, the
// extra half pixel leaving room for the soft edge. A segment of no length has no direction, so it
// takes the x axis and a cap of hw, which makes it a square dot instead of vanishing.
const char* kQuadVertex = R"(
layout(location = 0) in vec4 a_seg;
layout(location = 1) in vec4 a_color;
layout(location = 2) in float a_width;
uniform vec2 u_offset;
uniform float u_scale;
uniform vec2 u_halfViewport;
uniform float u_pixelRatio;
out vec4 v_color;
out float v_dist;
out float v_hw;
void main() {
  int k = gl_VertexID;
  vec2 p0 = (a_seg.xy + u_offset) * u_scale;
  vec2 p1 = (a_seg.zw + u_offset) * u_scale;
  vec2 d = p1 - p0;
  float len = length(d);
  vec2 dir = len > 1e-6 ? d / len : vec2(1.0, 0.0);
  vec2 normal = vec2(-dir.y, dir.x);
  float w = a_width < 0.0 ? -a_width * u_scale : a_width * u_pixelRatio;
  float hw = max(w, 1.0) * 0.5;
  float pad = hw + 0.5;
  float cap = len > 1e-6 ? 0.5 : hw;
  float t = float(k >> 1);
  float side = float(k & 1) * 2.0 - 1.0;
  vec2 pos = mix(p0, p1, t) + dir * (2.0 * t - 1.0) * cap + normal * side * pad;
  gl_Position = vec4(pos / u_halfViewport, 0.0, 1.0);
  v_color = a_color;
  v_dist = side * pad;
  v_hw = hw;
}
)";

// Fades alpha across the last pixel of the width: with v_hw 1.5 coverage is 1 up to a distance of
// 1, 0.5 at 1.5 and 0 at 2.
const char* kQuadFragment = R"(
in vec4 v_color;
in float v_dist;
in float v_hw;
out vec4 fragColor;
void main() {
  float coverage = clamp(v_hw + 0.5 - abs(v_dist), 0.0, 1.0);
  fragColor = vec4(v_color.rgb, v_color.a * coverage);
}
)";

// Picks an endpoint by gl_VertexID; the width attribute is not read, so widths have no effect in
// Lines mode.
const char* kLineVertex = R"(
layout(location = 0) in vec4 a_seg;
layout(location = 1) in vec4 a_color;
uniform vec2 u_offset;
uniform float u_scale;
uniform vec2 u_halfViewport;
out vec4 v_color;
void main() {
  vec2 p = (gl_VertexID == 0 ? a_seg.xy : a_seg.zw) + u_offset;
  gl_Position = vec4(p * u_scale / u_halfViewport, 0.0, 1.0);
  v_color = a_color;
}
)";

const char* kFlatFragment = R"(
in vec4 v_color;
out vec4 fragColor;
void main() { fragColor = v_color; }
)";

// Expects positions already relative to the camera centre; u_scaleVec takes them straight to clip
// space.
const char* kImageVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
uniform vec2 u_scaleVec;
out vec2 v_uv;
void main() {
  gl_Position = vec4(a_pos * u_scaleVec, 0.0, 1.0);
  v_uv = a_uv;
}
)";

// Contrast stretches around middle grey before brightness shifts the result, so a contrast of 0
// leaves uniform grey. The texture's alpha counts only when u_transparent is set; otherwise the
// picture is opaque apart from u_alpha.
const char* kImageFragment = R"(
in vec2 v_uv;
uniform sampler2D u_tex;
uniform float u_brightness;
uniform float u_contrast;
uniform float u_alpha;
uniform bool u_transparent;
out vec4 fragColor;
void main() {
  vec4 t = texture(u_tex, v_uv);
  vec3 rgb = clamp((t.rgb - 0.5) * u_contrast + 0.5 + u_brightness, 0.0, 1.0);
  fragColor = vec4(rgb, (u_transparent ? t.a : 1.0) * u_alpha);
}
)";

// A location of -1 means that the program has no such uniform: the line program lacks
// u_pixelRatio, and the image program has none of these four and looks up its own in drawImage.
struct Program {
  GLuint id = 0;
  GLint offset = -1, scale = -1, halfViewport = -1, pixelRatio = -1;
};

// The version directive must come before the shader's other code, so it is prepended here and the
// sources carry none. ES fragment shaders have no default float precision, hence the extra lines.
std::string header(bool es) {
  return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
            : "#version 330 core\n";
}

// Returns a shader the caller must delete; on failure it is deleted here, after its log has been
// read, and RendererError is thrown.
GLuint compile(QOpenGLExtraFunctions* gl, GLenum type, const char* source, bool es) {
  const std::string text = header(es) + source;
  const char* ptr = text.c_str();
  GLuint shader = gl->glCreateShader(type);
  gl->glShaderSource(shader, 1, &ptr, nullptr);
  gl->glCompileShader(shader);
  GLint ok = 0;
  gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    gl->glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<std::size_t>(std::max(len, 0)), '\0');
    if (len > 0) gl->glGetShaderInfoLog(shader, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    gl->glDeleteShader(shader);
    throw RendererError("Shader compile error: " + log);
  }
  return shader;
}

Program link(QOpenGLExtraFunctions* gl, const char* vs, const char* fs, bool es) {
  const GLuint v = compile(gl, GL_VERTEX_SHADER, vs, es);
  GLuint f = 0;
  try {
    f = compile(gl, GL_FRAGMENT_SHADER, fs, es);
  } catch (...) {
    // The vertex shader already exists when the fragment shader fails, so it is released before
    // the error goes on.
    gl->glDeleteShader(v);
    throw;
  }
  Program p;
  p.id = gl->glCreateProgram();
  gl->glAttachShader(p.id, v);
  gl->glAttachShader(p.id, f);
  gl->glLinkProgram(p.id);
  // GL keeps an attached shader until its program is deleted, so flagging both now leaves the
  // program intact and spares later bookkeeping.
  gl->glDeleteShader(v);
  gl->glDeleteShader(f);
  GLint ok = 0;
  gl->glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    gl->glGetProgramiv(p.id, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<std::size_t>(std::max(len, 0)), '\0');
    if (len > 0) gl->glGetProgramInfoLog(p.id, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    gl->glDeleteProgram(p.id);
    throw RendererError("Program link error: " + log);
  }
  p.offset = gl->glGetUniformLocation(p.id, "u_offset");
  p.scale = gl->glGetUniformLocation(p.id, "u_scale");
  p.halfViewport = gl->glGetUniformLocation(p.id, "u_halfViewport");
  p.pixelRatio = gl->glGetUniformLocation(p.id, "u_pixelRatio");
  return p;
}

}  // namespace

struct LineRenderer::Programs {
  Program quads, lines, image;
};

// Holds the chunk besides its GL objects because drawing still needs its origin, bounds and
// segment count.
struct LineRenderer::GpuChunk {
  ChunkPtr chunk;
  GLuint vao = 0;
  GLuint buffer = 0;
};

LineRenderer::LineRenderer() {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) throw RendererError("Shader compile error: no current OpenGL context");
  gl_ = context->extraFunctions();
  const bool es = context->isOpenGLES();
  programs_ = std::make_unique<Programs>();
  programs_->quads = link(gl_, kQuadVertex, kQuadFragment, es);
  programs_->lines = link(gl_, kLineVertex, kFlatFragment, es);
  programs_->image = link(gl_, kImageVertex, kImageFragment, es);

  gl_->glGenBuffers(1, &immediateBuffer_);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, immediateBuffer_);
  // Reserves storage without data; drawImmediate fills it and enlarges it when a batch does not
  // fit.
  gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(immediateCapacity_), nullptr, GL_DYNAMIC_DRAW);
  immediateVao_ = makeInstanceVao(immediateBuffer_);

  gl_->glGenVertexArrays(1, &imageVao_);
  gl_->glGenBuffers(1, &imageBuffer_);
  gl_->glBindVertexArray(imageVao_);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, imageBuffer_);
  gl_->glEnableVertexAttribArray(0);
  gl_->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  gl_->glEnableVertexAttribArray(1);
  // Each image vertex is four floats, 16 bytes: x and y first, then s and t from byte 8. drawImage
  // packs its data in this order.
  gl_->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
  gl_->glBindVertexArray(0);
}

LineRenderer::~LineRenderer() {
  // Deleting GL objects needs a current context, so without one dispose is not called.
  if (QOpenGLContext::currentContext()) dispose();
}

// Records the Instance layout for one buffer in a new vertex array. The divisor of 1 advances the
// attributes once per instance, so all the corners of a quad read the same segment. Strides and
// offsets follow the struct, and the attribute numbers must match the shaders' layout locations.
unsigned LineRenderer::makeInstanceVao(unsigned buffer) {
  GLuint vao = 0;
  gl_->glGenVertexArrays(1, &vao);
  gl_->glBindVertexArray(vao);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, buffer);
  gl_->glEnableVertexAttribArray(0);
  gl_->glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), nullptr);
  gl_->glVertexAttribDivisor(0, 1);
  gl_->glEnableVertexAttribArray(1);
  // GL_TRUE maps the bytes 0 to 255 onto 0.0 to 1.0 for the shader.
  gl_->glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Instance),
                             reinterpret_cast<void*>(offsetof(Instance, r)));
  gl_->glVertexAttribDivisor(1, 1);
  gl_->glEnableVertexAttribArray(2);
  gl_->glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                             reinterpret_cast<void*>(offsetof(Instance, width)));
  gl_->glVertexAttribDivisor(2, 1);
  gl_->glBindVertexArray(0);
  return vao;
}

void LineRenderer::setClearColor(float r, float g, float b) {
  clear_[0] = r;
  clear_[1] = g;
  clear_[2] = b;
}

void LineRenderer::setScene(const std::vector<Chunk>& chunks) {
  clearChunks(0);
  long key = 0;
  // Each chunk is copied into shared ownership, so the caller's vector may go away afterwards.
  for (const Chunk& c : chunks) setChunk(key++, std::make_shared<const Chunk>(c), 0);
}

// Replacing a chunk refills the existing buffer; its vertex array stays valid because it refers to
// the buffer's name, not to its storage. Deleting a key that is not there does nothing.
void LineRenderer::setChunk(long key, ChunkPtr chunk, int group) {
  auto& g = groups_[group];
  auto it = g.find(key);
  if (!chunk) {
    if (it != g.end()) {
      gl_->glDeleteVertexArrays(1, &it->second->vao);
      gl_->glDeleteBuffers(1, &it->second->buffer);
      g.erase(it);
    }
    return;
  }
  if (it == g.end()) {
    auto gpu = std::make_unique<GpuChunk>();
    gl_->glGenBuffers(1, &gpu->buffer);
    gpu->vao = makeInstanceVao(gpu->buffer);
    it = g.emplace(key, std::move(gpu)).first;
  }
  GpuChunk& gpu = *it->second;
  gl_->glBindBuffer(GL_ARRAY_BUFFER, gpu.buffer);
  gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(chunk->data.size() * sizeof(Instance)),
                    chunk->data.data(), GL_STATIC_DRAW);
  // Moved only after the upload, which still reads the data through this pointer.
  gpu.chunk = std::move(chunk);
}

void LineRenderer::clearChunks(int group) {
  auto it = groups_.find(group);
  if (it == groups_.end()) return;
  for (auto& [key, gpu] : it->second) {
    gl_->glDeleteVertexArrays(1, &gpu->vao);
    gl_->glDeleteBuffers(1, &gpu->buffer);
  }
  groups_.erase(it);
}

std::size_t LineRenderer::chunkCount(int group) const {
  auto it = groups_.find(group);
  return it == groups_.end() ? 0 : it->second.size();
}

void LineRenderer::begin(const Camera& camera) {
  gl_->glViewport(0, 0, camera.width, camera.height);
  gl_->glDisable(GL_DEPTH_TEST);
  // Clearing obeys the scissor test, so a rectangle left from the previous frame would confine the
  // clear to that part.
  gl_->glDisable(GL_SCISSOR_TEST);
  gl_->glClearColor(clear_[0], clear_[1], clear_[2], 1.0f);
  gl_->glClear(GL_COLOR_BUFFER_BIT);
  gl_->glEnable(GL_BLEND);
  // Colour blended by source alpha; the target stays opaque.
  gl_->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void LineRenderer::scissor(const std::optional<PixelRect>& rect, const Camera& camera) {
  if (!rect) {
    gl_->glDisable(GL_SCISSOR_TEST);
    return;
  }
  gl_->glEnable(GL_SCISSOR_TEST);
  // GL counts y from the bottom: in a view 600 high, a rectangle at y 10 with height 100 starts at
  // 600 - 110 = 490. Negative sizes are a GL error, so they become 0, which shows nothing.
  gl_->glScissor(rect->x, camera.height - (rect->y + rect->h), std::max(0, rect->w),
                 std::max(0, rect->h));
}

// Needs the program and its uniforms set beforehand. The vertex counts match the shaders: four
// strip corners for a quad, two ends for a line.
void LineRenderer::drawInstances(unsigned vao, std::size_t count, DrawMode mode) {
  gl_->glBindVertexArray(vao);
  if (mode == DrawMode::Quads)
    gl_->glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(count));
  else
    gl_->glDrawArraysInstanced(GL_LINES, 0, 2, GLsizei(count));
}

namespace {
void setCommonUniforms(QOpenGLExtraFunctions* gl, const Program& p, const Camera& camera,
                       double pixelRatio) {
  gl->glUseProgram(p.id);
  gl->glUniform1f(p.scale, float(camera.scale));
  gl->glUniform2f(p.halfViewport, float(camera.width / 2.0), float(camera.height / 2.0));
  if (p.pixelRatio >= 0) gl->glUniform1f(p.pixelRatio, float(pixelRatio));
}
}  // namespace

// The program and its shared uniforms are set once, then only the offset changes from chunk to
// chunk. Chunks are drawn in ascending key order, so where they overlap a higher key covers a
// lower one.
DrawStats LineRenderer::drawChunks(const Camera& camera, DrawMode mode, double pixelRatio,
                                   int group) {
  DrawStats stats;
  auto it = groups_.find(group);
  if (it == groups_.end()) return stats;
  const Program& p = mode == DrawMode::Quads ? programs_->quads : programs_->lines;
  setCommonUniforms(gl_, p, camera, pixelRatio);
  for (const auto& [key, gpu] : it->second) {
    const Chunk& c = *gpu->chunk;
    if (c.data.empty() || !boundsVisible(c.bbox, camera)) continue;
    // Offset in double precision: only the small difference reaches the GPU.
    gl_->glUniform2f(p.offset, float(c.originX - camera.cx), float(c.originY - camera.cy));
    drawInstances(gpu->vao, c.data.size(), mode);
    ++stats.drawCalls;
    ++stats.visibleChunks;
    stats.visibleSegments += c.data.size();
  }
  gl_->glBindVertexArray(0);
  return stats;
}

// The batch is stored relative to the camera centre, so its offset is zero. It is uploaded again
// on every call and never culled: visibleSegments counts the whole batch and visibleChunks stays
// 0.
DrawStats LineRenderer::drawImmediate(const Camera& camera, const SegmentBatch& batch,
                                      double pixelRatio) {
  DrawStats stats;
  if (batch.empty()) return stats;
  const Chunk c = makeChunkAt(batch, camera.cx, camera.cy);
  const std::size_t bytes = c.data.size() * sizeof(Instance);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, immediateBuffer_);
  // Doubles until the batch fits: the initial 98304 bytes hold 4096 segments, so 5000 segments
  // (120000 bytes) raise it to 196608. The capacity never shrinks.
  if (bytes > immediateCapacity_) {
    while (immediateCapacity_ < bytes) immediateCapacity_ *= 2;
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(immediateCapacity_), nullptr, GL_DYNAMIC_DRAW);
  }
  gl_->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), c.data.data());
  setCommonUniforms(gl_, programs_->quads, camera, pixelRatio);
  gl_->glUniform2f(programs_->quads.offset, 0, 0);
  drawInstances(immediateVao_, c.data.size(), DrawMode::Quads);
  gl_->glBindVertexArray(0);
  stats.drawCalls = 1;
  stats.visibleSegments = c.data.size();
  return stats;
}

// Textures are cached by the source's address, with a weak pointer so that the cache does not keep
// pictures alive. An expired entry means the address has been reused by a new picture, whose bytes
// must be uploaded afresh. Textures of vanished pictures otherwise stay until dispose.
unsigned LineRenderer::texture(const ImageSourcePtr& source) {
  auto it = textures_.find(source.get());
  if (it != textures_.end()) {
    if (!it->second.first.expired()) return it->second.second;
    gl_->glDeleteTextures(1, &it->second.second);  // an old picture at the same address
    textures_.erase(it);
  }
  GLuint tex = 0;
  gl_->glGenTextures(1, &tex);
  gl_->glBindTexture(GL_TEXTURE_2D, tex);
  gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source->width, source->height, 0, GL_RGBA,
                    GL_UNSIGNED_BYTE, source->rgba.data());
  gl_->glGenerateMipmap(GL_TEXTURE_2D);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  textures_[source.get()] = {source, tex};
  return tex;
}

void LineRenderer::drawImage(const Camera& camera, const ImageSourcePtr& source,
                             const std::vector<ImageVertex>& vertices, const ImageStyle& style) {
  // The upload reads width × height × 4 bytes, so a shorter buffer is refused before GL would read
  // past its end.
  if (!source || vertices.size() < 3 || source->width <= 0 || source->height <= 0 ||
      source->rgba.size() < std::size_t(source->width) * std::size_t(source->height) * 4)
    return;
  std::vector<float> data;
  data.reserve(vertices.size() * 4);
  for (const ImageVertex& v : vertices)
    data.insert(data.end(), {float(v.x - camera.cx), float(v.y - camera.cy), v.s, v.t});
  const Program& p = programs_->image;
  gl_->glUseProgram(p.id);
  // Clip space spans 2 across the viewport: at scale 2 and width 800 the factor is 2 / 400 =
  // 0.005, so a point 100 units right of the centre lands at 0.5.
  gl_->glUniform2f(gl_->glGetUniformLocation(p.id, "u_scaleVec"),
                   float(camera.scale / (camera.width / 2.0)),
                   float(camera.scale / (camera.height / 2.0)));
  // 50 is neutral for brightness and contrast: 75 gives a shift of +0.5 here and a factor of 1.5
  // below. A fade of 25 leaves an alpha of 0.75.
  gl_->glUniform1f(gl_->glGetUniformLocation(p.id, "u_brightness"),
                   float((style.brightness - 50) / 50.0));
  gl_->glUniform1f(gl_->glGetUniformLocation(p.id, "u_contrast"),
                   float(std::max(0.0, style.contrast / 50.0)));
  gl_->glUniform1f(gl_->glGetUniformLocation(p.id, "u_alpha"),
                   float(std::clamp(1 - style.fade / 100.0, 0.0, 1.0)));
  gl_->glUniform1i(gl_->glGetUniformLocation(p.id, "u_transparent"), style.transparent ? 1 : 0);
  gl_->glUniform1i(gl_->glGetUniformLocation(p.id, "u_tex"), 0);
  gl_->glActiveTexture(GL_TEXTURE0);
  gl_->glBindTexture(GL_TEXTURE_2D, texture(source));
  gl_->glBindVertexArray(imageVao_);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, imageBuffer_);
  gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                    GL_DYNAMIC_DRAW);
  // Integer division drops vertices that do not complete a triangle: 7 vertices draw as 6.
  gl_->glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 3 * 3));
  gl_->glBindVertexArray(0);
}

DrawStats LineRenderer::draw(const Camera& camera, DrawMode mode, double pixelRatio) {
  begin(camera);
  return drawChunks(camera, mode, pixelRatio, 0);
}

// Reading a pixel back into client memory makes the caller wait until the drawing issued so far
// has finished.
void LineRenderer::sync() {
  unsigned char pixel[4];
  gl_->glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

// Runs once; the flag turns later calls, such as the destructor's, into no-ops.
void LineRenderer::dispose() {
  if (disposed_ || !gl_) return;
  disposed_ = true;
  // Group numbers are collected first because clearChunks erases from groups_, which would
  // invalidate an iterator over it.
  std::vector<int> groups;
  for (const auto& [g, chunks] : groups_) groups.push_back(g);
  for (int g : groups) clearChunks(g);
  for (auto& [key, entry] : textures_) gl_->glDeleteTextures(1, &entry.second);
  textures_.clear();
  gl_->glDeleteVertexArrays(1, &immediateVao_);
  gl_->glDeleteBuffers(1, &immediateBuffer_);
  gl_->glDeleteVertexArrays(1, &imageVao_);
  gl_->glDeleteBuffers(1, &imageBuffer_);
  if (programs_) {
    gl_->glDeleteProgram(programs_->quads.id);
    gl_->glDeleteProgram(programs_->lines.id);
    gl_->glDeleteProgram(programs_->image.id);
  }
}

}  // namespace tessaro::render
