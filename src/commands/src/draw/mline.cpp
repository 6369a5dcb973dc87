/*
 * Draws two parallel polylines along a picked path and groups them. mline() first settles
 * justification and scale, which live in the shared defaults, then gathers the path points until
 * the user finishes or closes it. The justification turns the scale into two signed offsets, and
 * offsetPath moves the path by each. Only when both succeed is anything written, in one
 * transaction that also adds the end caps of an open path and the group.
 */
#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "tessaro/commands/draw_commands.h"
#include "tessaro/commands/groups.h"
#include "tessaro/core/text_case.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(drawMline,
                     {
                         {"Parámetros actuales: Justificación = {justification}, Escala = {scale}",
                          "Current settings: Justification = {justification}, Scale = {scale}"},
                         // The justification as the settings line names it, for a
                         // history translated after the fact.
                         {"Superior", "Top"},
                         {"Cero", "Zero"},
                         {"Inferior", "Bottom"},
                         {"Precise punto inicial o", "Specify start point or"},
                         {"Indique tipo de justificación", "Enter justification type"},
                         {"Indique la escala (separación entre líneas)",
                          "Enter scale (line spacing)"},
                         {"Precise punto siguiente o", "Specify next point or"},
                         {"Terminar", "Finish"},
                         {"No se puede: los tramos son demasiado cortos para esa separación.",
                          "Cannot do that: the segments are too short for that spacing."},
                         {"Línea múltiple", "Multiline"},
                         {"línea múltiple", "multiline"},
                     });
}  // namespace tessaro::draw

namespace tessaro {
TESSARO_KEYWORDS(MlineJustification,
                 {
                     {MlineJustification::Top, {"Superior", "S"}, {"Top", "T"}},
                     {MlineJustification::Zero, {"Cero", "C"}, {"Zero", "Z"}},
                     {MlineJustification::Bottom, {"Inferior", "I"}, {"Bottom", "B"}},
                 });
}  // namespace tessaro

