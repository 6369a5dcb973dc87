/*
 * Draws a polyline from successive points, keeping the vertices so far in one vector that is added
 * to the document only at the end. Each pass of the loop offers the options that fit the current
 * state, previews the next segment and then handles one answer. An arc segment is stored as the
 * bulge of the vertex it leaves, computed so that it continues the direction of the segment before
 * it. Enter finishes the polyline open; the close option or a click on the first vertex finishes
 * it closed.
 */
#include <cmath>
#include <vector>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "tessaro/geom/arcs.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(drawPline,
                     {
                         {"Precise punto inicial", "Specify start point"},
                         {"La anchura de línea actual es 0", "Current line width is 0"},
                         {"Precise punto siguiente o", "Specify next point or"},
                         {"Precise punto final del arco o", "Specify endpoint of arc or"},
                         {"Precise anchura", "Specify width"},
                     });
namespace {

enum class PlineOption { Arc, Close, Width, Undo, Line };
TESSARO_KEYWORDS(PlineOption, {
                                  {PlineOption::Arc, {"Arco", "A"}, {"Arc", "A"}},
                                  {PlineOption::Close, {"Cerrar", "C"}, {"Close", "C"}},
                                  {PlineOption::Width, {"Anchura", "N"}, {"Width", "W"}},
                                  {PlineOption::Undo, {"desHacer", "H"}, {"Undo", "U"}},
                                  {PlineOption::Line, {"Línea", "L"}, {"Line", "L"}},
                              });

Point2 at(const BulgePoint& v) {
  return {v.x, v.y};
}

// The direction in which the polyline leaves its last vertex.
Point2 tangentAtEnd(const std::vector<BulgePoint>& v) {
  // With no segment yet there is no direction to continue, so a first arc leaves along +X.
  if (v.size() < 2) return {1, 0};
  const BulgePoint& a = v[v.size() - 2];
  const Point2 chord = at(v.back()) - at(a);
  // A bulge is the tangent of a quarter of the arc's angle, and the end tangent is the chord
  // turned by half that angle. With bulge 1 from (0,0) to (2,0) the turn is 90 degrees and the
  // direction becomes (0,2), while a straight segment has bulge 0 and keeps its chord.
  const double turn = 2 * std::atan(a.bulge);
  return geom::rotateAbout(chord, {0, 0}, turn);
}

// The bulge of the arc leaving `from` along `tangent` and ending at `to`.
double tangentBulge(Point2 tangent, Point2 from, Point2 to) {
  const Point2 r = to - from;
  // The angle from tangent to chord is half the arc's angle. For tangent (1,0) and a target
  // straight above, phi is 90 degrees, the arc spans 180 and the bulge is tan(45°) = 1.
  const double phi = std::atan2(geom::cross(tangent, r), geom::dot(tangent, r));
  return std::tan(2 * phi / 4);
}

bool closesPolyline(Point2 p, const std::vector<BulgePoint>& v) {
  // Below three vertices, a click on the first one is taken as an ordinary point.
  return v.size() >= 3 && closesAt(p, at(v.front()));
}

}  // namespace

Task<void> pline(CommandContext& ctx) {
  auto first = co_await ctx.getPoint3("Precise punto inicial");
  if (!first.hasValue()) throw CancelError();
  const Point3 start = cleaned(first.value());
  const double z = start.z;
  ctx.log("La anchura de línea actual es 0");
  // The vector keeps at least this start vertex throughout, which is what makes the later calls to
  // front() and back() valid.
  std::vector<BulgePoint> v{{start.x, start.y, 0}};
  bool arcMode = false, closed = false;
  double width = 0;
  for (;;) {
    PointOptions<PlineOption> opts;
    const bool canClose = v.size() >= 2;
    if (arcMode) {
      opts.keywords.push_back(PlineOption::Line);
      if (canClose) opts.keywords.push_back(PlineOption::Close);
    } else {
      opts.keywords.push_back(PlineOption::Arc);
      if (canClose) opts.keywords.push_back(PlineOption::Close);
      opts.keywords.push_back(PlineOption::Width);
    }
    opts.keywords.push_back(PlineOption::Undo);
    opts.base = Point3{v.back().x, v.back().y, z};
    // The unfinished polyline is not in the document yet, so it is handed over here for snapping.
    if (v.size() >= 2) opts.snapGeometry.push_back(makeEntity(LwPolyline{v, false, width}));
    {
      // The preview works on copies because it must show this round's state without altering the
      // real vertices.
      const std::vector<BulgePoint> sofar = v;
      const bool arcs = arcMode;
      opts.preview = [sofar, arcs, width](Point3 c) {
        auto draft = sofar;
        if (arcs)
          draft.back().bulge = tangentBulge(tangentAtEnd(sofar), at(sofar.back()), geom::xy(c));
        draft.push_back({c.x, c.y, 0});
        return previewOf(LwPolyline{draft, false, width});
      };
    }
    auto a = co_await ctx.getPoint(
        arcMode ? "Precise punto final del arco o" : "Precise punto siguiente o", opts);
    if (a.isNone()) break;
    if (a.is(PlineOption::Arc)) {
      arcMode = true;
      continue;
    }
    if (a.is(PlineOption::Line)) {
      arcMode = false;
      continue;
    }
    if (a.is(PlineOption::Undo)) {
      if (v.size() > 1) {
        v.pop_back();
        // The new last vertex still holds the bulge of the segment just removed; left in place, it
        // would bend the end tangent for the next arc.
        v.back().bulge = 0;
      }
      continue;
    }
    if (a.is(PlineOption::Width)) {
      DistanceOptions wopts{.defaultValue = width};
      auto w = co_await ctx.getDistance("Precise anchura", wopts);
      // A negative or missing width leaves the old one. The value applies to the whole polyline,
      // including segments already drawn.
      if (w.hasValue() && w.value() >= 0) width = w.value();
      continue;
    }
    const bool closing = a.is(PlineOption::Close) || (a.hasValue() && closesPolyline(a.value(), v));
    if (closing) {
      // The closing segment belongs to the last vertex, so its bulge goes there and the first
      // vertex is not repeated.
      if (arcMode) v.back().bulge = tangentBulge(tangentAtEnd(v), at(v.back()), at(v.front()));
      closed = true;
      break;
    }
    if (!a.hasValue()) continue;
    const Point2 p = a.value();
    // A repeated point would make a zero-length segment, whose chord gives no direction.
    if (geom::distance(p, at(v.back())) <= 0) continue;
    // The bulge must be set before the push, since both helpers read the current last vertex as
    // the start of the arc.
    if (arcMode) v.back().bulge = tangentBulge(tangentAtEnd(v), at(v.back()), p);
    v.push_back({p.x, p.y, 0});
  }
  // A lone start point makes no segment, so nothing is added.
  if (v.size() < 2) co_return;
  addOne(ctx, "crear", LwPolyline{v, closed, width}, z);
}

}  // namespace tessaro::draw
