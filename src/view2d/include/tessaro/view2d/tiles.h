// Model-space tiled views and the file's active viewport records they are saved as.
#pragma once

#include <optional>
#include <vector>

namespace tessaro::view2d {

// A tile: its rectangle in view fractions (y down from the top) and its own view.
struct Tile {
  double x = 0, y = 0, w = 1, h = 1;
  double cx = 0, cy = 0, scale = 1;  // device pixels per world unit
};

// One saved tile: corners as fractions with y measured upwards, the view centre, the
// height shown in world units and the width / height ratio.
struct TileRecord {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  double cx = 0, cy = 0, height = 1, aspect = 1;
};

// The records of the tiles, the active one first; none with fewer than two tiles.
std::vector<TileRecord> tileRecords(const std::vector<Tile>& tiles, std::size_t active,
                                    int viewWidth, int viewHeight);
// Tiles from two or more records (the first one active); none for a shorter list.
std::optional<std::vector<Tile>> tilesFromRecords(const std::vector<TileRecord>& records,
                                                  int viewWidth, int viewHeight);

}  // namespace tessaro::view2d
