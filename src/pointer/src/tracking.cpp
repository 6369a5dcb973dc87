/*
 * Aligns the cursor with points acquired earlier, along the four axis directions. trackAlignment
 * collects the rays that pass close to the cursor, prefers the crossing of two rays from different
 * points, and otherwise projects the cursor onto the best single ray. toggleTracked maintains the
 * bounded list of acquired points.
 */
#include "tessaro/pointer/tracking.h"

#include <algorithm>
#include <cmath>

#include "tessaro/base/i18n.h"
#include "tessaro/engine/numbers.h"
#include "tessaro/geom/vec.h"

namespace tessaro::pointer {

TESSARO_TRANSLATIONS(pointerTracking, {
                                          {"Intersección de rastreo", "Tracking intersection"},
                                          {"Rastreo: {t} < {a}°", "Tracking: {t} < {a}°"},
                                      });

namespace {

struct Candidate {
  Point2 from;
  Point2 dir;
  int angleDeg = 0;
  // t is the distance along the ray and delta the distance off it: from (0,0) with the cursor at
  // (10,0.5), the 0° ray has t 10 and delta 0.5.
  double t = 0, delta = 0;
  std::size_t source = 0;  // index of the acquired point; acquired.size() = the base
  bool isBase = false;
};

}  // namespace

std::optional<TrackResult> trackAlignment(const std::vector<Point2>& acquired,
                                          std::optional<Point2> base, Point2 cursor,
                                          double tolerance) {
  std::vector<Candidate> cands;
  auto addFrom = [&](Point2 from, std::size_t source, bool isBase) {
    for (int q = 0; q < 4; ++q) {
      const Point2 d = q == 0   ? Point2{1, 0}
                       : q == 1 ? Point2{0, 1}
                       : q == 2 ? Point2{-1, 0}
                                : Point2{0, -1};
      const Point2 v = cursor - from;
      const double t = geom::dot(v, d);
      const double delta = std::fabs(geom::cross(d, v));
      // Requiring t above the tolerance drops rays pointing away from the cursor, and all four
      // when the cursor is practically on the point.
      if (t > tolerance && delta <= tolerance)
        cands.push_back({from, d, q * 90, t, delta, source, isBase});
    }
  };
  for (std::size_t i = 0; i < acquired.size(); ++i) addFrom(acquired[i], i, false);
  // Tested before the base is added, because the base alone gives no tracking; its rays serve only
  // to cross those of an acquired point.
  if (cands.empty()) return std::nullopt;
  if (base) addFrom(*base, acquired.size(), true);
  // The best aligned rays are tried first, and equal ones keep the order in which they were added.
  std::stable_sort(cands.begin(), cands.end(),
                   [](const Candidate& a, const Candidate& b) { return a.delta < b.delta; });
  for (std::size_t i = 0; i < cands.size(); ++i)
    for (std::size_t j = i + 1; j < cands.size(); ++j) {
      const auto& a = cands[i];
      const auto& b = cands[j];
      if (a.source == b.source) continue;
      const double den = geom::cross(a.dir, b.dir);
      if (std::fabs(den) < 1e-12) continue;
      // Distance along a to its crossing with b. With a from (0,0) towards (1,0) and b from (10,5)
      // towards (0,-1), den is -1, the numerator -10 and s 10, so they meet at (10,0).
      const double s = geom::cross(b.from - a.from, b.dir) / den;
      const Point2 x = a.from + a.dir * s;
      if (geom::distance(x, cursor) > 2 * tolerance) continue;
      return TrackResult{x, {{a.from, x}, {b.from, x}}, t("Intersección de rastreo")};
    }
  for (const auto& c : cands) {
    if (c.isBase) continue;
    const Point2 p = c.from + c.dir * c.t;
    return TrackResult{
        p, {{c.from, p}}, t("Rastreo: {t} < {a}°", {{"t", formatNumber(c.t)}, {"a", c.angleDeg}})};
  }
  return std::nullopt;
}

void toggleTracked(std::vector<Point2>& tracked, Point2 p) {
  // The match is by equality, without a tolerance, so the caller must pass the same point again to
  // remove it.
  auto it = std::find(tracked.begin(), tracked.end(), p);
  if (it != tracked.end()) {
    tracked.erase(it);
    return;
  }
  tracked.push_back(p);
  // The oldest point makes room for the new one.
  if (tracked.size() > kMaxTrackedPoints) tracked.erase(tracked.begin());
}

}  // namespace tessaro::pointer
