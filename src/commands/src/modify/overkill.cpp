/*
 * Deletes duplicate entities from a selection and merges collinear lines that overlap or touch. A
 * first pass gives each entity a text key of its properties and rounded geometry and marks repeats
 * for removal. A second pass takes the lines that survived, groups them by properties and
 * supporting line, sorts each group along its direction and sweeps it, stretching the first line
 * of a run over the rest. Both passes only fill the set of removed handles and the list of
 * stretched records; one transaction at the end applies them, and their sizes make up the message.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "modify/join_chain.h"
#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/core/text_case.h"
#include "tessaro/geom/vec.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(modifyOverkill,
                     {
                         {"borrar duplicados", "delete duplicates"},
                         {"No hay objetos duplicados ni líneas solapadas.",
                          "There are no duplicate objects or overlapping lines."},
                         {"{r} objetos duplicados o solapados eliminados; {l} líneas unidas.",
                          "{r} duplicate or overlapping objects deleted; {l} lines joined."},
                         {"{r} objetos duplicados o solapados eliminados; {l} línea unida.",
                          "{r} duplicate or overlapping objects deleted; {l} line joined."},
                         {"{r} objeto duplicado o solapado eliminado; {l} líneas unidas.",
                          "{r} duplicate or overlapping object deleted; {l} lines joined."},
                         {"{r} objeto duplicado o solapado eliminado; {l} línea unida.",
                          "{r} duplicate or overlapping object deleted; {l} line joined."},
                         {"{r} objetos duplicados o solapados eliminados.",
                          "{r} duplicate or overlapping objects deleted."},
                         {"{r} objeto duplicado o solapado eliminado.",
                          "{r} duplicate or overlapping object deleted."},
                     });

namespace {

constexpr double kTol = 1e-6;

// Turns a coordinate into a count of steps so that it can be compared exactly: with the default
// step both 2.0000001 and 2.0000004 become 2000000.
long long rounded(double x, double step = kTol) {
  return std::llround(x / step);
}

// Writes numbers rounded to multiples of the tolerance.
struct KeyText {
  // The comma after each number keeps neighbours apart, so 1 then 23 cannot read the same as 12
  // then 3.
  std::ostringstream out;
  KeyText& operator<<(const char* s) {
    out << s;
    return *this;
  }
  KeyText& number(double x, double step = kTol) {
    out << rounded(x, step) << ',';
    return *this;
  }
  KeyText& point(Point2 p) { return number(p.x).number(p.y); }
  std::string str() const { return out.str(); }
};

// The properties two duplicates share.
std::string propertyKey(const Entity& e) {
  std::ostringstream out;
  out << upperName(e.layer.str()) << '|' << int(e.color.t()) << ':' << e.color.i() << ':'
      << e.color.v() << '|' << upperName(e.linetype.str()) << '|' << e.lineweight << '|'
      << e.ltscale << '|' << (e.layout() ? e.layout()->str() : std::string("*"));
  return out.str();
}

std::string vertexKey(const std::vector<BulgePoint>& v) {
  KeyText k;
  // The bulge has a finer step than the coordinates because it is a ratio, not a length, and a
  // small change in it shifts a long arc noticeably.
  for (const BulgePoint& p : v) k.point({p.x, p.y}).number(p.bulge, 1e-9);
  return k.str();
}

// The geometry key of the kinds that can be duplicates; none for the others.
std::optional<std::string> geometryKey(const Entity& e) {
  KeyText k;
  if (const auto* l = e.as<Line>()) {
    // Lines carrying z values get no key, so they are never treated as duplicates.
    if (l->z) return std::nullopt;
    Point2 a = l->a, b = l->b;
    // Ordering the ends by their rounded coordinates gives a line and its reverse the same key:
    // (5, 0)-(0, 0) is written as (0, 0)-(5, 0). Comparing rounded values keeps noise below the
    // tolerance from changing the order.
    if (std::make_pair(rounded(b.x), rounded(b.y)) < std::make_pair(rounded(a.x), rounded(a.y)))
      std::swap(a, b);
    k << "L|";
    k.point(a).point(b);
    return k.str();
  }
  if (e.ocs()) return std::nullopt;
  if (const auto* c = e.as<Circle>()) {
    k << "C|";
    k.point(c->c).number(c->r);
    return k.str();
  }
  if (const auto* a = e.as<Arc>()) {
    k << "A|";
    // The end points stand in for the angles, so angles a full turn apart give the same key. Start
    // comes before end, which keeps an arc distinct from the one that completes its circle.
    k.point(a->c)
        .number(a->r)
        .point(geom::polar(a->c, a->start, a->r))
        .point(geom::polar(a->c, a->end, a->r));
    return k.str();
  }
  if (const auto* p = e.as<Point>()) {
    if (p->z) return std::nullopt;
    k << "P|";
    k.point(p->p);
    return k.str();
  }
  if (const auto* pl = e.as<LwPolyline>()) {
    const std::string forward = vertexKey(pl->vertices);
    const std::string backward = vertexKey(reversedPolyline(pl->vertices, pl->closed));
    k << "W|" << (pl->closed ? "1|" : "0|");
    k.number(pl->width) << "|";
    // Taking the smaller of the two texts makes the key independent of the drawing direction,
    // since a polyline and its reverse produce the same pair.
    return k.str() + std::min(forward, backward);
  }
  return std::nullopt;
}

// A line on its support: the direction towards +x (or +y), its signed distance from the
// origin, and its extent along the direction.
struct OnSupport {
  Handle handle;
  // A copy of the entity, so stretching it changes nothing in the drawing until it is put back.
  Entity record;
  // After the swap in the second pass, from is never greater than to, and fromPoint and toPoint
  // follow them. The points are kept so that a merged line reuses real end points instead of ones
  // rebuilt from projections.
  double from = 0, to = 0;
  Point2 fromPoint, toPoint;
};

}  // namespace

Task<void> overkill(CommandContext& ctx) {
  const std::vector<Handle> chosen = co_await ctx.getSelection();
  std::vector<EntityPtr> entities = editableRecords(ctx, chosen);

  // 1. Duplicates: the first of each key stays.
  std::unordered_set<std::string> seen;
  std::unordered_set<Handle> removed;
  for (const EntityPtr& e : entities) {
    auto g = geometryKey(*e);
    if (!g) continue;
    // insert reports false when the key is already present, which makes this entity a repeat.
    if (!seen.insert(propertyKey(*e) + "#" + *g).second) removed.insert(e->handle);
  }

  // 2. Overlapping collinear lines, grouped by properties and support.
  std::map<std::string, std::vector<OnSupport>> supports;
  for (const EntityPtr& e : entities) {
    const Line* l = e->as<Line>();
    if (!l || l->z || removed.count(e->handle)) continue;
    const Point2 d = l->b - l->a;
    const double len = geom::length(d);
    // A line this short has no reliable direction, and zero length would divide by zero below.
    if (!(len > kTol)) continue;
    Point2 u = d * (1 / len);
    // Opposite directions must give one angle for lines on the same support to share a key.
    // Vertical lines are turned towards +y, because the sign of a nearly zero x would be
    // arbitrary.
    if (std::fabs(u.x) <= 1e-12) {
      if (u.y < 0) u = -u;
    } else if (u.x < 0) {
      u = -u;
    }
    const double angle = geom::angleOf(u);
    // Angle and signed distance together identify the infinite line: (0, 2)-(5, 2) has direction
    // (1, 0) and offset 2, with an extent from 0 to 5.
    const double offset = geom::cross(u, l->a);
    KeyText k;
    k.number(angle, 1e-9).number(offset);
    OnSupport s{e->handle, *e, geom::dot(l->a, u), geom::dot(l->b, u), l->a, l->b};
    if (s.from > s.to) {
      std::swap(s.from, s.to);
      std::swap(s.fromPoint, s.toPoint);
    }
    supports[propertyKey(*e) + "#" + k.str()].push_back(std::move(s));
  }
  std::vector<Entity> stretched;
  for (auto& [key, lines] : supports) {
    // The sweep relies on ascending starts: once a line begins beyond the current end, no later
    // one can reach it either.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const OnSupport& a, const OnSupport& b) { return a.from < b.from; });
    for (std::size_t i = 0; i < lines.size();) {
      OnSupport& first = lines[i];
      double end = first.to;
      Point2 endPoint = first.toPoint;
      std::size_t j = i + 1;
      for (; j < lines.size() && lines[j].from <= end + kTol; ++j) {
        removed.insert(lines[j].handle);
        // A line lying wholly inside the run is removed without moving the end.
        if (lines[j].to > end) {
          end = lines[j].to;
          endPoint = lines[j].toPoint;
        }
      }
      if (j > i + 1) {
        Line& line = first.record.edit<Line>();
        // The first line keeps its direction.
        const bool forward = geom::dot(line.b - line.a, endPoint - first.fromPoint) >= 0;
        line.a = forward ? first.fromPoint : endPoint;
        line.b = forward ? endPoint : first.fromPoint;
        stretched.push_back(first.record);
      }
      i = j;
    }
  }

  if (removed.empty() && stretched.empty()) {
    ctx.log("No hay objetos duplicados ni líneas solapadas.");
    co_return;
  }
  // No handle is both removed and put: the second pass skips lines already marked, and the first
  // line of a run is never added to the set.
  ctx.doc().transact("borrar duplicados", [&](UcsTransaction& tx) {
    for (const EntityPtr& e : entities)
      if (removed.count(e->handle)) tx.remove(e->handle);
    for (Entity& e : stretched) tx.put(std::move(e));
  });
  const std::size_t r = removed.size(), l = stretched.size();
  const Params counts{{"r", r}, {"l", l}};
  if (l == 0) {
    ctx.log(t(r == 1 ? "{r} objeto duplicado o solapado eliminado."
                     : "{r} objetos duplicados o solapados eliminados.",
              counts));
  } else if (r == 1) {
    ctx.log(t(l == 1 ? "{r} objeto duplicado o solapado eliminado; {l} línea unida."
                     : "{r} objeto duplicado o solapado eliminado; {l} líneas unidas.",
              counts));
  } else {
    ctx.log(t(l == 1 ? "{r} objetos duplicados o solapados eliminados; {l} línea unida."
                     : "{r} objetos duplicados o solapados eliminados; {l} líneas unidas.",
              counts));
  }
}

}  // namespace tessaro::modify
