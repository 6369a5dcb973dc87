/*
 * Passes the view's pointer events and a filtered set of key presses to the controller as its own
 * buttons, keys and modifiers, then brings the widget in line with the state that results. That
 * second half is changed(): it sets the highlight, places the labels, opens or closes the grip
 * menu and asks for a repaint, and the repaint calls draw() through the hook, which reads the
 * overlay again. Updates with no event behind them, from the engine or the controller's timers,
 * also end in changed(). The controller needs a camera before positions mean anything, so the
 * constructor finishes with syncCamera().
 */
#include "tessaro/pointer/qt/view_pointer.h"

#include <QKeyEvent>

#include "tessaro/geom/display.h"
#include "tessaro/view2d/overlay.h"
#include "tessaro/view2d/spatial_index.h"

namespace tessaro::pointer {

namespace {

// The view's spatial index when the scene exists, the drawing otherwise.
class ViewCandidates final : public CandidateSource {
 public:
  ViewCandidates(view2d::View2DWidget& view, const Drawing& doc)
      : view_(view), doc_(doc), scan_(doc) {}
  std::vector<Handle> query(const Bounds& box) const override {
    // The index is asked for on each call and not kept, so the scan answers while there is none
    // and the index takes over as soon as it exists.
    const auto* index = view_.index();
    return index ? index->query(box) : scan_.query(box);
  }
  std::vector<Handle> within(const Bounds& box) const override {
    const auto* index = view_.index();
    return index ? index->within(box) : scan_.within(box);
  }
  std::optional<Handle> pick(Point2 p, double tolerance,
                             const EntityFilter& filter) const override {
    const auto* index = view_.index();
    return index ? index->pick(doc_, p, tolerance, filter) : scan_.pick(p, tolerance, filter);
  }

 private:
  view2d::View2DWidget& view_;
  const Drawing& doc_;
  DrawingCandidates scan_;
};

// Control and Meta both set the second flag. Qt swaps these two on macOS, so there either physical
// key works.
Modifiers modifiersOf(Qt::KeyboardModifiers m) {
  return {m.testFlag(Qt::ShiftModifier),
          m.testFlag(Qt::ControlModifier) || m.testFlag(Qt::MetaModifier)};
}

// Buttons beyond these three, such as back and forward, give no value, and the callers then send
// nothing to the controller.
std::optional<Button> buttonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return Button::Left;
    case Qt::RightButton:
      return Button::Right;
    case Qt::MiddleButton:
      return Button::Middle;
    default:
      return std::nullopt;
  }
}

void drawEntity(view2d::OverlayBuilder& out, const Entity& e, Rgba rgba, float width) {
  // Each pair of neighbouring points is one line. Counting from 1 means a polyline of one point,
  // or of none, draws nothing.
  for (const auto& pl : geom::displayPolylines(e))
    for (std::size_t i = 1; i < pl.size(); ++i) out.line(pl[i - 1], pl[i], rgba, width);
}

void drawSegment(view2d::OverlayBuilder& out, const OverlaySegment& s) {
  if (s.dashed)
    out.dashed(s.a, s.b, s.rgba, 6, 4, s.width);
  else
    out.line(s.a, s.b, s.rgba, s.width);
}

}  // namespace

