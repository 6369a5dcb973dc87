/*
 * Turns one entity into coloured line segments plus a list of texts. renderEntity drops invisible
 * entities and chooses a path by type: inserts are expanded and their parts come back through
 * renderEntity, annotations are split into lines, arrows and texts, and plain geometry goes
 * through tessellate, which applies linetypes. Areas have no primitive of their own, so scanFill
 * covers them with rows of thick segments. The paths append to a RenderedEntity passed along by
 * reference.
 */
#include "tessaro/view2d/entity_render.h"

#include <algorithm>
#include <cmath>

#include "tessaro/core/linetype.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/curves.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/layout/annotation.h"
#include "tessaro/geom/layout/block_expand.h"
#include "tessaro/geom/layout/hatch_lines.h"
#include "tessaro/geom/layout/text_box.h"
#include "tessaro/view2d/image_store.h"

namespace tessaro::view2d {

namespace {

constexpr int kArrowFillLines = 12;

// A header switch stored as a number: absent counts as `absent`.
double headerNumber(const std::optional<nlohmann::json>& v, double absent) {
  if (!v) return absent;
  if (v->is_number()) return v->get<double>();
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  // A value of another JSON type, such as a string, counts as absent too.
  return absent;
}

bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

void addTextBox(const Entity& e, Rgba c, float w, RenderedEntity& out) {
  if (auto box = layout::entityTextBox(e)) {
    const auto corners = layout::boxCorners(*box);
    out.addPolyline({corners[0], corners[1], corners[2], corners[3], corners[0]}, c, w);
  }
}

void addArrow(const layout::ArrowShape& shape, Rgba c, float w, RenderedEntity& out) {
  if (shape.points.empty()) return;
  std::vector<Point2> outline = shape.points;
  // A filled arrow gets a closed outline even when its shape is not marked closed, matching
  // scanFill, which joins the last point to the first.
  if (shape.closed || shape.filled) outline.push_back(shape.points.front());
  out.addPolyline(outline, c, w);
  if (shape.filled) scanFill({shape.points}, kArrowFillLines, c, out);
}

// The texts an entity shows: ATTDEF as a TEXT of its tag.
void addText(const Entity& e, RenderedEntity& out) {
  if (const auto* def = e.as<AttDef>()) {
    Entity text = e;
    Text t;
    // Copies just the fields shared through TextFields; the surrounding entity copy keeps the
    // handle, layer and colour.
    static_cast<TextFields&>(t) = *def;
    t.text = def->tag;
    text.set(std::move(t));
    out.texts.push_back(std::move(text));
    return;
  }
  out.texts.push_back(e);
}

void renderAnnotation(const DisplayContext& ctx, const Entity& e, RenderedEntity& out) {
  const layout::AnnotationDisplay d = layout::annotationDisplay(e);
  Rgba lineColor = displayColor(ctx, e);
  Rgba extColor = lineColor;
  // Through partColor, a ByBlock style colour becomes the entity's own colour and a ByLayer one
  // its layer's. Without a style, both line groups keep the entity's colour.
  if (const auto* dim = e.as<Dimension>(); dim && dim->style) {
    lineColor = partColor(ctx, e, dim->style->dimclrd);
    extColor = partColor(ctx, e, dim->style->dimclre);
  } else if (const auto* leader = e.as<Leader>(); leader && leader->style) {
    lineColor = partColor(ctx, e, leader->style->dimclrd);
  }
  const float w = displayWidth(ctx, e);
  for (const auto& pl : d.lines) out.addPolyline(pl, lineColor, w);
  for (const auto& pl : d.extLines) out.addPolyline(pl, extColor, w);
  for (const auto& arrow : d.arrows) addArrow(arrow, lineColor, w, out);
  for (const Entity& t : d.texts) out.texts.push_back(t);
}

void renderHatch(const DisplayContext& ctx, const Entity& e, const Hatch& h, RenderedEntity& out) {
  std::vector<layout::PointList> loops;
  for (const HatchLoop& loop : h.loops.get()) loops.push_back(layout::flattenLoop(loop));
  const Rgba c = displayColor(ctx, e);
  const float w = displayWidth(ctx, e);
  // The order of the cases matters: wipeout, gradient, solid, then pattern. Each earlier case
  // returns, so a wipeout that also has a gradient is drawn as a wipeout.
  if (h.wipeout.value_or(false)) {
    scanFill(loops, kSolidScanLines, rgbaOf(ctx.paper ? 0xFFFFFF : ctx.background), out);
    for (const auto& loop : loops) {
      if (loop.empty()) continue;
      std::vector<Point2> ring = loop;
      ring.push_back(loop.front());
      out.addPolyline(ring, c, 1);
    }
    return;
  }
  if (h.gradient) {
    const HatchGradient& g = *h.gradient;
    const Rgba c1 = partColor(ctx, e, g.color1), c2 = partColor(ctx, e, g.color2);
    // d runs along the gradient and n across it. scanFill makes only horizontal rows, so the loops
    // are turned until d points along y: at angle 0 the point (3, 5) becomes (5, 3), and bands
    // stacked in y end up stacked in the original x.
    const Point2 d{std::cos(g.angle), std::sin(g.angle)}, n{-d.y, d.x};
    // In the frame (n, d) the bands are horizontal.
    std::vector<layout::PointList> turned;
    double lo = INFINITY, hi = -INFINITY;
    for (const auto& loop : loops) {
      layout::PointList t;
      for (Point2 p : loop) {
        t.push_back({p.x * n.x + p.y * n.y, p.x * d.x + p.y * d.y});
        lo = std::min(lo, t.back().y);
        hi = std::max(hi, t.back().y);
      }
      turned.push_back(std::move(t));
    }
    // Also stops when there are no points at all, since lo is then still +infinity and hi
    // -infinity.
    if (!(lo < hi)) return;
    RenderedEntity bands;
    const double step = (hi - lo) / kGradientBands;
    for (int i = 0; i < kGradientBands; ++i) {
      // The mix is sampled at the middle of the band: four bands would use 0.125, 0.375, 0.625 and
      // 0.875.
      const double m = gradientMix(g.name, (i + 0.5) / kGradientBands);
      Rgba mix{};
      // Channels promote to int before subtracting, so a falling one works: 200 to 100 at m = 0.25
      // gives 175.
      for (int k = 0; k < 4; ++k) mix[k] = std::uint8_t(std::lround(c1[k] + (c2[k] - c1[k]) * m));
      // Each band scans the complete loops but only between its own y limits, so the loops need no
      // cutting.
      scanFill(turned, kGradientBandLines, mix, bands,
               std::pair{lo + i * step, lo + (i + 1) * step});
    }
    for (std::size_t i = 0; i < bands.segmentCount(); ++i) {
      const double* s = &bands.segs[i * 4];
      const auto back = [&](double x, double y) {
        // Undoes the turn. n and d are perpendicular unit vectors, so the transposed matrix is the
        // inverse: at angle 0, (5, 3) returns to (3, 5).
        return Point2{x * n.x + y * d.x, x * n.y + y * d.y};
      };
      // The per-segment arrays are read only when perSegment() holds; otherwise one colour and
      // width stand for all the segments.
      const Rgba bc = bands.perSegment() ? Rgba{bands.colors[i * 4], bands.colors[i * 4 + 1],
                                                bands.colors[i * 4 + 2], bands.colors[i * 4 + 3]}
                                         : bands.rgba;
      out.add(back(s[0], s[1]), back(s[2], s[3]), bc,
              bands.perSegment() ? bands.widths[i] : bands.width);
    }
    return;
  }
  if (h.solid) {
    scanFill(loops, kSolidScanLines, c, out);
    return;
  }
  try {
    for (const auto& seg : layout::hatchSegments(h)) out.add(seg.a, seg.b, c, w);
  } catch (const layout::HatchTooDense&) {
    // Too fine to draw line by line: shown as its boundary.
    for (const auto& loop : loops) {
      if (loop.empty()) continue;
      std::vector<Point2> ring = loop;
      ring.push_back(loop.front());
      out.addPolyline(ring, c, w);
    }
  }
}

void renderImageFrame(const DisplayContext& ctx, const Entity& e, const Image& img,
                      RenderedEntity& out) {
  // The frame is hidden only by a stored 0 (or false); an absent setting counts as 1.
  if (ctx.doc && headerNumber(ctx.doc->header().imageFrame, 1) == 0) return;
  std::vector<Point2> ring;
  for (Point2 px : imageClipOutline(img)) ring.push_back(imagePixelToWorld(img, px));
  ring.push_back(ring.front());
  out.addPolyline(ring, displayColor(ctx, e), displayWidth(ctx, e));
}

void renderInsert(const DisplayContext& ctx, const Entity& e, RenderedEntity& out) {
  const bool frames = !ctx.doc || headerNumber(ctx.doc->header().xclipFrame, 2) != 0;
  for (const Entity& part : layout::expandInsert(e)) {
    // The clip outline comes out of expandInsert as an ordinary part, recognised here by its
    // handle suffix.
    if (!frames && endsWith(part.handle.str(), ":clip")) continue;
    // A nested insert among the parts recurses here, and parts that are not visible return nothing
    // and are skipped.
    if (auto r = renderEntity(ctx, part)) out.append(*r);
  }
}

}  // namespace

// Share of the second colour at position f, from 0 to 1. CYLINDER peaks in the middle (0.25 gives
// 0.5, 0.5 gives 1), INVCYLINDER does the reverse, and other names run linearly. Case and a
// leading "GR_" are ignored.
double gradientMix(std::string_view name, double f) {
  std::string n(name);
  for (char& ch : n) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  if (n.rfind("GR_", 0) == 0) n = n.substr(3);
  if (n == "CYLINDER") return 1 - std::abs(2 * f - 1);
  if (n == "INVCYLINDER") return std::abs(2 * f - 1);
  return f;
}

// Even-odd fill: each row collects its crossings with the edges of all loops, sorts them and joins
// them in pairs, so a loop inside another is a hole. A square from 0 to 10 around one from 4 to 6
// gives crossings 0, 4, 6, 10 and the spans 0–4 and 6–10.
void scanFill(const std::vector<layout::PointList>& loops, int lines, Rgba rgba,
              RenderedEntity& out, std::optional<std::pair<double, double>> yRange) {
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
  for (const auto& loop : loops)
    for (Point2 p : loop) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  if (yRange) std::tie(minY, maxY) = *yRange;
  // Written as a negation so that empty input, whose limits are still infinite and reversed, stops
  // here along with flat loops.
  if (!(minY < maxY) || lines <= 0) return;
  const double step = (maxY - minY) / lines;
  const double shortest = 1e-7 * (maxX - minX);
  // Negative means drawing units, so rows keep covering the area at any zoom; the extra 15% makes
  // neighbours overlap. A height of 10 in 20 lines gives step 0.5 and width -0.575.
  const float width = -float(1.15 * step);
  std::vector<double> xs;
  for (int i = 0; i < lines; ++i) {
    const double y = minY + (i + 0.5) * step;
    xs.clear();
    for (const auto& loop : loops)
      for (std::size_t k = 0; k < loop.size(); ++k) {
        const Point2 p = loop[k], q = loop[(k + 1) % loop.size()];
        // A vertex exactly on the row counts as below it, which keeps the number of crossings even
        // for each closed loop. Horizontal edges fail the test, so the division never meets zero.
        if ((p.y > y) != (q.y > y)) xs.push_back(p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y));
      }
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
      if (xs[k + 1] - xs[k] > shortest) out.add({xs[k], y}, {xs[k + 1], y}, rgba, width);
  }
}

