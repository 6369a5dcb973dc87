// DIVIDE and MEASURE: markers at equal steps along a curve.
#include <charconv>
#include <vector>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "tessaro/commands/curve_pieces.h"
#include "tessaro/geom/angle.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(
    drawMarks,
    {
        {"Designe objeto a dividir", "Select object to divide"},
        {"Designe objeto a graduar", "Select object to measure"},
        {"No se puede: designe una línea, polilínea, arco, círculo, elipse o spline.",
         "Cannot do that: select a line, polyline, arc, circle, ellipse or spline."},
        {"Indique el número de segmentos o", "Enter the number of segments or"},
        {"Indique el número de segmentos", "Enter the number of segments"},
        {"Indique el nombre del bloque a insertar", "Enter name of block to insert"},
        {"No existe el bloque {name}.", "Block {name} does not exist."},
        {"¿Alinear bloque con objeto?", "Align block with object?"},
        {"Indique un número entero entre 2 y 32767.", "Enter an integer between 2 and 32767."},
        {"Precise longitud de segmento o", "Specify length of segment or"},
        {"Precise longitud de segmento", "Specify length of segment"},
        {"No cabe ninguna marca en el objeto.", "No mark fits on the object."},
        {"{n} puntos colocados. Para encontrarlos, active la referencia a objetos Punto (PUN).",
         "{n} points placed. To find them, turn on the Node object snap (NOD)."},
        {"{n} bloques {name} colocados.", "{n} blocks {name} placed."},
        {"dividir", "divide"},
        {"graduar", "measure"},
    });
namespace {

enum class MarksOption { Block };
TESSARO_KEYWORDS(MarksOption, {{MarksOption::Block, {"Bloque", "B"}, {"Block", "B"}}});

// What one pick yields: the entity gives the marks their layer, the pieces measure the curve, and
// the pick point tells measure which end to start from.
struct Measured {
  EntityPtr entity;
  CurvePieces pieces;
  Point2 pick;
};

struct BlockChoice {
  BlockPtr block;
  bool align = true;
};

// A place on the curve with its direction there in radians; the direction is used only for aligned
// blocks.
struct Mark {
  Point2 p;
  double angle = 0;
};

Task<std::optional<Measured>> pickCurve(CommandContext& ctx, const char* prompt) {
  EntityOptions opts;
  opts.accept = [&ctx](const Handle& h) -> std::optional<std::string> {
    auto e = ctx.doc().entity(h);
    auto pieces = e ? CurvePieces::of(*e) : std::nullopt;
    // A curve of zero length is refused along with unsupported objects, since it has no room to
    // step along.
    if (pieces && pieces->length() > 0) return std::nullopt;
    return std::string(
        "No se puede: designe una línea, polilínea, arco, círculo, elipse o spline.");
  };
  auto pick = co_await ctx.getEntity(prompt, opts);
  if (!pick.hasValue()) co_return std::nullopt;
  EntityPtr e = ctx.doc().entity(pick.value().handle);
  if (!e) co_return std::nullopt;
  auto pieces = CurvePieces::of(*e);
  if (!pieces) co_return std::nullopt;
  co_return Measured{e, *pieces, geom::xy(pick.value().p)};
}

// The block to insert, asked by name; none when the answer is empty or names no block
// (logged).
Task<std::optional<BlockChoice>> chooseBlock(CommandContext& ctx) {
  auto name = co_await ctx.getText("Indique el nombre del bloque a insertar");
  if (!name || name->empty()) co_return std::nullopt;
  BlockPtr block = ctx.doc()->block(*name);
  if (!block) {
    ctx.log(t("No existe el bloque {name}.", {{"name", *name}}));
    co_return std::nullopt;
  }
  // Yes is the offered answer. Leaving this question without one drops the whole choice, and the
  // calling command then ends.
  const std::vector<YesNo> yesNo{YesNo::Yes, YesNo::No};
  auto align = co_await ctx.getKeyword("¿Alinear bloque con objeto?", yesNo, YesNo::Yes);
  if (!align) co_return std::nullopt;
  co_return BlockChoice{block, *align == YesNo::Yes};
}

// Adds the marks in a single transaction, so they form one change. With no marks it only logs and
// opens no transaction.
void placeMarks(CommandContext& ctx, std::string_view label, const Measured& m,
                const std::vector<Mark>& marks, const std::optional<BlockChoice>& block) {
  if (marks.empty()) {
    ctx.log("No cabe ninguna marca en el objeto.");
    return;
  }
  // The marks go on the layer of the measured object; no other property is copied from it.
  const EntityProps props{.layer = m.entity->layer};
  ctx.doc().transact(label, [&](UcsTransaction& tx) {
    for (const Mark& mark : marks) {
      if (block)
        tx.add(Insert{block->block, mark.p, 1, 1, block->align ? mark.angle : 0.0}, props);
      else
        tx.add(Point{mark.p, std::nullopt}, props);
    }
  });
  if (block)
    ctx.log(
        t("{n} bloques {name} colocados.", {{"n", marks.size()}, {"name", block->block->name}}));
  else
    ctx.log(
        t("{n} puntos colocados. Para encontrarlos, active la referencia a objetos Punto (PUN).",
          {{"n", marks.size()}}));
}

// Reads a whole number with spaces allowed around it and nothing else.
std::optional<long> wholeNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  long n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // from_chars stops at the first character it can't use, so the end is checked as well: "12a" and
  // "3.5" are refused. A number too large for a long comes back as an error, and an empty text is
  // refused too.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return n;
}

}  // namespace

