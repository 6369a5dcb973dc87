#include "tessaro/view2d/text_plan.h"

#include "tessaro/geom/layout/text_box.h"

namespace tessaro::view2d {

namespace {

void greek(const Entity& text, double screenPx, Rgba rgba, OverlayBuilder& overlay) {
  const float width = float(0.4 * screenPx);
  if (const auto* mt = text.as<MText>()) {
    const layout::MTextLayout lay = layout::layoutMText(*mt);
    for (const layout::MTextLine& line : lay.lines) {
      const double y = line.start.y + line.height / 2;
      overlay.line(layout::boxPoint(lay.box, {line.start.x, y}),
                   layout::boxPoint(lay.box, {line.start.x + line.width, y}), rgba, width);
    }
    return;
  }
  if (auto box = layout::entityTextBox(text)) {
    const double y = (box->minY + box->maxY) / 2;
    overlay.line(layout::boxPoint(*box, {box->minX, y}), layout::boxPoint(*box, {box->maxX, y}),
                 rgba, width);
  }
}

}  // namespace

void planText(const Entity& text, Rgba rgba, double cssPerWorld, OverlayBuilder& overlay,
              std::vector<TextItem>& out) {
  auto box = layout::entityTextBox(text);
  if (!box) return;
  const double px = box->height * cssPerWorld;
  if (px < kSkipBelowPx) return;
  if (px < kGreekBelowPx)
    greek(text, px, rgba, overlay);
  else
    out.push_back({text, rgba});
}

std::vector<TextItem> planModelTexts(const Scene& scene, const Drawing& doc,
                                     const render::Camera& camera, double pixelRatio,
                                     OverlayBuilder& overlay, const TextPlanOptions& options) {
  std::vector<TextItem> out;
  const double cssPerWorld = camera.scale / pixelRatio;
  DisplayContext ctx = scene.style();
  const auto previews = [&] {
    for (const Entity& text : options.preview)
      planText(text, displayColor(ctx, text), cssPerWorld, overlay, out);
  };
  if (scene.maxTextHeight() * cssPerWorld < kSkipBelowPx) {
    previews();
    return out;
  }
  for (const Handle& h : doc.sortByDrawOrder(scene.textsIn(camera.viewBBox()))) {
    if (options.hidden.count(h)) continue;
    const RenderedEntity* r = scene.rendered(h);
    if (!r) continue;
    const bool lit = scene.highlighted().count(h) || (options.hover && *options.hover == h);
    for (const Entity& text : r->texts)
      planText(text, lit ? scene.highlightColor() : displayColor(ctx, text), cssPerWorld, overlay,
               out);
  }
  previews();
  return out;
}

}  // namespace tessaro::view2d
