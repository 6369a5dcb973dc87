// What the 2D view shows and through which cameras: the model space (one view, or tiled
// views each with its own camera) or one layout's sheet, where one viewport may be active so
// that the user works on the model through it. The main camera (the navigator's) is the
// one the pointer and the camera operations use: the model view, the active tile's view, the
// sheet, or the active viewport's model view (the sheet camera is then kept aside). Each
// space remembers its view. No GL, no Qt: the frame draws from it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/view2d/navigation.h"
#include "tessaro/view2d/sheet.h"
#include "tessaro/view2d/tiles.h"

namespace tessaro::view2d {

class SpaceView {
 public:
  ViewNavigator& navigator() { return nav_; }
  const ViewNavigator& navigator() const { return nav_; }
  const render::Camera& camera() const { return nav_.camera(); }

  // CSS-pixel canvas size; tiles keep their views and an active viewport its sheet.
  void resize(double cssWidth, double cssHeight, const Drawing& doc);

  // Back to one model view with nothing remembered (a new drawing was loaded); the camera
  // stays for the caller to zoom.
  void reset();

  // ---- Spaces
  const std::optional<std::string>& space() const { return space_; }
  // Shows a layout (none = the model), leaving an active viewport first. The view of the
  // space left is kept; a space seen before gets its view back. Returns false when the
  // space was already shown (names compared without case) or, for a first visit, true
  // with `firstVisit` set so that the caller zooms to extents.
  bool setSpace(std::optional<std::string> layout, const Drawing& doc, bool* firstVisit = nullptr);

  // ---- Viewports of the shown layout
  const std::optional<Handle>& activeViewport() const { return activeVp_; }
  // Makes a visible VIEWPORT of the shown layout active (its model view becomes the main
  // camera) or, with none, goes back to the sheet. Anything else is refused (false).
  bool setActiveViewport(std::optional<Handle> handle, const Drawing& doc);
  // The active viewport's record; none when none is active or it went away.
  EntityPtr activeViewportEntity(const Drawing& doc) const;
  // Leaves an active viewport that is no longer a visible viewport of the shown layout;
  // true when it did.
  bool dropStaleViewport(const Drawing& doc);
  // The camera of the sheet: the main camera, or while a viewport is active the sheet
  // camera kept aside (a locked viewport keeps its view, so the sheet follows the camera).
  render::Camera sheetCamera(const Drawing& doc) const;
  // The view and scale the active viewport gets from the main camera; none without an
  // active viewport, for a locked one, or when they equal the record's.
  std::optional<ViewportView> viewportViewChange(const Drawing& doc) const;

  // ---- Tiled model views
  // Two or more rectangles split the model view; each gets its view from `views` or else
  // the current view. Fewer rectangles go back to one view with the active tile's view.
  void setTiles(const std::vector<TileRect>& rects, std::size_t active,
                const std::optional<std::vector<TileView>>& views = std::nullopt);
  // The tiles with their views (the active one's from the main camera); empty when not tiled.
  std::vector<Tile> tileViews() const;
  std::size_t activeTile() const { return activeTile_; }
  bool tiled() const { return tiles_.size() >= 2; }
  // Activates the tile under a CSS-pixel point; true when another tile became active.
  bool activateTileAt(Point2 css);
  // The tiles as the file's viewport records (none when not tiled).
  std::vector<TileRecord> dxfViewports() const;
  // Tiles from the file's records; false when the list removed the tiles (fewer than two
  // records), so that the caller zooms to extents.
  bool applyDxfViewports(const std::vector<TileRecord>& records);

  // Sets the navigator's fit area to the active tile or viewport (call after the drawing
  // changed; the operations above keep it current).
  void updateFitArea(const Drawing& doc);

 private:
  std::string spaceKey() const;
  void leaveViewport(const Drawing& doc);

  ViewNavigator nav_;
  std::optional<std::string> space_;
  std::optional<Handle> activeVp_;
  render::Camera sheet_;                         // the sheet camera kept while a viewport is active
  std::map<std::string, render::Camera> views_;  // the view of each space left
  std::vector<Tile> tiles_;
  std::size_t activeTile_ = 0;
};

}  // namespace tessaro::view2d
