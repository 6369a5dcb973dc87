/*
 * Draws a drawing in two stages: geometry and images through the GL renderer, then texts and tile
 * frames through QPainter. renderGl uploads waiting scene changes and takes one of three paths,
 * for a layout sheet, tiled model views or a single model view. Each path collects a TextLayer,
 * whose groups carry the camera and clip they were planned with, and paintTexts paints that layer
 * afterwards. Within the GL stage the order of calls decides what covers what, and a Pass carries
 * the pixel ratio and draw counts through it.
 */
#include "tessaro/view2d/view_frame.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "tessaro/base/i18n.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/layout/text_box.h"
#include "tessaro/geom/layout/text_measure.h"
#include "tessaro/view2d/text_style_fonts.h"

namespace tessaro::view2d {

TESSARO_TRANSLATIONS(view2dFrame, {
                                      {"Este equipo no admite WebGL2.",
                                       "This computer does not support WebGL2."},
                                  });

std::string noGpuMessage() {
  return translate("Este equipo no admite WebGL2.");
}

namespace {

constexpr double kFontPx = 100;  // fonts are set at this size and scaled by the painter

// The family list is in order of preference, with Qt falling back along it. The size is set in
// pixels, not points, so it does not depend on the screen's DPI.
QFont fontFor(const std::vector<std::string>& families, bool bold, bool italic) {
  QStringList list;
  for (const std::string& f : families) list << QString::fromStdString(f);
  QFont font;
  font.setFamilies(list);
  font.setPixelSize(int(kFontPx));
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QColor qcolor(Rgba c) {
  return QColor(c[0], c[1], c[2], c[3]);
}

void paintSingleLine(QPainter& p, const Entity& e, const TextFields& f, Rgba rgba,
                     const render::Camera& cam, const Drawing& doc) {
  const auto box = layout::entityTextBox(e);
  // An entity without a text box is not painted.
  if (!box) return;
  const TextStylePtr style = doc.textStyle(f.style.str());
  const Point2 o = cam.worldToScreen(box->origin);
  // Turns the text height into a factor on the kFontPx font. A height of 3.6 at 20 device pixels
  // per unit is 72 pixels, and 72 / 0.72 / 100 gives 1, the font at its set size.
  const double k = box->height * cam.scale / 0.72 / kFontPx;
  p.save();
  p.translate(o.x, o.y);
  // World angles run counterclockwise with y up, while the painter turns clockwise with y down,
  // hence the minus sign: a rotation of pi/2 becomes -90 degrees.
  p.rotate(-box->rot * 180 / std::numbers::pi);
  // Above the baseline y is negative, so the negative shear moves the tops of the letters to the
  // right for a positive oblique angle. The painter applies the last transform first, so the
  // glyphs are scaled, then slanted, then rotated, then moved; changing the calls' order would
  // distort slanted or narrowed text.
  p.shear(-std::tan(f.oblique), 0);
  p.scale(k * box->widthFactor, k);
  p.setFont(fontFor(styleFamilies(style.get()), false, false));
  p.setPen(qcolor(rgba));
  p.drawText(QPointF(0, 0), QString::fromStdString(layout::replacePercentCodes(f.text)));
  p.restore();
}

// Paints laid-out multi-line text line by line. The painter is moved and rotated once per line,
// and the runs then advance along x in device pixels, so their order within the line matters.
void paintMText(QPainter& p, const MText& mt, Rgba rgba, bool dark, const render::Camera& cam,
                const Drawing& doc) {
  const layout::MTextLayout lay = layout::layoutMText(mt);
  const TextStylePtr style = doc.textStyle(mt.style.str());
  for (const layout::MTextLine& line : lay.lines) {
    const Point2 o = cam.worldToScreen(layout::boxPoint(lay.box, line.start));
    p.save();
    p.translate(o.x, o.y);
    p.rotate(-lay.box.rot * 180 / std::numbers::pi);
    double x = 0;
    for (const layout::MTextRun& run : line.runs) {
      const double hPx = run.format.height * cam.scale;
      const double k = hPx / 0.72 / kFontPx;
      const QFont font = fontFor(styleFamilies(style.get(), run.format.family), run.format.bold,
                                 run.format.italic);
      const QString text = QString::fromStdString(run.text);
      // Measured at the font's set size and scaled by the same k as the glyphs, so the next run
      // starts where this one ends.
      const double advance = QFontMetricsF(font).horizontalAdvance(text) * k;
      // A run's own colour index wins over the entity's colour, and `dark` affects only that
      // indexed case.
      const QColor color = run.format.aci
                               ? qcolor(rgbaOf(colorToRgb(Color::aci(*run.format.aci), dark)))
                               : qcolor(rgba);
      p.save();
      p.translate(x, 0);
      p.scale(k, k);
      p.setFont(font);
      p.setPen(color);
      p.drawText(QPointF(0, 0), text);
      p.restore();
      // Rules are drawn after the run's scaling has been undone, so these are device pixels. With
      // hPx 40 the thickness is 2.8 and the underline spans y 5.8 to 8.6; small text keeps a line
      // one pixel thick.
      const double thick = std::max(1.0, 0.07 * hPx);
      if (run.format.underline)
        p.fillRect(QRectF(x, 0.18 * hPx - thick / 2, advance, thick), color);
      if (run.format.overline)
        p.fillRect(QRectF(x, -1.18 * hPx - thick / 2, advance, thick), color);
      x += advance;
    }
    p.restore();
  }
}

}  // namespace

// Turns encoded file bytes into tightly packed RGBA, four bytes per pixel, or returns null when Qt
// cannot decode them. ViewFrame hands this to its image store.
render::ImageSourcePtr decodeImage(const std::vector<std::uint8_t>& bytes) {
  QImage img;
  if (!img.loadFromData(bytes.data(), int(bytes.size())) || img.isNull()) return nullptr;
  img = img.convertToFormat(QImage::Format_RGBA8888);
  auto out = std::make_shared<render::ImageSource>();
  out->width = img.width();
  out->height = img.height();
  // Widened before multiplying, so that large images do not overflow int. Rows are copied one at a
  // time because QImage decides its own row stride: in a 3 by 2 image the second row starts at
  // byte 12 of the result.
  out->rgba.resize(std::size_t(img.width()) * std::size_t(img.height()) * 4);
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(out->rgba.data() + std::size_t(y) * std::size_t(img.width()) * 4,
                img.constScanLine(y), std::size_t(img.width()) * 4);
  return out;
}

// Needs a current GL context for the renderer, which buildFrame provides. The scene receives
// pending_ to put its changes in, and uploadScene later moves them to the renderer. The document
// is held by reference and must outlive the frame.
ViewFrame::ViewFrame(Drawing& doc, DisplayContext style)
    : doc_(doc),
      renderer_(std::make_unique<render::LineRenderer>()),
      images_(decodeImage, readWholeFile) {
  scene_ = std::make_unique<Scene>(doc, pending_, style);
  scene_->setOnLoad([this] { afterLoad(); });
}

// The static variant takes a const document and installs no load callback, so afterLoad does not
// run for it.
ViewFrame::ViewFrame(const Drawing& doc, DisplayContext style, Scene::Static)
    : doc_(doc),
      renderer_(std::make_unique<render::LineRenderer>()),
      images_(decodeImage, readWholeFile) {
  scene_ = std::make_unique<Scene>(doc, pending_, style, Scene::Static{});
}

ViewFrame::~ViewFrame() {
  scene_.reset();  // the scene may still talk to the renderer while it goes
  renderer_.reset();
}

// Returns to a fresh view once the scene reports a load. The history is cleared after the fit, so
// zoomPrevious cannot lead back to a view of the earlier contents, and onLoad_ comes last so that
// its listener finds the new state complete.
void ViewFrame::afterLoad() {
  view_.reset();
  scene_->setPaperShown(false);
  zoomExtents();
  navigator().clearHistory();
  if (onLoad_) onLoad_();
}

bool ViewFrame::setSpace(std::optional<std::string> layout) {
  bool first = false;
  // `first` is filled in by the view state, and only then is the space fitted; otherwise the
  // camera is left as setSpace put it. A refused layout leaves the scene untouched.
  if (!view_.setSpace(std::move(layout), doc_, &first)) return false;
  scene_->setPaperShown(view_.space().has_value());
  if (first) zoomExtents();
  return true;
}

Bounds ViewFrame::extents() const {
  const auto& space = view_.space();
  // Inside an active viewport the camera moves over the model, so the model's extents apply there
  // as well as in model space.
  if (!space || view_.activeViewport()) return scene_->extents();
  Bounds b = scene_->extents(space);
  const SheetSize sheet = sheetSize(doc_, *space);
  // The sheet itself counts as content: on a 297 by 210 sheet with an entity reaching x = 320, the
  // fit spans x from 0 to 320.
  geom::extend(b, Bounds{0, 0, sheet.w, sheet.h});
  return b;
}

void ViewFrame::zoomExtents() {
  // The fit area has to be current before the navigator computes a camera from it.
  view_.updateFitArea(doc_);
  navigator().zoomExtents(extents());
}

void ViewFrame::drawImages(const render::Camera& cam, const std::optional<std::string>& layout) {
  for (const Handle& h : scene_->images(layout)) {
    // Images outside the camera's view are skipped before images_ is asked for them.
    if (!boundsVisible(scene_->index().boundsOf(h), cam)) continue;
    const EntityPtr e = doc_.entity(h);
    if (!e) continue;
    const Image& img = e->get<Image>();
    const ImageEntry& entry = images_.get(img.path);
    // An image that is not ready is left out of this frame without holding up the rest.
    if (entry.state != ImageState::Ready) continue;
    renderer_->drawImage(cam, entry.picture, imageTriangles(img),
                         {img.brightness, img.contrast, img.fade, img.transparent.value_or(false)});
  }
}

// State of a single frame, passed by reference so that the drawing steps add up their counts in
// one place.
struct ViewFrame::Pass {
  double pr = 1;
  render::DrawStats total;
  void add(const render::DrawStats& s) {
    total.drawCalls += s.drawCalls;
    total.visibleChunks += s.visibleChunks;
    total.visibleSegments += s.visibleSegments;
  }
};

namespace {

// The device-pixel rectangle of the canvas covered by `r` (none when it misses the canvas).
std::optional<render::PixelRect> pixelRect(const ScreenRect& r, const render::Camera& cam) {
  // Rounds outward, then clamps to the canvas, so partly covered pixels are kept. An x of 10.4
  // with width 20.2 gives 10 to 31, 21 pixels.
  const int x0 = std::max(0, int(std::floor(r.x))), y0 = std::max(0, int(std::floor(r.y)));
  const int x1 = std::min(cam.width, int(std::ceil(r.x + r.w)));
  const int y1 = std::min(cam.height, int(std::ceil(r.y + r.h)));
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return render::PixelRect{x0, y0, x1 - x0, y1 - y0};
}

// The world rectangle a camera shows in a part of the canvas.
Bounds worldOf(const ScreenRect& r, const render::Camera& cam) {
  // Screen y grows downward, so the bottom-left corner gives the world minimum and the top-right
  // corner the maximum.
  const Point2 a = cam.screenToWorld(r.x, r.y + r.h), b = cam.screenToWorld(r.x + r.w, r.y);
  return {a.x, a.y, b.x, b.y};
}

bool sameScale(double a, double b) {
  // The tolerance is relative: 50 and 50.00000001 count as equal, 50 and 50.001 do not. Two zeros
  // are equal as well.
  return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b));
}

}  // namespace