ViewPointer::ViewPointer(view2d::View2DWidget& view, CommandEngine& engine, Drawing& doc,
                         Scheduler& scheduler)
    : QObject(&view), view_(view), doc_(doc) {
  controller_ = std::make_unique<PointerController>(engine, doc, scheduler,
                                                    std::make_shared<ViewCandidates>(view, doc));
  view_.setInputHandler(this);
  view_.setOverlayHook([this](view2d::OverlayBuilder& out) { draw(out); });
  view_.installEventFilter(this);
  // Without tracking, Qt reports moves only while a button is held, and hovering, snapping and the
  // crosshair need them all the time.
  view_.setMouseTracking(true);
  connect(&view_, &view2d::View2DWidget::viewChanged, this, [this] { syncCamera(); });
  unsubscribe_ = engine.subscribe([this] { changed(); });
  for (auto& label : labels_) {
    label = new QLabel(&view_);
    // The labels sit close to the cursor; if they took mouse events, the view would miss moves
    // whenever the pointer ran over one.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(
        "QLabel { background: rgba(30, 32, 36, 210); color: #e8e8e8; padding: 1px 4px; }");
    label->hide();
  }
  gripMenu_ = new QMenu(&view_);
  // A QMenu is by default a popup window that grabs the mouse. As a plain child widget it leaves
  // the pointer to the view.
  gripMenu_->setWindowFlags(Qt::Widget);
  gripMenu_->hide();
  // However the menu gets hidden, the controller hears of it, so its open flag cannot outlive the
  // visible menu.
  connect(gripMenu_, &QMenu::aboutToHide, this, [this] { controller_->closeGripMenu(); });
  // The action's data is the integer that syncGripMenu stored, cast back to a GripAction.
  connect(gripMenu_, &QMenu::triggered, this, [this](QAction* action) {
    controller_->chooseGripAction(GripAction(action->data().toInt()));
    changed();
  });
  controller_->onRedraw = [this] { changed(); };
  syncCamera();
}

ViewPointer::~ViewPointer() {
  // The callback given to the engine holds this object, so it has to be withdrawn before the
  // object goes. The handler and the hook are taken off the view for the same reason.
  if (unsubscribe_) unsubscribe_();
  view_.setInputHandler(nullptr);
  view_.setOverlayHook({});
}

void ViewPointer::syncCamera() {
  // The controller works in widget (CSS) pixels, the camera in device pixels.
  render::Camera cam = view_.camera();
  // With a pixel ratio of 2, a camera of 1600 × 900 at scale 8 becomes 800 × 450 at scale 4, which
  // matches the positions in e.css. The floor of 1 keeps the size usable when the view has next to
  // no extent.
  const double dpr = view_.devicePixelRatioF();
  cam.scale /= dpr;
  cam.width = std::max(1, int(cam.width / dpr));
  cam.height = std::max(1, int(cam.height / dpr));
  controller_->setCamera(cam);
  changed();
}

void ViewPointer::changed() {
  const Overlay o = controller_->overlay();
  view_.setHighlight(o.highlight, o.highlightRgba);
  placeTexts();
  syncGripMenu();
  view_.invalidate();
}

void ViewPointer::syncGripMenu() {
  const auto items = controller_->gripMenuItems();
  // An empty list is how the controller says that the menu is closed.
  if (items.empty()) {
    gripMenu_->hide();
    return;
  }
  // An open menu is left alone. Rebuilding it on every move would clear the entries under the
  // pointer.
  if (gripMenu_->isVisible()) return;
  gripMenu_->clear();
  for (const auto& item : items)
    gripMenu_->addAction(QString::fromStdString(item.label))->setData(int(item.action));
  // The items are non-empty only while a grip is hovered, so hoverGrip holds a value here.
  const Point2 g = controller_->camera().worldToScreen(controller_->state().hoverGrip->p);
  gripMenu_->adjustSize();
  // Six pixels right of and below the grip, which puts the menu's corner inside the area around
  // the grip where the controller keeps the menu open.
  gripMenu_->move(int(g.x) + 6, int(g.y) + 6);
  gripMenu_->show();
  gripMenu_->raise();
}

void ViewPointer::placeTexts() {
  const Overlay o = controller_->overlay();
  // Texts fill the labels in order. When the tooltip is empty the readout is the first text and
  // takes the first label, and labels left over are hidden.
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    QLabel* label = labels_[i];
    if (i < o.texts.size()) {
      label->setText(QString::fromStdString(o.texts[i].text));
      label->adjustSize();
      label->move(int(o.texts[i].x), int(o.texts[i].y));
      label->show();
    } else {
      label->hide();
    }
  }
}

void ViewPointer::pointerPressed(const view2d::ViewPointerEvent& e) {
  // Middle presses are held back, so the controller's own panning does not start from these
  // handlers.
  if (auto b = buttonOf(e.button); b && *b != Button::Middle)
    controller_->press(*b, e.css.x(), e.css.y(), modifiersOf(e.modifiers));
  changed();
}

