#include "tessaro/terrain/terrain_commands.h"

#include "terrain_command_support.h"

namespace tessaro::terrain {

std::vector<EntityPtr> worldRecords(const Drawing& doc, const std::vector<Handle>& handles) {
  std::vector<EntityPtr> out;
  out.reserve(handles.size());
  for (const Handle& h : handles)
    if (EntityPtr e = doc.entity(h)) out.push_back(std::move(e));
  return out;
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
