/*
 * Turns lines, arcs and open polylines into lists of vertices with bulges and links lists whose
 * ends touch into one chain. A vertex's bulge describes the segment that leaves it, so whatever
 * reverses, joins or closes a list must also move bulges to the right vertex. chainVertices
 * supplies the lists, joinChain grows the source at either end and reverses candidates where
 * needed, and isStraightChain tells whether the result could be a plain line. Nothing here changes
 * the drawing.
 */
#include "modify/join_chain.h"

#include <cmath>

#include "tessaro/engine/command_context.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/geom/vec.h"

namespace tessaro::modify {

namespace {

Point2 at(const BulgePoint& v) {
  return {v.x, v.y};
}

// The tolerance applies to each axis separately, so points 1e-6 apart in both x and y still meet.
bool meet(const BulgePoint& a, const BulgePoint& b) {
  return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6;
}

}  // namespace

bool isChainKind(const Entity& e) {
  return e.is<Line>() || e.is<Arc>() || e.is<LwPolyline>();
}

std::function<std::optional<std::string>(const Handle&)> chainKindCheck(CommandContext& ctx,
                                                                        std::string refusal) {
  // The returned check keeps a reference to the context, so it must not outlive it; the refusal
  // text is moved in and owned.
  return [&ctx, refusal = std::move(refusal)](const Handle& h) -> std::optional<std::string> {
    const EntityPtr e = ctx.doc().entity(h);
    if (!e || !isChainKind(*e)) return refusal;
    return std::nullopt;
  };
}

std::optional<std::vector<BulgePoint>> chainVertices(const Entity& e) {
  if (const auto* l = e.as<Line>())
    return std::vector<BulgePoint>{{l->a.x, l->a.y, 0}, {l->b.x, l->b.y, 0}};
  if (const auto* a = e.as<Arc>()) {
    double sweep = a->end - a->start;
    // Arcs run counterclockwise and may pass angle zero. From 3π/2 to π/2 the difference is −π,
    // which becomes π, a half circle with bulge tan(π/4) = 1.
    if (sweep <= 0) sweep += geom::kTwoPi;
    const Point2 s = geom::polar(a->c, a->start, a->r), f = geom::polar(a->c, a->end, a->r);
    return std::vector<BulgePoint>{{s.x, s.y, std::tan(sweep / 4)}, {f.x, f.y, 0}};
  }
  if (const auto* pl = e.as<LwPolyline>(); pl && !pl->closed && !pl->vertices.empty()) {
    std::vector<BulgePoint> v = pl->vertices;
    v.back().bulge = 0;
    return v;
  }
  return std::nullopt;
}

std::vector<BulgePoint> reversedChain(const std::vector<BulgePoint>& v) {
  // With bulges b0, b1, 0 the reversed list carries −b1, −b0, 0. A straight segment may get −0.0,
  // which still compares equal to 0.
  std::vector<BulgePoint> out(v.rbegin(), v.rend());
  // Segment i of the reversed list is segment n − 2 − i of the original.
  for (std::size_t i = 0; i + 1 < out.size(); ++i) out[i].bulge = -v[v.size() - 2 - i].bulge;
  if (!out.empty()) out.back().bulge = 0;
  return out;
}

std::vector<BulgePoint> reversedPolyline(const std::vector<BulgePoint>& v, bool closed) {
  if (!closed || v.size() < 2) {
    // An open polyline's last bulge means nothing.
    return reversedChain(v);
  }
  // Closed: vertices v0, v(n−1), …, v1; the segment from new vertex k to k + 1 is the old
  // segment from v(n−k−1) to v(n−k) run backwards.
  const std::size_t n = v.size();
  std::vector<BulgePoint> out(n);
  // For three vertices the order becomes v0, v2, v1 with bulges −b2, −b1, −b0, so the closing
  // segment is carried over too.
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t from = (n - k) % n;
    out[k] = v[from];
    const std::size_t segment = (from + n - 1) % n;  // the old segment ending at `from`
    out[k].bulge = -v[segment].bulge;
  }
  return out;
}

JoinedChain joinChain(std::vector<BulgePoint> source,
                      const std::vector<std::pair<Handle, std::vector<BulgePoint>>>& candidates) {
  JoinedChain chain;
  chain.vertices = std::move(source);
  std::vector<bool> used(candidates.size(), false);
  auto& v = chain.vertices;
  // One pass is not enough, as a candidate may touch only what a later one adds. From (0,0)-(1,0),
  // with (2,0)-(3,0) listed before (1,0)-(2,0), the first pass takes the second candidate and the
  // next pass takes the first.
  for (bool joinedAny = true; joinedAny && !v.empty();) {
    joinedAny = false;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (used[i]) continue;
      const auto& c = candidates[i].second;
      // A single vertex adds no segment, yet it would count as joined and its object would then be
      // removed.
      if (c.size() < 2) continue;
      if (meet(v.back(), c.front())) {
        // The shared vertex is kept once, as the chain's own, so it must take over the bulge of
        // the segment that now leaves it. When prepending, the candidate's copy is dropped instead
        // and the chain's front keeps its bulge.
        v.back().bulge = c.front().bulge;
        v.insert(v.end(), c.begin() + 1, c.end());
      } else if (meet(v.back(), c.back())) {
        const auto r = reversedChain(c);
        v.back().bulge = r.front().bulge;
        v.insert(v.end(), r.begin() + 1, r.end());
      } else if (meet(v.front(), c.back())) {
        std::vector<BulgePoint> joined(c.begin(), c.end() - 1);
        joined.insert(joined.end(), v.begin(), v.end());
        v = std::move(joined);
      } else if (meet(v.front(), c.front())) {
        const auto r = reversedChain(c);
        std::vector<BulgePoint> joined(r.begin(), r.end() - 1);
        joined.insert(joined.end(), v.begin(), v.end());
        v = std::move(joined);
      } else {
        continue;
      }
      used[i] = true;
      joinedAny = true;
      chain.joined.push_back(candidates[i].first);
    }
  }
  if (v.size() > 2 && meet(v.front(), v.back())) {
    // The segment into the dropped vertex becomes the closing one, and its bulge already sits on
    // the new last vertex.
    v.pop_back();
    chain.closed = true;
  }
  return chain;
}

bool isStraightChain(const JoinedChain& chain) {
  const auto& v = chain.vertices;
  if (chain.closed || v.size() < 2) return false;
  for (std::size_t i = 0; i + 1 < v.size(); ++i)
    if (v[i].bulge != 0) return false;
  const Point2 a = at(v.front()), b = at(v.back());
  const double span = geom::distance(a, b);
  // The tolerance grows with length: 1e-6 for a span of 0.5, but 1e-3 for a span of 1000.
  const double tol = 1e-6 * std::max(1.0, span);
  // Must come before the division by span.
  if (span == 0) return false;
  const Point2 dir = (b - a) * (1 / span);
  for (const BulgePoint& p : v)
    if (std::fabs(geom::cross(dir, at(p) - a)) > tol) return false;
  return true;
}

}  // namespace tessaro::modify
