// Which texts the text layer draws in a frame: texts whose entities meet the view, those
// smaller than 3 CSS pixels replaced by bars in the overlay batch (greeking), those below
// half a pixel left out.
#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "tessaro/line-renderer/camera.h"
#include "tessaro/view2d/overlay.h"
#include "tessaro/view2d/scene.h"

namespace tessaro::view2d {

inline constexpr double kGreekBelowPx = 3;
inline constexpr double kSkipBelowPx = 0.5;

struct TextItem {
  Entity text;  // TEXT or MTEXT record
  Rgba rgba;
};

struct TextPlanOptions {
  std::optional<Handle> hover;
  std::unordered_set<Handle> hidden;  // entities whose texts are not drawn (being edited)
  std::vector<Entity> preview;        // texts of the running command, drawn last
};

// One text at a scale of `cssPerWorld`: left out, greeked into `overlay`, or added to `out`.
void planText(const Entity& text, Rgba rgba, double cssPerWorld, OverlayBuilder& overlay,
              std::vector<TextItem>& out);

// The model-space texts of the frame (in draw order); greek bars go into `overlay`.
std::vector<TextItem> planModelTexts(const Scene& scene, const Drawing& doc,
                                     const render::Camera& camera, double pixelRatio,
                                     OverlayBuilder& overlay, const TextPlanOptions& options = {});

}  // namespace tessaro::view2d
