// Pictures of a drawing without a window: the model space (or a layout) zoomed to extents,
// rendered on an offscreen OpenGL surface with its text layer. Needs a display connection (under
// Xvfb in batch runs); a QGuiApplication is created when none exists.
#pragma once

#include <QImage>
#include <optional>
#include <string>

#include "tessaro/core/drawing.h"
#include "tessaro/view2d/display_style.h"

namespace tessaro::view2d {

struct SnapshotOptions {
  int maxWidth = 1280;
  std::uint32_t background = kDarkCanvas;
  bool lwDisplay = true;
  std::optional<std::string> space;  // a layout to show instead of the model
};

// None on failure, with the reason in `error`.
std::optional<QImage> renderSnapshot(const Drawing& doc, const SnapshotOptions& options = {},
                                     std::string* error = nullptr);
bool snapshotToPng(const Drawing& doc, const std::string& path, int maxWidth = 1280,
                   std::string* error = nullptr);

}  // namespace tessaro::view2d
