/*
 * Turns typed coordinates into points: absolute or relative, Cartesian, polar with an optional
 * height, or given by two angles. A lone number is a distance from a reference point towards the
 * cursor. Whatever fits no form gives no value, and the two-dimensional version lifts its points
 * to z = 0 and reuses the same parser.
 */
#include "tessaro/engine/coordinates.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tessaro/engine/numbers.h"

namespace tessaro {

namespace {

// Cosine and sine of an angle in degrees, exact at multiples of 90.
Point2 direction(double degrees) {
  const double r = std::fmod(degrees, 360.0);
  const double q = r / 90.0;
  if (q == std::floor(q)) {
    // Brings quarter turns into 0 to 3, negative ones included: -90 gives q = -1, then (-1 + 4) %
    // 4 = 3 and the direction (0, -1). Plain cos and sin would leave tiny residues where a zero
    // belongs.
    switch ((int(q) % 4 + 4) % 4) {
      case 0:
        return {1, 0};
      case 1:
        return {0, 1};
      case 2:
        return {-1, 0};
      default:
        return {0, -1};
    }
  }
  const double rad = degrees * std::numbers::pi / 180.0;
  return {std::cos(rad), std::sin(rad)};
}

// Keeps empty parts, so "1,,2" yields three parts and the callers' counts see each separator.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto at = s.find(sep, start);
    parts.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// All numbers, or nothing when one part is not a number.
std::optional<std::vector<double>> numbers(const std::vector<std::string_view>& parts) {
  std::vector<double> out;
  for (auto p : parts) {
    auto v = parseNumber(p);
    if (!v) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

// The offset a form describes (the point itself for absolute input). Forms without a height
// give z = 0, so relative input keeps the last point's height.
std::optional<Point3> offsetOf(std::string_view s) {
  if (s.find('<') == std::string_view::npos) {
    auto parts = split(s, ',');
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    auto n = numbers(parts);
    if (!n) return std::nullopt;
    return Point3{(*n)[0], (*n)[1], n->size() == 3 ? (*n)[2] : 0.0};
  }
  auto angled = split(s, '<');
  if (angled.size() == 2) {
    auto tail = split(angled[1], ',');
    if (tail.size() > 2) return std::nullopt;
    auto d = parseNumber(angled[0]);
    auto n = numbers(tail);
    if (!d || !n) return std::nullopt;
    const Point2 u = direction((*n)[0]);
    // Distance and angle, with an optional height after a comma: "10<90,5" gives (0, 10, 5).
    return Point3{*d * u.x, *d * u.y, n->size() == 2 ? (*n)[1] : 0.0};
  }
  if (angled.size() == 3) {
    auto n = numbers(angled);
    if (!n) return std::nullopt;
    const double d = (*n)[0];
    const Point2 u = direction((*n)[1]);
    const Point2 up = direction((*n)[2]);
    // The second angle lifts the point out of the XY plane: its cosine scales the flat part and
    // its sine gives z. "10<0<90" gives (0, 0, 10).
    return Point3{d * up.x * u.x, d * up.x * u.y, d * up.y};
  }
  return std::nullopt;
}

}  // namespace

std::optional<Point3> parsePoint3(std::string_view text, std::optional<Point3> last,
                                  std::optional<Point3> base, std::optional<Point3> cursor) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') s += c;
  bool relative = false;
  std::string_view body = s;
  // '#' marks absolute input, which is also the default, so it is merely removed.
  if (body.starts_with('#')) {
    body.remove_prefix(1);
  } else if (body.starts_with('@')) {
    relative = true;
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;

  if (auto d = parseNumber(body)) {
    // The base point takes precedence over the last point. From (0, 0) with the cursor at (3, 4),
    // "10" gives len = 5 and the point (6, 8). The height stays that of the reference, and a
    // cursor right on it gives no direction and so no point.
    auto ref = base ? base : last;
    if (!ref || !cursor) return std::nullopt;
    const double dx = cursor->x - ref->x, dy = cursor->y - ref->y;
    const double len = std::hypot(dx, dy);
    if (len == 0) return std::nullopt;
    return Point3{ref->x + *d * dx / len, ref->y + *d * dy / len, ref->z};
  }

  auto off = offsetOf(body);
  if (!off) return std::nullopt;
  if (!relative) return *off;
  // Without a last point, relative input counts from the origin.
  const Point3 from = last.value_or(Point3{});
  return from + *off;
}

std::optional<Point2> parsePoint(std::string_view text, std::optional<Point2> last,
                                 std::optional<Point2> base, std::optional<Point2> cursor) {
  auto lift = [](std::optional<Point2> p) -> std::optional<Point3> {
    if (!p) return std::nullopt;
    return Point3{p->x, p->y, 0};
  };
  auto p = parsePoint3(text, lift(last), lift(base), lift(cursor));
  if (!p) return std::nullopt;
  // A typed height is accepted but dropped: "1,2,3" gives (1, 2).
  return Point2{p->x, p->y};
}

}  // namespace tessaro
