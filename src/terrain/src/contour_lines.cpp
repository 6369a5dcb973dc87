/*
 * Cuts a triangulated surface at a list of levels and joins the cuts into open or closed lines.
 * For each level, addSegment stores the two ends of the cut through a triangle, each keyed by the
 * mesh edge it lies on, and chain links ends with equal keys. Linking by edge rather than by
 * coordinates avoids any distance tolerance. The levels must be in ascending order, as
 * contourLevels produces them. isMasterLevel and labelPlace work apart from the tracing, on a
 * level and on a list of points.
 */
#include "tessaro/terrain/contour_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "parallel.h"

namespace tessaro::terrain {

namespace {

// Marks a segment end whose edge has no partner, which is where an open line starts or stops.
constexpr std::uint32_t kNone = UINT32_MAX;

// Removes the binary residue of a multiplied level: 3 * 0.1 gives 0.30000000000000004 and becomes
// 0.3.
double round10(double v) {
  return std::round(v * 1e10) / 1e10;
}

// The crossings of one level: two ends per segment, each an edge (key) and a point.
struct LevelSegments {
  // Ends 2k and 2k + 1 belong to segment k, so the chaining finds a segment with e / 2 and its
  // opposite end with e ^ 1.
  std::vector<std::uint64_t> keys;  // 2 per segment
  std::vector<Point2> points;       // 2 per segment
};

Point2 crossing(const Surface& s, std::uint32_t i, std::uint32_t j, double level) {
  if (i > j) std::swap(i, j);  // the same bits from both triangles of the edge
  const Point3& a = s.points[i];
  const Point3& b = s.points[j];
  // The caller passes only edges with one end below the level and the other not, so the divisor is
  // not zero. From height 10 to 14, level 11 gives t = 0.25.
  const double t = (level - a.z) / (b.z - a.z);
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

std::uint64_t edgeKey(std::uint32_t i, std::uint32_t j) {
  if (i > j) std::swap(i, j);
  return (static_cast<std::uint64_t>(i) << 32) | j;
}

void addSegment(const Surface& s, const Triangle& t, double level, LevelSegments& out) {
  int edges = 0;
  for (int e = 0; e < 3 && edges < 2; ++e) {
    const std::uint32_t i = t[e], j = t[(e + 1) % 3];
    // A vertex exactly on the level counts as above. Each triangle is thus cut on two edges or
    // none, and one lying flat at the level gives nothing.
    const bool ai = s.points[i].z >= level, aj = s.points[j].z >= level;
    if (ai == aj) continue;
    out.keys.push_back(edgeKey(i, j));
    out.points.push_back(crossing(s, i, j, level));
    ++edges;
  }
  if (edges == 1) {  // cannot happen for a real triangle; keeps the pairs aligned
    out.keys.pop_back();
    out.points.pop_back();
  }
}

// Skips a point equal to the previous one, as happens when a contour passes through a vertex and
// several edges cross at the same place.
void pushPoint(std::vector<Point2>& pts, Point2 p) {
  if (pts.empty() || !(pts.back() == p)) pts.push_back(p);
}

std::vector<ContourLine> chain(const LevelSegments& seg, double level) {
  const std::size_t ends = seg.keys.size();
  std::vector<std::pair<std::uint64_t, std::uint32_t>> byKey(ends);
  for (std::uint32_t e = 0; e < ends; ++e) byKey[e] = {seg.keys[e], e};
  std::sort(byKey.begin(), byKey.end());
  // The end of the other segment through the same edge.
  std::vector<std::uint32_t> other(ends, kNone);
  for (std::size_t k = 0; k + 1 < ends;) {
    if (byKey[k].first == byKey[k + 1].first) {
      other[byKey[k].second] = byKey[k + 1].second;
      other[byKey[k + 1].second] = byKey[k].second;
      // If more than two ends share an edge, the first two are paired and the rest stay unpaired.
      std::size_t m = k + 2;
      while (m < ends && byKey[m].first == byKey[k].first) ++m;
      k = m;
    } else {
      ++k;
    }
  }
  std::vector<char> used(ends / 2, 0);
  std::vector<ContourLine> lines;
  // From the end `e` through its segment and on, until an edge used once or the start.
  auto walk = [&](std::uint32_t e, ContourLine& line) {
    pushPoint(line.points, seg.points[e]);
    for (;;) {
      used[e / 2] = 1;
      const std::uint32_t out = e ^ 1u;
      pushPoint(line.points, seg.points[out]);
      const std::uint32_t next = other[out];
      if (next == kNone || used[next / 2]) return;
      e = next;
    }
  };
  // Open lines go first, from their unpaired ends. Starting in the middle of one would split it.
  // Whatever is still unused afterwards forms loops.
  for (std::uint32_t e = 0; e < ends; ++e) {
    if (other[e] != kNone || used[e / 2]) continue;
    ContourLine line{level, {}, false};
    walk(e, line);
    if (line.points.size() >= 2) lines.push_back(std::move(line));
  }
  for (std::uint32_t e = 0; e < ends; e += 2) {
    if (used[e / 2]) continue;
    ContourLine line{level, {}, true};
    walk(e, line);
    // The closed flag already implies the return to the start, so the repeated point is dropped.
    if (line.points.size() > 1 && line.points.front() == line.points.back()) line.points.pop_back();
    if (line.points.size() >= 2) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::vector<double> contourLevels(double zmin, double zmax, double interval) {
  std::vector<double> levels;
  if (!(interval > 0)) return levels;
  // Starts at the first multiple not below zmin and multiplies a counter, so rounding errors do
  // not add up. From 101.3 to 104 with interval 1 the levels are 102, 103 and 104.
  for (double k = std::ceil(zmin / interval - 1e-9);; k += 1) {
    const double level = k * interval;
    if (level > zmax + 1e-9) break;
    levels.push_back(round10(level));
  }
  return levels;
}

std::vector<ContourLine> traceContours(const Surface& s, const std::vector<double>& levels,
                                       unsigned threads) {
  if (levels.empty() || s.triangles.empty()) return {};
  const std::size_t nt = s.triangles.size();
  std::vector<double> lo(nt), hi(nt);
  parallelFor((nt + 65535) / 65536, threads, [&](std::size_t block) {
    const std::size_t end = std::min(nt, (block + 1) * 65536);
    for (std::size_t t = block * 65536; t < end; ++t) {
      const Triangle& tr = s.triangles[t];
      const double a = s.points[tr[0]].z, b = s.points[tr[1]].z, c = s.points[tr[2]].z;
      lo[t] = std::min({a, b, c});
      hi[t] = std::max({a, b, c});
    }
  });
  // Levels in groups, each group traced by one thread over all triangles.
  const std::size_t groupSize =
      std::max<std::size_t>(1, levels.size() / (8 * workerCount(threads)));
  // Rounded up so the last group takes the remainder: 100 levels in groups of 3 make 34 groups,
  // the last with one level.
  const std::size_t groups = (levels.size() + groupSize - 1) / groupSize;
  std::vector<std::vector<std::vector<ContourLine>>> found(groups);
  parallelFor(groups, threads, [&](std::size_t g) {
    const std::size_t first = g * groupSize, last = std::min(levels.size(), first + groupSize);
    const double gmin = levels[first], gmax = levels[last - 1];
    std::vector<LevelSegments> segs(last - first);
    for (std::size_t t = 0; t < nt; ++t) {
      if (hi[t] < gmin || lo[t] >= gmax) continue;
      // Levels L with lo < L <= hi.
      auto from = std::upper_bound(levels.begin() + first, levels.begin() + last, lo[t]);
      for (auto it = from; it != levels.begin() + last && *it <= hi[t]; ++it)
        addSegment(s, s.triangles[t], *it, segs[it - levels.begin() - first]);
    }
    // Each group writes only its own slot, so no lock is needed and the output follows the order
    // of the levels whatever the threads do.
    found[g].resize(last - first);
    for (std::size_t k = 0; k < segs.size(); ++k) found[g][k] = chain(segs[k], levels[first + k]);
  });
  std::vector<ContourLine> out;
  for (auto& group : found)
    for (auto& level : group)
      for (auto& line : level) out.push_back(std::move(line));
  return out;
}

bool isMasterLevel(double level, double interval, int every) {
  if (every <= 0 || !(interval > 0)) return false;
  // With interval 1 and every 5, level 25 gives 5 and is a master; level 12 gives 2.4 and is not.
  const double q = level / interval / every;
  return std::fabs(q - std::round(q)) <= 1e-6;
}

LabelPlace labelPlace(const std::vector<Point2>& pts) {
  if (pts.empty()) return {};
  if (pts.size() == 1) return {pts[0], 0};
  double total = 0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    total += std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
  double run = 0;
  std::size_t seg = pts.size() - 2;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    run += std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y);
    if (run >= total / 2) {
      seg = i;
      break;
    }
  }
  const Point2 a = pts[seg], b = pts[seg + 1];
  double angle = std::atan2(b.y - a.y, b.x - a.x);
  if (angle < 0) angle += 2 * std::numbers::pi;
  // Upside down between a quarter and three quarters of a turn.
  if (angle > std::numbers::pi / 2 + 1e-12 && angle <= 3 * std::numbers::pi / 2 + 1e-12)
    angle -= std::numbers::pi;
  // The half turn can leave a negative angle: 120° becomes -60° and is returned as 300°.
  if (angle < 0) angle += 2 * std::numbers::pi;
  return {{(a.x + b.x) / 2, (a.y + b.y) / 2}, angle};
}

}  // namespace tessaro::terrain