Task<void> divide(CommandContext& ctx) {
  auto m = co_await pickCurve(ctx, "Designe objeto a dividir");
  if (!m) co_return;
  std::optional<BlockChoice> block;
  long n = 0;
  for (;;) {
    TextOptions<MarksOption> opts;
    // Once a block is chosen the keyword is no longer offered, and the prompt loses its closing
    // "o" to match.
    if (!block) opts.keywords = {MarksOption::Block};
    auto text = co_await ctx.getText(
        block ? "Indique el número de segmentos" : "Indique el número de segmentos o", {}, opts);
    if (text.isNone()) co_return;
    if (text.is(MarksOption::Block)) {
      block = co_await chooseBlock(ctx);
      if (!block) co_return;
      continue;
    }
    auto count = wholeNumber(text.value());
    if (count && *count >= 2 && *count <= 32767) {
      n = *count;
      break;
    }
    ctx.log("Indique un número entero entre 2 y 32767.");
  }
  const double L = m->pieces.length();
  std::vector<Mark> marks;
  // A closed curve needs a mark at its start to have n equal parts. With L = 12 and n = 4 the
  // marks fall at 3, 6 and 9, and on a closed curve at 0 as well; an open one gets none at its
  // ends.
  if (m->pieces.closed()) {
    auto at = m->pieces.at(0);
    marks.push_back({at.p, at.angle});
  }
  for (long i = 1; i < n; ++i) {
    auto at = m->pieces.at(L * double(i) / double(n));
    marks.push_back({at.p, at.angle});
  }
  placeMarks(ctx, "dividir", *m, marks, block);
}

Task<void> measure(CommandContext& ctx) {
  auto m = co_await pickCurve(ctx, "Designe objeto a graduar");
  if (!m) co_return;
  std::optional<BlockChoice> block;
  double step = 0;
  for (;;) {
    DistanceOptions<MarksOption> opts;
    if (!block) opts.keywords = {MarksOption::Block};
    auto d = co_await ctx.getDistance(
        block ? "Precise longitud de segmento" : "Precise longitud de segmento o", opts);
    if (d.isNone()) co_return;
    if (d.is(MarksOption::Block)) {
      block = co_await chooseBlock(ctx);
      if (!block) co_return;
      continue;
    }
    // Zero or a negative length asks again rather than ending the command.
    if (d.hasValue() && d.value() > 0) {
      step = d.value();
      break;
    }
  }
  const CurvePieces& c = m->pieces;
  const double L = c.length();
  // An open curve is measured from whichever end is nearer the pick; a closed one runs from its
  // own start.
  const bool fromEnd =
      !c.closed() && geom::distance(m->pick, c.end()) < geom::distance(m->pick, c.start());
  std::vector<Mark> marks;
  // Each distance is k * step, so rounding errors do not pile up. The factor just under 1 keeps a
  // mark off the far end when the step divides the length: L = 10 and step 2.5 give 2.5, 5 and
  // 7.5. The cap of 100000 marks bounds the loop for a tiny step.
  for (std::size_t k = 1; k * step < L * (1 - 1e-9) && marks.size() < 100000; ++k) {
    const double s = double(k) * step;
    auto at = c.at(fromEnd ? L - s : s);
    // Measured from the end, the direction is turned by half a turn so that it follows the way the
    // marks are counted.
    marks.push_back({at.p, fromEnd ? at.angle + geom::kPi : at.angle});
  }
  placeMarks(ctx, "graduar", *m, marks, block);
}

}  // namespace tessaro::draw