// Draws the model through one camera, from back to front: images, hatches behind, cells,
// annotative content, hatches in front, then the highlight. A null `anno` selects the ordinary
// annotative group; otherwise the group built for that scale replaces it.
void ViewFrame::drawModel(Pass& pass, const render::Camera& cam, bool highlight,
                          const AnnotativeAtScale* anno) {
  uploadScene();  // chunks built during the frame (rescaled annotations)
  drawImages(cam, std::nullopt);
  const auto draw = [&](int g) {
    pass.add(renderer_->drawChunks(cam, render::DrawMode::Quads, pass.pr, g));
  };
  draw(group::kHatchBehind);
  draw(group::kCells);
  draw(anno ? anno->group : group::kAnnotative);
  draw(group::kHatchFront);
  if (highlight) draw(group::kHighlight);
}

// Construction lines have no end, so they are cut to the visible world rectangle anew for each
// camera and added to the overlay. Lines that miss the view are dropped.
void ViewFrame::addXLines(OverlayBuilder& overlay, const render::Camera& cam) const {
  const Bounds view = cam.viewBBox();
  for (const Handle& h : scene_->xlines()) {
    const EntityPtr e = doc_.entity(h);
    const RenderedEntity* r = scene_->rendered(h);
    if (!e || !r) continue;
    const XLine& x = e->get<XLine>();
    const auto seg = clipXLine(x.p, x.d, x.ray.value_or(false), view);
    if (!seg) continue;
    // A highlighted line takes the highlight colour and grows by one, so width 2 becomes 3, but a
    // width of zero stays zero.
    const bool lit = scene_->highlighted().count(h) > 0;
    overlay.line(seg->first, seg->second, lit ? scene_->highlightColor() : r->rgba,
                 lit && r->width > 0 ? r->width + 1 : r->width);
  }
}

