/*
 * Shows a drawing in a Qt OpenGL widget and turns mouse events into camera moves or calls on an
 * input handler. Drawing is done by a ViewFrame, which needs both a GL context and a document, so
 * display settings are stored in the widget, passed to the frame if there is one, and replayed by
 * buildFrame into a new one. Camera moves end in changed(), which repaints, emits viewChanged and
 * may start the timer that reports a viewport's new view through onViewportView_. Switching
 * drawing, space or viewport commits that pending view first.
 */
#include "tessaro/view2d/view2d_widget.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace tessaro::view2d {

View2DWidget::View2DWidget(QWidget* parent) : QOpenGLWidget(parent) {
  QSurfaceFormat format;
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setDepthBufferSize(0);
  format.setStencilBufferSize(0);
  format.setSamples(0);
  format.setAlphaBufferSize(0);
  setFormat(format);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Single shot, so one burst of view changes leads to one commit; changed() starts it again when
  // needed.
  commitTimer_.setSingleShot(true);
  commitTimer_.setInterval(kViewportCommitMs);
  connect(&commitTimer_, &QTimer::timeout, this, [this] { commitViewportView(); });
}

// The frame owns the renderer, so it is released while the widget's GL context is current. Before
// initializeGL has run there is no frame to release, because buildFrame returns early.
View2DWidget::~View2DWidget() {
  if (glReady_) {
    makeCurrent();
    frame_.reset();
    doneCurrent();
  }
}

// Without a document this returns one shared empty Drawing, so callers can pass the result on
// without a null check.
const Drawing& View2DWidget::drawing() const {
  static const Drawing none;
  return doc_ ? *doc_ : none;
}

void View2DWidget::buildFrame() {
  if (!glReady_ || failure_) return;
  makeCurrent();
  // Copied before the frame is destroyed, so that space and viewport survive the rebuild. The copy
  // goes into the new frame, or into view_ when there is no document to build a frame for.
  const SpaceView kept = view();
  frame_.reset();
  if (!doc_) {
    view_ = kept;
    return;
  }
  try {
    frame_ = std::make_unique<ViewFrame>(*doc_, style_);
  } catch (const render::RendererError& e) {
    // Remembering the failure makes the guard at the top refuse further attempts, and paintGL
    // shows this text in place of the drawing.
    failure_ = e.what();
    return;
  }
  frame_->view() = kept;
  // The kept view may name a viewport that is not in this document.
  frame_->view().dropStaleViewport(*doc_);
  frame_->scene().setPaperShown(kept.space().has_value());
  frame_->setOverlay(overlay_);
  frame_->textOptions() = textOptions_;
  frame_->scene().setHighlight(highlight_, highlightRgba_);
  frame_->scene().setOnChanged([this] { update(); });
  frame_->setOnLoad([this] {
    // Called at the end of ViewFrame::afterLoad, which has just reset the view, so a commit still
    // waiting would belong to the state before the load.
    commitTimer_.stop();
    Q_EMIT spaceChanged();
    changed();
  });
  // Without a size there is nothing to fit into; resizeGL then does the first fit.
  if (sized_) frame_->zoomExtents();
}

void View2DWidget::setDrawing(Drawing* doc) {
  // Has to precede the assignment, because the commit reads the viewport from the document that
  // doc_ still points to.
  commitViewportView();
  doc_ = doc;
  if (glReady_) buildFrame();
  update();
}

void View2DWidget::setSpace(std::optional<std::string> layout) {
  commitViewportView();
  // Read before the switch, since activeViewport() afterwards describes the new state.
  const bool hadViewport = activeViewport().has_value();
  bool done;
  if (frame_) {
    done = frame_->setSpace(std::move(layout));
  } else {
    // With no frame yet, the space is kept in view_; buildFrame later carries it over and derives
    // the paper flag from it.
    done = view_.setSpace(std::move(layout), drawing());
  }
  if (!done) return;
  Q_EMIT spaceChanged();
  if (hadViewport) Q_EMIT activeViewportChanged();
  changed();
}

bool View2DWidget::setActiveViewport(std::optional<Handle> handle) {
  // Choosing the current viewport again succeeds without signals and leaves a waiting commit
  // alone.
  if (handle == activeViewport()) return true;
  commitViewportView();
  if (!view().setActiveViewport(std::move(handle), drawing())) return false;
  Q_EMIT activeViewportChanged();
  changed();
  return true;
}

std::optional<Point2> View2DWidget::toSheet(QPointF css) const {
  if (!space()) return std::nullopt;
  // The sheet camera works in device pixels: at pixel ratio 2 the position (100, 40) is looked up
  // as (200, 80).
  const double pr = nav().pixelRatio();
  return view().sheetCamera(drawing()).screenToWorld(css.x() * pr, css.y() * pr);
}

void View2DWidget::commitViewportView() {
  // Also reached directly from the setters, so stopping the timer keeps it from committing a
  // second time.
  commitTimer_.stop();
  if (!doc_ || !onViewportView_ || !activeViewport()) return;
  const std::optional<ViewportView> v = view().viewportViewChange(*doc_);
  if (v) onViewportView_(*activeViewport(), v->view, v->scale);
}