void tessellate(const DisplayContext& ctx, const Entity& e, RenderedEntity& out) {
  const Rgba c = displayColor(ctx, e);
  const float w = displayWidth(ctx, e);
  if (isTextKind(e.type()) || e.is<Attrib>()) {
    addTextBox(e, c, w, out);
    return;
  }
  const LinetypePtr lt = ctx.doc ? ctx.doc->effectiveLinetype(e) : nullptr;
  // The drawing's and the entity's scales multiply: 2 and 0.5 give dashes at their pattern length.
  const double scale = (ctx.doc ? ctx.doc->header().ltscale : 1.0) * e.ltscale;
  for (const geom::Polyline& pl : geom::displayPolylines(e)) {
    if (e.is<Point>() || !lt || lt->pattern.empty() || pl.size() < 2) {
      out.addPolyline(pl, c, w);
      continue;
    }
    for (const auto& [a, b] : linetypeDashes(pl, lt->pattern, scale)) out.add(a, b, c, w);
  }
  // Attribute boxes take the insert's colour and width, not the attribute's own.
  if (const auto* ins = e.as<Insert>(); ins && ins->attribs)
    for (const Entity& att : *ins->attribs) addTextBox(att, c, w, out);
}

std::optional<RenderedEntity> renderEntity(const DisplayContext& ctx, const Entity& e) {
  // Nothing is returned only for an invisible entity; an XLINE or RAW record gives an empty result
  // instead.
  if (ctx.doc && !ctx.doc->isVisible(e)) return std::nullopt;
  RenderedEntity out;
  out.rgba = displayColor(ctx, e);
  out.width = displayWidth(ctx, e);
  // Entities with an OCS bypass the switch, so a text there becomes its box outline rather than an
  // entry in texts. Inserts are exempt and still get expanded.
  if (e.ocs() && !e.is<Insert>()) {
    tessellate(ctx, e, out);
    return out;
  }
  switch (e.type()) {
    case EntityType::Insert:
      renderInsert(ctx, e, out);
      break;
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
      renderAnnotation(ctx, e, out);
      break;
    case EntityType::Hatch:
      renderHatch(ctx, e, e.get<Hatch>(), out);
      break;
    case EntityType::Image:
      renderImageFrame(ctx, e, e.get<Image>(), out);
      break;
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
    case EntityType::Attrib:
      addText(e, out);
      break;
    case EntityType::XLine:  // clipped to the view at every frame
    case EntityType::Raw:
      break;
    case EntityType::Line:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Point:
    case EntityType::Ellipse:
    case EntityType::Spline:
    case EntityType::Viewport:
    case EntityType::Polyline3D:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
      tessellate(ctx, e, out);
  }
  return out;
}

}  // namespace tessaro::view2d
