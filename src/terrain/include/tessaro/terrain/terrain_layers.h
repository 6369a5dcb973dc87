// The layers terrain objects are drawn on, with their colours.
#pragma once

#include <string_view>

#include "tessaro/core/drawing.h"

namespace tessaro::terrain {

enum class TerrainLayer {
  Points,
  Texts,
  Mesh,
  Contours,
  MasterContours,
  Profile,
  ProfileGrid,
  Cut,
  Fill,
};

std::string_view terrainLayerName(TerrainLayer layer);
int terrainLayerColour(TerrainLayer layer);  // ACI

// Creates the layer with its colour when the drawing has none of that name.
void ensureTerrainLayer(Transaction& tx, TerrainLayer layer);

}  // namespace tessaro::terrain
