/*
 * Turns pointer and key input into events and commands for the engine, and describes what to draw
 * as an Overlay. A move stores the screen position and recompute() derives the rest of state_ from
 * it and the pending request: a snapped or constrained point while one is asked for, a hovered
 * grip or entity otherwise. A press moves first and then sends what recompute() found. Engine
 * changes come back through refresh(), which drops state that no longer fits the request and
 * recomputes. overlay() only reads that state. Two timers, one for acquiring points and one for
 * the grip menu, change it without any event.
 */
#include "tessaro/pointer/controller.h"

#include <algorithm>
#include <cmath>

#include "tessaro/base/i18n.h"
#include "tessaro/engine/numbers.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/entity_bounds.h"
#include "tessaro/geom/hittest.h"
#include "tessaro/geom/transform.h"
#include "tessaro/geom/vec.h"
#include "tessaro/pointer/constraint.h"
#include "tessaro/pointer/grip_edit.h"
#include "tessaro/pointer/param_grips.h"

namespace tessaro::pointer {

// The Spanish text is the key that t() is given, so a string changed in the code must be changed
// here too. The names in braces are filled in at the call.
TESSARO_TRANSLATIONS(pointerController,
                     {
                         {"<{s} activado>", "<{s} on>"},
                         {"<{s} desactivado>", "<{s} off>"},
                         {"<Grupos activados>", "<Groups on>"},
                         {"<Grupos desactivados>", "<Groups off>"},
                         {"Referencia temporal: {name}", "Temporary snap: {name}"},
                         {"Polar: {d} < {a}°", "Polar: {d} < {a}°"},
                         {"BORRAR", "ERASE"},
                     });

namespace {

// Screen pixels, here and below. A reach used in world units is multiplied by pxToWorld() first,
// so it feels the same at any zoom.
constexpr double kGripHitPx = 6.5;
constexpr double kGripPx = 9;
constexpr double kWindowDragPx = 5;
constexpr double kTrackTolPx = 10;
constexpr double kPolarTolPx = 12;
constexpr Rgba kGripRgba{60, 120, 255, 255};
constexpr Rgba kHotGripRgba{255, 107, 157, 255};
constexpr Rgba kParamGripRgba{0, 188, 212, 255};
constexpr Rgba kActionGripRgba{171, 71, 188, 255};
constexpr Rgba kSnapRgba{255, 176, 0, 255};
constexpr Rgba kTrackRgba{108, 212, 140, 220};

Bounds boxOf(Point2 a, Point2 b) {
  // The corners may come in either order; the result has its minimum first.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Point2 xy(Point3 p) {
  return {p.x, p.y};
}

}  // namespace

PointerController::PointerController(CommandEngine& engine, Drawing& doc, Scheduler& scheduler,
                                     std::shared_ptr<const CandidateSource> candidates)
    : engine_(engine), doc_(doc), scheduler_(scheduler), candidates_(std::move(candidates)) {
  if (!candidates_) candidates_ = std::make_shared<DrawingCandidates>(doc_);
  modes_ = SnapModes::fromCodes(settings_.osnapModes);
  // The default handler for a pressed grip, which an owner may replace. Indices from
  // kFirstParamGrip on belong to parameter grips and have a command of their own.
  onGrip = [this](const Grip& grip, const std::vector<Handle>& selection) {
    if (grip.index >= kFirstParamGrip)
      engine_.run(paramGripCommand(grip.handle, grip.index));
    else
      engine_.run(gripEditCommand(grip, selection));
  };
  unsubscribe_ = engine_.subscribe([this] {
    // Set while toggleSetting writes to the log, so that a notification caused by it does not
    // refresh halfway through the change.
    if (inCallback_) return;
    refresh();
  });
}

PointerController::~PointerController() {
  if (unsubscribe_) unsubscribe_();
  // The timer callbacks hold this object, so one still waiting must not outlive it.
  if (acquireTimer_) scheduler_.cancel(*acquireTimer_);
  if (menuTimer_) scheduler_.cancel(*menuTimer_);
}

void PointerController::setCamera(const render::Camera& camera) {
  camera_ = camera;
  refresh();
}

void PointerController::setSettings(PointerSettings settings) {
  settings_ = std::move(settings);
  modes_ = SnapModes::fromCodes(settings_.osnapModes);
  // Acquired points have no use without tracking, and old ones would reappear if it were turned on
  // again.
  if (!settings_.otrack) state_.tracked.clear();
  refresh();
}

bool PointerController::geometricRequest() const {
  const InputRequest* r = engine_.pendingRequest();
  return r && (r->kind == RequestKind::Point || r->kind == RequestKind::Distance ||
               r->kind == RequestKind::Angle);
}

bool PointerController::noCommand() const {
  return !engine_.state().command.has_value();
}

std::optional<Point2> PointerController::base() const {
  const InputRequest* r = engine_.pendingRequest();
  // The request's own base wins over the last point entered. With neither there is no base, and
  // ortho, polar and the rubber band do not apply.
  if (r && r->base) return xy(*r->base);
  if (engine_.lastPoint3()) return xy(*engine_.lastPoint3());
  return std::nullopt;
}

bool PointerController::shownHere(const Entity& e) const {
  if (!doc_.isVisible(e)) return false;
  const auto& space = doc_.editSpace();
  const auto& layout = e.layout();
  // The entity and the editing space must agree: both without a layout, or both naming the same
  // one. An entity on a layout is therefore not shown while no space is being edited.
  if (bool(space) != bool(layout)) return false;
  return !space || layout->str() == *space;
}

bool PointerController::passes(const Entity& e) const {
  return shownHere(e) && doc_.isEditable(e);
}

std::vector<const Entity*> PointerController::snapCandidates(std::vector<EntityPtr>& keep) const {
  // The query box reaches one aperture from the raw cursor to each side.
  const double ap = settings_.aperture * pxToWorld();
  const Point2 c = state_.raw;
  for (const Handle& h : candidates_->query({c.x - ap, c.y - ap, c.x + ap, c.y + ap})) {
    // Limits the work in crowded drawings. The request's own snap geometry is added after this
    // loop, so the limit never cuts it.
    if (keep.size() >= kMaxSnapCandidates) break;
    if (auto e = doc_.entity(h); e && doc_.isVisible(*e)) {
      const auto& space = doc_.editSpace();
      const auto& layout = e->layout();
      if (bool(space) == bool(layout) && (!space || layout->str() == *space)) keep.push_back(e);
    }
  }
  if (const InputRequest* r = engine_.pendingRequest())
    keep.insert(keep.end(), r->snapGeometry.begin(), r->snapGeometry.end());
  // The result holds plain pointers into keep, so the caller has to hold keep for as long as it
  // uses them.
  std::vector<const Entity*> out;
  out.reserve(keep.size());
  for (const auto& e : keep) out.push_back(e.get());
  return out;
}

void PointerController::refresh() {
  // Request changes: the one-shot snap lives while a geometric request is open, a window
  // while selecting, acquired points while a command runs.
  const InputRequest* r = engine_.pendingRequest();
  const std::optional<std::uint64_t> id = r ? std::optional(r->id) : std::nullopt;
  // Compared by id: a notification that arrives within the same request leaves the one-shot snap
  // and the started window alone.
  if (id != requestId_) {
    requestId_ = id;
    if (!geometricRequest()) state_.override.reset();
    // A started window survives only when there is no request or when the new one asks for a
    // selection.
    if (r && r->kind != RequestKind::Select) state_.windowStart.reset();
  }
  if (noCommand()) {
    state_.tracked.clear();
  } else {
    state_.gripMenuOpen = false;
  }
  recompute();
}

void PointerController::recompute() {
  PointerState& s = state_;
  s.raw = camera_.screenToWorld(screen_.x, screen_.y);
  // The point starts as the raw cursor, and the steps below replace it in order of precedence:
  // object snap, tracking, ortho or polar, then the grid. Everything found last time is cleared
  // first, so a result that no longer holds cannot linger.
  s.point = s.raw;
  s.snap.reset();
  s.polarAngle.reset();
  s.hover.reset();
  s.track.reset();
  s.tooltip.clear();
  const double px = pxToWorld();
  const std::optional<Point2> b = base();

  if (geometricRequest()) {
    // A one-shot snap works even with object snap turned off, and replaces the set modes instead
    // of adding to them.
    if (settings_.osnap || s.override) {
      // Owns the entities that cands points to, so it has to live until findSnap returns.
      std::vector<EntityPtr> keep;
      auto cands = snapCandidates(keep);
      const SnapModes modes = s.override ? SnapModes::of({*s.override}) : modes_;
      s.snap = findSnap(cands, s.raw, settings_.aperture * px, modes, b);
    }
    if (s.snap) {
      s.point = s.snap->p;
      s.tooltip = snapName(s.snap->kind);
      // Nearest points are not acquired: they slide along with the cursor and would mark no
      // particular place.
      if (settings_.otrack && s.snap->kind != SnapKind::Nea) scheduleAcquire();
    } else {
      // Leaving the snap stops the wait and forgets its point, so coming back to the same point
      // starts a new wait.
      if (acquireTimer_) scheduler_.cancel(*acquireTimer_);
      acquireTimer_.reset();
      acquireCandidate_.reset();
      if (settings_.otrack && !s.tracked.empty()) {
        s.track = trackAlignment(s.tracked, b, s.raw, kTrackTolPx * px);
        if (s.track) {
          s.point = s.track->p;
          s.tooltip = s.track->label;
        }
      }
    }
    // Ortho and polar need a base and give way to a snap or an alignment, even when they are on.
    if (!s.snap && !s.track && b) {
      if (settings_.ortho) {
        s.point = orthoPoint(*b, s.raw);
      } else if (settings_.polar) {
        if (auto hit = polarPoint(*b, s.raw, settings_.polarIncrement, kPolarTolPx * px)) {
          s.point = hit->p;
          s.polarAngle = hit->angle;
          s.tooltip = t("Polar: {d} < {a}°", {{"d", formatNumber(hit->distance)},
                                              {"a", formatNumber(geom::radToDeg(hit->angle))}});
        }
      }
    }
    // Rounding would pull a snapped, aligned or polar point off its place, so only a free or ortho
    // point goes to the grid.
    if (settings_.gridSnap && !s.polarAngle && !s.snap && !s.track)
      s.point = gridPoint(s.point, settings_.gridSpacing);
    return;
  }

  // Picking.
  std::optional<Grip> grip;
  if (noCommand()) {
    // The first grip within reach wins, so where grips overlap the order of colouredGrips decides.
    for (const Grip& g : shownGrips()) {
      const Point2 sp = camera_.worldToScreen(g.p);
      if (std::fabs(sp.x - screen_.x) <= kGripHitPx && std::fabs(sp.y - screen_.y) <= kGripHitPx) {
        grip = g;
        break;
      }
    }
  }
  // The timer restarts only when the hovered grip changes, so small moves on one grip do not put
  // off its menu.
  if (grip != s.hoverGrip) {
    if (menuTimer_) scheduler_.cancel(*menuTimer_);
    menuTimer_.reset();
    auto e = grip ? doc_.entity(grip->handle) : nullptr;
    // A grip without menu entries starts no timer.
    if (e && !gripMenu(*e, grip->index).empty()) {
      menuTimer_ = scheduler_.after(kGripMenuMs, [this] {
        // The timer has fired, so its id is dropped here and nobody tries to cancel it later.
        menuTimer_.reset();
        state_.gripMenuOpen = true;
        if (onRedraw) onRedraw();
      });
    }
  }
  s.hoverGrip = grip;
  // A hovered grip hides the entity under it, and hover stays empty.
  if (!grip) {
    const InputRequest* r = engine_.pendingRequest();
    const bool entityRequest = r && r->kind == RequestKind::Entity;
    // While an entity is being asked for, only those the engine accepts light up, so the hovered
    // entity is also one that a click can give.
    s.hover = candidates_->pick(s.raw, settings_.pickbox * px, [&](const Entity& e) {
      if (!passes(e)) return false;
      return !entityRequest || engine_.canPick(e.handle);
    });
  }
}

void PointerController::scheduleAcquire() {
  const Point2 p = state_.snap->p;
  // A snap that stays on one point lets the running timer go on. The candidate is kept after the
  // timer fires, so resting there does not toggle the point again; the snap must be lost, or move
  // to another point, first.
  if (acquireCandidate_ && *acquireCandidate_ == p) return;
  if (acquireTimer_) scheduler_.cancel(*acquireTimer_);
  acquireCandidate_ = p;
  acquireTimer_ = scheduler_.after(kAcquireMs, [this, p] {
    acquireTimer_.reset();
    // Tracking may have been turned off, or the command ended, during the wait.
    if (!settings_.otrack || noCommand()) return;
    // A second rest on an acquired point removes it again.
    toggleTracked(state_.tracked, p);
    recompute();
    if (onRedraw) onRedraw();
  });
}

std::vector<Grip> PointerController::shownGrips() const {
  std::vector<Grip> out;
  // Taken from the coloured list, so the grips that can be hit are the ones that are drawn.
  for (const auto& [g, rgba] : colouredGrips()) out.push_back(g);
  return out;
}

std::vector<std::pair<Grip, Rgba>> PointerController::colouredGrips() const {
  std::vector<std::pair<Grip, Rgba>> out;
  if (!noCommand()) return out;
  const auto& sel = engine_.selection();
  // Grips show only between commands, and a selection larger than the limit shows none at all.
  if (sel.empty() || sel.size() > kMaxGripSelection) return out;
  for (const Handle& h : sel)
    if (auto e = doc_.entity(h); e && doc_.isEditable(*e)) {
      // An entity's own grips come before its parameter grips, and so win the hit test where the
      // two coincide.
      for (const Grip& g : gripsOf(*e)) out.push_back({g, kGripRgba});
      for (const ParamGrip& g : paramGrips(doc_, *e))
        out.push_back({g.grip, g.isAction() ? kActionGripRgba : kParamGripRgba});
    }
  return out;
}

std::vector<GripMenuItem> PointerController::gripMenuItems() const {
  // An empty list tells the view to hide the menu.
  if (!state_.gripMenuOpen || !state_.hoverGrip) return {};
  auto e = doc_.entity(state_.hoverGrip->handle);
  return e ? gripMenu(*e, state_.hoverGrip->index) : std::vector<GripMenuItem>{};
}

void PointerController::chooseGripAction(GripAction action) {
  // The menu may have closed itself as the entry was chosen: the entries of the grip count.
  state_.gripMenuOpen = false;
  if (!state_.hoverGrip || !noCommand()) return;
  const EntityPtr e = doc_.entity(state_.hoverGrip->handle);
  const auto items = e ? gripMenu(*e, state_.hoverGrip->index) : std::vector<GripMenuItem>{};
  // The action has to be among the entries the grip offers now. They are read from gripMenu
  // directly, as gripMenuItems gives nothing once the flag above is cleared.
  if (std::none_of(items.begin(), items.end(),
                   [&](const GripMenuItem& i) { return i.action == action; }))
    return;
  engine_.run(gripActionCommand(action, *state_.hoverGrip, engine_.selection()));
  refresh();
}

void PointerController::send(const InputEvent& ev) {
  engine_.input(ev);
  refresh();
}

void PointerController::move(double sx, double sy, Modifiers mods) {
  if (state_.panning && panFrom_) {
    // Reports the step since the last move, not since the press: x positions 10, 14 and 20 give 4
    // and then 6.
    if (onPan) onPan(sx - panFrom_->x, sy - panFrom_->y);
    panFrom_ = Point2{sx, sy};
  }
  screen_ = {sx, sy};
  mods_ = mods;
  if (state_.gripMenuOpen && state_.hoverGrip) {
    const Point2 g = camera_.worldToScreen(state_.hoverGrip->p);
    const double dx = sx - g.x, dy = sy - g.y;
    // Near the grip, from 16 px left and above to 220 px right and 140 px below, the move ends
    // here without recomputing. The hovered grip therefore stays set while the pointer travels to
    // the menu's entries.
    if (dx >= -16 && dx <= 220 && dy >= -16 && dy <= 140) return;  // keeps the menu
    state_.gripMenuOpen = false;
  }
  recompute();
}

void PointerController::press(Button button, double sx, double sy, Modifiers mods) {
  // Brings the state up to the click's own position, which may differ from that of the last move.
  move(sx, sy, mods);
  if (button == Button::Right) {
    send(InputEvent::enter());
    return;
  }
  if (button == Button::Middle) {
    state_.panning = true;
    panFrom_ = Point2{sx, sy};
    return;
  }
  const InputRequest* r = engine_.pendingRequest();
  if (geometricRequest()) {
    // The event takes the point before the one-shot snap is dropped, because send() recomputes
    // state_.point. The click uses up that snap.
    InputEvent ev = InputEvent::point(state_.point, std::nullopt, mods.ctrl);
    state_.override.reset();
    send(ev);
    return;
  }
  if (r && r->kind == RequestKind::Entity) {
    // The hover may be empty, and then the engine receives a pick that hit nothing. The raw point
    // goes with it, not a snapped one.
    send(InputEvent::pick(state_.hover, state_.raw));
    return;
  }
  if (noCommand() && state_.hoverGrip) {
    // A copy, because running the command refreshes the state and can clear hoverGrip.
    const Grip g = *state_.hoverGrip;
    state_.gripMenuOpen = false;
    if (onGrip) onGrip(g, engine_.selection());
    refresh();
    return;
  }
  if (noCommand() || (r && r->kind == RequestKind::Select)) {
    // A window can be made by two clicks or by one drag. This is the second click; release()
    // handles the drag.
    if (state_.windowStart) {
      finishWindow(state_.raw, mods);
    } else if (state_.hover) {
      send(InputEvent::select({*state_.hover}, mods.shift));
    } else {
      // Both positions are kept: the world one is the corner of the window, the screen one tells a
      // drag from a click in release().
      state_.windowStart = PointerState::WindowStart{state_.raw, {sx, sy}};
    }
  }
}

void PointerController::release(Button button, double sx, double sy, Modifiers mods) {
  if (button == Button::Middle) {
    state_.panning = false;
    panFrom_.reset();
    return;
  }
  if (button != Button::Left || !state_.windowStart) return;
  move(sx, sy, mods);
  // A press at (100,100) released at (103,104) has moved exactly 5 px, which is not more than the
  // limit, so the window stays open and waits for a second click.
  if (geom::distance(state_.windowStart->screen, Point2{sx, sy}) > kWindowDragPx)
    finishWindow(state_.raw, mods);
}

void PointerController::doubleClick(double sx, double sy, Modifiers mods) {
  move(sx, sy, mods);
  if (!noCommand() || !onDoubleClick) return;
  // The first click of the pair may have started a window.
  state_.windowStart.reset();
  // The entity under the cursor even where a grip of the selection is; inside a table's
  // grid, away from its lines and texts, the table (for its empty cells).
  const Point2 p = state_.raw;
  auto target = candidates_->pick(p, settings_.pickbox * pxToWorld(),
                                  [&](const Entity& e) { return passes(e); });
  // A box of no size asks for what lies under the point. The loop does not stop at the first
  // match, so the last matching table in the query's order is taken.
  if (!target)
    for (const Handle& h : candidates_->query({p.x, p.y, p.x, p.y}))
      if (auto e = doc_.entity(h);
          e && e->is<Table>() && passes(*e) && layout::tableCellAt(e->get<Table>(), p))
        target = h;
  if (auto action = doubleClickAction(doc_, target, p)) onDoubleClick(*action);
}

void PointerController::finishWindow(Point2 end, Modifiers mods) {
  // Read before the reset, which clears it.
  const Point2 start = state_.windowStart->world;
  state_.windowStart.reset();
  const Bounds box = boxOf(start, end);
  // Dragging from right to left selects what the box touches: a start at x 10 and an end at x 4 is
  // crossing. Equal x counts as an inside window.
  const bool crossing = end.x < start.x;
  std::vector<Handle> handles;
  // Every visible entity of the space: the engine leaves out (and counts) those on locked
  // layers.
  for (const Handle& h : crossing ? candidates_->query(box) : candidates_->within(box)) {
    auto e = doc_.entity(h);
    if (!e || !shownHere(*e)) continue;
    // The query goes by bounds, so the exact geometry is tested here. A window that catches
    // nothing is still sent, as an empty selection.
    if (crossing ? geom::crossesWindow(*e, box) : geom::insideWindow(*e, box)) handles.push_back(h);
  }
  send(InputEvent::select(std::move(handles), mods.shift));
}

void PointerController::toggleSetting(bool PointerSettings::*field, const char* name) {
  bool& v = settings_.*field;
  v = !v;
  // Ortho and polar exclude each other, so turning one on turns the other off. Turning one off
  // leaves the other as it is.
  if (v && field == &PointerSettings::ortho) settings_.polar = false;
  if (v && field == &PointerSettings::polar) settings_.ortho = false;
  if (!settings_.otrack) state_.tracked.clear();
  // A notification caused by the log line is ignored; the refresh at the end does the work once,
  // with all settings in place.
  inCallback_ = true;
  engine_.log(t(v ? "<{s} activado>" : "<{s} desactivado>", {{"s", name}}));
  inCallback_ = false;
  if (onSettingsChanged) onSettingsChanged(settings_);
  refresh();
}

bool PointerController::key(Key key, Modifiers) {
  switch (key) {
    case Key::F3:
      toggleSetting(&PointerSettings::osnap, "OSNAP");
      return true;
    case Key::F6:
      toggleSetting(&PointerSettings::ducs, "DUCS");
      return true;
    case Key::F7:
      toggleSetting(&PointerSettings::grid, "GRID");
      return true;
    case Key::F8:
      toggleSetting(&PointerSettings::ortho, "ORTHO");
      return true;
    case Key::F9:
      toggleSetting(&PointerSettings::gridSnap, "GRIDSNAP");
      return true;
    case Key::F10:
      toggleSetting(&PointerSettings::polar, "POLAR");
      return true;
    case Key::F11:
      toggleSetting(&PointerSettings::otrack, "OTRACK");
      return true;
    case Key::F12:
      toggleSetting(&PointerSettings::dyn, "DYN");
      return true;
    case Key::GroupToggle: {
      const bool on = !engine_.groupSelect();
      engine_.setGroupSelect(on);
      engine_.log(t(on ? "<Grupos activados>" : "<Grupos desactivados>"));
      return true;
    }
    case Key::Escape:
      // Each Escape undoes one thing: first the open menu, then a started window, and only then is
      // a cancel sent to the engine.
      if (state_.gripMenuOpen) {
        state_.gripMenuOpen = false;
      } else if (state_.windowStart) {
        state_.windowStart.reset();
      } else {
        send(InputEvent::cancel());
      }
      return true;
    case Key::Delete: {
      // False means that the key was not used, so the view can still handle it.
      if (!noCommand() || engine_.selection().empty()) return false;
      // The registered command is preferred. The direct removal below serves an engine without it
      // and erases everything in one transaction.
      if (auto def = engine_.command("ERASE")) {
        engine_.run(def);
        return true;
      }
      // A copy, so the loop does not depend on the engine's selection while entities are being
      // removed.
      const std::vector<Handle> sel = engine_.selection();
      doc_.transact("BORRAR", [&](Transaction& tx) {
        for (const Handle& h : sel) tx.remove(h);
      });
      engine_.setSelection({});
      return true;
    }
  }
  return false;
}

bool PointerController::typed(const std::string& text) {
  // False leaves the text to the caller, to be read as ordinary input.
  if (!geometricRequest()) return false;
  const auto kind = snapKindFromAbbreviation(text);
  if (!kind) return false;
  state_.override = kind;
  engine_.log(t("Referencia temporal: {name}", {{"name", snapName(*kind)}}));
  // Applies the new snap at once, without waiting for the pointer to move.
  recompute();
  return true;
}

Overlay PointerController::overlay() const {
  // Positions are in world units except for the texts, which are placed in screen pixels, and the
  // sizes given in pixels.
  Overlay o;
  const double px = pxToWorld();
  const bool dark = settings_.darkBackground;
  const Bounds view = camera_.viewBBox();
  // Grid.
  if (settings_.grid && settings_.gridSpacing > 0) {
    // Widened by fives until the lines are at least 12 px apart. With a spacing of 1 and 0.5 units
    // per pixel the gap goes 2, 10, 50 px, so the step becomes 25.
    double step = settings_.gridSpacing;
    while (step / px < 12) step *= 5;
    const std::uint8_t c = dark ? 255 : 0;
    // Lines are counted from the world origin, so they stay in place when the view pans, and the
    // stronger fifth lines stay the same ones.
    const long i0 = long(std::floor(view.minX / step)), i1 = long(std::ceil(view.maxX / step));
    const long j0 = long(std::floor(view.minY / step)), j1 = long(std::ceil(view.maxY / step));
    // A wider count of lines in either direction draws no grid at all.
    if (i1 - i0 < 4000 && j1 - j0 < 4000) {
      for (long i = i0; i <= i1; ++i)
        o.grid.push_back({{i * step, view.minY},
                          {i * step, view.maxY},
                          {c, c, c, std::uint8_t(i % 5 == 0 ? 40 : 18)}});
      for (long j = j0; j <= j1; ++j)
        o.grid.push_back({{view.minX, j * step},
                          {view.maxX, j * step},
                          {c, c, c, std::uint8_t(j % 5 == 0 ? 40 : 18)}});
    }
  }
  // Highlight and hover.
  o.highlight = noCommand() ? engine_.selection() : engine_.state().pendingSelection;
  o.hover = state_.hover;
  // Grips.
  for (const auto& [g, rgba] : colouredGrips())
    o.grips.push_back({g.p, kGripPx, state_.hoverGrip == g ? kHotGripRgba : rgba, true});
  // Preview, rubber band and polar ray.
  const InputRequest* r = engine_.pendingRequest();
  const bool geometric = geometricRequest();
  // Other requests (a text, a dialog, an entity pick) may show what their answer would give.
  if (r && (geometric || r->preview)) {
    const Rgba guide = dark ? Rgba{154, 160, 170, 200} : Rgba{106, 112, 122, 200};
    Preview pv;
    if (r->preview) pv = r->preview(Point3{state_.point.x, state_.point.y, 0});
    o.previewGeometry = pv.geometry;
    if (pv.transform) {
      // Limits how many entities are transformed each time the overlay is built; the rest are
      // simply not previewed.
      const std::size_t n = std::min(pv.transform->handles.size(), kMaxPreviewTransformed);
      for (std::size_t i = 0; i < n; ++i)
        if (auto e = doc_.entity(pv.transform->handles[i]))
          o.previewGeometry.push_back(
              std::make_shared<const Entity>(geom::transformEntity(*e, pv.transform->m)));
    }
    for (const auto& [a, b] : pv.guides) o.guides.push_back({a, b, guide, 1, true});
    for (const auto& m : pv.marks)
      for (const auto& path : m.paths)
        for (std::size_t i = 1; i < path.size(); ++i)
          o.guides.push_back({path[i - 1], path[i], m.rgba});
    // The plain line from the base appears only when the preview shows nothing of its own.
    if (geometric && pv.empty() && base())
      o.guides.push_back({*base(), state_.point, guide, 1, false});
    if (geometric && state_.polarAngle && base()) {
      // Width plus height is at least the view's diagonal, so from a base inside the view the ray
      // reaches its edge: 80 × 60 gives 140 against a diagonal of 100.
      const Point2 far =
          geom::polar(*base(), *state_.polarAngle, (view.maxX - view.minX + view.maxY - view.minY));
      o.guides.push_back({*base(), far, guide, 1, true});
    }
  }
  // Tracking.
  for (Point2 p : state_.tracked)
    o.markers.push_back({OverlayMarker::Shape::TrackPoint, SnapKind::End, p, kTrackRgba});
  if (state_.track) {
    for (const auto& [a, b] : state_.track->guides) o.guides.push_back({a, b, kTrackRgba, 1, true});
    o.markers.push_back({OverlayMarker::Shape::TrackX, SnapKind::End, state_.track->p, kTrackRgba});
  }
  if (state_.snap)
    o.markers.push_back({OverlayMarker::Shape::Snap, state_.snap->kind, state_.snap->p, kSnapRgba});
  // Window.
  if (state_.windowStart) {
    // The same test as in finishWindow, so the frame shows beforehand which kind of selection will
    // result.
    const bool crossing = state_.raw.x < state_.windowStart->world.x;
    o.window = crossing ? OverlayRect{state_.windowStart->world,
                                      state_.raw,
                                      {80, 200, 120, 40},
                                      {108, 212, 140, 255},
                                      true}
                        : OverlayRect{state_.windowStart->world,
                                      state_.raw,
                                      {80, 120, 255, 40},
                                      {108, 140, 255, 255},
                                      false};
  }
  // Crosshair.
  const Rgba cross = dark ? Rgba{210, 210, 210, 255} : Rgba{20, 20, 20, 255};
  const Point2 c = state_.point;
  const double arm = settings_.cursorSize * px;
  o.crosshair.push_back({{c.x - arm, c.y}, {c.x + arm, c.y}, cross});
  o.crosshair.push_back({{c.x, c.y - arm}, {c.x, c.y + arm}, cross});
  // The square has the half side used for picking, so it shows how far a pick reaches. It is left
  // out while a point is asked for, when nothing is picked.
  if (!geometric) {
    const double h = settings_.pickbox * px;
    const Point2 q[4] = {
        {c.x - h, c.y - h}, {c.x + h, c.y - h}, {c.x + h, c.y + h}, {c.x - h, c.y + h}};
    for (int i = 0; i < 4; ++i) o.crosshair.push_back({q[i], q[(i + 1) % 4], cross});
  }
  // Texts.
  if (!state_.tooltip.empty()) o.texts.push_back({screen_.x + 16, screen_.y + 18, state_.tooltip});
  if (settings_.dyn && r && geometric) {
    // Trailing spaces and colons go, since the value follows directly: a prompt "X: " is shown as
    // "X".
    std::string prompt = r->prompt;
    while (!prompt.empty() && (prompt.back() == ' ' || prompt.back() == ':')) prompt.pop_back();
    std::string readout;
    // With a base the readout is distance and angle: from (0,0) to (3,4) it is 5 and about 53.13°.
    // Without one it is the point's coordinates.
    if (auto b = base()) {
      const double d = geom::distance(*b, state_.point);
      const double a = geom::radToDeg(geom::normalizeAngle(geom::angleTo(*b, state_.point)));
      readout = formatNumber(d) + " < " + formatNumber(a) + "°";
    } else {
      readout = formatNumber(state_.point.x) + ", " + formatNumber(state_.point.y);
    }
    o.texts.push_back({screen_.x + 16, screen_.y + 40, prompt + " " + readout});
  }
  return o;
}

}  // namespace tessaro::pointer
