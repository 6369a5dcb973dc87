/*
 * Gives inserts of dynamic blocks extra grips for changing visibility state, flips and parameter
 * values, and builds the command that acts on them. The block definition says what can be changed,
 * while the block currently shown by the insert says where the grips lie. The command rebuilds the
 * grip list and finds its grip by index, so the order of that list must be repeatable. Visibility
 * and flips take effect at once; a parameter asks for a point, and its preview and commit share
 * withValueAt so that both apply the same rounding and checks.
 */
#include "tessaro/pointer/param_grips.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "tessaro/base/i18n.h"
#include "tessaro/core/tables.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/engine/numbers.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/entity_bounds.h"
#include "tessaro/geom/layout/block_expand.h"
#include "tessaro/geom/vec.h"

namespace tessaro::pointer {

TESSARO_TRANSLATIONS(pointerParamGrips,
                     {
                         {"Precise el nuevo {parameter}", "Specify the new {parameter}"},
                         {"{block}: estado {state}.", "{block}: state {state}."},
                         {"{block}: volteado en horizontal.", "{block}: flipped horizontally."},
                         {"{block}: volteado en vertical.", "{block}: flipped vertically."},
                         {"{parameter} = {value}.", "{parameter} = {value}."},
                         {"estado de visibilidad", "visibility state"},
                         {"voltear bloque", "flip block"},
                         {"valores del bloque", "block values"},
                     });

namespace {

using nlohmann::json;

// The block whose parameters, relations, states and flips the insert follows.
BlockPtr definitionOf(const Drawing& doc, const Insert& ins) {
  if (!ins.block) return nullptr;
  // The drawing's block of that name comes first, because the insert's own block may be the result
  // of an earlier evaluation. The insert's block serves when the name is not found.
  if (BlockPtr def = doc.block(ins.block->name)) return def;
  return ins.block;
}

// The result points into the block and lasts no longer than the block's hold on that entity. A
// malformed reference and an unknown handle both give null.
const Entity* blockEntity(const Block& b, const json& ref) {
  if (!ref.is_object() || !ref.contains("h") || !ref["h"].is_string()) return nullptr;
  const Handle h(ref["h"].get<std::string>());
  for (const EntityPtr& e : b.entities)
    if (e && e->handle == h) return e.get();
  return nullptr;
}

// A point reference: {h, p: "start" | "end" | "center"} or {h, v: vertex index}.
std::optional<Point2> refPoint(const Block& b, const json& ref) {
  const Entity* e = blockEntity(b, ref);
  if (!e) return std::nullopt;
  const std::string p =
      ref.contains("p") && ref["p"].is_string() ? ref["p"].get<std::string>() : "";
  // Without a recognised `p`, a line gives its start, an arc its centre and a polyline its first
  // vertex. A circle gives its centre whatever `p` says.
  if (const Line* l = e->as<Line>()) {
    if (p == "center") return geom::midpoint(l->a, l->b);
    return p == "end" ? l->b : l->a;
  }
  if (const Circle* c = e->as<Circle>()) return c->c;
  if (const Arc* a = e->as<Arc>()) {
    if (p == "start") return geom::polar(a->c, a->start, a->r);
    if (p == "end") return geom::polar(a->c, a->end, a->r);
    return a->c;
  }
  if (const LwPolyline* pl = e->as<LwPolyline>()) {
    const auto& v = pl->vertices;
    if (v.empty()) return std::nullopt;
    std::size_t i = 0;
    // A vertex number wins over `p`, and one out of range gives no point instead of the nearest
    // vertex.
    if (ref.contains("v") && ref["v"].is_number_integer()) {
      const auto k = ref["v"].get<long long>();
      if (k < 0 || std::size_t(k) >= v.size()) return std::nullopt;
      i = std::size_t(k);
    } else if (p == "end") {
      i = v.size() - 1;
    }
    return Point2{v[i].x, v[i].y};
  }
  return std::nullopt;
}

// A line reference {h, s}: a LINE, or a straight segment of a polyline.
std::optional<std::pair<Point2, Point2>> refLine(const Block& b, const json& ref) {
  const Entity* e = blockEntity(b, ref);
  if (!e) return std::nullopt;
  if (const Line* l = e->as<Line>()) return std::pair{l->a, l->b};
  if (const LwPolyline* pl = e->as<LwPolyline>()) {
    const auto& v = pl->vertices;
    const long long s =
        ref.contains("s") && ref["s"].is_number_integer() ? ref["s"].get<long long>() : 0;
    const std::size_t n = v.size();
    // The last valid segment depends on closure: with four vertices, segment 3 exists only when
    // the polyline is closed, and the modulo below then joins vertex 3 to vertex 0.
    if (s < 0 || n < 2 || std::size_t(s) >= (pl->closed ? n : n - 1)) return std::nullopt;
    const auto& a = v[std::size_t(s)];
    const auto& c = v[(std::size_t(s) + 1) % n];
    return std::pair{Point2{a.x, a.y}, Point2{c.x, c.y}};
  }
  return std::nullopt;
}

// A circle reference {h}: a CIRCLE or an ARC.
std::optional<std::pair<Point2, double>> refCircle(const Block& b, const json& ref) {
  const Entity* e = blockEntity(b, ref);
  if (!e) return std::nullopt;
  if (const Circle* c = e->as<Circle>()) return std::pair{c->c, c->r};
  if (const Arc* a = e->as<Arc>()) return std::pair{a->c, a->r};
  return std::nullopt;
}

// The first relation with this id wins. The pointer refers into the definition, which must stay
// alive while it is used.
const json* relationNamed(const Block& def, const std::string& id) {
  if (!def.relations || !def.relations->is_array()) return nullptr;
  for (const json& r : *def.relations)
    if (r.is_object() && r.contains("id") && r["id"].is_string() &&
        r["id"].get<std::string>() == id)
      return &r;
  return nullptr;
}

// The grip of a parameter in block coordinates, read from its relation over the shown
// block's geometry; none when the relation cannot be read.
std::optional<ParamGrip> parameterGrip(const Block& def, const Block& shown,
                                       const BlockParam& param) {
  const json* r = relationNamed(def, param.relation);
  if (!r || !(*r)["kind"].is_string()) return std::nullopt;
  const std::string kind = (*r)["kind"].get<std::string>();
  ParamGrip g;
  g.kind = ParamGrip::Kind::Parameter;
  g.parameter = param.name;
  // Filled by the length and distance relations, which are measured along a line; radius and
  // diameter return on their own further down.
  std::optional<std::pair<Point2, Point2>> ends;
  if (kind == "length" && r->contains("line")) {
    ends = refLine(shown, (*r)["line"]);
  } else if ((kind == "distance" || kind == "distanceX" || kind == "distanceY") &&
             r->contains("a") && r->contains("b")) {
    auto a = refPoint(shown, (*r)["a"]), b = refPoint(shown, (*r)["b"]);
    if (a && b) ends = std::pair{*a, *b};
  } else if ((kind == "radius" || kind == "diameter") && r->contains("circle")) {
    auto c = refCircle(shown, (*r)["circle"]);
    if (!c) return std::nullopt;
    g.origin = c->first;
    // The drag measures a radius, so a diameter counts it twice: a point 7 from the centre reads
    // as 14.
    g.factor = kind == "diameter" ? 2 : 1;
    // The grip sits on the circle in the block's positive x direction. `dir` stays unset, which
    // tells paramValueAt to measure the distance from the centre.
    g.grip.p = c->first + Point2{c->second, 0};
    return g;
  }
  if (!ends) return std::nullopt;
  const Point2 d = geom::unit(ends->second - ends->first);
  // Coincident ends leave no direction to measure along.
  if (d == Point2{0, 0}) return std::nullopt;
  // The first end is the fixed zero of the measurement and the second carries the grip, so
  // swapping them would reverse the drag.
  g.origin = ends->first;
  g.dir = d;
  g.grip.p = ends->second;
  return g;
}

// The insert with its block evaluated again for its values and state (through the
// drawing's dynamic-block hook, when one is installed).
Entity reevaluated(const Drawing& doc, Entity e) {
  Insert& ins = e.edit<Insert>();
  const BlockPtr def = definitionOf(doc, ins);
  // Without a hook the insert keeps the block it shows, although its stored values or state may
  // have changed.
  if (const auto& hook = doc.dynamicHook(); hook && def) {
    // Stands in for an insert that has no values of its own yet.
    static const std::map<std::string, double> none;
    ins.block = hook(def, ins.dyn ? *ins.dyn : none, ins.visState);
  }
  return e;
}

// The nearest allowed value (the value itself when the parameter lists none).
double allowedValue(const BlockParam& p, double v) {
  if (!p.values || p.values->empty()) return v;
  double best = p.values->front();
  for (double a : *p.values)
    if (std::fabs(a - v) < std::fabs(best - v)) best = a;
  return best;
}

const BlockParam* paramNamed(const Block& def, const std::string& name) {
  if (!def.params) return nullptr;
  for (const BlockParam& p : *def.params)
    if (p.name == name) return &p;
  return nullptr;
}

// The insert with the parameter set to the value read at `world`; none when the value is
// not a positive finite number.
std::optional<Entity> withValueAt(const Drawing& doc, const Entity& e, const ParamGrip& g,
                                  Point2 world, double* shown = nullptr) {
  const BlockPtr def = definitionOf(doc, e.get<Insert>());
  const BlockParam* param = def ? paramNamed(*def, g.parameter) : nullptr;
  const auto read = paramValueAt(g, e, world);
  if (!param || !read) return std::nullopt;
  // Rounding to the list comes before the check, so a drag to -3 with 10 and 20 allowed gives 10,
  // while the same drag with no list is refused.
  const double v = allowedValue(*param, *read);
  if (!(v > 0) || !std::isfinite(v)) return std::nullopt;
  Entity r = e;
  Insert& ins = r.edit<Insert>();
  // The map is created on the first change; later changes replace this one parameter and keep the
  // rest.
  if (!ins.dyn) ins.dyn.emplace();
  (*ins.dyn)[g.parameter] = v;
  // Reports the value after rounding, so that the log shows what was stored.
  if (shown) *shown = v;
  return reevaluated(doc, std::move(r));
}

}  // namespace

std::vector<ParamGrip> paramGrips(const Drawing& doc, const Entity& e) {
  const Insert* ins = e.as<Insert>();
  if (!ins || !ins->block) return {};
  const BlockPtr def = definitionOf(doc, *ins);
  if (!def || !def->isDynamic()) return {};
  const Block& shown = *ins->block;
  // Measured over the block as shown, so the action grips follow its current size and state.
  Bounds ext;
  for (const EntityPtr& be : shown.entities)
    if (be) geom::extend(ext, geom::entityBounds(*be));

  std::vector<ParamGrip> out;
  const auto action = [&](ParamGrip::Kind kind, Point2 p) {
    ParamGrip g;
    g.kind = kind;
    g.grip.p = p;
    out.push_back(std::move(g));
  };
  // With nothing to measure the action grips have no place, but parameters are still tried.
  if (!ext.empty()) {
    // With fewer than two states there is nothing to switch to.
    if (def->visStates && def->visStates->size() >= 2)
      action(ParamGrip::Kind::Visibility, {ext.maxX, ext.maxY});
    if (def->flip && def->flip->x)
      action(ParamGrip::Kind::FlipX, {(ext.minX + ext.maxX) / 2, ext.minY});
    if (def->flip && def->flip->y)
      action(ParamGrip::Kind::FlipY, {ext.minX, (ext.minY + ext.maxY) / 2});
  }
  if (def->params)
    for (const BlockParam& p : *def->params)
      if (auto g = parameterGrip(*def, shown, p)) out.push_back(std::move(*g));

  // Positions go to world only now, once the list is complete. `origin` and `dir` stay in block
  // coordinates, where paramValueAt needs them.
  const Matrix2D m = layout::insertMatrix(e);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].grip.handle = e.handle;
    // The offset from kFirstParamGrip is the position in this list, which paramGripCommand
    // subtracts again to find the grip.
    out[i].grip.index = kFirstParamGrip + int(i);
    out[i].grip.p = geom::apply(m, out[i].grip.p);
  }
  return out;
}

