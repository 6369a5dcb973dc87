// Model-space tiled views and the file's active viewport records they are saved as.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "tessaro/line-renderer/camera.h"
#include "tessaro/view2d/navigation.h"

namespace tessaro::view2d {

// A tile: its rectangle in view fractions (y down from the top) and its own view: the world
// point at the tile's centre and its device pixels per world unit.
struct Tile {
  double x = 0, y = 0, w = 1, h = 1;
  double cx = 0, cy = 0, scale = 1;
};

// A tile's rectangle in view fractions (y down) and a tile's view.
struct TileRect {
  double x = 0, y = 0, w = 1, h = 1;
};
struct TileView {
  double cx = 0, cy = 0, scale = 1;
};

// One saved tile: corners as fractions with y measured upwards, the view centre, the
// height shown in world units and the width / height ratio.
struct TileRecord {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  double cx = 0, cy = 0, height = 1, aspect = 1;
  bool operator==(const TileRecord&) const = default;
};

// The records of the tiles, the active one first; none with fewer than two tiles.
std::vector<TileRecord> tileRecords(const std::vector<Tile>& tiles, std::size_t active,
                                    int viewWidth, int viewHeight);
// Tiles from two or more records (the first one active); none for a shorter list.
std::optional<std::vector<Tile>> tilesFromRecords(const std::vector<TileRecord>& records,
                                                  int viewWidth, int viewHeight);
// Records from the JSON list the DXF reader gives ({x1, y1, x2, y2, cx, cy, height, aspect}
// objects); entries that are not objects are left out.
std::vector<TileRecord> tileRecordsFromJson(const nlohmann::json& list);

// The tile's rectangle on a canvas of w × h device pixels.
ScreenRect tileRect(const Tile& t, int w, int h);
// The canvas camera that shows the tile's view in its rectangle.
render::Camera tileCamera(const Tile& t, int w, int h);
// Keeps in the tile the view the canvas camera shows in its rectangle.
void keepTileView(Tile& t, const render::Camera& camera);
// The tile under a device-pixel point (the last one containing it).
std::optional<std::size_t> tileAt(const std::vector<Tile>& tiles, Point2 devicePx, int w, int h);

}  // namespace tessaro::view2d