void ViewFrame::uploadScene() {
  pending_.applyTo(*renderer_);
}

TextLayer ViewFrame::renderGl(render::DrawStats* stats) {
  Pass pass;
  pass.pr = navigator().pixelRatio();
  // The highlight is flushed before the upload so that its geometry reaches the renderer in this
  // frame. A stale viewport is dropped before a path is chosen, since renderLayout relies on the
  // active one.
  scene_->flushHighlight();
  uploadScene();
  view_.dropStaleViewport(doc_);
  view_.updateFitArea(doc_);
  // A layout takes precedence over tiling, so the tiles appear only in model space.
  TextLayer layer = view_.space()   ? renderLayout(pass)
                    : view_.tiled() ? renderTiles(pass)
                                    : renderModel(pass);
  if (stats) *stats = pass.total;
  return layer;
}

TextLayer ViewFrame::renderModel(Pass& pass) {
  const render::Camera& cam = view_.camera();
  const Rgba bg = rgbaOf(scene_->style().background);
  renderer_->setClearColor(bg[0] / 255.f, bg[1] / 255.f, bg[2] / 255.f);
  renderer_->begin(cam);
  drawModel(pass, cam, true, nullptr);
  OverlayBuilder overlay(navigator().pxToWorld());
  addXLines(overlay, cam);
  if (overlay_) overlay_(overlay);
  TextLayer layer;
  // Planning the texts is given the overlay and may add to it, so it has to come before
  // overlay.build() below.
  layer.groups.push_back(
      {cam, std::nullopt, planModelTexts(*scene_, doc_, cam, pass.pr, overlay, textOptions_)});
  pass.total.drawCalls += renderer_->drawImmediate(cam, overlay.build(), pass.pr).drawCalls;
  return layer;
}

