/*
 * Supplies the built-in linetypes, cuts polylines into dashes and reads linetype definitions from
 * text. All three share one pattern form: a positive element is a drawn length, a negative one a
 * gap and zero a dot. linetypeDashes turns such a pattern into segments, whether it came from the
 * built-in list or from parseLinFile. Reserved names are compared without regard to case.
 */
#include "tessaro/core/linetype.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "tessaro/base/i18n.h"
#include "text_util.h"

namespace tessaro {

TESSARO_TRANSLATIONS(coreLinetypes, {
                                        {"Continua", "Continuous"},
                                        {"Trazos __ __ __", "Dashed __ __ __"},
                                        {"Oculta _ _ _ _", "Hidden _ _ _ _"},
                                        {"Centro ____ _ ____", "Center ____ _ ____"},
                                        {"Trazo y punto __ . __", "Dash dot __ . __"},
                                        {"Puntos . . . .", "Dot . . . ."},
                                        {"Fantasma ____ _ _ ____", "Phantom ____ _ _ ____"},
                                        {"PorCapa", "ByLayer"},
                                        {"PorBloque", "ByBlock"},
                                    });

namespace {

LinetypePtr make(std::string name, std::string description, std::vector<double> pattern) {
  return std::make_shared<const Linetype>(
      Linetype{std::move(name), std::move(description), std::move(pattern)});
}

}  // namespace

// The list is built on the first call and then kept. Continuous must stay first, because
// continuousLinetype returns the front entry. The descriptions are Spanish keys of the translation
// table above.
const std::vector<LinetypePtr>& builtinLinetypes() {
  static const std::vector<LinetypePtr> all = {
      make("Continuous", "Continua", {}),
      make("DASHED", "Trazos __ __ __", {12, -6}),
      make("HIDDEN", "Oculta _ _ _ _", {6, -3}),
      make("CENTER", "Centro ____ _ ____", {32, -6, 6, -6}),
      make("DASHDOT", "Trazo y punto __ . __", {12, -6, 0, -6}),
      make("DOT", "Puntos . . . .", {0, -6}),
      make("PHANTOM", "Fantasma ____ _ _ ____", {32, -6, 6, -6, 6, -6}),
  };
  return all;
}

const LinetypePtr& continuousLinetype() {
  return builtinLinetypes().front();
}

bool isReservedLinetypeName(std::string_view name) {
  const std::string n = text_util::asciiLower(name);
  return n == "bylayer" || n == "byblock" || n == "continuous";
}

std::string linetypeDisplayName(std::string_view name) {
  const std::string n = text_util::asciiLower(name);
  if (n == "bylayer") return t("PorCapa");
  if (n == "byblock") return t("PorBloque");
  if (n == "continuous") return t("Continua");
  return std::string(name);
}

// Walks the polyline and the pattern together and returns the drawn pieces. A line of length 30
// with {12, -6} at scale 1 gives 0 to 12 and 18 to 30. A dash that crosses a vertex comes out as
// one segment on each side, and a dot as a segment of no length.
std::vector<Segment2> linetypeDashes(const std::vector<Point2>& points,
                                     const std::vector<double>& pattern, double scale) {
  std::vector<Segment2> out;
  // The fallback draws each stretch between neighbouring points in full; fewer than two points
  // give an empty result.
  auto solid = [&] {
    out.clear();
    for (std::size_t i = 1; i < points.size(); ++i) out.emplace_back(points[i - 1], points[i]);
    return out;
  };
  double cycle = 0;
  for (double e : pattern) cycle += std::fabs(e);
  cycle *= scale;
  // Written as a negation so that a NaN cycle is caught too; the cycle is a divisor further down.
  if (pattern.empty() || !(cycle > 0) || !std::isfinite(cycle)) return solid();

  double total = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  // Above 20000 repeats the line is drawn solid, which keeps the number of segments within bounds.
  if (total / cycle > 20000) return solid();

  const std::size_t n = pattern.size();
  // Bounds the walk even for degenerate patterns (elements below the 1e-12 step).
  const double maxSteps = (total / cycle + 2) * static_cast<double>(n + 1) * 2 + 16;
  double steps = 0;
  // index and remaining live outside the loop, so the pattern runs on across vertices instead of
  // starting again on each segment.
  std::size_t index = 0;
  double remaining = std::fabs(pattern[0]) * scale;
  for (std::size_t s = 1; s < points.size(); ++s) {
    const Point2 a = points[s - 1], b = points[s];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // A repeated point has no direction and would mean a division by zero.
    if (len <= 0) continue;
    const Point2 dir{(b.x - a.x) / len, (b.y - a.y) / len};
    auto at = [&](double u) { return Point2{a.x + dir.x * u, a.y + dir.y * u}; };
    double u = 0;
    while (u < len) {
      // This leaves just the inner loop, but the count stays above the limit, so the following
      // segments stop at their first step.
      if (++steps > maxSteps) break;
      const double element = pattern[index];
      // A dot uses up no length, so the walk passes to the next element itself. {0, -6} on a line
      // of 15 puts dots at 0, 6 and 12.
      if (element == 0) {
        const Point2 p = at(u);
        out.emplace_back(p, p);
        index = (index + 1) % n;
        remaining = std::fabs(pattern[index]) * scale;
        continue;
      }
      // The step ends with the element or with the segment, whichever comes first; what is left of
      // the element carries into the next segment.
      const double d = std::min(remaining, len - u);
      if (element > 0) out.emplace_back(at(u), at(u + d));
      u += d;
      remaining -= d;
      // A leftover this small is rounding noise and would otherwise produce a sliver of a dash.
      if (remaining <= 1e-12) {
        index = (index + 1) % n;
        remaining = std::fabs(pattern[index]) * scale;
      }
    }
  }
  return out;
}

// Reads pairs of lines: "*NAME,description" followed by "A,12,-6", which yields the pattern {12,
// -6}. The header waits in pending until its pattern line arrives, and a newer header replaces one
// still waiting.
LinFileResult parseLinFile(std::string_view text) {
  LinFileResult result;
  struct Pending {
    std::string name;
    std::string description;
  };
  std::optional<Pending> pending;
  std::size_t pos = 0;
  // After the last line pos is set one past the size, which ends the loop. A CR LF pair just
  // produces an extra empty line.
  while (pos <= text.size()) {
    std::size_t eol = text.find_first_of("\r\n", pos);
    std::string_view line =
        text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
    // A semicolon starts a comment anywhere in the line, even within a description.
    if (auto semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
    line = text_util::trim(line);
    if (line.empty()) continue;
    if (line.front() == '*') {
      std::string_view rest = line.substr(1);
      const std::size_t comma = rest.find(',');
      Pending p;
      // With no comma, the count is npos and the whole rest becomes the name.
      p.name = std::string(text_util::trim(rest.substr(0, comma)));
      if (comma != std::string_view::npos)
        p.description = std::string(text_util::trim(rest.substr(comma + 1)));
      pending = std::move(p);
      continue;
    }
    // "A," in any case, blanks allowed before the comma.
    if ((line.front() == 'A' || line.front() == 'a')) {
      std::string_view rest = text_util::trim(line.substr(1));
      if (rest.empty() || rest.front() != ',') continue;
      if (!pending) continue;  // a pattern line without a header
      // Brackets hold embedded shapes or text, which a plain list of lengths cannot express, so
      // the name is reported in skipped.
      if (line.find('[') != std::string_view::npos) {
        result.skipped.push_back(pending->name);
        pending.reset();
        continue;
      }
      std::vector<double> pattern;
      std::string_view nums = rest.substr(1);
      std::size_t p = 0;
      while (p <= nums.size()) {
        std::size_t c = nums.find(',', p);
        std::string item(text_util::trim(
            nums.substr(p, c == std::string_view::npos ? std::string_view::npos : c - p)));
        p = c == std::string_view::npos ? nums.size() + 1 : c + 1;
        if (item.empty()) continue;
        double v = 0;
        const char* first = item.data();
        // std::from_chars does not accept a leading plus sign.
        if (*first == '+') ++first;
        auto [ptr, ec] = std::from_chars(first, item.data() + item.size(), v);
        // The whole item must be a finite number; "12x" is left out and the remaining items still
        // count.
        if (ec != std::errc() || ptr != item.data() + item.size() || !std::isfinite(v)) continue;
        pattern.push_back(v);
      }
      result.linetypes.push_back({pending->name, pending->description, std::move(pattern)});
      pending.reset();
    }
  }
  return result;
}

}  // namespace tessaro
