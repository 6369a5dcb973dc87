/*
 * Brings dimensions, leaders, multileaders, tables and tolerances into one display form of lines,
 * arrow shapes and text entities. Each case asks the geometry builder for its kind and moves the
 * result over, turning segments into two-point polylines and arrowheads into outlines. Other kinds
 * return an empty display.
 */
#include "tessaro/geom/layout/annotation.h"

#include <cmath>

#include "tessaro/geom/layout/annotation_display.h"
#include "tessaro/geom/layout/dimension_geometry.h"
#include "tessaro/geom/layout/tolerance_frame.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {
namespace {

void addSegs(std::vector<geom::Polyline>& out, const std::vector<geom::SegPrim>& segs) {
  for (const geom::SegPrim& s : segs) out.push_back({s.a, s.b});
}

}  // namespace

std::optional<Arrowhead> leaderArrow(const Leader& l) {
  if (!l.arrow || l.vertices.size() < 2) return std::nullopt;
  const DimStyle& style = styleOf(l.style);
  if (style.dimblk == "none") return std::nullopt;
  const double size = style.dimasz * styleScale(style);
  // Written as a negation so that a NaN size is rejected along with zero and negative ones.
  if (!(size > 0)) return std::nullopt;
  // The direction comes from the first vertex that differs from the tip, since a repeated vertex
  // would give a zero vector. With (0,0), (0,0), (3,4) it is (0.6, 0.8).
  for (std::size_t i = 1; i < l.vertices.size(); ++i) {
    const Point2 d = l.vertices[i] - l.vertices[0];
    if (std::fabs(d.x) > 1e-12 || std::fabs(d.y) > 1e-12)
      return Arrowhead{l.vertices[0], geom::unit(d), size};
  }
  return std::nullopt;
}

AnnotationDisplay annotationDisplay(const Entity& e) {
  AnnotationDisplay out;
  switch (e.type()) {
    case EntityType::Dimension: {
      const Dimension& dim = e.get<Dimension>();
      DimensionGeometry g = dimensionGeometry(e);
      addSegs(out.lines, g.dimLines);
      // The display holds polylines only, so the arcs of a dimension are flattened here.
      for (const geom::ArcPrim& arc : g.arcs) out.lines.push_back(geom::flattenArc(arc));
      addSegs(out.extLines, g.extLines);
      // A kind that arrowShape does not draw still adds an entry, one without points.
      for (const Arrowhead& a : g.arrows)
        out.arrows.push_back(arrowShape(styleOf(dim.style).dimblk, a));
      if (g.text) out.texts.push_back(std::move(*g.text));
      break;
    }
    case EntityType::Leader: {
      const Leader& l = e.get<Leader>();
      // The vertices stay one unbroken polyline, unlike the separate segments of the other kinds.
      if (l.vertices.size() >= 2) out.lines.push_back(l.vertices);
      if (const auto a = leaderArrow(l))
        out.arrows.push_back(arrowShape(styleOf(l.style).dimblk, *a));
      break;
    }
    case EntityType::MLeader: {
      MLeaderDisplay d = mleaderDisplay(e);
      addSegs(out.lines, d.lines);
      for (const Arrowhead& a : d.arrows)
        out.arrows.push_back(arrowShape(e.get<MLeader>().arrow, a));
      if (d.text) out.texts.push_back(std::move(*d.text));
      break;
    }
    case EntityType::Table: {
      TableDisplay d = tableDisplay(e);
      addSegs(out.lines, d.lines);
      out.texts = std::move(d.texts);
      break;
    }
    case EntityType::Tolerance: {
      ToleranceDisplay d = toleranceDisplay(e);
      addSegs(out.lines, d.lines);
      out.texts = std::move(d.texts);
      break;
    }
    // The remaining kinds are listed instead of using a default, so a compiler that checks
    // switches over enums can point out a newly added kind.
    case EntityType::Line:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Point:
    case EntityType::XLine:
    case EntityType::Ellipse:
    case EntityType::Insert:
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
    case EntityType::Hatch:
    case EntityType::Spline:
    case EntityType::Image:
    case EntityType::Viewport:
    case EntityType::Polyline3D:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
    case EntityType::Raw:
    case EntityType::Attrib:
      break;
  }
  return out;
}

}  // namespace tessaro::layout
