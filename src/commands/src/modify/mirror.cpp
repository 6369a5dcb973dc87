/*
 * Mirrors the selected objects across a line given by two points, keeping or erasing the
 * originals. All questions are asked before transformSelection makes the single edit, so
 * cancelling at a prompt leaves the drawing unchanged.
 */
#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/vec.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(modifyMirror, {
                                       {"Precise primer punto de línea de simetría",
                                        "Specify first point of mirror line"},
                                       {"Precise segundo punto de línea de simetría",
                                        "Specify second point of mirror line"},
                                       {"¿Borrar objetos de origen?", "Erase source objects?"},
                                   });

Task<void> mirror(CommandContext& ctx) {
  auto start = co_await selectThenPoint(ctx, "Precise primer punto de línea de simetría");
  if (!start) co_return;
  // Moves out just the handle list; the point in start is still valid for the next line.
  const std::vector<Handle> chosen = std::move(start->chosen);
  const Point2 a = start->point;
  Point2 b;
  for (;;) {
    PointOptions<> opts;
    opts.base = Point3{a.x, a.y, 0};
    // The preview owns copies of the handles and first point. While the cursor is on that point
    // there is no mirror line, so it shows nothing.
    opts.preview = [chosen, a](Point3 c) {
      if (geom::xy(c) == a) return Preview{};
      return movedPreview(chosen, geom::mirror2D(a, geom::xy(c)));
    };
    auto second = co_await ctx.getPoint("Precise segundo punto de línea de simetría", opts);
    if (!second.hasValue()) throw CancelError();
    if (second.value() == a) continue;  // no line through one point
    b = second.value();
    break;
  }
  const std::vector<YesNo> yesNo{YesNo::Yes, YesNo::No};
  auto erase = co_await ctx.getKeyword("¿Borrar objetos de origen?", yesNo, YesNo::No);
  // Any answer but Yes makes mirrored copies. Across (0,0)-(0,5), a point at (3,1) lands at
  // (−3,1).
  transformSelection(ctx, chosen, geom::mirror2D(a, b), erase != YesNo::Yes);
}

}  // namespace tessaro::modify
