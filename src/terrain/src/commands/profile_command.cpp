// PROFILE: the longitudinal profile of the ground along an axis, drawn with its grid at a
// chosen vertical exaggeration.
#include <cmath>

#include "terrain_command_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/commands/geo_drawing.h"
#include "tessaro/terrain/nice_step.h"
#include "tessaro/terrain/profile.h"
#include "tessaro/terrain/surface_reader.h"

namespace tessaro::terrain {

TESSARO_TRANSLATIONS(
    terrainProfile,
    {
        {"Designe el eje del perfil (una línea o una polilínea)",
         "Select the axis of the profile (a line or a polyline)"},
        {"Designe una línea o una polilínea.", "Select a line or a polyline."},
        {"El eje no pasa por encima del terreno.", "The axis does not run over the ground."},
        {"Exageración vertical", "Vertical exaggeration"},
        {"Escriba un número positivo (10: las alturas se ven diez veces mayores).",
         "Type a positive number (10: heights look ten times larger)."},
        {"Precise el punto de inserción del perfil (esquina inferior izquierda)",
         "Specify the insertion point of the profile (lower left corner)"},
        {"Perfil longitudinal · longitud {L} · exageración vertical ×{X}",
         "Longitudinal profile · length {L} · vertical exaggeration ×{X}"},
        {"Distancia al origen", "Distance from the start"},
        {"Perfil de {L} de longitud, con cotas de {zmin} a {zmax} (exageración vertical ×{X}).",
         "Profile {L} long, with elevations from {zmin} to {zmax} (vertical exaggeration ×{X})."},
        {"El eje sale del terreno en {n} tramos: ahí el perfil se interrumpe.",
         "The axis leaves the ground in {n} stretches: the profile breaks off there."},
        {"El eje sale del terreno en {n} tramo: ahí el perfil se interrumpe.",
         "The axis leaves the ground in {n} stretch: the profile breaks off there."},
    });

namespace {

// The axis as points (polyline arcs sampled every 5° or less); none for other objects.
std::optional<std::vector<Point2>> axisOf(const Entity& e) {
  // Just the plan positions are taken. The heights of the profile come from the ground, not from
  // the axis.
  if (const auto* l = e.as<Line>()) return std::vector<Point2>{l->a, l->b};
  if (const auto* lw = e.as<LwPolyline>()) {
    // A polyline with a single vertex has no direction to follow. Returning none here makes the
    // pick refuse it.
    if (lw->vertices.size() < 2) return std::nullopt;
    std::vector<Point2> pts = bulgePoints(lw->vertices, lw->closed, 5);
    // The first point is repeated at the end, so the profile of a closed axis also covers the side
    // that returns to the start.
    if (lw->closed) pts.push_back(pts.front());
    return pts;
  }
  return std::nullopt;
}

}  // namespace

// Samples the ground under the axis before asking for the exaggeration and the place, so an axis
// that misses the terrain is reported early. All drawing happens in one transaction after the last
// prompt.
Task<void> profile(CommandContext& ctx) {
  Drawing& doc = ctx.engine().drawing();
  EntityOptions<> axisOpts;
  // An empty result accepts the object; a text refuses it and gives the reason. Using axisOf as
  // the test is what allows its result to be dereferenced after the pick.
  axisOpts.accept = [&doc](const Handle& h) -> std::optional<std::string> {
    const EntityPtr e = doc.entity(h);
    if (e && axisOf(*e)) return std::nullopt;
    return t("Designe una línea o una polilínea.");
  };
  auto askAxis = ctx.getEntity("Designe el eje del perfil (una línea o una polilínea)", axisOpts);
  const auto axisPick = co_await std::move(askAxis);
  if (!axisPick.hasValue()) co_return;
  const Handle axisHandle = axisPick.value().handle;
  const std::vector<Point2> axis = *axisOf(*doc.entity(axisHandle));

  // The axis is excluded, so selecting it again along with the terrain does not turn it into
  // ground.
  auto askSurface = selectSurface(
      ctx, "Designe la malla del terreno (MALLATIN) o los puntos con cota", {axisHandle});
  const std::optional<SelectedSurface> selected = co_await std::move(askSurface);
  if (!selected) co_return;
  const Surface& surface = selected->surface;
  const TriangleGrid grid(surface);
  const std::vector<ProfilePiece> pieces = sampleProfile(grid, axis);
  // This also protects the range below, which starts from the first sample of the first piece.
  if (pieces.empty()) throw DocumentError(t("El eje no pasa por encima del terreno."));

  auto askExaggeration = askNumber(
      ctx, "Exageración vertical", 10, [](double v) { return v > 0; },
      "Escriba un número positivo (10: las alturas se ven diez veces mayores).");
  const double X = co_await std::move(askExaggeration);

  // Plan length of the whole axis, including stretches off the ground, so the grid spans all of
  // it.
  double L = 0;
  for (std::size_t i = 0; i + 1 < axis.size(); ++i)
    L += std::hypot(axis[i + 1].x - axis[i].x, axis[i + 1].y - axis[i].y);
  double zmin = pieces.front().front().z, zmax = zmin;
  for (const ProfilePiece& piece : pieces)
    for (const ProfileSample& s : piece) {
      zmin = std::min(zmin, s.z);
      zmax = std::max(zmax, s.z);
    }
  // Height between horizontal grid lines. The 1e-6 floor keeps flat ground, where zmax equals
  // zmin, from asking for a step of a zero range.
  const double f = niceStep(std::max(zmax - zmin, 1e-6), 6);
  // Both limits are multiples of the step, and the bottom goes one step further down to leave room
  // under the ground line. With f = 2 and heights from 101.3 to 108.5, bottom is 98 and top is
  // 110.
  const double bottom = std::floor(zmin / f) * f - f;
  const double top = std::ceil(zmax / f) * f;
  const double h = niceStep(L, 10);
  // Text height: 1/45 of the length, capped at a third of the drawn distance between grid lines so
  // that the elevations do not overlap. With L = 450, f = 2 and X = 10, the cap of 6.67 wins over
  // 10.
  const double v = std::max(std::min(L / 45, f * X / 3), 0.001);

  PointOptions<> at;
  auto askPlace =
      ctx.getPoint("Precise el punto de inserción del perfil (esquina inferior izquierda)", at);
  const auto place = co_await std::move(askPlace);
  if (!place.hasValue()) co_return;
  const Point3 P3 = ctx.doc().toWorld(Point3{place.value().x, place.value().y, 0});
  const Point2 P{P3.x, P3.y};
  auto x = [&](double d) { return P.x + d; };
  // Only heights above the bottom line are exaggerated; distances keep their scale. With bottom 98
  // and X = 10, elevation 100 is drawn 20 above the insertion point.
  auto y = [&](double z) { return P.y + (z - bottom) * X; };
  // Grid steps counted, so that rounding never drops the last line.
  const int levels = static_cast<int>(std::floor((top - bottom) / f + 1e-9));
  // Whole steps only, so the last vertical line can fall short of the end: with L = 47 and h = 5
  // they stop at 45, while the horizontal lines run to 47.
  const int stations = static_cast<int>(std::floor(L / h + 1e-9));

  doc.transact("PERFIL", [&](Transaction& tx) {
    ensureTerrainLayer(tx, TerrainLayer::ProfileGrid);
    ensureTerrainLayer(tx, TerrainLayer::Texts);
    ensureTerrainLayer(tx, TerrainLayer::Profile);
    const EntityProps onGrid{.layer = Name(terrainLayerName(TerrainLayer::ProfileGrid))};
    const EntityProps onTexts{.layer = Name(terrainLayerName(TerrainLayer::Texts))};
    const EntityProps onProfile{.layer = Name(terrainLayerName(TerrainLayer::Profile)),
                                .lineweight = 35};
    for (int k = 0; k <= levels; ++k) {
      const double z = bottom + k * f;
      tx.add(Line{{x(0), y(z)}, {x(L), y(z)}}, onGrid);
      tx.add(labelText(doc, {x(0) - v, y(z)}, terrainNumber(z), v, 2, 2), onTexts);
    }
    for (int k = 0; k <= stations; ++k) {
      const double d = k * h;
      tx.add(Line{{x(d), y(bottom)}, {x(d), y(top)}}, onGrid);
      tx.add(labelText(doc, {x(d), y(bottom) - 1.5 * v}, terrainNumber(d), v, 1, 3), onTexts);
    }
    // One polyline per piece. Joining them would draw ground across the gaps where the axis has
    // none.
    for (const ProfilePiece& piece : pieces) {
      LwPolyline pl;
      for (const ProfileSample& s : piece) pl.vertices.push_back({x(s.d), y(s.z), 0});
      tx.add(std::move(pl), onProfile);
    }
    tx.add(labelText(doc, {x(0), y(top) + 2 * v},
                     t("Perfil longitudinal · longitud {L} · exageración vertical ×{X}",
                       {{"L", terrainNumber(L)}, {"X", terrainNumber(X)}}),
                     1.3 * v, 0, 0),
           onTexts);
    tx.add(labelText(doc, {x(0), y(bottom) - 4 * v}, t("Distancia al origen"), v, 0, 0), onTexts);
  });
  ctx.log(t("Perfil de {L} de longitud, con cotas de {zmin} a {zmax} (exageración vertical ×{X}).",
            {{"L", terrainNumber(L)},
             {"zmin", terrainNumber(zmin)},
             {"zmax", terrainNumber(zmax)},
             {"X", terrainNumber(X)}}));
  // Counts the breaks between consecutive pieces: three pieces make two breaks. The subtraction
  // cannot wrap, because an empty list has already been rejected.
  const std::size_t k = pieces.size() - 1;
  if (k > 0)
    ctx.log(counted(k, "El eje sale del terreno en {n} tramos: ahí el perfil se interrumpe.",
                    "El eje sale del terreno en {n} tramo: ahí el perfil se interrumpe."));
}

}  // namespace tessaro::terrain
