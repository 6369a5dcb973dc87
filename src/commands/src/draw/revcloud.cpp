/*
 * Draws a revision cloud, a polyline of equal-bulge arcs spaced along a path. The path comes from
 * two rectangle corners, from clicked polygon points or from an existing object, which the cloud
 * then replaces. Arc length and cloud type live in the shared drawing defaults, so option answers
 * change them for this run and later ones, and the loop returns to the first prompt after each.
 * Every route hands its path to one builder that places the arcs.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "tessaro/commands/curve_pieces.h"
#include "tessaro/commands/draw_commands.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/layout/polygon_clip.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(
    drawRevcloud,
    {
        {"Longitud de arco: {length}   Tipo: {type}", "Arc length: {length}   Style: {type}"},
        {"automática", "automatic"},
        // The cloud type as the settings line names it, for a history translated after the
        // fact.
        {"Rectangular", "Rectangular"},
        {"Poligonal", "Polygonal"},
        {"Precise primera esquina o", "Specify first corner or"},
        {"Precise longitud de arco (0 = automática)", "Specify arc length (0 = automatic)"},
        {"Designe objeto", "Select object"},
        {"Designe una línea, polilínea, arco, círculo, elipse o spline.",
         "Select a line, polyline, arc, circle, ellipse or spline."},
        {"Precise esquina opuesta", "Specify opposite corner"},
        {"Precise punto siguiente", "Specify next point"},
        {"Cerrar", "Close"},
        {"nube de revisión", "revision cloud"},
    });
}  // namespace tessaro::draw

namespace tessaro {
TESSARO_KEYWORDS(RevcloudOption,
                 {
                     {RevcloudOption::ArcLength, {"Longitud de arco", "L"}, {"Arc length", "A"}},
                     {RevcloudOption::Object, {"Objeto", "O"}, {"Object", "O"}},
                     {RevcloudOption::Rectangular, {"Rectangular", "R"}, {"Rectangular", "R"}},
                     {RevcloudOption::Polygonal, {"Poligonal", "P"}, {"Polygonal", "P"}},
                 });
}  // namespace tessaro

namespace tessaro::draw {

namespace {

// Each arc spans 110°, bulging outwards of the clockwise outline.
const double kArcBulge = -std::tan(110.0 * geom::kPi / 180 / 4);

// `path` must not repeat its first point when `closed` is set, because the closing side is added
// here. Without an arc length, one is derived from the path's length.
LwPolyline cloudOf(std::vector<Point2> path, bool closed, std::optional<double> arcLength) {
  if (closed && path.size() > 2) {
    // A positive area means counterclockwise. The bulge is negative, so on such a path the arcs
    // would point inwards; reversing it turns them out.
    if (layout::signedArea(path) > 0) std::reverse(path.begin(), path.end());
    // The repeated point gives the walk its last side, so that arcs are placed along that too.
    path.push_back(path.front());
  }
  std::vector<CurvePiece> segs;
  // Coincident neighbours contribute no length and are left out of the walk.
  for (std::size_t i = 1; i < path.size(); ++i)
    if (geom::distance(path[i - 1], path[i]) > 0)
      segs.push_back(CurvePiece::seg(path[i - 1], path[i]));
  const CurvePieces walk(std::move(segs));
  const double L = walk.length();
  // The automatic length aims at about twenty arcs; the small floor keeps the division below valid
  // for a path without length.
  const double s = arcLength ? *arcLength : std::max(L / 20, 1e-6);
  // The count is rounded and the arcs stretched to fit exactly. A length of 103 with arcs of 10
  // gives 10 arcs spaced 10.3 apart along the path. A closed cloud gets at least three arcs, an
  // open one at least one.
  const int count = std::max(static_cast<int>(std::lround(L / s)), closed ? 3 : 1);
  LwPolyline cloud;
  cloud.closed = closed;
  for (int k = 0; k < count; ++k) {
    // `k` stops short of `count`, so a closed cloud does not get its start point twice.
    const Point2 p = walk.at(L * k / count).p;
    cloud.vertices.push_back({p.x, p.y, kArcBulge});
  }
  // An open cloud needs its end point as a final vertex; no arc leaves it, hence bulge 0.
  if (!closed && !path.empty()) cloud.vertices.push_back({path.back().x, path.back().y, 0});
  return cloud;
}

}  // namespace

Task<void> revcloud(CommandContext& ctx) {
  // Held by reference, so the option answers below write straight into the remembered settings.
  DrawDefaults& remembered = drawDefaults();
  const std::string length =
      remembered.cloudArc ? Param(*remembered.cloudArc).text() : t("automática");
  ctx.log(t("Longitud de arco: {length}   Tipo: {type}",
            {{"length", length}, {"type", keywordName(remembered.cloudType)}}));
  for (;;) {
    PointOptions<RevcloudOption> opts{
        .keywords = {RevcloudOption::ArcLength, RevcloudOption::Object, RevcloudOption::Rectangular,
                     RevcloudOption::Polygonal}};
    auto a = co_await ctx.getPoint("Precise primera esquina o", opts);
    if (a.isNone()) co_return;
    if (a.is(RevcloudOption::ArcLength)) {
      DistanceOptions lopts{.defaultValue = remembered.cloudArc.value_or(0)};
      auto l = co_await ctx.getDistance("Precise longitud de arco (0 = automática)", lopts);
      // Zero is stored as no value, which the builder reads as automatic; a negative or missing
      // answer keeps the old setting.
      if (l.hasValue() && l.value() >= 0)
        remembered.cloudArc = l.value() > 0 ? std::optional<double>(l.value()) : std::nullopt;
      continue;
    }
    if (a.is(RevcloudOption::Rectangular) || a.is(RevcloudOption::Polygonal)) {
      // The type only decides how the next first point is continued, so the loop asks for that
      // point again.
      remembered.cloudType = a.keyword();
      continue;
    }
    if (a.is(RevcloudOption::Object)) {
      auto pick = co_await ctx.getEntity("Designe objeto");
      if (!pick.hasValue()) co_return;
      EntityPtr obj = ctx.doc().entity(pick.value().handle);
      auto pieces = obj ? CurvePieces::of(*obj) : std::nullopt;
      // A vanished object, or one that cannot be taken as curve pieces, ends the command with the
      // hint.
      if (!pieces || pieces->empty()) {
        ctx.log("Designe una línea, polilínea, arco, círculo, elipse o spline.");
        co_return;
      }
      // The builder works on straight segments, so curves are followed through their display
      // polyline; just the first one is used.
      auto lines = geom::displayPolylines(*obj);
      std::vector<Point2> path = lines.empty() ? std::vector<Point2>{} : lines.front();
      const bool closed = pieces->closed();
      // A closed outline may come back with its start repeated at the end. The builder adds that
      // point itself, so the copy is dropped, with a tolerance that scales with the coordinates.
      if (closed && path.size() > 1 &&
          geom::distance(path.front(), path.back()) <= 1e-9 * geom::magnitude(path.front()))
        path.pop_back();
      Entity cloud(cloudOf(path, closed, remembered.cloudArc));
      cloud.layer = obj->layer;
      cloud.color = obj->color;
      cloud.linetype = obj->linetype;
      cloud.lineweight = obj->lineweight;
      cloud.ltscale = obj->ltscale;
      // The cloud takes over the object's coordinate system along with its layer and line
      // properties, so it stays in the same plane.
      cloud.setOcs(obj->ocs());
      // Adding the cloud and removing the object share one transaction, so the replacement is a
      // single step in the document.
      ctx.doc().transact("nube de revisión", [&](UcsTransaction& tx) {
        tx.add(cloud);
        tx.remove(obj->handle);
      });
      co_return;
    }
    if (!a.hasValue()) continue;
    const Point2 first = a.value();
    std::vector<Point2> path;
    if (remembered.cloudType == RevcloudOption::Rectangular) {
      PointOptions copts{.base = Point3{first.x, first.y, 0}};
      auto b = co_await ctx.getPoint("Precise esquina opuesta", copts);
      if (!b.hasValue()) co_return;
      const Point2 q = b.value();
      // Corners level in x or y enclose no area, so nothing is drawn.
      if (std::fabs(q.x - first.x) < 1e-12 || std::fabs(q.y - first.y) < 1e-12) co_return;
      path = {first, {q.x, first.y}, q, {first.x, q.y}};
    } else {
      path.push_back(first);
      for (;;) {
        PointOptions popts{.enterLabel = std::string("Cerrar"),
                           .base = Point3{path.back().x, path.back().y, 0}};
        auto p = co_await ctx.getPoint("Precise punto siguiente", popts);
        // Enter, labelled as closing, ends the point list; the outline is closed by the builder.
        if (p.isNone()) break;
        if (p.hasValue() && geom::distance(p.value(), path.back()) > 0) path.push_back(p.value());
      }
      // Fewer than three points cannot enclose anything.
      if (path.size() < 3) co_return;
    }
    addOne(ctx, "nube de revisión", cloudOf(path, true, remembered.cloudArc));
    co_return;
  }
}

}  // namespace tessaro::draw
