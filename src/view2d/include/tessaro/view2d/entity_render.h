// Turning entities into display segments: line work dashed by its linetype, annotation
// kinds through their layouts, inserts through block expansion, hatches as pattern dashes,
// scan-line fills or gradient bands.
#pragma once

#include <optional>
#include <vector>

#include "tessaro/geom/layout/polygon_clip.h"
#include "tessaro/view2d/rendered_entity.h"

namespace tessaro::view2d {

inline constexpr int kSolidScanLines = 600;
inline constexpr int kGradientBands = 48;
inline constexpr int kGradientBandLines = 120;

// Nothing when the entity is not visible (layer off or frozen, outside a layer walk).
std::optional<RenderedEntity> renderEntity(const DisplayContext& ctx, const Entity& e);

// The line work of an entity in its display colour and width: text boxes for texts, every
// display polyline dashed by the effective linetype otherwise.
void tessellate(const DisplayContext& ctx, const Entity& e, RenderedEntity& out);

// Scan-line fill of even-odd loops: `lines` horizontal strokes at the centres of equal
// steps over [minY, maxY] (the loops' range when not given), each of world width 1.15 ×
// the step so neighbours overlap.
void scanFill(const std::vector<layout::PointList>& loops, int lines, Rgba rgba,
              RenderedEntity& out, std::optional<std::pair<double, double>> yRange = {});

// The gradient colour mix at band fraction f for a gradient name.
double gradientMix(std::string_view name, double f);

}  // namespace tessaro::view2d
