// One 2D view on an OpenGL context: the renderer, the scene it is fed from, what the view
// shows (the model, tiled model views, or a layout's sheet with its viewports) and the
// drawing of a frame (scene chunks, construction lines, the overlay and the text layer).
// Used by the widget and by offscreen snapshots. Needs Qt.
#pragma once

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <optional>

#include "tessaro/line-renderer/line_renderer.h"
#include "tessaro/view2d/image_store.h"
#include "tessaro/view2d/navigation.h"
#include "tessaro/view2d/overlay.h"
#include "tessaro/view2d/pending_chunks.h"
#include "tessaro/view2d/scene.h"
#include "tessaro/view2d/space_view.h"
#include "tessaro/view2d/text_plan.h"

namespace tessaro::view2d {

using OverlayHook = std::function<void(OverlayBuilder&)>;

// "Este equipo no admite WebGL2." (shown in place of the drawing).
std::string noGpuMessage();

// The colours of a layout frame.
inline constexpr Rgba kSheetShadow{0, 0, 0, 60};
inline constexpr double kSheetShadowPx = 6;
inline constexpr Rgba kActiveFrame{79, 163, 255, 255};
inline constexpr float kActiveViewportFramePx = 3;

class ViewFrame {
 public:
  // The context must be current; throws render::RendererError when the programs fail. The
  // scene follows the drawing at any time; its chunks reach the GPU in the next frame.
  ViewFrame(Drawing& doc, DisplayContext style);
  ViewFrame(const Drawing& doc, DisplayContext style, Scene::Static);
  ~ViewFrame();

  Scene& scene() { return *scene_; }
  SpaceView& view() { return view_; }
  const SpaceView& view() const { return view_; }
  ViewNavigator& navigator() { return view_.navigator(); }
  const ViewNavigator& navigator() const { return view_.navigator(); }
  render::LineRenderer& renderer() { return *renderer_; }
  const Drawing& drawing() const { return doc_; }

  void setOverlay(OverlayHook hook) { overlay_ = std::move(hook); }
  // Called after a drawing was loaded: the view is back in one model view zoomed to extents.
  void setOnLoad(std::function<void()> fn) { onLoad_ = std::move(fn); }
  // Pictures of IMAGE entities (decoded with Qt's image readers).
  ImageStore& images() { return images_; }
  TextPlanOptions& textOptions() { return textOptions_; }

  // Shows a layout (none = the model); the first visit of a space zooms to its extents.
  // False when that space was already shown.
  bool setSpace(std::optional<std::string> layout);
  // The bounds zoom extents fits: the model's (also through an active viewport), or a
  // layout's paper-space entities together with its sheet.
  Bounds extents() const;
  // Zooms to extents in the fit area (the 420 × 297 box when there is nothing).
  void zoomExtents();

  // Hands the scene's queued chunks to the renderer (every frame starts with it).
  void uploadScene();

  // The GL part of a frame into the bound framebuffer; the texts to paint next.
  TextLayer renderGl(render::DrawStats* stats = nullptr);
  // The text layer, on a painter in device pixels.
  void paintTexts(QPainter& painter, const TextLayer& layer) const;

 private:
  struct Pass;
  TextLayer renderModel(Pass& pass);
  TextLayer renderTiles(Pass& pass);
  TextLayer renderLayout(Pass& pass);
  // Images, hatches behind, cells, annotative entities (or those rescaled to another scale),
  // hatches in front and (when `highlight`) the highlight, through `camera`.
  void drawModel(Pass& pass, const render::Camera& camera, bool highlight,
                 const AnnotativeAtScale* anno);
  void drawImages(const render::Camera& camera, const std::optional<std::string>& layout);
  void addXLines(OverlayBuilder& overlay, const render::Camera& camera) const;
  void afterLoad();

  const Drawing& doc_;
  std::unique_ptr<render::LineRenderer> renderer_;
  PendingChunks pending_;  // the scene's changes, handed to the renderer in the frame
  std::unique_ptr<Scene> scene_;
  SpaceView view_;
  OverlayHook overlay_;
  std::function<void()> onLoad_;
  TextPlanOptions textOptions_;
  ImageStore images_;
};

// Decodes PNG, JPEG, BMP, GIF (and whatever Qt's image plug-ins read) into RGBA.
render::ImageSourcePtr decodeImage(const std::vector<std::uint8_t>& bytes);

}  // namespace tessaro::view2d
