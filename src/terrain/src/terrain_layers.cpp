/*
 * Gives each kind of terrain drawing its layer name and colour, and creates the layer in a
 * transaction when the document lacks it. Callers should ensure the layer before placing objects
 * on it by name.
 */
#include "tessaro/terrain/terrain_layers.h"

namespace tessaro::terrain {

std::string_view terrainLayerName(TerrainLayer layer) {
  switch (layer) {
    case TerrainLayer::Points:
      return "TOPO-PUNTOS";
    case TerrainLayer::Texts:
      return "TOPO-TEXTOS";
    case TerrainLayer::Mesh:
      return "TOPO-MALLA";
    case TerrainLayer::Contours:
      return "TOPO-CURVAS";
    case TerrainLayer::MasterContours:
      return "TOPO-CURVAS-MAESTRAS";
    case TerrainLayer::Profile:
      return "TOPO-PERFIL";
    case TerrainLayer::ProfileGrid:
      return "TOPO-PERFIL-REJILLA";
    case TerrainLayer::Cut:
      return "TOPO-DESMONTE";
    case TerrainLayer::Fill:
      return "TOPO-TERRAPLEN";
  }
  // Reached just for a value outside the enumerators; it falls back to the points layer, as the
  // colour function falls back to that layer's 7.
  return "TOPO-PUNTOS";
}

int terrainLayerColour(TerrainLayer layer) {
  switch (layer) {
    case TerrainLayer::Points:
    case TerrainLayer::Texts:
      return 7;
    case TerrainLayer::Mesh:
    case TerrainLayer::ProfileGrid:
      return 8;
    case TerrainLayer::Contours:
      return 32;
    case TerrainLayer::MasterContours:
      return 30;
    case TerrainLayer::Profile:
    case TerrainLayer::Cut:
      return 1;
    case TerrainLayer::Fill:
      return 3;
  }
  return 7;
}

void ensureTerrainLayer(Transaction& tx, TerrainLayer layer) {
  const std::string_view name = terrainLayerName(layer);
  // An existing layer is left as it is, so a colour changed in the drawing is not reset and
  // repeated calls do nothing more.
  if (tx.doc().layer(name)) return;
  Layer l = newLayer(std::string(name));
  l.color = Color::aci(terrainLayerColour(layer));
  tx.setLayer(std::move(l));
}

}  // namespace tessaro::terrain
