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
  const std::unordered_set<Handle>* hidden = nullptr;
};

// The model-space texts of the frame (in draw order); greek bars go into `overlay`.
std::vector<TextItem> planModelTexts(const Scene& scene, const Drawing& doc,
                                     const render::Camera& camera, double pixelRatio,
                                     OverlayBuilder& overlay, const TextPlanOptions& options = {});

}  // namespace tessaro::view2d
