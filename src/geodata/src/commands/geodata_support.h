// What the geodata commands share: the state of one engine's commands (the setup and the
// zone remembered for the drawing), the zone and system questions, and the drawing of
// cadastral features.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/geodata/cadastre_gml.h"
#include "tessaro/geodata/geodata_commands.h"

namespace tessaro::geodata {

inline constexpr const char* kParcelLayer = "CATASTRO-PARCELA";
inline constexpr const char* kBuildingLayer = "CATASTRO-EDIFICIO";
inline constexpr const char* kPartLayer = "CATASTRO-VOLUMEN";
inline constexpr const char* kCadastreTextLayer = "CATASTRO-TEXTO";
inline constexpr const char* kMapLayer = "MAPA-FONDO";

class GeodataState {
 public:
  explicit GeodataState(GeodataSetup setup) : setup_(std::move(setup)) {}
  ~GeodataState();
  GeodataState(const GeodataState&) = delete;
  GeodataState& operator=(const GeodataState&) = delete;

  const GeodataSetup& setup() const { return setup_; }
  // The zone remembered for the drawing the engine holds (forgotten when another is loaded).
  std::optional<int> zone(CommandEngine& engine);
  void rememberZone(CommandEngine& engine, int epsg);
  // A client for one command run: the services' hosts and `extraHost` when given.
  std::shared_ptr<net::HttpClient> client(CommandContext& ctx,
                                          std::optional<std::string> extraHost = {}) const;
  // Awaits replies through the command, so that Escape stops the request.
  static ReplyWait waitFor(CommandContext& ctx);

 private:
  void watch(Drawing& doc);
  GeodataSetup setup_;
  std::optional<int> zone_;
  Drawing* doc_ = nullptr;
  std::function<void()> unsubscribe_;
};
using StatePtr = std::shared_ptr<GeodataState>;

Task<void> basemap(CommandContext& ctx, GeodataState& state);
Task<void> cadastre(CommandContext& ctx, GeodataState& state);
Task<void> gmlImport(CommandContext& ctx, GeodataState& state);
Task<void> gmlExport(CommandContext& ctx, GeodataState& state);
Task<void> importGis(CommandContext& ctx, GeodataState& state);
Task<void> exportGis(CommandContext& ctx, GeodataState& state);

// "Huso UTM de las coordenadas del dibujo …": 25829, 25830, 25831 or 32628; remembered.
Task<int> askZone(CommandContext& ctx, GeodataState& state);
// The drawing's UTM system by EPSG code, asked until the answer is a known UTM code.
Task<int> askUtmSystem(CommandContext& ctx, std::optional<int> defaultCode);

// Draws the features (one transaction "CATASTRO") and reports them with `source`; the zone
// is remembered when `remember` holds it.
void drawCadastre(CommandContext& ctx, GeodataState& state, const CadastreGml& gml,
                  const std::string& source, std::optional<int> remember);

// "1234,5 m²".
std::string squareMetres(double area);

}  // namespace tessaro::geodata