void View2DWidget::setTiles(const std::vector<TileRect>& rects, std::size_t active,
                            const std::optional<std::vector<TileView>>& views) {
  view().setTiles(rects, active, views);
  changed();
}

bool View2DWidget::activateTileAt(QPointF css) {
  if (!view().activateTileAt({css.x(), css.y()})) return false;
  changed();
  return true;
}

void View2DWidget::applyDxfViewports(const std::vector<TileRecord>& records) {
  if (!sized_) {
    pendingTiles_ = records;
    return;
  }
  pendingTiles_.reset();
  if (!view().applyDxfViewports(records)) zoomExtents();
  changed();
}

void View2DWidget::setBackground(const std::string& setting, bool darkTheme) {
  style_.background = backgroundFromSetting(setting, darkTheme);
  if (frame_) frame_->scene().setBackground(style_.background);
  update();
}

void View2DWidget::setLineweightDisplay(bool on) {
  style_.lwDisplay = on;
  if (frame_) frame_->scene().setLineweightDisplay(on);
  update();
}

void View2DWidget::setHighlight(std::vector<Handle> handles, Rgba rgba) {
  // The copy must be taken before the move below, which may leave the parameter empty.
  highlight_ = handles;
  highlightRgba_ = rgba;
  if (frame_) frame_->scene().setHighlight(std::move(handles), rgba);
  update();
}

void View2DWidget::setOverlayHook(OverlayHook hook) {
  overlay_ = hook;
  if (frame_) frame_->setOverlay(std::move(hook));
  update();
}

void View2DWidget::setHoverText(std::optional<Handle> h) {
  textOptions_.hover = std::move(h);
  if (frame_) frame_->textOptions() = textOptions_;
  update();
}

void View2DWidget::setPreviewTexts(std::vector<Entity> texts) {
  textOptions_.preview = std::move(texts);
  if (frame_) frame_->textOptions() = textOptions_;
  update();
}

void View2DWidget::setHiddenTexts(std::unordered_set<Handle> handles) {
  textOptions_.hidden = std::move(handles);
  if (frame_) frame_->textOptions() = textOptions_;
  update();
}

View2DWidget::ViewState View2DWidget::viewState() const {
  const render::Camera& c = nav().camera();
  return {c.cx, c.cy, c.scale};
}

void View2DWidget::setViewState(const ViewState& state) {
  render::Camera& c = nav().camera();
  c.cx = state.cx;
  c.cy = state.cy;
  // A zero or negative scale is ignored and the current one stays, though the centre is still
  // taken over.
  if (state.scale > 0) c.scale = state.scale;
  changed();
}

void View2DWidget::changed() {
  update();
  Q_EMIT viewChanged();
  // Starting a running QTimer restarts its interval, so during a drag the commit waits until
  // kViewportCommitMs have passed since the last change.
  if (doc_ && onViewportView_ && view().viewportViewChange(*doc_)) commitTimer_.start();
}

void View2DWidget::zoomExtents() {
  if (frame_)
    frame_->zoomExtents();
  else
    nav().zoomExtents(Bounds{});
  changed();
}

void View2DWidget::zoomWindow(Point2 a, Point2 b) {
  nav().zoomWindow(a, b);
  changed();
}

bool View2DWidget::zoomPrevious() {
  const bool done = nav().zoomPrevious();
  changed();
  return done;
}

void View2DWidget::zoomBy(double factor, std::optional<QPointF> at) {
  // Marked before the zoom, so that zoomPrevious can return to the view as it was. panPx sets no
  // mark itself.
  nav().markViewForPrevious();
  nav().zoomBy(factor, at ? std::optional<Point2>(Point2{at->x(), at->y()}) : std::nullopt);
  changed();
}

void View2DWidget::panPx(double dx, double dy) {
  nav().panPx(dx, dy);
  changed();
}

void View2DWidget::markViewForPrevious() {
  nav().markViewForPrevious();
}

Point2 View2DWidget::toWorld(QPointF css) const {
  return nav().toWorld(css.x(), css.y());
}

QPointF View2DWidget::toScreen(Point2 p) const {
  const Point2 s = nav().toScreen(p);
  return {s.x, s.y};
}

double View2DWidget::pxToWorld() const {
  return nav().pxToWorld();
}

Bounds View2DWidget::visibleBBox() const {
  return nav().camera().viewBBox();
}

Scene* View2DWidget::scene() {
  return frame_ ? &frame_->scene() : nullptr;
}

const SpatialIndex* View2DWidget::index() {
  return frame_ ? &frame_->scene().index() : nullptr;
}

