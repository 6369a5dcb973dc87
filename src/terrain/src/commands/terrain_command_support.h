// What the terrain commands share: the selection read as world records, the surface of a
// selection, and the numbers of their texts.
#pragma once

#include <string>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/core/units.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/terrain/surface.h"
#include "tessaro/terrain/terrain_layers.h"

namespace tessaro::terrain {

Task<void> pointsImport(CommandContext& ctx);
Task<void> tinCreate(CommandContext& ctx);
Task<void> contours(CommandContext& ctx);
Task<void> earthwork(CommandContext& ctx);
Task<void> profile(CommandContext& ctx);

// The records of the handles, in world coordinates (handles gone meanwhile are left out).
std::vector<EntityPtr> worldRecords(const Drawing& doc, const std::vector<Handle>& handles);

// A number in the Spanish format of the terrain texts (at most 2 decimals).
inline std::string terrainNumber(double v, int decimals = 2) {
  return spanishNumber(v, decimals);
}

// The layer name of a terrain role, as a std::string.
inline std::string layerName(TerrainLayer l) {
  return std::string(terrainLayerName(l));
}

// The surface of the objects the user selects, with their handles (those in `exclude` left
// out); none when nothing is left.
struct SelectedSurface {
  std::vector<Handle> handles;
  Surface surface;
};
Task<std::optional<SelectedSurface>> selectSurface(CommandContext& ctx, std::string prompt,
                                                   std::vector<Handle> exclude = {});

// Zooms the view to the entities (when there is a view).
void zoomTo(CommandContext& ctx, const std::vector<Handle>& handles);

}  // namespace tessaro::terrain