// Takes the world point back into the block before measuring, so the insert's scale and rotation
// do not affect the value. For an unrotated insert at (100,0) with scale 2, a block base at the
// origin, and a grip measured from (0,0) along x, the point (130,7) becomes (15,3.5) and reads 15.
// There is no value when the insert's matrix cannot be inverted, as with a zero scale.
std::optional<double> paramValueAt(const ParamGrip& g, const Entity& insert, Point2 world) {
  const auto inv = geom::inverse(layout::insertMatrix(insert));
  if (!inv) return std::nullopt;
  const Point2 q = geom::apply(*inv, world) - g.origin;
  // The projection is signed: a point behind the origin reads negative, which withValueAt refuses
  // unless a list of values replaces it.
  if (g.dir) return geom::dot(q, *g.dir);
  return geom::length(q) * g.factor;
}

namespace {

// Needs a definition with at least one state; paramGrips offers this grip only from two upwards.
void nextVisibilityState(CommandContext& ctx, const Entity& e, const Block& def) {
  const auto& states = *def.visStates;
  const Insert& ins = e.get<Insert>();
  // An insert with no state, or one the block does not list, counts as being in the first, so it
  // goes to the second.
  std::size_t k = 0;
  for (std::size_t s = 0; s < states.size(); ++s)
    if (ins.visState && states[s].name == *ins.visState) k = s;
  Entity r = e;
  // Wraps round at the end: with three states, index 2 leads to (2 + 1) % 3 = 0.
  const std::string state = states[(k + 1) % states.size()].name;
  r.edit<Insert>().visState = state;
  // The block is evaluated for the new state before the transaction, so state and geometry are
  // stored together.
  r = reevaluated(ctx.doc().drawing(), std::move(r));
  ctx.doc().drawing().transact("estado de visibilidad", [&](Transaction& tx) { tx.put(r); });
  ctx.log(t("{block}: estado {state}.", {{"block", def.name}, {"state", state}}));
}

// Mirrors by negating one scale factor, so a second use restores the insert. The block needs no
// new evaluation, as its values and state are untouched.
void flipInsert(CommandContext& ctx, const Entity& e, const Block& def, bool x) {
  Entity r = e;
  Insert& edit = r.edit<Insert>();
  (x ? edit.sx : edit.sy) *= -1;
  ctx.doc().drawing().transact("voltear bloque", [&](Transaction& tx) { tx.put(r); });
  ctx.log(t(x ? "{block}: volteado en horizontal." : "{block}: volteado en vertical.",
            {{"block", def.name}}));
}

void setValueAt(CommandContext& ctx, const Entity& e, const ParamGrip& g, Point2 world) {
  Drawing& doc = ctx.doc().drawing();
  double value = 0;
  const auto r = withValueAt(doc, e, g, world, &value);
  // An unusable value ends the command quietly, with nothing stored or logged.
  if (!r) return;
  doc.transact("valores del bloque", [&](Transaction& tx) { tx.put(*r); });
  ctx.log(
      t("{parameter} = {value}.", {{"parameter", g.parameter}, {"value", formatNumber(value)}}));
}

std::string newValuePrompt(const ParamGrip& g) {
  return t("Precise el nuevo {parameter}", {{"parameter", g.parameter}});
}

}  // namespace

