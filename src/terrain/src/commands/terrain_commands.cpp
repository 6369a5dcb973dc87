/*
 * Holds the steps the terrain commands share and the table that ties each command's English and
 * Spanish names to its coroutine. A selection passes through selectSurface, which fetches its
 * records with worldRecords and reads them as a surface.
 */
#include "tessaro/terrain/terrain_commands.h"

#include "terrain_command_support.h"
#include "tessaro/terrain/surface_reader.h"

namespace tessaro::terrain {

std::vector<EntityPtr> worldRecords(const Drawing& doc, const std::vector<Handle>& handles) {
  std::vector<EntityPtr> out;
  out.reserve(handles.size());
  // A missing entity is skipped, so positions in the result need not match those in `handles`.
  for (const Handle& h : handles)
    if (EntityPtr e = doc.entity(h)) out.push_back(std::move(e));
  return out;
}

Task<std::optional<SelectedSurface>> selectSurface(CommandContext& ctx, std::string prompt,
                                                   std::vector<Handle> exclude) {
  auto request = ctx.getSelection(std::move(prompt));
  std::vector<Handle> handles = co_await std::move(request);
  // Excluding comes before the empty test: a selection of excluded objects alone counts as none.
  std::erase_if(handles, [&](const Handle& h) {
    return std::find(exclude.begin(), exclude.end(), h) != exclude.end();
  });
  if (handles.empty()) co_return std::nullopt;
  Surface surface = readSurface(worldRecords(ctx.engine().drawing(), handles));
  co_return SelectedSurface{std::move(handles), std::move(surface)};
}

void zoomTo(CommandContext& ctx, const std::vector<Handle>& handles) {
  if (ctx.engine().zoomToObjects && !handles.empty()) ctx.engine().zoomToObjects(handles);
}

std::vector<CommandDef> terrainCommands() {
  return {
      {"POINTSIMPORT", "IMPORTARPUNTOS", pointsImport},
      {"TINCREATE", "MALLATIN", tinCreate},
      {"CONTOURS", "CURVASNIVEL", contours},
      {"EARTHWORK", "VOLUMENTIERRAS", earthwork},
      {"PROFILE", "PERFIL", profile},
  };
}

}  // namespace tessaro::terrain
