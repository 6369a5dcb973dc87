/*
 * Converts model tiles to and from viewport records and cameras. Tiles are fractions of the canvas
 * measured from the top left, records have y growing upwards and store the view's height in world
 * units instead of a scale. tileCamera loads a tile's view into a camera and keepTileView reads it
 * back, which only matches if both use the same canvas size.
 */
#include "tessaro/view2d/tiles.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "tessaro/view2d/sheet.h"

namespace tessaro::view2d {

std::vector<TileRecord> tileRecords(const std::vector<Tile>& tiles, std::size_t active,
                                    int viewWidth, int viewHeight) {
  std::vector<TileRecord> out;
  if (tiles.size() < 2) return out;
  // The active tile goes first, which is how a reader of the records recognises it.
  std::vector<std::size_t> order{std::min(active, tiles.size() - 1)};
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (i != order[0]) order.push_back(i);
  for (std::size_t i : order) {
    const Tile& t = tiles[i];
    // The lower limits keep the divisions below finite when the canvas or a tile has no size.
    const double px = std::max(1e-9, t.w * viewWidth), py = std::max(1e-9, t.h * viewHeight);
    // The top half (y 0, h 0.5) becomes y 0.5 to 1. A tile 400 pixels high at scale 2 stores a
    // height of 200.
    out.push_back({t.x, 1 - (t.y + t.h), t.x + t.w, 1 - t.y, t.cx, t.cy,
                   py / std::max(t.scale, 1e-300), px / py});
  }
  return out;
}

std::optional<std::vector<Tile>> tilesFromRecords(const std::vector<TileRecord>& records,
                                                  int /*viewWidth*/, int viewHeight) {
  if (records.size() < 2) return std::nullopt;
  std::vector<Tile> out;
  for (const TileRecord& r : records) {
    Tile t;
    // The two corners may come in either order.
    t.x = std::min(r.x1, r.x2);
    t.w = std::abs(r.x2 - r.x1);
    t.y = 1 - std::max(r.y1, r.y2);
    t.h = std::abs(r.y2 - r.y1);
    t.cx = r.cx;
    t.cy = r.cy;
    const double py = t.h * viewHeight;
    // Reverses the stored height: 400 pixels over 200 units is scale 2. Unusable heights fall back
    // to 1.
    t.scale = r.height > 0 && py > 0 ? py / r.height : 1;
    out.push_back(t);
  }
  return out;
}

std::vector<TileRecord> tileRecordsFromJson(const nlohmann::json& list) {
  std::vector<TileRecord> out;
  if (!list.is_array()) return out;
  for (const auto& j : list) {
    if (!j.is_object()) continue;
    const auto number = [&](const char* key, double fallback) {
      return j.contains(key) && j[key].is_number() ? j[key].get<double>() : fallback;
    };
    // Missing or non-numeric fields fall back to a record that covers the whole canvas.
    out.push_back({number("x1", 0), number("y1", 0), number("x2", 1), number("y2", 1),
                   number("cx", 0), number("cy", 0), number("height", 1), number("aspect", 1)});
  }
  return out;
}

ScreenRect tileRect(const Tile& t, int w, int h) {
  return {t.x * w, t.y * h, t.w * w, t.h * h};
}

render::Camera tileCamera(const Tile& t, int w, int h) {
  return cameraShowing({t.cx, t.cy}, tileRect(t, w, h).centre(), t.scale, w, h);
}

void keepTileView(Tile& t, const render::Camera& camera) {
  const Point2 c = tileRect(t, camera.width, camera.height).centre();
  const Point2 view = camera.screenToWorld(c.x, c.y);
  t.cx = view.x;
  t.cy = view.y;
  t.scale = camera.scale;
}

// Where tiles share a point, the last one in the list wins.
std::optional<std::size_t> tileAt(const std::vector<Tile>& tiles, Point2 p, int w, int h) {
  std::optional<std::size_t> out;
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (tileRect(tiles[i], w, h).contains(p)) out = i;
  return out;
}

}  // namespace tessaro::view2d