void ViewPointer::pointerMoved(const view2d::ViewPointerEvent& e) {
  controller_->move(e.css.x(), e.css.y(), modifiersOf(e.modifiers));
  // Read after move(), so this is the snapped or constrained point. While the grip menu is being
  // kept open the controller leaves the point where it was.
  if (onCursor) onCursor(controller_->state().point);
  // These are the steps of changed() without the highlight, which depends on the engine's
  // selection and not on the pointer's position.
  placeTexts();
  syncGripMenu();
  view_.invalidate();
}

void ViewPointer::pointerReleased(const view2d::ViewPointerEvent& e) {
  if (auto b = buttonOf(e.button); b && *b != Button::Middle)
    controller_->release(*b, e.css.x(), e.css.y(), modifiersOf(e.modifiers));
  changed();
}

void ViewPointer::pointerDoubleClicked(const view2d::ViewPointerEvent& e) {
  if (e.button == Qt::LeftButton)
    controller_->doubleClick(e.css.x(), e.css.y(), modifiersOf(e.modifiers));
  changed();
}

void ViewPointer::pointerLeft() {
  if (onCursor) onCursor(std::nullopt);
  // The controller is not told that the pointer left, so its texts remain in its state; the next
  // move or change shows the labels again.
  for (QLabel* label : labels_) label->hide();
  view_.invalidate();
}

bool ViewPointer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &view_ || event->type() != QEvent::KeyPress)
    return QObject::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  const Modifiers mods = modifiersOf(k->modifiers());
  std::optional<Key> key;
  switch (k->key()) {
    case Qt::Key_F3:
      key = Key::F3;
      break;
    case Qt::Key_F6:
      key = Key::F6;
      break;
    case Qt::Key_F7:
      key = Key::F7;
      break;
    case Qt::Key_F8:
      key = Key::F8;
      break;
    case Qt::Key_F9:
      key = Key::F9;
      break;
    case Qt::Key_F10:
      key = Key::F10;
      break;
    case Qt::Key_F11:
      key = Key::F11;
      break;
    case Qt::Key_F12:
      key = Key::F12;
      break;
    case Qt::Key_Escape:
      key = Key::Escape;
      break;
    case Qt::Key_Delete:
      key = Key::Delete;
      break;
    case Qt::Key_A:
      // A alone, or with just one of the two modifiers, leaves the key empty and goes on to the
      // view as ordinary typing.
      if (k->modifiers().testFlag(Qt::ControlModifier) &&
          k->modifiers().testFlag(Qt::ShiftModifier))
        key = Key::GroupToggle;
      break;
    default:
      break;
  }
  // Returning false lets the view handle the key. This also covers keys the controller declines,
  // such as Delete with nothing selected.
  if (!key || !controller_->key(*key, mods)) return false;
  changed();
  return true;
}

void ViewPointer::draw(view2d::OverlayBuilder& out) const {
  // Drawn from back to front: the grid lies under everything and the crosshair on top, so the
  // order of the loops is the stacking order.
  const Overlay o = controller_->overlay();
  for (const auto& s : o.grid) drawSegment(out, s);
  if (o.hover)
    if (auto e = doc_.entity(*o.hover)) drawEntity(out, *e, o.highlightRgba, 3);
  for (const auto& g : o.grips) out.square(g.c, g.sizePx, g.rgba, g.filled);
  for (const auto& e : o.previewGeometry) drawEntity(out, *e, {230, 230, 230, 255}, 1);
  for (const auto& s : o.guides) drawSegment(out, s);
  for (const auto& m : o.markers)
    for (const auto& st : markerStrokes(m.shape, m.kind))
      out.px(m.p, st[0], st[1], st[2], st[3], m.rgba, 2);
  if (o.window)
    out.rect(o.window->a, o.window->b, o.window->fill, o.window->outline, o.window->dashed);
  for (const auto& s : o.crosshair) drawSegment(out, s);
}

}  // namespace tessaro::pointer