TextLayer ViewFrame::renderTiles(Pass& pass) {
  const render::Camera& main = view_.camera();
  const Rgba bg = rgbaOf(scene_->style().background);
  renderer_->setClearColor(bg[0] / 255.f, bg[1] / 255.f, bg[2] / 255.f);
  renderer_->begin(main);
  TextLayer layer;
  const std::vector<Tile> tiles = view_.tileViews();
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const bool active = i == view_.activeTile();
    // The active tile follows the live camera that navigation moves; the others use the camera
    // derived from their stored tile.
    const render::Camera cam = active ? main : tileCamera(tiles[i], main.width, main.height);
    const ScreenRect rect = tileRect(tiles[i], main.width, main.height);
    const auto pixels = pixelRect(rect, main);
    if (!pixels) continue;
    renderer_->scissor(pixels, main);
    drawModel(pass, cam, true, nullptr);
    // World units per logical pixel: at ratio 2 and 40 device pixels per unit this is 0.05.
    OverlayBuilder overlay(pass.pr / cam.scale);
    addXLines(overlay, cam);
    if (active && overlay_) overlay_(overlay);
    TextScope scope;
    // Texts are culled against this tile's part of the world, and previews are planned for the
    // active tile alone, so a preview does not repeat in each tile.
    scope.cull = worldOf(rect, cam);
    scope.previews = active;
    layer.groups.push_back(
        {cam, rect, planModelTexts(*scene_, doc_, cam, pass.pr, overlay, textOptions_, scope)});
    pass.total.drawCalls += renderer_->drawImmediate(cam, overlay.build(), pass.pr).drawCalls;
  }
  // The clip must be lifted again, or later drawing would stay confined to the last tile.
  renderer_->scissor(std::nullopt, main);
  const Rgba thin = scene_->darkBackground() ? Rgba{255, 255, 255, 89} : Rgba{0, 0, 0, 89};
  for (const Tile& t : tiles)
    layer.frames.push_back({tileRect(t, main.width, main.height), thin, 1});
  // Added last so that it covers the thin frames shared with neighbouring tiles. The active index
  // must be within the tile list.
  layer.frames.push_back(
      {tileRect(tiles[view_.activeTile()], main.width, main.height), kActiveFrame, 2});
  return layer;
}

