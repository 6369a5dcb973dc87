/*
 * Renders a drawing off screen into an image and can save it as a PNG. The geometry is drawn with
 * OpenGL into a framebuffer, which is copied to an image, and the texts are then painted over that
 * copy with QPainter. Failures come back as an empty result or false, with the reason in error if
 * the caller passed one.
 */
#include "tessaro/view2d/snapshot.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include "tessaro/line-renderer/offscreen_context.h"

#include "tessaro/base/i18n.h"
#include "tessaro/view2d/view_frame.h"

namespace tessaro::view2d {

TESSARO_TRANSLATIONS(view2dSnapshot, {
                                         {"No se pudo guardar la imagen {path}.",
                                          "Could not save the image {path}."},
                                     });

namespace {

// Qt needs an application object before it can create a GL context; one that already exists is
// kept. QGuiApplication holds on to argc and argv by reference, so they are static and live as
// long as it does.
void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "tessaro";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

}  // namespace

std::optional<QImage> renderSnapshot(const Drawing& doc, const SnapshotOptions& options,
                                     std::string* error) {
  ensureApplication();
  const auto fail = [&](std::string why) -> std::optional<QImage> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  render::OffscreenGlContext context;
  // The context must be current before the frame and framebuffer create any GL objects.
  if (!context.makeCurrent()) return fail(noGpuMessage());

  DisplayContext style;
  style.background = options.background;
  style.lwDisplay = options.lwDisplay;
  std::optional<QImage> result;
  // The frame and framebuffer live inside this block so that they are destroyed before
  // doneCurrent, while the context can still free their GL objects.
  try {
    ViewFrame frame(doc, style, Scene::Static{});
    frame.setSpace(options.space);
    const Bounds ext = frame.extents();
    const int width = std::clamp(options.maxWidth, 16, 8192);
    // Used when the extents are empty or have no width. Otherwise the drawing sets the ratio
    // within limits: at width 1000, extents of 100 by 30 give a height of 300, and 100 by 300 is
    // capped at 1000.
    double aspect = 0.75;
    if (!ext.empty() && ext.maxX > ext.minX)
      aspect = std::clamp((ext.maxY - ext.minY) / (ext.maxX - ext.minX), 0.25, 1.0);
    const int height = std::max(16, int(std::lround(width * aspect)));
    QOpenGLFramebufferObject fbo(width, height);
    if (!fbo.bind()) return fail(noGpuMessage());
    frame.navigator().resize(width, height);
    frame.zoomExtents();
    const TextLayer texts = frame.renderGl();
    QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
    fbo.release();
    {
      // The painter must be finished before the image is moved out, hence the inner scope.
      QPainter painter(&image);
      frame.paintTexts(painter, texts);
    }
    result = std::move(image);
  } catch (const std::exception& e) {
    context.doneCurrent();
    return fail(e.what());
  }
  context.doneCurrent();
  return result;
}

// Only the width is taken from the caller; the other options keep their defaults.
bool snapshotToPng(const Drawing& doc, const std::string& path, int maxWidth, std::string* error) {
  SnapshotOptions options;
  options.maxWidth = maxWidth;
  const std::optional<QImage> image = renderSnapshot(doc, options, error);
  if (!image) return false;
  if (!image->save(QString::fromStdString(path), "PNG")) {
    if (error) *error = t("No se pudo guardar la imagen {path}.", {{"path", path}});
    return false;
  }
  return true;
}

}  // namespace tessaro::view2d
