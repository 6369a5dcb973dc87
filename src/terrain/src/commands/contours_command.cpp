// CONTOURS: contour lines of a surface at a fixed interval, with thicker, labelled master
// contours.
#include <cmath>

#include "terrain_command_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/commands/geo_drawing.h"
#include "tessaro/terrain/contour_lines.h"
#include "tessaro/terrain/nice_step.h"
#include "tessaro/terrain/surface_reader.h"

namespace tessaro::terrain {

// Turns a selected terrain surface into contour polylines, with optional heavier master contours
// that carry a label. The surface, the interval and the master spacing are settled first, then the
// levels are computed and traced, and one transaction at the end draws the result, so stopping
// earlier leaves the drawing without contours. The Spanish strings of the table are the keys the
// code passes when it asks or reports, so a wording has to change in both places at once.
TESSARO_TRANSLATIONS(
    terrainContours,
    {
        {"Designe la malla del terreno (MALLATIN) o los puntos con cota",
         "Select the terrain mesh (TINCREATE) or the points with elevation"},
        {"El terreno es plano: todas las cotas son iguales.",
         "The terrain is flat: all elevations are equal."},
        {"Equidistancia entre curvas", "Contour interval"},
        {"Escriba una equidistancia positiva (con ella no puede haber más de 2000 curvas).",
         "Type a positive interval (it cannot give more than 2000 contours)."},
        {"Curva maestra (más gruesa y rotulada) cada",
         "Master contour (thicker and labelled) every"},
        {"Escriba un número entero (0: sin maestras).", "Type a whole number (0: no masters)."},
        {"Con esa equidistancia no sale ninguna curva.", "That interval gives no contour."},
        {"{n} curvas de nivel cada {interval}, de la {first} a la {last}{masters}. Cada curva "
         "lleva su cota como elevación.",
         "{n} contours every {interval}, from {first} to {last}{masters}. Each contour carries "
         "its level as its elevation."},
        {"1 curva de nivel a la cota {first}{masters}. Lleva su cota como elevación.",
         "1 contour at level {first}{masters}. It carries its level as its elevation."},
        {"; {n} maestras, rotuladas", "; {n} masters, labelled"},
        {"; {n} maestra, rotulada", "; {n} master, labelled"},
    });

Task<void> contours(CommandContext& ctx) {
  Drawing& doc = ctx.engine().drawing();
  auto askSurface =
      selectSurface(ctx, "Designe la malla del terreno (MALLATIN) o los puntos con cota");
  const std::optional<SelectedSurface> selected = co_await std::move(askSurface);
  if (!selected) co_return;
  const Surface& surface = selected->surface;
  const auto [zmin, zmax] = surface.elevationRange();
  // Written as a negated comparison so that a NaN elevation stops the command as well as a zero
  // range, which has no interval to divide.
  if (!(zmax > zmin)) throw DocumentError(t("El terreno es plano: todas las cotas son iguales."));

  // The check ties the interval to this terrain: with a range of 100 the smallest accepted
  // interval is 0.05, since 100 / 0.05 = 2000. Testing v > 0 first keeps zero out of the division.
  auto askInterval = askNumber(
      ctx, "Equidistancia entre curvas", niceStep(zmax - zmin, 20),
      [&](double v) { return v > 0 && (zmax - zmin) / v <= 2000; },
      "Escriba una equidistancia positiva (con ella no puede haber más de 2000 curvas).");
  const double interval = co_await std::move(askInterval);
  // The answer is a count of intervals, so fractions are rejected, and the upper limit keeps the
  // later cast to int in range.
  auto askMaster = askNumber(
      ctx, "Curva maestra (más gruesa y rotulada) cada", 5,
      [](double v) { return v >= 0 && v == std::floor(v) && v < 1e9; },
      "Escriba un número entero (0: sin maestras).");
  const int every = static_cast<int>(co_await std::move(askMaster));

  const std::vector<double> levels = contourLevels(zmin, zmax, interval);
  const std::vector<ContourLine> lines = traceContours(surface, levels);
  // An interval wider than the relief can pass the check above and still hit no level: from 10.2
  // to 10.8 with an interval of 1 there is no multiple in between.
  if (lines.empty()) throw DocumentError(t("Con esa equidistancia no sale ninguna curva."));

  const Bounds b = surface.bounds();
  const double extent = std::max({1.0, b.maxX - b.minX, b.maxY - b.minY});
  // Labels follow the interval but never get too small for the plan: interval 1 over an extent of
  // 400 gives max(0.5, 5) = 5. The extent counts as at least 1, which keeps the height positive.
  const double labelHeight = std::max(0.5 * interval, extent / 80);
  std::size_t masters = 0;
  doc.transact("CURVASNIVEL", [&](Transaction& tx) {
    ensureTerrainLayer(tx, TerrainLayer::Contours);
    const Name plain(terrainLayerName(TerrainLayer::Contours));
    const Name master(terrainLayerName(TerrainLayer::MasterContours));
    const EntityProps onTexts{.layer = Name(terrainLayerName(TerrainLayer::Texts))};
    for (const ContourLine& c : lines) {
      const bool isMaster = isMasterLevel(c.level, interval, every);
      // The counter moves only for master contours, and its first step creates their two layers,
      // so a run without masters adds neither. It counts polylines, not levels: a master level
      // traced as two chains counts twice.
      if (isMaster && masters++ == 0) {
        ensureTerrainLayer(tx, TerrainLayer::MasterContours);
        ensureTerrainLayer(tx, TerrainLayer::Texts);
      }
      LwPolyline pl;
      pl.closed = c.closed;
      pl.vertices.reserve(c.points.size());
      for (const Point2& p : c.points) pl.vertices.push_back({p.x, p.y, 0});
      // The contour's level is its elevation (its plane stays world XY).
      Entity e(std::move(pl));
      e.setOcs(Ocs{{0, 0, 1}, c.level});
      e.layer = isMaster ? master : plain;
      if (isMaster) e.lineweight = 35;
      tx.add(std::move(e));
      if (!isMaster) continue;
      const LabelPlace at = labelPlace(c.points);
      tx.add(labelText(doc, at.p, terrainNumber(c.level), labelHeight, 1, 2, at.angle), onTexts);
    }
  });

  std::string masterPart;
  if (masters > 0)
    masterPart = counted(masters, "; {n} maestras, rotuladas", "; {n} maestra, rotulada");
  // The lines come sorted by rising level, so the two ends of the list are the lowest and highest
  // levels really drawn, which may be fewer than the levels computed.
  const double first = lines.front().level, last = lines.back().level;
  if (lines.size() == 1)
    ctx.log(t("1 curva de nivel a la cota {first}{masters}. Lleva su cota como elevación.",
              {{"first", terrainNumber(first)}, {"masters", masterPart}}));
  else
    ctx.log(
        t("{n} curvas de nivel cada {interval}, de la {first} a la {last}{masters}. Cada "
          "curva lleva su cota como elevación.",
          {{"n", lines.size()},
           {"interval", terrainNumber(interval)},
           {"first", terrainNumber(first)},
           {"last", terrainNumber(last)},
           {"masters", masterPart}}));
}

}  // namespace tessaro::terrain
