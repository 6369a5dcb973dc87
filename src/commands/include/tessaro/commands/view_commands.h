// The commands that move the view's camera (ZOOM).
#pragma once

#include <functional>
#include <vector>

#include "tessaro/commands/view_camera.h"
#include "tessaro/engine/command_registry.h"

namespace tessaro {

// `view` gives the view the commands act on at the time they run; null (a run without a
// window) makes them say so and end.
using ViewSource = std::function<ViewCamera*()>;

std::vector<CommandDef> viewCommands(ViewSource view);

// A typed zoom factor: "2" (relative to the drawing's extents) or "2x" / "2X" (relative to
// the current view). None when the text is not a positive number of either form.
struct ZoomFactor {
  double value = 1;
  bool relative = false;  // nX
};
std::optional<ZoomFactor> parseZoomFactor(std::string_view text);

}  // namespace tessaro
