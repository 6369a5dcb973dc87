/*
 * Helpers shared by readers and writers of GIS formats: attribute lookup and text, and clean-up
 * and nesting of polygon rings. Ring nesting combines a point-in-ring test with areas to find
 * which ring directly encloses another.
 */
#include "tessaro/gis/feature.h"

#include <charconv>
#include <cmath>

namespace tessaro::gis {

// A linear search that returns the first match. The pointer refers into props and is valid only
// while props lives unchanged.
const DataValue* findProp(const ObjectData& props, std::string_view key) {
  for (const auto& [k, v] : props)
    if (k == key) return &v;
  return nullptr;
}

// false and 0 are real values, not empty ones.
bool isEmptyValue(const DataValue* v) {
  if (!v || std::holds_alternative<std::monostate>(*v)) return true;
  if (const auto* s = std::get_if<std::string>(v)) return s->empty();
  return false;
}

std::string valueText(const DataValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, r.ptr);
  }
  return "";
}

// Neighbours must also agree in z to count as repeated, but the closing point of a ring is matched
// by x and y alone. At least one point of a non-empty part survives.
Part withoutRepeats(Part part, bool ring) {
  Part out;
  for (const GisPoint& p : part)
    if (out.empty() || out.back().x != p.x || out.back().y != p.y || out.back().z != p.z)
      out.push_back(p);
  if (ring)
    while (out.size() > 1 && out.back().x == out.front().x && out.back().y == out.front().y)
      out.pop_back();
  return out;
}

double ringArea(const Part& r) {
  double s = 0;
  for (std::size_t i = 0, n = r.size(); i < n; ++i) {
    const GisPoint& a = r[i];
    const GisPoint& b = r[(i + 1) % n];
    // Measuring from the first point keeps the products small when coordinates are large, which
    // preserves precision. The modulo closes the ring, so a repeated end point adds nothing.
    s += (a.x - r[0].x) * (b.y - r[0].y) - (b.x - r[0].x) * (a.y - r[0].y);
  }
  return s / 2;
}

namespace {

bool inside(const Part& ring, double x, double y) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const GisPoint& a = ring[i];
    const GisPoint& b = ring[j];
    // Counts the edges crossed by a ray towards greater x. Horizontal edges fail the first test,
    // which also rules out a division by zero.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

}  // namespace

std::vector<std::size_t> ringOwners(const std::vector<Part>& rings) {
  const std::size_t n = rings.size();
  std::vector<std::size_t> owner(n);
  for (std::size_t i = 0; i < n; ++i) {
    owner[i] = i;
    if (rings[i].empty()) continue;
    // The smallest ring containing this one's first point, and the depth.
    int depth = 0;
    std::optional<std::size_t> parent;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i || rings[j].size() < 3 || !inside(rings[j], rings[i][0].x, rings[i][0].y))
        continue;
      ++depth;
      if (!parent || std::fabs(ringArea(rings[j])) < std::fabs(ringArea(rings[*parent])))
        parent = j;
    }
    // With three nested rings the depths are 0, 1 and 2: the middle one is a hole of the outer,
    // and the innermost is an island that owns itself.
    if (depth % 2 == 1 && parent) owner[i] = *parent;
  }
  return owner;
}

}  // namespace tessaro::gis
