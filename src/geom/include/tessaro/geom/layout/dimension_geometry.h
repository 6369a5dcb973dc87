// What a DIMENSION is drawn with: dimension lines and arcs, extension lines, arrowheads and
// its text, for every kind; and the formatting of measured values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/core/tables.h"
#include "tessaro/geom/layout/arrowhead.h"
#include "tessaro/geom/primitive.h"

namespace tessaro::layout {

struct DimensionGeometry {
  Point2 d1, d2;  // the two ends of the dimension line or arc
  std::vector<geom::SegPrim> dimLines;
  std::vector<geom::ArcPrim> arcs;
  std::vector<geom::SegPrim> extLines;
  std::vector<Arrowhead> arrows;
  std::optional<Entity> text;  // TEXT "{handle}:t"; none when hidden
  double value = 0;            // the measurement (radians for angular)
};

// `e` must be a DIMENSION.
DimensionGeometry dimensionGeometry(const Entity& e);

// A linear value: rounded to dimdec decimals, zeros suppressed by dimzin, dimdsep as the
// separator, then dimpost ("<>" stands for the number, otherwise appended).
std::string formatLinearValue(double value, const DimStyle& style);
// An angle in radians, written in degrees with dimadec decimals and "°".
std::string formatAngularValue(double radians, const DimStyle& style);
// The measured value as the dimension shows it by default ("R…" for radius and jogged,
// "%%c…" for diameter).
std::string defaultDimensionText(const Dimension& dim, double value);
// The shown text for an override: empty = the default text, a single space = hidden (none),
// otherwise every "<>" replaced by the default text. Both are MTEXT content (a style's
// dimpost may hold codes too); the result is what the dimension's TEXT holds, its codes
// decoded as by mtextAsTextLine.
std::optional<std::string> shownDimensionText(const std::string& override,
                                              const std::string& defaultText);

// The arrowhead kind of a style ("closed", "oblique", "dot", "none").
inline const std::string& arrowKind(const DimStyle& style) {
  return style.dimblk;
}

// The style of a dimension or leader (the built-in ISO-25 values when absent).
const DimStyle& styleOf(const DimStylePtr& style);
// dimscale, with a non-positive value read as 1.
double styleScale(const DimStyle& style);

}  // namespace tessaro::layout
