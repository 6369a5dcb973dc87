// EARTHWORK: cut and fill of the ground against a level platform, the balanced platform or a
// design surface, drawn as coloured areas with the figures above them.
#include <algorithm>
#include <cmath>

#include "terrain_command_support.h"
#include "tessaro/commands/geo_drawing.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/terrain/earthwork.h"
#include "tessaro/terrain/surface_reader.h"

namespace tessaro::terrain {

// Measures how much ground must be dug out and filled to reach a platform or a design surface, and
// draws the result as two solid hatches with a block of text above. The ground and the kind of
// comparison are asked first; each branch then fills the same result and title, and the shared
// tail converts units, draws in one transaction and logs. An outline passes through outlineOf()
// both when a pick is checked and when it is used, so the volume functions receive a closed,
// counter-clockwise ring.
TESSARO_TRANSLATIONS(
    terrainEarthwork,
    {
        {"Designe el terreno: la malla (MALLATIN) o los puntos con cota",
         "Select the ground: the mesh (TINCREATE) or the points with elevation"},
        {"Comparar el terreno con", "Compare the ground with"},
        {"Designe el contorno de la explanación (una polilínea cerrada)",
         "Select the outline of the platform (a closed polyline)"},
        {"Designe una polilínea cerrada.", "Select a closed polyline."},
        {"Cota de la explanación", "Level of the platform"},
        {"Escriba la cota con números, por ejemplo 245.5.",
         "Type the level in figures, for example 245.5."},
        {"Designe la superficie del proyecto: su malla (MALLATIN) o sus puntos con cota",
         "Select the design surface: its mesh (TINCREATE) or its points with elevation"},
        {"Designe el contorno (una polilínea cerrada), o Intro para toda la zona común",
         "Select the outline (a closed polyline), or Enter for the whole common area"},
        {"Las dos superficies no tienen zona común (dentro del contorno).",
         "The two surfaces have no common area (inside the outline)."},
        {"El contorno no está sobre el terreno.", "The outline is not over the ground."},
        {"Movimiento de tierras: terreno frente a la superficie del proyecto",
         "Earthwork: ground against the design surface"},
        {"Movimiento de tierras: explanación a la cota {level}",
         "Earthwork: platform at level {level}"},
        {" (compensada)", " (balanced)"},
        {"Desmonte: {v} m³ en {a} m²", "Cut: {v} m³ over {a} m²"},
        {"Terraplén: {v} m³ en {a} m²", "Fill: {v} m³ over {a} m²"},
        {"Diferencia: {v} m³ sobrantes", "Difference: {v} m³ left over"},
        {"Diferencia: {v} m³ que faltan", "Difference: {v} m³ missing"},
        {"Plano de colores: en rojo lo que se excava (capa {cut}) y en verde lo que se rellena "
         "(capa {fill}). Los volúmenes son geométricos, sin esponjamiento ni compactación.",
         "Colour plan: in red what is dug out (layer {cut}) and in green what is filled (layer "
         "{fill}). The volumes are geometric, without bulking or compaction."},
    });

// What the ground is compared with.
enum class EarthworkMode { Level, Balanced, Surface };
// Short forms must differ within a language: C belongs to Cota, so Compensada answers to O. S
// serves for the surface in both languages.
TESSARO_KEYWORDS(EarthworkMode,
                 {
                     {EarthworkMode::Level, {"Cota", "C"}, {"Elevation", "E"}},
                     {EarthworkMode::Balanced, {"Compensada", "O"}, {"Balanced", "B"}},
                     {EarthworkMode::Surface, {"Superficie", "S"}, {"Surface", "S"}},
                 });
// The whole common area of the two surfaces, instead of an outline.
enum class EarthworkArea { All };
TESSARO_KEYWORDS(EarthworkArea, {
                                    {EarthworkArea::All, {"Toda", "T"}, {"All", "A"}},
                                });

namespace {

// The closed outline of an object, counter-clockwise; none for anything else.
std::optional<std::vector<Point2>> outlineOf(const Entity& e) {
  std::vector<Point2> ring;
  if (const auto* lw = e.as<LwPolyline>()) {
    // Three vertices are required even where arcs are allowed, so a circle drawn as a closed
    // polyline of two arcs is turned down.
    if (!lw->closed || lw->vertices.size() < 3) return std::nullopt;
    // Arc segments become chains of points here, because the volume functions work on
    // straight-sided rings.
    ring = bulgePoints(lw->vertices, true, 5);
  } else if (const auto* p = e.as<Polyline3D>()) {
    if (!p->closed || p->vertices.size() < 3) return std::nullopt;
    // Only the plan position is kept; the heights of a 3D outline play no part in the volumes.
    for (const Point3& v : p->vertices) ring.push_back({v.x, v.y});
  } else {
    return std::nullopt;
  }
  // The volume functions expect a counter-clockwise ring. The square (0,0), (0,1), (1,1), (1,0)
  // has a doubled area of -2, so it is reversed and the drawing direction chosen by the user does
  // not matter.
  if (doubledRingArea(ring) < 0) std::reverse(ring.begin(), ring.end());
  return ring;
}

// An empty result only says that no object was picked, and its meaning is left to the caller: the
// design comparison takes it as the whole common area, while the platform modes end the command.
// With `optional` set, the prompt also offers the All keyword.
Task<std::optional<std::vector<Point2>>> askOutline(CommandContext& ctx, std::string prompt,
                                                    bool optional) {
  const Drawing& doc = ctx.engine().drawing();
  EntityOptions<EarthworkArea> opts;
  if (optional) opts.keywords = {EarthworkArea::All};
  // Returns nothing to accept the object and a message to reject it. It runs the same conversion
  // that produces the final ring, so whatever is accepted here can also be converted after the
  // pick.
  opts.accept = [&doc](const Handle& h) -> std::optional<std::string> {
    const EntityPtr e = doc.entity(h);
    if (e && outlineOf(*e)) return std::nullopt;
    return t("Designe una polilínea cerrada.");
  };
  auto request = ctx.getEntity(std::move(prompt), std::move(opts));
  const auto pick = co_await std::move(request);
  if (!pick.hasValue()) co_return std::nullopt;
  // Dereferenced without a test because the accept function has already found this entity and
  // obtained a ring from it.
  co_return outlineOf(*doc.entity(pick.value().handle));
}

}  // namespace

Task<void> earthwork(CommandContext& ctx) {
  Drawing& doc = ctx.engine().drawing();
  auto askGround =
      selectSurface(ctx, "Designe el terreno: la malla (MALLATIN) o los puntos con cota");
  const std::optional<SelectedSurface> groundSelected = co_await std::move(askGround);
  if (!groundSelected) co_return;
  const Surface& ground = groundSelected->surface;
  const std::vector<EarthworkMode> modes{EarthworkMode::Level, EarthworkMode::Balanced,
                                         EarthworkMode::Surface};
  auto askMode = ctx.getKeyword("Comparar el terreno con", modes, EarthworkMode::Level);
  const std::optional<EarthworkMode> mode = co_await std::move(askMode);
  if (!mode) co_return;

  Earthwork result;
  std::string title;
  if (*mode == EarthworkMode::Surface) {
    auto askDesign = selectSurface(
        ctx, "Designe la superficie del proyecto: su malla (MALLATIN) o sus puntos con cota",
        groundSelected->handles);
    const std::optional<SelectedSurface> designSelected = co_await std::move(askDesign);
    if (!designSelected) co_return;
    const Surface& design = designSelected->surface;
    auto askArea = askOutline(
        ctx, "Designe el contorno (una polilínea cerrada), o Intro para toda la zona común", true);
    const std::optional<std::vector<Point2>> outline = co_await std::move(askArea);
    // The last argument keeps the cut and fill polygons, which the hatches and the text position
    // below need; without it only the figures would come back.
    result = earthworkAgainst(ground, design, outline, true);
    if (!result.common())
      throw DocumentError(t("Las dos superficies no tienen zona común (dentro del contorno)."));
    title = t("Movimiento de tierras: terreno frente a la superficie del proyecto");
  } else {
    auto askArea =
        askOutline(ctx, "Designe el contorno de la explanación (una polilínea cerrada)", false);
    const std::optional<std::vector<Point2>> outline = co_await std::move(askArea);
    // A platform has no area of its own, so unlike the design comparison it cannot go on without
    // an outline.
    if (!outline) co_return;
    double level = 0;
    if (*mode == EarthworkMode::Level) {
      const auto [lo, hi] = ground.elevationRange();
      // Proposes the middle of the elevation range to two decimals: 240.123 and 251.5 average
      // 245.8115, offered as 245.81. The empty check lets the level lie outside the range, which
      // gives all cut or all fill.
      auto askLevel =
          askNumber(ctx, "Cota de la explanación", std::round((lo + hi) / 2 * 100) / 100, {},
                    "Escriba la cota con números, por ejemplo 245.5.");
      level = co_await std::move(askLevel);
    } else {
      // Raising the platform reduces the cut and increases the fill, so halving the elevation
      // range closes in on the level where both agree.
      level = balancedLevel(ground, *outline);
    }
    result = earthworkAtLevel(ground, *outline, level, true);
    if (!result.common()) throw DocumentError(t("El contorno no está sobre el terreno."));
    title = t("Movimiento de tierras: explanación a la cota {level}",
              {{"level", terrainNumber(level, 3)}});
    if (*mode == EarthworkMode::Balanced) title += t(" (compensada)");
  }

  // Volumes and areas are in drawing units, so they are divided by the cube and the square of the
  // units per metre. In a drawing in millimetres u is 1000, and a cut of 2.5e9 cubic units reads
  // as 2.5 m³. This takes elevations to be in the same unit as the plan.
  const double u = unitsPerMetre(doc);
  const double m3 = u * u * u, m2 = u * u;
  // The same strings are drawn and logged, so the two cannot disagree. The larger volume decides
  // the wording of the difference, which keeps the printed number from being negative; equal
  // volumes read as 0 left over.
  const std::vector<std::string> lines{
      title,
      t("Desmonte: {v} m³ en {a} m²",
        {{"v", terrainNumber(result.cut / m3, 1)}, {"a", terrainNumber(result.cutArea / m2, 1)}}),
      t("Terraplén: {v} m³ en {a} m²",
        {{"v", terrainNumber(result.fill / m3, 1)}, {"a", terrainNumber(result.fillArea / m2, 1)}}),
      result.cut >= result.fill ? t("Diferencia: {v} m³ sobrantes",
                                    {{"v", terrainNumber((result.cut - result.fill) / m3, 1)}})
                                : t("Diferencia: {v} m³ que faltan",
                                    {{"v", terrainNumber((result.fill - result.cut) / m3, 1)}}),
  };

  Bounds box;
  for (const auto* parts : {&result.cutParts, &result.fillParts})
    for (const auto& part : *parts) geom::extend(box, part);
  // The text height follows the width of the coloured area: 120 units wide gives 2. The minimum
  // avoids text of zero height on an extremely narrow area.
  const double v = std::max((box.maxX - box.minX) / 60, 0.001);
  doc.transact("VOLUMENTIERRAS", [&](Transaction& tx) {
    std::vector<Handle> back;
    auto hatch = [&](const std::vector<std::vector<Point2>>& parts, TerrainLayer layer) {
      // With nothing to dig or nothing to fill, neither the hatch nor its layer is created.
      if (parts.empty()) return;
      ensureTerrainLayer(tx, layer);
      std::vector<HatchLoop> loops;
      loops.reserve(parts.size());
      for (const auto& part : parts) {
        // Each polygon becomes one loop of a single hatch, so the whole cut, or the whole fill, is
        // one object to select. The zero is the bulge: the sides are straight.
        HatchLoop loop;
        for (const Point2& p : part) loop.push_back({p.x, p.y, 0});
        loops.push_back(std::move(loop));
      }
      Hatch h;
      h.loops = std::move(loops);
      h.pattern = "SOLID";
      h.solid = true;
      back.push_back(tx.add(std::move(h), {.layer = Name(terrainLayerName(layer))})->handle);
    };
    hatch(result.cutParts, TerrainLayer::Cut);
    hatch(result.fillParts, TerrainLayer::Fill);
    // Sent behind the other objects so that the solid colour does not hide the terrain and the
    // outline.
    if (!back.empty()) tx.moveDrawOrder(back, DrawOrderMove::Back);
    ensureTerrainLayer(tx, TerrainLayer::Texts);
    const EntityProps onTexts{.layer = Name(terrainLayerName(TerrainLayer::Texts))};
    const double n = static_cast<double>(lines.size());
    for (std::size_t r = 0; r < lines.size(); ++r) {
      const Point2 at{box.minX, box.maxY + v * (1.8 * (n - double(r)) - 0.6)};
      tx.add(labelText(doc, at, lines[r], r == 0 ? 1.2 * v : v, 0, 0), onTexts);
    }
  });
  for (const std::string& line : lines) ctx.log(translated(line + "."));
  ctx.log(
      t("Plano de colores: en rojo lo que se excava (capa {cut}) y en verde lo que se rellena "
        "(capa {fill}). Los volúmenes son geométricos, sin esponjamiento ni compactación.",
        {{"cut", layerName(TerrainLayer::Cut)}, {"fill", layerName(TerrainLayer::Fill)}}));
}

}  // namespace tessaro::terrain