// Only the handle and the index are kept; entity and grips are looked up when the command runs, so
// it acts on the drawing as it is then.
CommandDefPtr paramGripCommand(Handle handle, int index) {
  auto def = std::make_shared<CommandDef>();
  def->name = "BLOCKPARAMGRIP";
  def->label = "PINZAMIENTOS";
  def->run = [handle, index](CommandContext& ctx) -> Task<void> {
    Drawing& doc = ctx.doc().drawing();
    const EntityPtr e = doc.entity(handle);
    if (!e || !e->is<Insert>() || index < kFirstParamGrip) co_return;
    const auto grips = paramGrips(doc, *e);
    const std::size_t i = std::size_t(index - kFirstParamGrip);
    // The list may be shorter than when the grip was picked, for instance after a change to the
    // definition.
    if (i >= grips.size()) co_return;
    const ParamGrip g = grips[i];
    // Cannot be null here: paramGrips returns no grips unless it finds a definition.
    const BlockPtr block = definitionOf(doc, e->get<Insert>());
    if (g.kind == ParamGrip::Kind::Visibility) {
      nextVisibilityState(ctx, *e, *block);
      co_return;
    }
    if (g.kind != ParamGrip::Kind::Parameter) {
      // The remaining kinds are treated as flips, and any but FlipX mirrors the y factor.
      flipInsert(ctx, *e, *block, g.kind == ParamGrip::Kind::FlipX);
      co_return;
    }
    PointOptions opts;
    opts.base = ctx.doc().toUcs(Point3{g.grip.p.x, g.grip.p.y, 0});
    // The preview shares ownership of the entity and copies the grip, so neither depends on the
    // command's locals. It stays empty while the value under the cursor cannot be used.
    opts.preview = [&ctx, e, g](Point3 cursor) {
      const Point3 w = ctx.doc().toWorld(cursor);
      Preview pv;
      if (auto r = withValueAt(ctx.doc().drawing(), *e, g, {w.x, w.y}))
        pv.geometry.push_back(std::make_shared<const Entity>(std::move(*r)));
      return pv;
    };
    auto answer = co_await ctx.getPoint3(newValuePrompt(g), std::move(opts));
    if (!answer.hasValue()) co_return;
    const Point3 w = ctx.doc().toWorld(answer.value());
    // Starts from the entity read before the prompt, as the preview did.
    setValueAt(ctx, *e, g, {w.x, w.y});
  };
  return def;
}

}  // namespace tessaro::pointer