TextLayer ViewFrame::renderLayout(Pass& pass) {
  const std::string& layout = *view_.space();
  const render::Camera& main = view_.camera();
  const render::Camera sheetCam = view_.sheetCamera(doc_);
  const Rgba surround = rgbaOf(kPaperSurround);
  renderer_->setClearColor(surround[0] / 255.f, surround[1] / 255.f, surround[2] / 255.f);
  renderer_->begin(main);
  TextLayer layer;

  // The sheet and its shadow, as strokes as wide as the sheet is high (world widths).
  const SheetSize size = sheetSize(doc_, layout);
  {
    render::SegmentBatch sheet;
    // The shadow offset is converted from logical pixels to sheet units, so it looks the same at
    // any zoom. It is added before the sheet, which then covers all but the lower right edge.
    const double off = kSheetShadowPx * pass.pr / sheetCam.scale;
    // One horizontal stroke fills the sheet: at 297 by 210 it runs along y = 105 with width 210,
    // covering 0 to 210. The minus sign marks the width as world units.
    const float width = -float(size.h);
    sheet.add({off, size.h / 2 - off}, {size.w + off, size.h / 2 - off}, kSheetShadow, width);
    sheet.add({0, size.h / 2}, {size.w, size.h / 2}, rgbaOf(0xFFFFFF), width);
    pass.total.drawCalls += renderer_->drawImmediate(sheetCam, sheet, pass.pr).drawCalls;
  }

  // The viewports, each through its model camera and clipped to its rectangle.
  const double annoScale = doc_.header().annotationScale();
  const bool annotative = scene_->hasAnnotative();
  EntityPtr activeVp;
  for (const EntityPtr& e : scene_->viewports(layout)) {
    const Viewport& vp = e->get<Viewport>();
    const bool active = view_.activeViewport() == e->handle;
    // Remembered before the visibility test, so the active viewport's frame is still added when
    // its rectangle misses the canvas.
    if (active) activeVp = e;
    const render::Camera cam = active ? main : viewportCamera(sheetCam, vp);
    const ScreenRect rect = viewportRect(sheetCam, vp);
    const auto pixels = pixelRect(rect, main);
    if (!pixels) continue;
    renderer_->scissor(pixels, main);
    const double n = viewportDenominator(doc_, vp);
    // Annotations are rescaled only where the viewport's denominator differs from the drawing's
    // annotation scale. annotativeAt may build new chunks, which drawModel uploads before drawing.
    const AnnotativeAtScale* anno =
        annotative && !sameScale(n, annoScale) ? &scene_->annotativeAt(n) : nullptr;
    drawModel(pass, cam, active, anno);
    OverlayBuilder greek(pass.pr / cam.scale);
    TextScope scope;
    scope.cull = worldOf(rect, cam);
    scope.anno = anno;
    // Previews are left out here and planned once at the end, through the main camera.
    scope.previews = false;
    layer.groups.push_back(
        {cam, rect, planModelTexts(*scene_, doc_, cam, pass.pr, greek, textOptions_, scope)});
    pass.total.drawCalls += renderer_->drawImmediate(cam, greek.build(), pass.pr).drawCalls;
  }
  renderer_->scissor(std::nullopt, main);

  // The layout's own entities over the viewports.
  drawImages(sheetCam, layout);
  if (const auto g = scene_->paperGroup(layout))
    pass.add(renderer_->drawChunks(sheetCam, render::DrawMode::Quads, pass.pr, *g));
  // With an active viewport the highlight was already drawn inside it, through the model camera;
  // otherwise it belongs to the sheet.
  if (!view_.activeViewport())
    pass.add(renderer_->drawChunks(sheetCam, render::DrawMode::Quads, pass.pr, group::kHighlight));
  OverlayBuilder paper(pass.pr / sheetCam.scale);
  layer.groups.push_back({sheetCam, std::nullopt,
                          planPaperTexts(*scene_, layout, sheetCam, pass.pr, paper, textOptions_)});
  if (activeVp) {
    const Viewport& vp = activeVp->get<Viewport>();
    const double hw = vp.w / 2, hh = vp.h / 2;
    // Corners in sheet units, counterclockwise from the lower left. A centre of (100, 80) with
    // size 60 by 40 gives a = (70, 60) and c = (130, 100).
    const Point2 a{vp.c.x - hw, vp.c.y - hh}, b{vp.c.x + hw, vp.c.y - hh},
        c{vp.c.x + hw, vp.c.y + hh}, d{vp.c.x - hw, vp.c.y + hh};
    for (const auto& [p, q] : {std::pair{a, b}, {b, c}, {c, d}, {d, a}})
      paper.line(p, q, kActiveFrame, kActiveViewportFramePx);
  }
  pass.total.drawCalls += renderer_->drawImmediate(sheetCam, paper.build(), pass.pr).drawCalls;

  // The pointer's overlay and the running command's texts, through the main camera.
  OverlayBuilder overlay(navigator().pxToWorld());
  if (overlay_) overlay_(overlay);
  layer.groups.push_back(
      {main, std::nullopt, planPreviewTexts(*scene_, main, pass.pr, overlay, textOptions_)});
  pass.total.drawCalls += renderer_->drawImmediate(main, overlay.build(), pass.pr).drawCalls;
  return layer;
}

