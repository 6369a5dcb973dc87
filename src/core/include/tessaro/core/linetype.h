// Linetypes: dash patterns, the built-in set, the dash generator and the .lin file parser.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaro/core/handle.h"
#include "tessaro/core/types.h"

namespace tessaro {

// Table record. Pattern: positive = dash length, negative = gap length, 0 = dot.
struct Linetype {
  std::string name;
  std::string description;
  std::vector<double> pattern;
  std::optional<Handle> handle{};  // the record's handle in the file it was read from
  bool operator==(const Linetype&) const = default;
};
using LinetypePtr = std::shared_ptr<const Linetype>;

// Continuous, DASHED, HIDDEN, CENTER, DASHDOT, DOT, PHANTOM, in this order.
const std::vector<LinetypePtr>& builtinLinetypes();
const LinetypePtr& continuousLinetype();

// "ByLayer", "ByBlock" and "Continuous" (any case).
bool isReservedLinetypeName(std::string_view name);
// "PorCapa", "PorBloque", "Continua" for the reserved names; other names as they are.
std::string linetypeDisplayName(std::string_view name);

using Segment2 = std::pair<Point2, Point2>;

// Cuts a display polyline into the dashes of `pattern` at `scale` (drawing × entity scale).
// Dots come out as zero-length segments. The pattern starts at the first point and its
// phase carries across vertices. Returns the polyline's own segments when the pattern is
// empty, has no length, or would give more than 20,000 cycles.
std::vector<Segment2> linetypeDashes(const std::vector<Point2>& points,
                                     const std::vector<double>& pattern, double scale);

struct LinFileResult {
  std::vector<Linetype> linetypes;
  std::vector<std::string> skipped;  // complex definitions (text or shapes) not loaded
};

// Parses the text of a .lin file.
LinFileResult parseLinFile(std::string_view text);

}  // namespace tessaro
