/*
 * Turns an entity into the polylines that show it in the plane. An entity that is not tilted goes
 * straight to the switch over its type; a tilted one is first laid out flat in its own plane, and
 * the points this adds are then mapped through the matrix of that plane. Inserts send each
 * expanded child back through the public entry, so a child's own tilt is applied before that of
 * the insert. Results are appended to the caller's vector, and polylines already in it stay
 * unchanged.
 */
#include "tessaro/geom/display.h"

#include "derived.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/matrix4.h"
#include "tessaro/geom/records.h"
#include "tessaro/geom/vec.h"
#include "tilted.h"

namespace tessaro::geom {

namespace {

// Splits a line of n points into n - 1 separate two-point polylines; a line of fewer than two
// points adds nothing.
void appendSegments(std::vector<Polyline>& out, const Polyline& line) {
  for (size_t i = 1; i < line.size(); ++i) out.push_back({line[i - 1], line[i]});
}

void appendQuad(std::vector<Polyline>& out, const derived::Quad& q) {
  out.push_back({q[0], q[1], q[2], q[3], q[0]});
}

Polyline imageOutline(const Image& im) {
  const double w = im.size.w, h = im.size.h;
  // Pixel coordinates have pixel centres at whole numbers and y running down, hence the half-pixel
  // shifts and the flip by h. With h = 100, the pixel position (-0.5, 99.5) lands on im.p and
  // (-0.5, -0.5) on im.p + im.v * 100.
  auto world = [&](Point2 px) { return im.p + im.u * (px.x + 0.5) + im.v * (h - 0.5 - px.y); };
  std::vector<Point2> clip;
  // Two clip points are opposite corners of a rectangle, three or more are a polygon. With no
  // clip, or with fewer than two points, the whole image is outlined, so clip is never empty when
  // out.front() is read below.
  if (im.clip && im.clip->size() == 2) {
    const Point2 a = (*im.clip)[0], b = (*im.clip)[1];
    clip = {a, {b.x, a.y}, b, {a.x, b.y}};
  } else if (im.clip && im.clip->size() >= 3) {
    clip = *im.clip;
  } else {
    clip = {{-0.5, h - 0.5}, {w - 0.5, h - 0.5}, {w - 0.5, -0.5}, {-0.5, -0.5}};
  }
  Polyline out;
  for (Point2 c : clip) out.push_back(world(c));
  out.push_back(out.front());
  return out;
}

void appendWire(std::vector<Polyline>& out, const Wire& wire, const Matrix4& m) {
  for (const auto& coords : wire) {
    Polyline line;
    line.reserve(coords.size() / 3);
    // Coordinates come as x, y, z triples, and the bound drops an incomplete triple at the end.
    // The matrix must act before xy() discards z, because z can contribute to the mapped x and y.
    for (size_t i = 0; i + 2 < coords.size(); i += 3)
      line.push_back(xy(apply(m, {coords[i], coords[i + 1], coords[i + 2]})));
    if (line.size() >= 2) out.push_back(std::move(line));
  }
}

void appendFlat(std::vector<Polyline>& out, const Entity& e) {
  switch (e.type()) {
    case EntityType::Line: {
      const auto& l = e.get<Line>();
      out.push_back({l.a, l.b});
      break;
    }
    case EntityType::Circle: {
      const auto& c = e.get<Circle>();
      out.push_back(flattenCircle(c.c, c.r));
      break;
    }
    case EntityType::Arc:
      out.push_back(flattenArc(arcPrim(e.get<Arc>())));
      break;
    case EntityType::LwPolyline: {
      const auto& pl = e.get<LwPolyline>();
      if (pl.vertices.size() >= 2) out.push_back(flattenBulgeLoop(pl.vertices, pl.closed));
      break;
    }
    case EntityType::Point: {
      const Point2 p = e.get<Point>().p;
      // A point becomes a polyline of zero length, so it still has two points like a Line.
      out.push_back({p, p});
      break;
    }
    case EntityType::Ellipse:
      out.push_back(flattenEllipse(ellipseGeom(e.get<Ellipse>())));
      break;
    case EntityType::Spline: {
      Polyline p = flattenSpline(splineView(e.get<Spline>()));
      // A spline without control points flattens to an empty polyline, which is not passed on.
      if (!p.empty()) out.push_back(std::move(p));
      break;
    }
    case EntityType::Insert:
      for (const Entity& child : derived::expandInsert(e)) appendDisplayPolylines(out, child);
      break;
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance: {
      const derived::Annotation a = derived::annotation(e);
      for (const Polyline& line : a.lines) appendSegments(out, line);
      // Arrowheads are drawn for these two types only; the other annotation types show just their
      // lines. The text boxes in a.boxes are not used here.
      if (e.is<Dimension>() || e.is<Leader>())
        for (const Polyline& arrow : a.arrows) appendSegments(out, arrow);
      break;
    }
    case EntityType::Hatch:
      for (Polyline& dash : derived::hatchDashes(e.get<Hatch>())) out.push_back(std::move(dash));
      break;
    case EntityType::Image:
      out.push_back(imageOutline(e.get<Image>()));
      break;
    case EntityType::Viewport: {
      const auto& v = e.get<Viewport>();
      const double hw = v.w / 2, hh = v.h / 2;
      out.push_back({{v.c.x - hw, v.c.y - hh},
                     {v.c.x + hw, v.c.y - hh},
                     {v.c.x + hw, v.c.y + hh},
                     {v.c.x - hw, v.c.y + hh},
                     {v.c.x - hw, v.c.y - hh}});
      break;
    }
    case EntityType::Polyline3D: {
      const auto& pl = e.get<Polyline3D>();
      Polyline line;
      for (const Point3& p : pl.vertices) line.push_back(xy(p));
      // Closing needs at least three vertices, since with two the closing edge would only retrace
      // the first.
      if (pl.closed && pl.vertices.size() > 2) line.push_back(line.front());
      if (line.size() >= 2) out.push_back(std::move(line));
      break;
    }
    case EntityType::Face3D: {
      const auto& f = e.get<Face3D>();
      for (int i = 0; i < 4; ++i) {
        const Point3 a = f.corners[i], b = f.corners[(i + 1) % 4];
        // Bit i of hidden suppresses the edge from corner i to the next, so hidden = 5 leaves out
        // edges 0 and 2. Equal corners are skipped because a triangle stored with a repeated
        // corner has an edge of zero length.
        if ((f.hidden >> i) & 1 || a == b) continue;
        out.push_back({xy(a), xy(b)});
      }
      break;
    }
    case EntityType::Solid3D:
      appendWire(out, e.get<Solid3D>().wire, e.get<Solid3D>().m);
      break;
    case EntityType::Region:
      appendWire(out, e.get<Region>().wire, e.get<Region>().m);
      break;
    case EntityType::Mesh:
      appendWire(out, e.get<Mesh>().wire, e.get<Mesh>().m);
      break;
    case EntityType::SectionPlane:
      appendWire(out, e.get<SectionPlane>().wire, e.get<SectionPlane>().m);
      break;
    // These types add no polylines here. For tilted text, appendDisplayPolylines adds the box
    // itself.
    case EntityType::XLine:
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
    case EntityType::Raw:
    case EntityType::Attrib:
      break;
  }
}

}  // namespace

// The bulge of each vertex shapes the segment to the next one. A closed loop has n segments, the
// last wrapping round to vertex 0, so its first point is repeated exactly at the end. The early
// return for an empty loop also keeps n - 1 from wrapping below zero.
Polyline flattenBulgeLoop(const std::vector<BulgePoint>& loop, bool closed) {
  Polyline out;
  if (loop.empty()) return out;
  out.reserve(loop.size() + 1);
  out.push_back(vertexPoint(loop[0]));
  const size_t n = loop.size();
  const size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i)
    appendBulgeSegment(out, vertexPoint(loop[i]), vertexPoint(loop[(i + 1) % n]), loop[i].bulge);
  return out;
}

void appendDisplayPolylines(std::vector<Polyline>& out, const Entity& e) {
  if (!hasTiltedPlane(e)) return appendFlat(out, e);
  const Matrix2D m = ocsPlaneMatrix(*e.ocs());
  const Entity flat = inPlane(e);
  // Remember where this entity's output begins, so that the matrix is applied only to its own
  // polylines and not to those the caller already had.
  const size_t first = out.size();
  appendFlat(out, flat);
  // The boxes must be added before the mapping loop, as they are computed from the flat entity and
  // need the same transform as its lines.
  if (isAnnotationKind(e.type()) || isTextKind(e.type())) {
    if (auto box = derived::textBox(flat)) appendQuad(out, *box);
    for (const derived::Quad& q : derived::annotation(flat).boxes) appendQuad(out, q);
  }
  for (size_t i = first; i < out.size(); ++i)
    for (Point2& p : out[i]) p = apply(m, p);
}

std::vector<Polyline> displayPolylines(const Entity& e) {
  std::vector<Polyline> out;
  appendDisplayPolylines(out, e);
  return out;
}

}  // namespace tessaro::geom