// Expects a painter working in device pixels, as paintGL sets up. Items that are neither
// multi-line nor single-line text are passed over.
void ViewFrame::paintTexts(QPainter& painter, const TextLayer& layer) const {
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The sheet is white, so indexed colours are resolved for a light background while paper is
  // shown, even if the model background is dark.
  const bool dark = scene_->darkBackground() && !scene_->paperShown();
  for (const TextGroup& group : layer.groups) {
    if (group.items.empty()) continue;
    painter.save();
    if (group.clip)
      painter.setClipRect(QRectF(group.clip->x, group.clip->y, group.clip->w, group.clip->h));
    for (const TextItem& item : group.items) {
      if (const auto* mt = item.text.as<MText>())
        paintMText(painter, *mt, item.rgba, dark, group.camera, doc_);
      else if (const TextFields* f = textFields(item.text))
        paintSingleLine(painter, item.text, *f, item.rgba, group.camera, doc_);
    }
    painter.restore();
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const LayerFrame& f : layer.frames) {
    QPen pen(qcolor(f.rgba));
    pen.setWidthF(f.width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Moves the rectangle in by half the pen so the stroke stays within the tile: for x 0, width
    // 800 and pen 2 it is drawn at 1 with width 798, covering 0 to 800.
    const double in = f.width / 2;
    painter.drawRect(QRectF(f.rect.x + in, f.rect.y + in, f.rect.w - f.width, f.rect.h - f.width));
  }
}

}  // namespace tessaro::view2d
