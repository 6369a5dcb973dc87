// An OpenGL 3.3 core context on an offscreen surface: for pictures of a drawing without a
// window, benchmarks and tests. Needs a QGuiApplication (and a display under X, e.g. Xvfb).
#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace tessaro::render {

class OffscreenGlContext {
 public:
  // Creates the surface and the context and makes the context current; false when the
  // machine offers no such OpenGL.
  bool makeCurrent();
  void doneCurrent() { context_.doneCurrent(); }
  QOpenGLContext& context() { return context_; }

 private:
  QOffscreenSurface surface_;
  QOpenGLContext context_;
};

}  // namespace tessaro::render
