/*
 * Draws a chain of separate line entities, each added as soon as its end point is given. `points`
 * holds the corners and `segments` the handles of the lines between them, so there is always one
 * point more than there are segments, and Undo must shorten both. The loop ends on an empty
 * answer, on Close, or when a new point falls on the first.
 */
#include <vector>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(drawLine, {
                                   {"Precise primer punto", "Specify first point"},
                                   {"Precise punto siguiente o", "Specify next point or"},
                                   {"Todo se ha deshecho.", "Everything has been undone."},
                                   {"crear", "create"},
                                   {"deshacer", "undo"},
                               });
namespace {

enum class LineOption { Close, Undo };
TESSARO_KEYWORDS(LineOption, {
                                 {LineOption::Close, {"Cerrar", "C"}, {"Close", "C"}},
                                 {LineOption::Undo, {"desHacer", "H"}, {"Undo", "U"}},
                             });

// Heights are stored only when an end is off the plane; a flat line carries none.
Line lineBetween(Point3 a, Point3 b) {
  Line l{geom::xy(a), geom::xy(b), std::nullopt};
  if (a.z != 0 || b.z != 0) l.z = std::array<double, 2>{a.z, b.z};
  return l;
}

}  // namespace

Task<void> line(CommandContext& ctx) {
  auto first = co_await ctx.getPoint3("Precise primer punto");
  // Unlike the later prompts, a missing first point cancels the command.
  if (!first.hasValue()) throw CancelError();
  std::vector<Point3> points{cleaned(first.value())};
  std::vector<Handle> segments;
  for (;;) {
    const Point3 last = points.back();
    PointOptions<LineOption> opts;
    // With fewer than two segments, closing would only retrace the line.
    if (segments.size() >= 2) opts.keywords.push_back(LineOption::Close);
    opts.keywords.push_back(LineOption::Undo);
    opts.base = last;
    opts.preview = [last](Point3 cursor) { return previewOf(lineBetween(last, cursor)); };
    auto a = co_await ctx.getPoint3("Precise punto siguiente o", opts);
    if (a.isNone()) co_return;
    if (a.is(LineOption::Undo)) {
      if (segments.empty()) {
        ctx.log("Todo se ha deshecho.");
        continue;
      }
      const Handle h = segments.back();
      // Undo removes the line in a transaction of its own, and the next segment starts from the
      // previous point again.
      ctx.doc().transact("deshacer", [&](UcsTransaction& tx) { tx.remove(h); });
      segments.pop_back();
      points.pop_back();
      continue;
    }
    if (a.is(LineOption::Close)) {
      addOne(ctx, "crear", lineBetween(last, points.front()));
      co_return;
    }
    if (!a.hasValue()) continue;
    const Point3 p = cleaned(a.value());
    // Skips a line of zero length.
    if (p == last) continue;
    segments.push_back(addOne(ctx, "crear", lineBetween(last, p))->handle);
    points.push_back(p);
    // Three segments are the least that can enclose an area.
    if (segments.size() >= 3 && closesAt(p, points.front())) co_return;
  }
}

}  // namespace tessaro::draw