namespace tessaro::draw {

namespace {

// Justification and Scale belong to the start prompt, Close and Undo to the prompts for further
// points.
enum class MlineOption { Justification, Scale, Close, Undo };
TESSARO_KEYWORDS(MlineOption,
                 {
                     {MlineOption::Justification, {"Justificación", "J"}, {"Justification", "J"}},
                     {MlineOption::Scale, {"Escala", "E"}, {"Scale", "S"}},
                     {MlineOption::Close, {"Cerrar", "C"}, {"Close", "C"}},
                     {MlineOption::Undo, {"desHacer", "H"}, {"Undo", "U"}},
                 });

// The path moved by d to the left of its direction of travel, corners mitred; none when a
// segment vanishes or turns back.
std::optional<std::vector<Point2>> offsetPath(const std::vector<Point2>& path, bool closed,
                                              double d) {
  const std::size_t n = path.size();
  // A closed path has one segment more, from the last point back to the first. The path must not
  // be empty, or n - 1 would wrap around.
  const std::size_t segs = closed ? n : n - 1;
  std::vector<std::pair<Point2, Point2>> lines;  // moved segments
  for (std::size_t i = 0; i < segs; ++i) {
    const Point2 a = path[i], b = path[(i + 1) % n];
    // A repeated point gives a segment without direction, so no side to move it to. This also
    // catches a closed path whose last point equals its first.
    if (geom::distance(a, b) <= 0) return std::nullopt;
    // A negative d moves the segment to the right instead.
    const Point2 left = geom::perpendicular(geom::unit(b - a)) * d;
    lines.push_back({a + left, b + left});
  }
  auto meet = [&](std::size_t i, std::size_t j) -> std::optional<Point2> {
    const auto [a, b] = lines[i];
    const auto [c, e] = lines[j];
    const Point2 r = b - a, s = e - c;
    const double den = geom::cross(r, s);
    // For nearly parallel segments den is close to 0 and the division would fail. When the path
    // runs straight on, the end of the first moved segment is already the corner.
    if (std::fabs(den) < 1e-12 * geom::length(r) * geom::length(s)) return b;  // straight on
    // With the path (0, 0), (10, 0), (10, 10) and d = 1, the moved lines are y = 1 and x = 9. The
    // fraction is 90 / 100, so the corner lands at (9, 1).
    return a + r * (geom::cross(c - a, s) / den);
  };
  std::vector<Point2> out;
  for (std::size_t i = 0; i < n; ++i) {
    if (!closed && i == 0) {
      out.push_back(lines.front().first);
    } else if (!closed && i == n - 1) {
      out.push_back(lines.back().second);
    } else {
      // Corner i lies between the segment that arrives and the one that leaves. Adding segs first
      // keeps the unsigned index from wrapping at i = 0, where a closed path takes its last
      // segment.
      auto p = meet((i + segs - 1) % segs, i % segs);
      if (!p) return std::nullopt;
      out.push_back(*p);
    }
  }
  // Mitring can shorten a segment past nothing, which makes it run backwards. A square of side 4
  // moved inwards by 3 would have sides of 4 - 6 = -2, and the negative dot product refuses it.
  for (std::size_t i = 0; i < segs; ++i) {
    const Point2 was = path[(i + 1) % n] - path[i];
    const Point2 now = out[(i + 1) % n] - out[i];
    if (geom::dot(was, now) <= 0) return std::nullopt;
  }
  return out;
}

// The zero in each vertex is the bulge, so every segment is straight.
LwPolyline polylineOf(const std::vector<Point2>& pts, bool closed) {
  LwPolyline pl;
  for (auto p : pts) pl.vertices.push_back({p.x, p.y, 0});
  pl.closed = closed;
  return pl;
}

}  // namespace

Task<void> mline(CommandContext& ctx) {
  DrawDefaults& remembered = drawDefaults();
  ctx.log(t("Parámetros actuales: Justificación = {justification}, Escala = {scale}",
            {{"justification", keywordName(remembered.mlineJustification)},
             {"scale", remembered.mlineScale}}));
  std::vector<Point2> pts;
  for (;;) {
    PointOptions<MlineOption> opts{.keywords = {MlineOption::Justification, MlineOption::Scale}};
    auto a = co_await ctx.getPoint("Precise punto inicial o", opts);
    if (a.isNone()) co_return;
    if (a.is(MlineOption::Justification)) {
      const std::vector<MlineJustification> kinds{MlineJustification::Top, MlineJustification::Zero,
                                                  MlineJustification::Bottom};
      auto j = co_await ctx.getKeyword("Indique tipo de justificación", kinds,
                                       remembered.mlineJustification);
      // Takes effect at once and stays in the defaults even if the command is then left without
      // drawing.
      if (j) remembered.mlineJustification = *j;
      continue;
    }
    if (a.is(MlineOption::Scale)) {
      DistanceOptions sopts{.defaultValue = remembered.mlineScale};
      auto s = co_await ctx.getDistance("Indique la escala (separación entre líneas)", sopts);
      // A scale of zero or less is ignored and the old one kept.
      if (s.hasValue() && s.value() > 0) remembered.mlineScale = s.value();
      continue;
    }
    if (a.hasValue()) {
      pts.push_back(a.value());
      break;
    }
  }
  bool closed = false;
  for (;;) {
    PointOptions<MlineOption> opts{.enterLabel = std::string("Terminar"),
                                   .base = Point3{pts.back().x, pts.back().y, 0}};
    // Close needs three points to enclose an area, and Undo needs two so that the start point
    // always remains.
    if (pts.size() >= 3) opts.keywords.push_back(MlineOption::Close);
    if (pts.size() >= 2) opts.keywords.push_back(MlineOption::Undo);
    // The preview shows only the picked path with the cursor added, not the two offset lines.
    opts.preview = [pts](Point3 c) {
      auto draft = pts;
      draft.push_back(geom::xy(c));
      return previewOf(polylineOf(draft, false));
    };
    auto p = co_await ctx.getPoint("Precise punto siguiente o", opts);
    if (p.isNone()) break;
    if (p.is(MlineOption::Close)) {
      closed = true;
      break;
    }
    if (p.is(MlineOption::Undo)) {
      if (pts.size() > 1) pts.pop_back();
      continue;
    }
    // A point equal to the last is dropped, because offsetPath would refuse the whole path for it.
    if (p.hasValue() && geom::distance(p.value(), pts.back()) > 0) pts.push_back(p.value());
  }
  if (pts.size() < 2) co_return;
  const double s = remembered.mlineScale;
  double d1 = 0, d2 = -s;  // the offsets of the two lines from the picked path
  // In each case d1 - d2 equals the scale, so only the place of the pair changes. With scale 20,
  // Top gives 0 and -20, Zero 10 and -10, Bottom 20 and 0, where positive is left of the direction
  // of travel.
  switch (remembered.mlineJustification) {
    case MlineJustification::Top:
      break;
    case MlineJustification::Zero:
      d1 = s / 2;
      d2 = -s / 2;
      break;
    case MlineJustification::Bottom:
      d1 = s;
      d2 = 0;
      break;
  }
  // Both sides are worked out before the transaction opens, so a failure on either leaves the
  // drawing untouched.
  auto left = offsetPath(pts, closed, d1), right = offsetPath(pts, closed, d2);
  if (!left || !right) {
    ctx.log("No se puede: los tramos son demasiado cortos para esa separación.");
    co_return;
  }
  ctx.doc().transact("línea múltiple", [&](UcsTransaction& tx) {
    std::vector<Handle> handles;
    handles.push_back(tx.add(polylineOf(*left, closed))->handle);
    handles.push_back(tx.add(polylineOf(*right, closed))->handle);
    // Caps join the two lines at the start and at the end; a closed path has no ends to cap.
    if (!closed) {
      handles.push_back(tx.add(Line{left->front(), right->front(), std::nullopt})->handle);
      handles.push_back(tx.add(Line{left->back(), right->back(), std::nullopt})->handle);
    }
    // The group is made in the same transaction as its members, so all of it is one change.
    addGroup(tx.world(), freeGroupName(tx.doc(), "LINEAM"), handles, "Línea múltiple");
  });
}

}  // namespace tessaro::draw
