/*
 * Holds what the geodata commands have in common and registers them under their English and
 * Spanish names. All the commands share one GeodataState, which remembers the coordinate system of
 * the current drawing, so a zone answered in one command is known to the next. The state follows
 * the drawing by subscription and forgets the zone when another drawing is used or new content is
 * loaded. The zone questions and the drawing of cadastral features are here too; the latter
 * converts from metres to drawing units and changes the drawing in a single transaction.
 */
#include "tessaro/geodata/geodata_commands.h"

#include <cstdlib>

#include "geodata_support.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/commands/geo_drawing.h"
#include "tessaro/core/units.h"
#include "tessaro/geodata/coordinates.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/gis/epsg.h"

namespace tessaro::geodata {

TESSARO_TRANSLATIONS(
    geodataCommandsCommon,
    {
        {"Huso UTM de las coordenadas del dibujo (ETRS89; Canarias: REGCAN95 huso 28)",
         "UTM zone of the drawing's coordinates (ETRS89; Canary Islands: REGCAN95 zone 28)"},
        {"Sistema de coordenadas del dibujo: código EPSG de UTM (25830 = ETRS89 huso 30; 32719 = "
         "WGS84 huso 19 sur)",
         "Coordinate system of the drawing: EPSG code of a UTM zone (25830 = ETRS89 zone 30; "
         "32719 = WGS84 zone 19 south)"},
        {"Escriba el código EPSG de un sistema UTM: 25828 a 25838 (ETRS89), 32601 a 32660 "
         "(WGS84 norte), 32701 a 32760 (WGS84 sur), 31965 a 31985 (SIRGAS 2000) o 4083 "
         "(REGCAN95).",
         "Type the EPSG code of a UTM system: 25828 to 25838 (ETRS89), 32601 to 32660 (WGS84 "
         "north), 32701 to 32760 (WGS84 south), 31965 to 31985 (SIRGAS 2000) or 4083 "
         "(REGCAN95)."},
        {"El dibujo está en {units}: las coordenadas del Catastro (en metros) se han "
         "multiplicado por {factor}.",
         "The drawing is in {units}: the cadastre's coordinates (in metres) have been "
         "multiplied by {factor}."},
        {"milímetros", "millimetres"},
        {"centímetros", "centimetres"},
        {"sus unidades", "its units"},
        {"El dibujo estaba vacío: pasa a metros, como las coordenadas del Catastro.",
         "The drawing was empty: it switches to metres, like the cadastre's coordinates."},
        {"{source}: parcelas {n}, edificios {m}, volúmenes con sus plantas {k}.",
         "{source}: parcels {n}, buildings {m}, volumes with their floors {k}."},
        {"Superficie catastral: {area}.", "Cadastral area: {area}."},
        {"Capas: {layers}.", "Layers: {layers}."},
        {"Coordenadas: {name} (EPSG:{code}).", "Coordinates: {name} (EPSG:{code})."},
        {"Coordenadas: {name}.", "Coordinates: {name}."},
        {"{area} m²", "{area} m²"},
    });

// askZone turns these four answers into the codes 25829, 25830, 25831 and 32628.
enum class ZoneChoice { Zone29, Zone30, Zone31, Canarias };
TESSARO_KEYWORDS(ZoneChoice, {
                                 {ZoneChoice::Zone29, {"29", "29"}, {"29", "29"}},
                                 {ZoneChoice::Zone30, {"30", "30"}, {"30", "30"}},
                                 {ZoneChoice::Zone31, {"31", "31"}, {"31", "31"}},
                                 {ZoneChoice::Canarias, {"Canarias", "C"}, {"Canaries", "C"}},
                             });

// The subscribed callback holds a plain pointer to this object, so it has to be cancelled before
// the object goes away.
GeodataState::~GeodataState() {
  if (unsubscribe_) unsubscribe_();
}

// Ties the state to one drawing at a time. Calling it again with the same drawing does nothing, so
// the remembered zone survives; a different one drops the old subscription and the zone with it.
void GeodataState::watch(Drawing& doc) {
  if (doc_ == &doc) return;
  if (unsubscribe_) unsubscribe_();
  doc_ = &doc;
  zone_.reset();
  unsubscribe_ = doc.subscribe([this](const DocEvent& e) {
    // A load can replace the content of the same Drawing object, which the pointer comparison
    // above cannot notice. The old zone says nothing about the new coordinates.
    if (e.reason == DocReason::Load) zone_.reset();
  });
}

// Calls watch first, so a zone remembered for another drawing is not returned.
std::optional<int> GeodataState::zone(CommandEngine& engine) {
  watch(engine.drawing());
  return zone_;
}

void GeodataState::rememberZone(CommandEngine& engine, int epsg) {
  // Has to come before the assignment: watch clears zone_ when the drawing has changed and would
  // wipe out the new value.
  watch(engine.drawing());
  zone_ = epsg;
}

// The list of allowed hosts is built afresh on each call from the configured services. An extra
// host therefore goes into this client's list only and is not kept in setup_.
std::shared_ptr<net::HttpClient> GeodataState::client(CommandContext& ctx,
                                                      std::optional<std::string> extraHost) const {
  net::AllowList allowed = serviceAllowList(setup_.hosts);
  if (extraHost) allowed.allow(*extraHost);
  return setup_.client(ctx.engine().scheduler(), std::move(allowed));
}

ReplyWait GeodataState::waitFor(CommandContext& ctx) {
  // The context is captured by reference, so the returned function must not be used after the
  // command's context has ended.
  return [&ctx](Completion<net::HttpResponse> reply) { return ctx.wait(std::move(reply)); };
}

// Asks for one of the four zones, offering the remembered one, and stores the answer before
// returning it. Declining throws CancelError instead of returning a value, so callers may count on
// a zone being set afterwards.
Task<int> askZone(CommandContext& ctx, GeodataState& state) {
  const int remembered = state.zone(ctx.engine()).value_or(25830);
  // A remembered code outside the list, such as 32719, is shown as zone 30.
  const ZoneChoice shown = remembered == 25829   ? ZoneChoice::Zone29
                           : remembered == 25831 ? ZoneChoice::Zone31
                           : remembered == 32628 ? ZoneChoice::Canarias
                                                 : ZoneChoice::Zone30;
  const std::vector<ZoneChoice> zones{ZoneChoice::Zone29, ZoneChoice::Zone30, ZoneChoice::Zone31,
                                      ZoneChoice::Canarias};
  auto request = ctx.getKeyword(
      "Huso UTM de las coordenadas del dibujo (ETRS89; Canarias: REGCAN95 huso 28)", zones, shown);
  const std::optional<ZoneChoice> chosen = co_await std::move(request);
  if (!chosen) throw CancelError();
  const int epsg = *chosen == ZoneChoice::Zone29     ? 25829
                   : *chosen == ZoneChoice::Zone31   ? 25831
                   : *chosen == ZoneChoice::Canarias ? 32628
                                                     : 25830;
  state.rememberZone(ctx.engine(), epsg);
  co_return epsg;
}

// Repeats the question until the answer is a UTM code known to gis::utmZoneOf. Unlike askZone, it
// does not touch the state, so remembering the code is up to the caller.
Task<int> askUtmSystem(CommandContext& ctx, std::optional<int> defaultCode) {
  std::optional<std::string> shown;
  if (defaultCode) shown = std::to_string(*defaultCode);
  for (;;) {
    auto request = ctx.getText(
        "Sistema de coordenadas del dibujo: código EPSG de UTM (25830 = ETRS89 huso 30; 32719 = "
        "WGS84 huso 19 sur)",
        shown);
    const std::optional<std::string> answer = co_await std::move(request);
    if (!answer) throw CancelError();
    char* end = nullptr;
    const long code = std::strtol(answer->c_str(), &end, 10);
    // The number must take up the whole answer: for "30x" parsing stops at the x and the answer is
    // refused. The test for an empty answer is needed because strtol then also stops at the
    // closing zero byte.
    if (end && *end == '\0' && !answer->empty() && gis::utmZoneOf(static_cast<int>(code)))
      co_return static_cast<int>(code);
    ctx.log(
        "Escriba el código EPSG de un sistema UTM: 25828 a 25838 (ETRS89), 32601 a 32660 (WGS84 "
        "norte), 32701 a 32760 (WGS84 sur), 31965 a 31985 (SIRGAS 2000) o 4083 (REGCAN95).");
  }
}

std::string squareMetres(double area) {
  return t("{area} m²", {{"area", spanishNumber(area, 2)}});
}

namespace {

// Adds a ring as a closed polyline, multiplying its metres by s to get drawing units. Outer rings
// and holes are drawn alike, as separate polylines.
Handle addRing(Transaction& tx, const Ring& ring, double s, const char* layer) {
  LwPolyline pl;
  pl.closed = true;
  for (const Point2& p : ring) pl.vertices.push_back({p.x * s, p.y * s, 0});
  return tx.add(std::move(pl), {.layer = Name(layer)})->handle;
}

}  // namespace

// Works in two passes over the features: the first counts them and measures their extent in
// metres, because the text height depends on it; the second draws within one transaction. The
// messages come after the transaction, and the zone is remembered only if the caller passes one.
void drawCadastre(CommandContext& ctx, GeodataState& state, const CadastreGml& gml,
                  const std::string& source, std::optional<int> remember) {
  Drawing& doc = ctx.engine().drawing();
  const MetreUnits units = metreUnits(doc);
  const double s = units.perMetre;
  Bounds parcels, all;
  int nParcels = 0, nBuildings = 0, nParts = 0;
  for (const CadastralFeature& f : gml.features) {
    (f.kind == CadastralKind::Parcel     ? nParcels
     : f.kind == CadastralKind::Building ? nBuildings
                                         : nParts)++;
    for (const CadastralPolygon& poly : f.polygons)
      for (const Point2& p : poly.outer) {
        geom::extend(all, p);
        if (f.kind == CadastralKind::Parcel) geom::extend(parcels, p);
      }
  }
  // With at least one parcel, only parcels set the text size; otherwise everything does.
  const Bounds& extent = nParcels > 0 ? parcels : all;
  const double side =
      extent.empty() ? 10 : std::max(extent.maxX - extent.minX, extent.maxY - extent.minY);
  // Text height is a thirtieth of the longer side, but at least 0.5 m, converted to drawing units.
  // A parcel of 60 m by 40 m gives 2 m, which is 2000 in a millimetre drawing. With no extent the
  // side counts as 10 m, and the minimum of 0.5 m applies.
  const double p = std::max(0.5, side / 30) * s;

  std::vector<Handle> created;
  std::optional<double> singleArea;
  doc.transact("CATASTRO", [&](Transaction& tx) {
    // Uses the units worked out before the transaction, the same ones that gave s, so the scale
    // and any switch to metres agree.
    applyMetreUnits(tx, units);
    ensureLayer(tx, kParcelLayer, 1);
    ensureLayer(tx, kBuildingLayer, 5);
    ensureLayer(tx, kPartLayer, 8);
    ensureLayer(tx, kCadastreTextLayer, 7);
    const EntityProps onTexts{.layer = Name(kCadastreTextLayer)};
    for (const CadastralFeature& f : gml.features) {
      const char* layer = f.kind == CadastralKind::Parcel     ? kParcelLayer
                          : f.kind == CadastralKind::Building ? kBuildingLayer
                                                              : kPartLayer;
      for (const CadastralPolygon& poly : f.polygons) {
        created.push_back(addRing(tx, poly.outer, s, layer));
        for (const Ring& hole : poly.holes) created.push_back(addRing(tx, hole, s, layer));
      }
      if (f.kind == CadastralKind::Parcel && !f.refcat.empty()) {
        // The label goes at the reference point supplied with the parcel, or else at a point
        // inside its first polygon.
        const Point2 at = f.refPoint ? *f.refPoint : interiorPoint(f.polygons.front());
        double area = 0;
        // The area stated in the data takes precedence; it is computed from the polygons only when
        // absent, in square metres because they have not been scaled.
        if (f.area) {
          area = *f.area;
        } else {
          for (const CadastralPolygon& poly : f.polygons) area += polygonArea(poly);
        }
        // Kept for the message at the end, which gives an area only when there is exactly one
        // parcel.
        if (nParcels == 1) singleArea = area;
        tx.add(labelText(doc, {at.x * s, at.y * s}, f.refcat, p, 1, 2), onTexts);
        // The area is written 1.6 text heights below the reference and in smaller letters: with p
        // = 2, that is 3.2 units lower and 1.4 high.
        tx.add(labelText(doc, {at.x * s, at.y * s - 1.6 * p}, squareMetres(area), 0.7 * p, 1, 2),
               onTexts);
      } else if (f.kind == CadastralKind::Part) {
        const std::string floors = floorsText(f.floorsAbove, f.floorsBelow);
        if (floors.empty()) continue;
        // Each polygon of a part gets its own floors label, so separate pieces can be read on
        // their own.
        for (const CadastralPolygon& poly : f.polygons) {
          const Point2 at = interiorPoint(poly);
          tx.add(labelText(doc, {at.x * s, at.y * s}, floors, 0.6 * p, 1, 2), onTexts);
        }
      }
    }
  });
  if (remember) state.rememberZone(ctx.engine(), *remember);

  // Reports how the coordinates were scaled: a switch to metres for an empty drawing, or the
  // factor if it is not 1. A drawing already in metres gets no message.
  if (units.switchToMetres) {
    ctx.log("El dibujo estaba vacío: pasa a metros, como las coordenadas del Catastro.");
  } else if (s != 1) {
    // The header codes 4 and 5 are named as millimetres and centimetres; any other unit gets a
    // general wording.
    const int u = doc.header().insunits;
    ctx.log(
        t("El dibujo está en {units}: las coordenadas del Catastro (en metros) se han "
          "multiplicado por {factor}.",
          {{"units", u == 4   ? t("milímetros")
                     : u == 5 ? t("centímetros")
                              : t("sus unidades")},
           {"factor", spanishNumber(s, 6)}}));
  }
  ctx.log(t("{source}: parcelas {n}, edificios {m}, volúmenes con sus plantas {k}.",
            {{"source", source}, {"n", nParcels}, {"m", nBuildings}, {"k", nParts}}));
  if (singleArea)
    ctx.log(t("Superficie catastral: {area}.", {{"area", squareMetres(*singleArea)}}));
  ctx.log(t("Capas: {layers}.", {{"layers", std::string(kParcelLayer) + ", " + kBuildingLayer +
                                                ", " + kPartLayer + ", " + kCadastreTextLayer}}));
  if (gml.epsg) {
    if (auto name = cadastreZoneName(*gml.epsg))
      ctx.log(t("Coordenadas: {name} (EPSG:{code}).", {{"name", *name}, {"code", *gml.epsg}}));
    else
      ctx.log(t("Coordenadas: {name}.", {{"name", gis::describeSystem(*gml.epsg)}}));
  }
  // created holds the outlines but not the texts, so the view is fitted to the outlines alone.
  // Without any outline, or without the hook, the view stays as it is.
  if (ctx.engine().zoomToObjects && !created.empty()) ctx.engine().zoomToObjects(created);
}

namespace {

CommandDef command(const char* name, const char* label, const StatePtr& state,
                   Task<void> (*run)(CommandContext&, GeodataState&)) {
  // The lambda keeps its own copy of the state pointer, so the shared state lives as long as any
  // of the commands does.
  return {name, label, [state, run](CommandContext& ctx) { return run(ctx, *state); }};
}

// An unset variable and an empty one both give the fallback. Closing slashes are removed from a
// value that is set, so "a/b//" becomes "a/b"; the fallback is returned untouched.
std::string fromEnvironment(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  std::string s(v);
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

// The defaults of GeodataSetup serve as fallbacks, so only the hosts named in the environment
// change.
GeodataSetup geodataSetupFromEnvironment() {
  GeodataSetup setup;
  setup.hosts.cadastre = fromEnvironment("TESSARO_CADASTRE_URL", setup.hosts.cadastre);
  setup.hosts.maps = fromEnvironment("TESSARO_MAPS_URL", setup.hosts.maps);
  return setup;
}

std::vector<CommandDef> geodataCommands(GeodataSetup setup) {
  // One state for the whole list: this is what lets BASEMAP use the zone that CADASTRE remembered.
  // A second call to this function creates a separate state.
  const auto state = std::make_shared<GeodataState>(std::move(setup));
  return {
      command("BASEMAP", "MAPAFONDO", state, basemap),
      command("CADASTRE", "CATASTRO", state, cadastre),
      command("GMLIMPORT", "IMPORTARGML", state, gmlImport),
      command("GMLEXPORT", "EXPORTARGML", state, gmlExport),
      command("IMPORTGIS", "IMPORTARSIG", state, importGis),
      command("EXPORTGIS", "EXPORTARSIG", state, exportGis),
  };
}

}  // namespace tessaro::geodata
