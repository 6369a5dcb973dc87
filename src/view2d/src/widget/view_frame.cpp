#include "tessaro/view2d/view_frame.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <numbers>

#include "tessaro/base/i18n.h"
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
  if (!box) return;
  const TextStylePtr style = doc.textStyle(f.style.str());
  const Point2 o = cam.worldToScreen(box->origin);
  const double k = box->height * cam.scale / 0.72 / kFontPx;
  p.save();
  p.translate(o.x, o.y);
  p.rotate(-box->rot * 180 / std::numbers::pi);
  p.shear(-std::tan(f.oblique), 0);
  p.scale(k * box->widthFactor, k);
  p.setFont(fontFor(styleFamilies(style.get()), false, false));
  p.setPen(qcolor(rgba));
  p.drawText(QPointF(0, 0), QString::fromStdString(layout::replacePercentCodes(f.text)));
  p.restore();
}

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
      const double advance = QFontMetricsF(font).horizontalAdvance(text) * k;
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

render::ImageSourcePtr decodeImage(const std::vector<std::uint8_t>& bytes) {
  QImage img;
  if (!img.loadFromData(bytes.data(), int(bytes.size())) || img.isNull()) return nullptr;
  img = img.convertToFormat(QImage::Format_RGBA8888);
  auto out = std::make_shared<render::ImageSource>();
  out->width = img.width();
  out->height = img.height();
  out->rgba.resize(std::size_t(img.width()) * std::size_t(img.height()) * 4);
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(out->rgba.data() + std::size_t(y) * std::size_t(img.width()) * 4,
                img.constScanLine(y), std::size_t(img.width()) * 4);
  return out;
}

ViewFrame::ViewFrame(Drawing& doc, DisplayContext style)
    : doc_(doc),
      renderer_(std::make_unique<render::LineRenderer>()),
      images_(decodeImage, readWholeFile) {
  scene_ = std::make_unique<Scene>(doc, *renderer_, style);
}

ViewFrame::ViewFrame(const Drawing& doc, DisplayContext style, Scene::Static)
    : doc_(doc),
      renderer_(std::make_unique<render::LineRenderer>()),
      images_(decodeImage, readWholeFile) {
  scene_ = std::make_unique<Scene>(doc, *renderer_, style, Scene::Static{});
}

ViewFrame::~ViewFrame() {
  scene_.reset();  // the scene may still talk to the renderer while it goes
  renderer_.reset();
}

void ViewFrame::zoomExtents() {
  nav_.zoomExtents(scene_->extents());
}

void ViewFrame::drawImages() {
  const render::Camera& cam = nav_.camera();
  for (const Handle& h : scene_->images()) {
    if (!boundsVisible(scene_->index().boundsOf(h), cam)) continue;
    const EntityPtr e = doc_.entity(h);
    if (!e) continue;
    const Image& img = e->get<Image>();
    const ImageEntry& entry = images_.get(img.path);
    if (entry.state != ImageState::Ready) continue;
    renderer_->drawImage(cam, entry.picture, imageTriangles(img),
                         {img.brightness, img.contrast, img.fade, img.transparent.value_or(false)});
  }
}

std::vector<TextItem> ViewFrame::renderGl(render::DrawStats* stats) {
  const render::Camera& cam = nav_.camera();
  const double pr = nav_.pixelRatio();
  scene_->flushHighlight();
  const Rgba bg = rgbaOf(scene_->style().background);
  renderer_->setClearColor(bg[0] / 255.f, bg[1] / 255.f, bg[2] / 255.f);
  renderer_->begin(cam);
  drawImages();
  render::DrawStats total;
  for (int g : {group::kHatchBehind, group::kCells, group::kAnnotative, group::kHatchFront,
                group::kHighlight}) {
    const render::DrawStats s = renderer_->drawChunks(cam, render::DrawMode::Quads, pr, g);
    total.drawCalls += s.drawCalls;
    total.visibleChunks += s.visibleChunks;
    total.visibleSegments += s.visibleSegments;
  }
  OverlayBuilder overlay(nav_.pxToWorld());
  const Bounds view = cam.viewBBox();
  for (const Handle& h : scene_->xlines()) {
    const EntityPtr e = doc_.entity(h);
    const RenderedEntity* r = scene_->rendered(h);
    if (!e || !r) continue;
    const XLine& x = e->get<XLine>();
    const auto seg = clipXLine(x.p, x.d, x.ray.value_or(false), view);
    if (!seg) continue;
    const bool lit = scene_->highlighted().count(h) > 0;
    overlay.line(seg->first, seg->second, lit ? scene_->highlightColor() : r->rgba,
                 lit && r->width > 0 ? r->width + 1 : r->width);
  }
  if (overlay_) overlay_(overlay);
  std::vector<TextItem> texts = planModelTexts(*scene_, doc_, cam, pr, overlay, textOptions_);
  const render::DrawStats s = renderer_->drawImmediate(cam, overlay.build(), pr);
  total.drawCalls += s.drawCalls;
  if (stats) *stats = total;
  return texts;
}

void ViewFrame::paintTexts(QPainter& painter, const std::vector<TextItem>& texts) const {
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const render::Camera& cam = nav_.camera();
  for (const TextItem& item : texts) {
    if (const auto* mt = item.text.as<MText>())
      paintMText(painter, *mt, item.rgba, scene_->darkBackground(), cam, doc_);
    else if (const TextFields* f = textFields(item.text))
      paintSingleLine(painter, item.text, *f, item.rgba, cam, doc_);
  }
}

}  // namespace tessaro::view2d
