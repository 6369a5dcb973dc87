/*
 * Tracks which space is on screen, the model or a named layout, and moves the one navigation
 * camera between spaces, model tiles and an entered viewport. The navigator's camera is the live
 * one; tiles_, views_ and sheet_ keep the views to come back to. While a viewport is active the
 * live camera shows the model and sheet_ keeps the sheet's view from the moment of entry. A switch
 * therefore stores the live view first, then loads the next one and refreshes the fit area.
 */
#include "tessaro/view2d/space_view.h"

#include <algorithm>
#include <cmath>

#include "tessaro/core/text_case.h"

namespace tessaro::view2d {

namespace {

// Takes the view (centre and scale) of another camera, keeping the canvas size.
void takeView(render::Camera& to, const render::Camera& from) {
  to.cx = from.cx;
  to.cy = from.cy;
  to.scale = from.scale;
}

// Relative for large values and absolute around zero: at 1e6 a difference of 1e-3 still counts as
// equal, below 1 the limit is 1e-9.
bool near(double a, double b) {
  return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

// No value stands for model space, which matches only another missing value.
bool sameSpace(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || sameName(*a, *b);
}

}  // namespace

std::string SpaceView::spaceKey() const {
  // The prefix keeps a layout that is itself called M apart from the model's key.
  return space_ ? "L:" + upperName(*space_) : "M";
}

void SpaceView::resize(double cssWidth, double cssHeight, const Drawing& doc) {
  // Must run before the resize: the tile's centre pixel depends on the canvas size the camera was
  // showing. Afterwards the camera is rebuilt so that the same world point sits at the tile's new
  // centre.
  if (tiled() && !space_) keepTileView(tiles_[activeTile_], nav_.camera());
  nav_.resize(cssWidth, cssHeight);
  const render::Camera& cam = nav_.camera();
  if (tiled() && !space_)
    takeView(nav_.camera(), tileCamera(tiles_[activeTile_], cam.width, cam.height));
  sheet_.resize(cam.width, cam.height);
  updateFitArea(doc);
}

// The live camera keeps its view; only the saved state and the fit area are dropped.
void SpaceView::reset() {
  space_.reset();
  activeVp_.reset();
  views_.clear();
  tiles_.clear();
  activeTile_ = 0;
  nav_.setFitArea(std::nullopt);
}

// Returns false when the space is already shown. On a first visit there is no saved view, so the
// camera still holds the previous space's view and the caller learns through firstVisit that it
// needs framing.
bool SpaceView::setSpace(std::optional<std::string> layout, const Drawing& doc, bool* firstVisit) {
  if (firstVisit) *firstVisit = false;
  if (sameSpace(space_, layout)) return false;
  // Puts the sheet's view back into the live camera, so that the view saved below belongs to the
  // sheet and not to the model inside the viewport.
  leaveViewport(doc);
  if (tiled() && !space_) keepTileView(tiles_[activeTile_], nav_.camera());
  // The key is taken from space_, so this has to happen before space_ changes.
  views_[spaceKey()] = nav_.camera();
  space_ = std::move(layout);
  if (auto it = views_.find(spaceKey()); it != views_.end())
    takeView(nav_.camera(), it->second);
  else if (firstVisit)
    *firstVisit = true;
  updateFitArea(doc);
  return true;
}

EntityPtr SpaceView::activeViewportEntity(const Drawing& doc) const {
  if (!activeVp_) return nullptr;
  EntityPtr e = doc.entity(*activeVp_);
  return e && e->is<Viewport>() ? e : nullptr;
}

// Without a handle this leaves the active viewport. A handle is refused in model space, or when it
// isn't a visible viewport of the current layout with positive size and scale; the viewport active
// before then stays active.
bool SpaceView::setActiveViewport(std::optional<Handle> handle, const Drawing& doc) {
  if (!handle) {
    leaveViewport(doc);
    return true;
  }
  if (!space_) return false;
  const EntityPtr e = doc.entity(*handle);
  if (!e || !e->is<Viewport>() || !inLayout(*e, *space_) || !doc.isVisible(*e)) return false;
  const Viewport& vp = e->get<Viewport>();
  if (!(vp.w > 0 && vp.h > 0 && vp.scale > 0)) return false;
  if (activeVp_ == handle) return true;
  // Comes before sheet_ is saved, because with another viewport active the live camera would still
  // be showing the model.
  leaveViewport(doc);
  sheet_ = nav_.camera();
  activeVp_ = handle;
  // The model appears at the same place and size as it did through the viewport, so nothing jumps
  // on entry.
  takeView(nav_.camera(), viewportCamera(sheet_, vp));
  updateFitArea(doc);
  return true;
}

void SpaceView::leaveViewport(const Drawing& doc) {
  if (!activeVp_) return;
  // Has to be read while activeVp_ is set: without it sheetCamera returns the live camera, which
  // is showing the model here.
  const render::Camera sheet = sheetCamera(doc);
  activeVp_.reset();
  takeView(nav_.camera(), sheet);
  updateFitArea(doc);
}

// For a viewport that was deleted, hidden, moved to another layout or given a scale of zero or
// less while active. The entity may be gone, so the view falls back to sheet_ as it was on entry.
// Returns true when the viewport was dropped.
bool SpaceView::dropStaleViewport(const Drawing& doc) {
  if (!activeVp_) return false;
  const EntityPtr e = activeViewportEntity(doc);
  if (e && space_ && inLayout(*e, *space_) && doc.isVisible(*e) && e->get<Viewport>().scale > 0)
    return false;
  activeVp_.reset();
  takeView(nav_.camera(), sheet_);
  updateFitArea(doc);
  return true;
}

render::Camera SpaceView::sheetCamera(const Drawing& doc) const {
  if (!activeVp_) return nav_.camera();
  render::Camera sheet = sheet_;
  sheet.resize(nav_.camera().width, nav_.camera().height);
  if (const EntityPtr e = activeViewportEntity(doc)) {
    const Viewport& vp = e->get<Viewport>();
    // Navigating inside a locked viewport moves the sheet instead of the viewport's view, so the
    // sheet camera is worked out from the live model camera. For an unlocked one the sheet stays
    // put.
    if (vp.locked.value_or(false) && vp.scale > 0) return sheetCameraFor(nav_.camera(), vp);
  }
  return sheet;
}

// Gives the view and scale the viewport would need to match the live camera, or nothing if it
// already does. A locked viewport reports no change, since its sheet follows the camera. The
// tolerance absorbs rounding in the camera conversions.
std::optional<ViewportView> SpaceView::viewportViewChange(const Drawing& doc) const {
  const EntityPtr e = activeViewportEntity(doc);
  if (!e) return std::nullopt;
  const Viewport& vp = e->get<Viewport>();
  if (vp.locked.value_or(false)) return std::nullopt;
  const ViewportView v = viewportViewOf(nav_.camera(), sheetCamera(doc), vp);
  if (near(v.view.x, vp.view.x) && near(v.view.y, vp.view.y) && near(v.scale, vp.scale))
    return std::nullopt;
  return v;
}

void SpaceView::setTiles(const std::vector<TileRect>& rects, std::size_t active,
                         const std::optional<std::vector<TileView>>& views) {
  render::Camera& cam = nav_.camera();
  // The view the new arrangement starts from: the active tile's, or the single view's
  // (the world point at the canvas centre).
  TileView current{cam.cx, cam.cy, cam.scale};
  if (tiled()) {
    if (!space_) keepTileView(tiles_[activeTile_], cam);
    const Tile& t = tiles_[activeTile_];
    current = {t.cx, t.cy, t.scale};
  } else if (space_) {
    if (auto it = views_.find("M"); it != views_.end())
      current = {it->second.cx, it->second.cy, it->second.scale};
  }
  render::Camera single = cam;
  single.cx = current.cx;
  single.cy = current.cy;
  single.scale = current.scale;
  // Fewer than two rectangles means a single view, which carries on from the active tile's view.
  if (rects.size() < 2) {
    tiles_.clear();
    activeTile_ = 0;
  } else {
    tiles_.clear();
    for (std::size_t i = 0; i < rects.size(); ++i) {
      // Tiles beyond the given views start from the current view, and a scale of zero or less is
      // replaced by the current one.
      const TileView v = views && i < views->size() ? (*views)[i] : current;
      tiles_.push_back({rects[i].x, rects[i].y, rects[i].w, rects[i].h, v.cx, v.cy,
                        v.scale > 0 ? v.scale : current.scale});
    }
    activeTile_ = std::min(active, tiles_.size() - 1);
    single = tileCamera(tiles_[activeTile_], cam.width, cam.height);
  }
  // While a layout is shown the live camera belongs to the sheet, so the model's view is only
  // stored for the return.
  if (space_)
    views_["M"] = single;
  else
    takeView(cam, single);
  if (space_) return;
  if (tiled())
    nav_.setFitArea(tileRect(tiles_[activeTile_], cam.width, cam.height));
  else
    nav_.setFitArea(std::nullopt);
}

std::vector<Tile> SpaceView::tileViews() const {
  if (!tiled()) return {};
  std::vector<Tile> out = tiles_;
  // The stored active tile lags behind the live camera, so the copy is brought up to date while
  // tiles_ stays as it is.
  if (!space_) keepTileView(out[activeTile_], nav_.camera());
  return out;
}

bool SpaceView::activateTileAt(Point2 css) {
  if (!tiled() || space_) return false;
  render::Camera& cam = nav_.camera();
  // Tiles are measured in the camera's pixels: at a pixel ratio of 2, a click at CSS x 300 is
  // tested at 600.
  const auto i =
      tileAt(tiles_, {css.x * nav_.pixelRatio(), css.y * nav_.pixelRatio()}, cam.width, cam.height);
  if (!i || *i == activeTile_) return false;
  keepTileView(tiles_[activeTile_], cam);
  activeTile_ = *i;
  takeView(cam, tileCamera(tiles_[activeTile_], cam.width, cam.height));
  nav_.setFitArea(tileRect(tiles_[activeTile_], cam.width, cam.height));
  return true;
}

std::vector<TileRecord> SpaceView::dxfViewports() const {
  return tileRecords(tileViews(), activeTile_, nav_.camera().width, nav_.camera().height);
}

bool SpaceView::applyDxfViewports(const std::vector<TileRecord>& records) {
  render::Camera& cam = nav_.camera();
  const auto tiles = tilesFromRecords(records, cam.width, cam.height);
  if (!tiles) {
    setTiles({}, 0);
    return false;
  }
  std::vector<TileRect> rects;
  std::vector<TileView> views;
  for (const Tile& t : *tiles) {
    rects.push_back({t.x, t.y, t.w, t.h});
    views.push_back({t.cx, t.cy, t.scale});
  }
  // Index 0 is the active tile because tileRecords writes the active one first and
  // tilesFromRecords keeps the order.
  setTiles(rects, 0, views);
  return true;
}

// Inside a viewport the area is its rectangle on the sheet, in a tiled model the active tile; a
// plain sheet or a single model view sets none.
void SpaceView::updateFitArea(const Drawing& doc) {
  const render::Camera& cam = nav_.camera();
  std::optional<ScreenRect> area;
  if (space_) {
    if (const EntityPtr e = activeViewportEntity(doc))
      area = viewportRect(sheetCamera(doc), e->get<Viewport>());
  } else if (tiled()) {
    area = tileRect(tiles_[activeTile_], cam.width, cam.height);
  }
  nav_.setFitArea(area);
}

}  // namespace tessaro::view2d
