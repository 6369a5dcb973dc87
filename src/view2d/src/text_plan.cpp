/*
 * Decides for each text, by its height in CSS pixels, whether it is left out, drawn as a plain
 * stroke or queued for real drawing. Strokes go straight into the overlay, while queued texts are
 * returned to the caller. The model, paper and preview planners differ in how they gather, cull
 * and colour their texts, and all of them end in planText.
 */
#include "tessaro/view2d/text_plan.h"

#include "tessaro/geom/bounds.h"
#include "tessaro/geom/layout/text_box.h"

namespace tessaro::view2d {

namespace {

// Stands in for text too small to read: a stroke through the middle of each MText line, or one
// across the whole box for other texts. The stroke is 0.4 of the text height, so 5 pixels give a
// width of 2. Both ends are computed in the box's own coordinates and then passed through
// boxPoint.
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

// Touching edges count as overlap; an empty box overlaps nothing.
bool overlaps(const Bounds& a, const Bounds& b) {
  return !a.empty() && !b.empty() && a.minX <= b.maxX && a.maxX >= b.minX && a.minY <= b.maxY &&
         a.maxY >= b.minY;
}

// The texts of one entity, lit when highlighted or hovered.
void planEntityTexts(const Scene& scene, const Handle& h, const std::vector<Entity>& texts,
                     const DisplayContext& ctx, double cssPerWorld, OverlayBuilder& overlay,
                     const TextPlanOptions& options, std::vector<TextItem>& out) {
  if (options.hidden.count(h)) return;
  // A lit entity shows all its texts in the one highlight colour instead of their own.
  const bool lit = scene.highlighted().count(h) || (options.hover && *options.hover == h);
  for (const Entity& text : texts)
    planText(text, lit ? scene.highlightColor() : displayColor(ctx, text), cssPerWorld, overlay,
             out);
}

}  // namespace

std::size_t TextLayer::textCount() const {
  std::size_t n = 0;
  for (const TextGroup& g : groups) n += g.items.size();
  return n;
}

void planText(const Entity& text, Rgba rgba, double cssPerWorld, OverlayBuilder& overlay,
              std::vector<TextItem>& out) {
  auto box = layout::entityTextBox(text);
  // A text without a box has no height to judge by and is dropped.
  if (!box) return;
  // A height of 2.5 at 4 CSS pixels per world unit gives 10. The limits below are strict, so a
  // text exactly at kGreekBelowPx is drawn in full.
  const double px = box->height * cssPerWorld;
  if (px < kSkipBelowPx) return;
  if (px < kGreekBelowPx)
    greek(text, px, rgba, overlay);
  else
    out.push_back({text, rgba});
}

std::vector<TextItem> planModelTexts(const Scene& scene, const Drawing& doc,
                                     const render::Camera& camera, double pixelRatio,
                                     OverlayBuilder& overlay, const TextPlanOptions& options,
                                     const TextScope& scope) {
  std::vector<TextItem> out;
  // The camera scale counts device pixels, so 8 per unit at a pixel ratio of 2 is 4 CSS pixels.
  const double cssPerWorld = camera.scale / pixelRatio;
  DisplayContext ctx = scene.style();
  ctx.paper = scene.paperShown();
  const Bounds view = scope.cull.value_or(camera.viewBBox());
  // Annotative entities at another scale bring their rescaled texts; the others come from
  // the text index. Both lists are merged in draw order.
  std::vector<Handle> handles;
  // When even the tallest text would fall below the skipping limit, the index query is saved,
  // unless an annotative scope is given. Handles listed in that scope are left out here so that
  // the entity doesn't appear at its original scale too.
  if (scene.maxTextHeight() * cssPerWorld >= kSkipBelowPx || scope.anno)
    for (const Handle& h : scene.textsIn(view))
      if (!scope.anno || !scope.anno->handles.count(h)) handles.push_back(h);
  // Holds pointers into scope.anno, so no texts are copied.
  std::unordered_map<Handle, const std::vector<Entity>*> rescaled;
  if (scope.anno)
    for (const AnnotativeAtScale::Texts& t : scope.anno->texts)
      if (overlaps(t.bounds, view)) {
        rescaled.emplace(t.handle, &t.texts);
        handles.push_back(t.handle);
      }
  for (const Handle& h : doc.sortByDrawOrder(std::move(handles))) {
    // Rescaled texts take precedence over the scene's own. A handle that has neither is passed
    // over.
    if (auto it = rescaled.find(h); it != rescaled.end()) {
      planEntityTexts(scene, h, *it->second, ctx, cssPerWorld, overlay, options, out);
    } else if (const RenderedEntity* r = scene.rendered(h)) {
      planEntityTexts(scene, h, r->texts, ctx, cssPerWorld, overlay, options, out);
    }
  }
  // Appended after the sorted texts, so previews are painted on top.
  if (scope.previews) {
    std::vector<TextItem> previews = planPreviewTexts(scene, camera, pixelRatio, overlay, options);
    out.insert(out.end(), previews.begin(), previews.end());
  }
  return out;
}

// Takes the order the scene lists the layout's texts in, without sorting here, and uses paper
// colours regardless of what the scene is showing.
std::vector<TextItem> planPaperTexts(const Scene& scene, const std::string& layout,
                                     const render::Camera& camera, double pixelRatio,
                                     OverlayBuilder& overlay, const TextPlanOptions& options) {
  std::vector<TextItem> out;
  const double cssPerWorld = camera.scale / pixelRatio;
  DisplayContext ctx = scene.style();
  ctx.paper = true;
  const Bounds view = camera.viewBBox();
  for (const Handle& h : scene.paperTexts(layout)) {
    const RenderedEntity* r = scene.rendered(h);
    if (!r) continue;
    const Bounds b = scene.index().boundsOf(h);
    // Without known bounds a text can't be ruled out, so it is planned anyway.
    if (!b.empty() && !overlaps(b, view)) continue;
    planEntityTexts(scene, h, r->texts, ctx, cssPerWorld, overlay, options, out);
  }
  return out;
}

// Previews are neither culled to the view nor checked against the hidden set; only their size on
// screen can leave them out.
std::vector<TextItem> planPreviewTexts(const Scene& scene, const render::Camera& camera,
                                       double pixelRatio, OverlayBuilder& overlay,
                                       const TextPlanOptions& options) {
  std::vector<TextItem> out;
  DisplayContext ctx = scene.style();
  ctx.paper = scene.paperShown();
  for (const Entity& text : options.preview)
    planText(text, displayColor(ctx, text), camera.scale / pixelRatio, overlay, out);
  return out;
}

}  // namespace tessaro::view2d
