// POINTSIMPORT: survey points from a text file, as POINTs with their elevation and the
// labels the user chooses.
#include <algorithm>
#include <cmath>

#include "terrain_command_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/commands/geo_drawing.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/terrain/survey_points.h"

namespace tessaro::terrain {

TESSARO_TRANSLATIONS(
    terrainPointsImport,
    {
        {"Archivo de puntos", "Points file"},
        {"Puntos (CSV, TXT, XYZ)", "Points (CSV, TXT, XYZ)"},
        {"Orden de las columnas (P número, X este, Y norte, Z cota, C código)",
         "Column order (P number, X easting, Y northing, Z elevation, C code)"},
        {"Rotular", "Label"},
        {"{file} no tiene puntos en ese orden de columnas.",
         "{file} has no points in that column order."},
        {"El dibujo estaba vacío: pasa a metros, como las coordenadas de los puntos.",
         "The drawing was empty: it switches to metres, like the coordinates of the points."},
        {"{n} puntos importados de {file} (columnas {order}), con cotas de {min} a {max}.",
         "{n} points imported from {file} (columns {order}), with elevations from {min} to "
         "{max}."},
        {"1 punto importado de {file} (columnas {order}), con cota {min}.",
         "1 point imported from {file} (columns {order}), with elevation {min}."},
        {"{n} líneas no eran puntos y se han saltado (cabeceras, notas…).",
         "{n} lines were not points and have been skipped (headers, notes…)."},
        {"{n} línea no era un punto y se ha saltado (cabeceras, notas…).",
         "{n} line was not a point and has been skipped (headers, notes…)."},
        {"Siguiente paso: MALLATIN para la superficie del terreno, o CURVASNIVEL directamente "
         "con los puntos.",
         "Next step: TINCREATE for the terrain surface, or CONTOURS directly with the points."},
    });

// Keyword and shortcut are the same string in both languages, so the column letters are typed in
// full whichever language is active.
TESSARO_KEYWORDS(ColumnOrder, {
                                  {ColumnOrder::PXYZC, {"PXYZC", "PXYZC"}, {"PXYZC", "PXYZC"}},
                                  {ColumnOrder::PYXZC, {"PYXZC", "PYXZC"}, {"PYXZC", "PYXZC"}},
                                  {ColumnOrder::XYZC, {"XYZC", "XYZC"}, {"XYZC", "XYZC"}},
                                  {ColumnOrder::YXZC, {"YXZC", "YXZC"}, {"YXZC", "YXZC"}},
                              });

// What each survey point is labelled with.
enum class PointLabels { Elevation, Number, Code, All, None };
// Shortcuts have to be unique within one language, not across the two. "C" picks Elevation in
// Spanish but Code in English, and "A" picks None in Spanish but All in English. English None
// takes "NO" because "N" is already Number.
TESSARO_KEYWORDS(PointLabels, {
                                  {PointLabels::Elevation, {"Cota", "C"}, {"Elevation", "E"}},
                                  {PointLabels::Number, {"Número", "N"}, {"Number", "N"}},
                                  {PointLabels::Code, {"Código", "O"}, {"Code", "C"}},
                                  {PointLabels::All, {"Todo", "T"}, {"All", "A"}},
                                  {PointLabels::None, {"Nada", "A"}, {"None", "NO"}},
                              });

// Asks for the file, the column order and the labels, then draws everything in one transaction and
// reports. A prompt left without an answer returns before the drawing is touched, since nothing is
// written until transact.
Task<void> pointsImport(CommandContext& ctx) {
  const FileRequest request{
      .filter = {"Puntos (CSV, TXT, XYZ)", {"csv", "txt", "xyz", "pts", "asc"}}};
  auto chosen = ctx.getFile("Archivo de puntos", request);
  const std::optional<std::string> path = co_await std::move(chosen);
  if (!path) co_return;
  const std::string name = baseFileName(*path);
  // The text is decoded once and serves twice: first to guess the column order offered as the
  // default, then to read the points with the order the user settles on.
  const std::string text = utf8Text(readFileBytes(*path));

  const std::vector<ColumnOrder> orders(kColumnOrders.begin(), kColumnOrders.end());
  auto askOrder =
      ctx.getKeyword("Orden de las columnas (P número, X este, Y norte, Z cota, C código)", orders,
                     guessColumnOrder(text));
  const std::optional<ColumnOrder> order = co_await std::move(askOrder);
  if (!order) co_return;
  const SurveyFile file = readSurveyPoints(text, *order);
  // Besides telling the user, this guarantees at least one point below, where front() seeds the
  // elevation range.
  if (file.points.empty())
    throw DocumentError(t("{file} no tiene puntos en ese orden de columnas.", {{"file", name}}));

  const std::vector<PointLabels> labelChoices{PointLabels::Elevation, PointLabels::Number,
                                              PointLabels::Code, PointLabels::All,
                                              PointLabels::None};
  auto askLabels = ctx.getKeyword("Rotular", labelChoices, PointLabels::Elevation);
  const std::optional<PointLabels> labels = co_await std::move(askLabels);
  if (!labels) co_return;
  // All switches the three flags on together and None leaves them all off, so the drawing loop
  // tests flags and not the choice itself.
  const bool withElevation = *labels == PointLabels::Elevation || *labels == PointLabels::All;
  const bool withNumber = *labels == PointLabels::Number || *labels == PointLabels::All;
  const bool withCode = *labels == PointLabels::Code || *labels == PointLabels::All;

  Drawing& doc = ctx.engine().drawing();
  const MetreUnits units = metreUnits(doc);
  // Factor from the metres of the file to drawing units. With s = 1000, an easting of 2.5 is drawn
  // at 2500.
  const double s = units.perMetre;
  // The box and the elevation range stay in the metres of the file. Only what is drawn is
  // multiplied by s, so the reported elevations match the survey.
  Bounds box;
  double zmin = file.points.front().z, zmax = zmin;
  for (const SurveyPoint& p : file.points) {
    geom::extend(box, Point2{p.x, p.y});
    zmin = std::min(zmin, p.z);
    zmax = std::max(zmax, p.z);
  }
  const double extent = std::max({1.0, box.maxX - box.minX, box.maxY - box.minY});
  // Text height: 1/250 of the longer side of the survey, but at least 0.1 m, converted to drawing
  // units at the end. A survey of 500 by 200 m gets 2 m text; anything up to 25 m across, a single
  // point included, gets 0.1 m.
  const double m = std::max(0.1, extent / 250) * s;

  // Holds the handles of the points only. The labels are left out, so the final zoom is asked for
  // the points alone.
  std::vector<Handle> created;
  created.reserve(file.points.size());
  doc.transact("IMPORTARPUNTOS", [&](Transaction& tx) {
    // The unit change belongs to the same transaction as the points, because their coordinates are
    // scaled with the factor from this same value.
    applyMetreUnits(tx, units);
    ensureTerrainLayer(tx, TerrainLayer::Points);
    // True only if at least one text will be written, so that the text layer is not requested for
    // nothing, as when Number is chosen and the file has no numbers. These conditions must stay in
    // step with the ones in the drawing loop.
    const bool anyLabel =
        withElevation ||
        (withNumber && std::any_of(file.points.begin(), file.points.end(),
                                   [](const SurveyPoint& p) { return p.number.has_value(); })) ||
        (withCode && std::any_of(file.points.begin(), file.points.end(),
                                 [](const SurveyPoint& p) { return p.code.has_value(); }));
    if (anyLabel) ensureTerrainLayer(tx, TerrainLayer::Texts);
    const EntityProps onPoints{.layer = Name(terrainLayerName(TerrainLayer::Points))};
    const EntityProps onTexts{.layer = Name(terrainLayerName(TerrainLayer::Texts))};
    for (const SurveyPoint& p : file.points) {
      const Point2 at{p.x * s, p.y * s};
      // Position and elevation take the same factor, which keeps slopes true. The label below
      // prints p.z unscaled, in metres.
      created.push_back(tx.add(Point{at, p.z * s}, onPoints)->handle);
      // Labels stand to the right of the point in three rows: number above, elevation level with
      // it, code below. With m = 2 they start 1.2 to the right, and the outer rows sit 2.6 up or
      // down with text 1.6 high.
      const double x = at.x + 0.6 * m;
      if (withElevation) tx.add(labelText(doc, {x, at.y}, terrainNumber(p.z), m, 0, 2), onTexts);
      // Number and code are optional for each point, so one without them simply goes without that
      // label. The elevation needs no such test.
      if (withNumber && p.number)
        tx.add(labelText(doc, {x, at.y + 1.3 * m}, *p.number, 0.8 * m, 0, 2), onTexts);
      if (withCode && p.code)
        tx.add(labelText(doc, {x, at.y - 1.3 * m}, *p.code, 0.8 * m, 0, 2), onTexts);
    }
  });

  if (units.switchToMetres)
    ctx.log("El dibujo estaba vacío: pasa a metros, como las coordenadas de los puntos.");
  const std::string orderName(columnOrderName(*order));
  // With one point the lowest and highest elevations are equal, so the singular message gives just
  // one of them.
  if (file.points.size() == 1)
    ctx.log(t("1 punto importado de {file} (columnas {order}), con cota {min}.",
              {{"file", name}, {"order", orderName}, {"min", terrainNumber(zmin)}}));
  else
    ctx.log(t("{n} puntos importados de {file} (columnas {order}), con cotas de {min} a {max}.",
              {{"n", file.points.size()},
               {"file", name},
               {"order", orderName},
               {"min", terrainNumber(zmin)},
               {"max", terrainNumber(zmax)}}));
  // The test also guards the cast: a positive count converts to the unsigned type without changing
  // value.
  if (file.skipped > 0)
    ctx.log(counted(static_cast<std::size_t>(file.skipped),
                    "{n} líneas no eran puntos y se han saltado (cabeceras, notas…).",
                    "{n} línea no era un punto y se ha saltado (cabeceras, notas…)."));
  ctx.log(
      "Siguiente paso: MALLATIN para la superficie del terreno, o CURVASNIVEL directamente con "
      "los puntos.");
  zoomTo(ctx, created);
}

}  // namespace tessaro::terrain
