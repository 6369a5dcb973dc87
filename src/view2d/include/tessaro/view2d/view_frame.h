// One 2D view on an OpenGL context: the renderer, the scene it is fed from and the camera,
// and the drawing of a model-space frame (scene chunks, construction lines, the overlay
// and the text layer). Used by the widget and by offscreen snapshots. Needs Qt.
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
#include "tessaro/view2d/scene.h"
#include "tessaro/view2d/text_plan.h"

namespace tessaro::view2d {

using OverlayHook = std::function<void(OverlayBuilder&)>;

// "Este equipo no admite WebGL2." (shown in place of the drawing).
std::string noGpuMessage();

class ViewFrame {
 public:
  // The context must be current; throws render::RendererError when the programs fail.
  ViewFrame(Drawing& doc, DisplayContext style);
  ViewFrame(const Drawing& doc, DisplayContext style, Scene::Static);
  ~ViewFrame();

  Scene& scene() { return *scene_; }
  ViewNavigator& navigator() { return nav_; }
  const ViewNavigator& navigator() const { return nav_; }
  render::LineRenderer& renderer() { return *renderer_; }
  const Drawing& drawing() const { return doc_; }

  void setOverlay(OverlayHook hook) { overlay_ = std::move(hook); }
  // Pictures of IMAGE entities (decoded with Qt's image readers).
  ImageStore& images() { return images_; }
  TextPlanOptions& textOptions() { return textOptions_; }

  // Zooms to the model-space extents (the 420 × 297 box when empty).
  void zoomExtents();
  // The model-space pictures overlapping the view.
  void drawImages();

  // The GL part of a model-space frame into the bound framebuffer; the texts to paint next.
  std::vector<TextItem> renderGl(render::DrawStats* stats = nullptr);
  // The text layer, on a painter in device pixels.
  void paintTexts(QPainter& painter, const std::vector<TextItem>& texts) const;

 private:
  const Drawing& doc_;
  std::unique_ptr<render::LineRenderer> renderer_;
  std::unique_ptr<Scene> scene_;
  ViewNavigator nav_;
  OverlayHook overlay_;
  TextPlanOptions textOptions_;
  ImageStore images_;
};

// Decodes PNG, JPEG, BMP, GIF (and whatever Qt's image plug-ins read) into RGBA.
render::ImageSourcePtr decodeImage(const std::vector<std::uint8_t>& bytes);

}  // namespace tessaro::view2d
