// TINCREATE: the terrain mesh of the chosen points, with breaklines as triangle edges, drawn
// as 3D faces.
#include <cmath>

#include "terrain_command_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/commands/geo_drawing.h"
#include "tessaro/terrain/surface_reader.h"
#include "tessaro/terrain/tin.h"

namespace tessaro::terrain {

TESSARO_TRANSLATIONS(
    terrainTinCreate,
    {
        {"Designe los puntos del terreno (puntos con cota, polilíneas 3D o curvas de nivel)",
         "Select the terrain points (points with elevation, 3D polylines or contours)"},
        {"Designe las líneas de rotura (polilíneas 3D o con elevación: bordes de talud, "
         "bordillos, pies de muro), o Intro si no hay",
         "Select the breaklines (3D polylines or polylines with elevation: slope edges, kerbs, "
         "wall feet), or Enter if there are none"},
        {"Las líneas de rotura tienen que ser polilíneas 3D, polilíneas con elevación o líneas "
         "con cota: las designadas no sirven.",
         "Breaklines must be 3D polylines, polylines with elevation or lines with elevations: "
         "the selected ones do not qualify."},
        {"Hacen falta al menos tres puntos con cota.",
         "At least three points with elevation are "
         "needed."},
        {"Lado máximo de los triángulos (0: sin límite; quita los triángulos largos del borde)",
         "Longest triangle side (0: no limit; removes the long triangles along the edge)"},
        {"Escriba un número positivo, o 0 para no limitarlo.",
         "Type a positive number, or 0 for no limit."},
        {"Con ese lado máximo no queda ningún triángulo: pruebe con uno mayor.",
         "With that longest side no triangle is left: try a larger one."},
        {"Malla del terreno: {t} triángulos con {p} puntos, en la capa {layer}.",
         "Terrain mesh: {t} triangles with {p} points, on the layer {layer}."},
        {"{n} puntos repetidos (en el mismo sitio que otro) no cuentan.",
         "{n} repeated points (at the same place as another) do not count."},
        {"{n} punto repetido (en el mismo sitio que otro) no cuenta.",
         "{n} repeated point (at the same place as another) does not count."},
        {"{n} triángulos largos del borde quitados.", "{n} long triangles along the edge removed."},
        {"{n} triángulo largo del borde quitado.", "{n} long triangle along the edge removed."},
        {"{n} tramos de líneas de rotura en la malla.", "{n} breakline pieces in the mesh."},
        {"{n} tramo de línea de rotura en la malla.", "{n} breakline piece in the mesh."},
        {"{n} tramos no se han podido meter: se cruzan con otra línea de rotura.",
         "{n} pieces could not be put in: they cross another breakline."},
        {"{n} tramo no se ha podido meter: se cruza con otra línea de rotura.",
         "{n} piece could not be put in: it crosses another breakline."},
    });

namespace {

// The segments of the breakline objects: 3D polylines, polylines with an elevation and lines
// with heights.
std::vector<Segment3> breaklineSegments(const std::vector<EntityPtr>& objects) {
  std::vector<Segment3> out;
  // Joins consecutive vertices. The closing segment needs more than two vertices, since with two
  // it would only repeat the first one backwards. A closed chain of four vertices gives four
  // segments.
  auto chain = [&](const std::vector<Point3>& v, bool closed) {
    for (std::size_t i = 0; i + 1 < v.size(); ++i) out.push_back({v[i], v[i + 1]});
    if (closed && v.size() > 2) out.push_back({v.back(), v.front()});
  };
  for (const EntityPtr& e : objects) {
    if (const auto* p = e->as<Polyline3D>()) {
      chain(p->vertices, p->closed);
    } else if (const auto* lw = e->as<LwPolyline>()) {
      // A flat polyline counts only if it lies level at an elevation other than 0, because 0 is
      // taken as having no height. The first test also makes the later uses of ocs() valid.
      if (!e->ocs() || !liesLevel(*e) || e->ocs()->elevation == 0) continue;
      std::vector<Point3> v;
      // Only the vertex positions are kept, so an arc in the polyline enters the mesh as its
      // chord.
      for (const BulgePoint& b : lw->vertices) v.push_back({b.x, b.y, e->ocs()->elevation});
      chain(v, lw->closed);
    } else if (const auto* l = e->as<Line>()) {
      // A line without heights is left out. The first height belongs to end a and the second to
      // end b.
      if (!l->z) continue;
      out.push_back({Point3{l->a.x, l->a.y, (*l->z)[0]}, Point3{l->b.x, l->b.y, (*l->z)[1]}});
    }
  }
  return out;
}

// Length in plan, ignoring height: from (0, 0, 0) to (3, 4, 100) it is 5. The limit on triangle
// sides therefore does not penalise steep ground.
double planLength(const Point3& a, const Point3& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

}  // namespace

// Collects points and breaklines, triangulates them, removes triangles with sides that are too
// long, and draws the rest as faces. Everything is computed in memory first, so an error at any
// check leaves the drawing as it was.
Task<void> tinCreate(CommandContext& ctx) {
  Drawing& doc = ctx.engine().drawing();
  auto askPoints = ctx.getSelection(
      "Designe los puntos del terreno (puntos con cota, polilíneas 3D o curvas de nivel)");
  const std::vector<Handle> pointHandles = co_await std::move(askPoints);
  // No points ends the command, whereas an empty breakline selection further on is a valid answer.
  if (pointHandles.empty()) co_return;
  auto askBreaklines = ctx.getSelection(
      "Designe las líneas de rotura (polilíneas 3D o con elevación: bordes de talud, bordillos, "
      "pies de muro), o Intro si no hay");
  const std::vector<Handle> breakHandles = co_await std::move(askBreaklines);

  // An object chosen in both selections is used only as a breakline. Otherwise its vertices would
  // be supplied twice, as loose points and as segment ends.
  std::vector<Handle> asPoints;
  for (const Handle& h : pointHandles)
    if (std::find(breakHandles.begin(), breakHandles.end(), h) == breakHandles.end())
      asPoints.push_back(h);
  const std::vector<Segment3> segments = breaklineSegments(worldRecords(doc, breakHandles));
  // Complains only if something was selected and none of it is usable. One usable object is enough
  // to go on.
  if (!breakHandles.empty() && segments.empty())
    throw DocumentError(
        t("Las líneas de rotura tienen que ser polilíneas 3D, polilíneas con elevación o líneas "
          "con cota: las designadas no sirven."));
  const std::vector<Point3> points = elevationPoints(worldRecords(doc, asPoints));
  // Each segment contributes two ends, so one point and one segment are enough to pass. It is only
  // a first filter: shared ends are counted twice, and points in a row also pass. The empty
  // triangle test after triangulating catches those.
  if (points.size() + 2 * segments.size() < 3)
    throw DocumentError(t("Hacen falta al menos tres puntos con cota."));
  TinResult tin = triangulate(points, segments);
  if (tin.surface.triangles.empty())
    throw DocumentError(t("Los puntos están en línea: no forman una superficie."));

  // Asked once the mesh exists, because the limit filters finished triangles and does not affect
  // how they are built.
  auto askSide = askNumber(
      ctx, "Lado máximo de los triángulos (0: sin límite; quita los triángulos largos del borde)",
      0, [](double v) { return v >= 0; }, "Escriba un número positivo, o 0 para no limitarlo.");
  const double maxSide = co_await std::move(askSide);
  std::size_t removed = 0;
  if (maxSide > 0) {
    // Triangles store indices into this list. Only triangles are erased and the points stay in
    // place, so the remaining indices keep their meaning.
    const auto& pts = tin.surface.points;
    std::erase_if(tin.surface.triangles, [&](const Triangle& tr) {
      const bool longSide = planLength(pts[tr[0]], pts[tr[1]]) > maxSide ||
                            planLength(pts[tr[1]], pts[tr[2]]) > maxSide ||
                            planLength(pts[tr[2]], pts[tr[0]]) > maxSide;
      // The predicate runs once per triangle, so adding the bool as 0 or 1 gives the number
      // removed. A side exactly equal to the limit is kept.
      removed += longSide;
      return longSide;
    });
    if (tin.surface.triangles.empty())
      throw DocumentError(
          t("Con ese lado máximo no queda ningún triángulo: pruebe con uno mayor."));
  }

  const std::string layer = layerName(TerrainLayer::Mesh);
  doc.transact("MALLATIN", [&](Transaction& tx) {
    ensureTerrainLayer(tx, TerrainLayer::Mesh);
    const EntityProps onMesh{.layer = Name(layer)};
    const auto& pts = tin.surface.points;
    for (const Triangle& tr : tin.surface.triangles) {
      Face3D f;
      // A face has four corners, so the third is repeated to draw a triangle.
      f.corners = {pts[tr[0]], pts[tr[1]], pts[tr[2]], pts[tr[2]]};
      tx.add(f, onMesh);
    }
  });
  // The point count is that of the whole surface, including points whose triangles were all
  // removed by the limit.
  ctx.log(
      t("Malla del terreno: {t} triángulos con {p} puntos, en la capa {layer}.",
        {{"t", tin.surface.triangles.size()}, {"p", tin.surface.points.size()}, {"layer", layer}}));
  // Tested on the segments, not on the pieces, so a user who gave breaklines is told the count
  // even when it is zero.
  if (!segments.empty()) {
    ctx.log(counted(tin.pieces, "{n} tramos de líneas de rotura en la malla.",
                    "{n} tramo de línea de rotura en la malla."));
    if (tin.failed > 0)
      ctx.log(counted(tin.failed,
                      "{n} tramos no se han podido meter: se cruzan con otra línea de rotura.",
                      "{n} tramo no se ha podido meter: se cruza con otra línea de rotura."));
  }
  if (tin.duplicates > 0)
    ctx.log(counted(tin.duplicates, "{n} puntos repetidos (en el mismo sitio que otro) no cuentan.",
                    "{n} punto repetido (en el mismo sitio que otro) no cuenta."));
  if (removed > 0)
    ctx.log(counted(removed, "{n} triángulos largos del borde quitados.",
                    "{n} triángulo largo del borde quitado."));
}

}  // namespace tessaro::terrain
