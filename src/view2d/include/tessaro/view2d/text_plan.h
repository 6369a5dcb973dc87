// Which texts the text layer draws in a frame: texts whose entities meet the view, those
// smaller than 3 CSS pixels replaced by bars in the overlay batch (greeking), those below
// half a pixel left out. Texts are grouped by the camera they are drawn through (the model
// view, a layout viewport, a tile, the sheet), each group clipped to its part of the canvas.
#pragma once

#include <optional>
#include <unordered_set>
#include <vector>

#include "tessaro/line-renderer/camera.h"
#include "tessaro/view2d/navigation.h"
#include "tessaro/view2d/overlay.h"
#include "tessaro/view2d/scene.h"

namespace tessaro::view2d {

inline constexpr double kGreekBelowPx = 3;
inline constexpr double kSkipBelowPx = 0.5;

struct TextItem {
  Entity text;  // TEXT or MTEXT record
  Rgba rgba;
};

// Texts drawn through one camera, clipped to a rectangle of the canvas (none: not clipped).
struct TextGroup {
  render::Camera camera;
  std::optional<ScreenRect> clip;
  std::vector<TextItem> items;
};

// A rectangle outlined on the text layer above every text (tile frames); the line lies
// inside the rectangle.
struct LayerFrame {
  ScreenRect rect;
  Rgba rgba;
  double width = 1;  // device pixels
};

// Everything the text layer paints in a frame, in order.
struct TextLayer {
  std::vector<TextGroup> groups;
  std::vector<LayerFrame> frames;
  std::size_t textCount() const;
};

struct TextPlanOptions {
  std::optional<Handle> hover;
  std::unordered_set<Handle> hidden;  // entities whose texts are not drawn (being edited)
  std::vector<Entity> preview;        // texts of the running command, drawn last
};

// Where model-space texts are planned for.
struct TextScope {
  std::optional<Bounds> cull;               // the model area seen (default: the camera's view)
  const AnnotativeAtScale* anno = nullptr;  // annotative texts rescaled to another scale
  bool previews = true;                     // the running command's texts come last
};

// One text at a scale of `cssPerWorld`: left out, greeked into `overlay`, or added to `out`.
void planText(const Entity& text, Rgba rgba, double cssPerWorld, OverlayBuilder& overlay,
              std::vector<TextItem>& out);

// The model-space texts of the frame (in draw order); greek bars go into `overlay`.
std::vector<TextItem> planModelTexts(const Scene& scene, const Drawing& doc,
                                     const render::Camera& camera, double pixelRatio,
                                     OverlayBuilder& overlay, const TextPlanOptions& options = {},
                                     const TextScope& scope = {});
// The paper-space texts of a layout that meet the camera's view.
std::vector<TextItem> planPaperTexts(const Scene& scene, const std::string& layout,
                                     const render::Camera& camera, double pixelRatio,
                                     OverlayBuilder& overlay, const TextPlanOptions& options = {});
// The running command's preview texts.
std::vector<TextItem> planPreviewTexts(const Scene& scene, const render::Camera& camera,
                                       double pixelRatio, OverlayBuilder& overlay,
                                       const TextPlanOptions& options);

}  // namespace tessaro::view2d