void View2DWidget::initializeGL() {
  // Set before the version check and before buildFrame, which does nothing while it is false.
  glReady_ = true;
  QOpenGLContext* ctx = context();
  const QSurfaceFormat f = ctx ? ctx->format() : QSurfaceFormat();
  // Desktop GL needs 3.3 and OpenGL ES needs 3.0. On the desktop 4.0 passes by its major number
  // alone, while 3.2 fails.
  const bool enough =
      ctx && (ctx->isOpenGLES()
                  ? f.majorVersion() >= 3
                  : (f.majorVersion() > 3 || (f.majorVersion() == 3 && f.minorVersion() >= 3)));
  if (!enough) {
    failure_ = noGpuMessage();
    return;
  }
  buildFrame();
}

void View2DWidget::resizeGL(int, int) {
  nav().setPixelRatio(devicePixelRatioF());
  view().resize(width(), height(), drawing());
  // The first non-empty size triggers the initial fit; later resizes skip it and so don't discard
  // the user's view.
  if (!sized_ && width() > 0 && height() > 0) {
    sized_ = true;
    zoomExtents();
    if (pendingTiles_) applyDxfViewports(*pendingTiles_);
  }
}

void View2DWidget::paintGL() {
  if (!frame_) {
    QPainter p(this);
    p.fillRect(rect(), QColor(QRgb(style_.background)));
    if (failure_) {
      p.setPen(isDarkBackground(style_.background) ? Qt::white : Qt::black);
      p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(*failure_));
    }
    return;
  }
  const TextLayer texts = frame_->renderGl();
  // Opened after renderGl has finished, because QPainter issues its own GL commands on this widget
  // and its output must lie over the geometry.
  QPainter p(this);
  // Texts are placed in device pixels while the painter counts logical ones. At ratio 2, device x
  // 400 becomes 200 here, which the painter maps back to pixel 400.
  p.scale(1 / nav().pixelRatio(), 1 / nav().pixelRatio());
  frame_->paintTexts(p, texts);
}

ViewPointerEvent View2DWidget::pointerEvent(QPointF pos, Qt::MouseButton button,
                                            Qt::MouseButtons buttons,
                                            Qt::KeyboardModifiers mods) const {
  return {toWorld(pos), pos, button, buttons, mods};
}

void View2DWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton) {
    // When middlePress returns true the view is fitted and no pan begins; otherwise this position
    // becomes the start of a pan.
    if (nav().middlePress(double(e->timestamp()))) {
      zoomExtents();
      return;
    }
    panFrom_ = e->position();
    return;
  }
  activateTileAt(e->position());  // a press in another tile works there
  if (input_)
    input_->pointerPressed(pointerEvent(e->position(), e->button(), e->buttons(), e->modifiers()));
}

void View2DWidget::mouseMoveEvent(QMouseEvent* e) {
  if (panFrom_ && (e->buttons() & Qt::MiddleButton)) {
    const QPointF d = e->position() - *panFrom_;
    // Moving the start along makes each event pan by its own step: positions 10, 14, 19 give steps
    // of 4 and 5. The pan comes before pointerEvent, so the handler gets world coordinates from
    // the moved camera.
    panFrom_ = e->position();
    panPx(d.x(), d.y());
  }
  if (input_)
    input_->pointerMoved(pointerEvent(e->position(), Qt::NoButton, e->buttons(), e->modifiers()));
}

void View2DWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton) {
    panFrom_.reset();
    return;
  }
  if (input_)
    input_->pointerReleased(pointerEvent(e->position(), e->button(), e->buttons(), e->modifiers()));
}

void View2DWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton) {
    // Qt delivers the second press of a double click as this event, so middlePress would otherwise
    // miss it.
    mousePressEvent(e);  // counted by the middle-click timer
    return;
  }
  if (input_)
    input_->pointerDoubleClicked(
        pointerEvent(e->position(), e->button(), e->buttons(), e->modifiers()));
}

void View2DWidget::wheelEvent(QWheelEvent* e) {
  const double delta = -e->angleDelta().y();  // positive = away from the user = zoom in
  // The handler is offered the wheel first, and returning true keeps the view from zooming. Qt
  // reports a turn away from the user as positive, so 120 arrives here as -120.
  if (input_ && input_->wheelTurned(
                    pointerEvent(e->position(), Qt::NoButton, e->buttons(), e->modifiers()), delta))
    return;
  nav().wheel(delta, e->position().x(), e->position().y());
  changed();
}

void View2DWidget::leaveEvent(QEvent*) {
  if (input_) input_->pointerLeft();
}

QImage View2DWidget::snapshot(int maxWidth) {
  QImage frame = grabFramebuffer();
  if (frame.isNull()) return {};
  // Shrinks but does not enlarge: with a limit of 400, a frame 1600 wide becomes 400 and one 300
  // wide stays 300. A limit of zero or less ends up as width 1.
  const int w = std::min(maxWidth, frame.width());
  QImage scaled = frame.scaledToWidth(std::max(1, w), Qt::SmoothTransformation);
  QImage out(scaled.size(), QImage::Format_RGB32);
  out.fill(QColor(QRgb(style_.background)));
  QPainter p(&out);
  p.drawImage(0, 0, scaled);
  return out;
}

}  // namespace tessaro::view2d
