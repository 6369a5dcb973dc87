/*
 * Requests one format for both surface and context; the surface must exist before the context can
 * be made current on it.
 */
#include "tessaro/line-renderer/offscreen_context.h"

#include <QSurfaceFormat>

namespace tessaro::render {

bool OffscreenGlContext::makeCurrent() {
  QSurfaceFormat format;
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  surface_.setFormat(format);
  surface_.create();
  context_.setFormat(format);
  return context_.create() && context_.makeCurrent(&surface_);
}

}  // namespace tessaro::render
