// Release 12 output: the entities release 12 has, and the simple geometry of those it lacks.
#include <cmath>

#include "encode/dimension_parts.h"
#include "encode/entity_common.h"
#include "encode/entity_parts.h"
#include "encode/pieces.h"
#include "tessaro/geom/curves.h"
#include "tessaro/geom/vec.h"

#include "tessaro/geom/layout/explode.h"
#include "tessaro/geom/layout/hatch_lines.h"
#include "tessaro/geom/layout/text_box.h"

namespace tessaro::dxfenc {

namespace {

// A POLYLINE of planar vertices in the entity's OCS.
void writePolyline(EncodeContext& ctx, const Entity& e, const std::vector<BulgePoint>& pts,
                   bool closed, double width) {
  DxfWriter& w = *ctx.w;
  writeCommon(ctx, e, "POLYLINE", "");
  // Announces that VERTEX records follow, which is why the SEQEND below is written even for an
  // empty point list.
  w.w(66, 1);
  w.w(10, 0);
  w.w(20, 0);
  // In a POLYLINE the elevation stands in the header's dummy point, and the vertices give only X
  // and Y in the entity's plane.
  if (elevationOf(e) != 0) w.w(30, elevationOf(e));
  w.w(70, closed ? 1 : 0);
  // Start and end width are the same default for the whole polyline, so the vertices need no
  // widths of their own.
  if (width != 0) {
    w.w(40, width);
    w.w(41, width);
  }
  writeExtrusion(w, e);
  for (const BulgePoint& p : pts) {
    w.w(0, "VERTEX");
    // Vertices and SEQEND repeat the layer of the entity, as each is a record of its own.
    w.w(8, e.layer.str());
    w.w(10, p.x);
    w.w(20, p.y);
    if (p.bulge != 0) w.w(42, p.bulge);
  }
  w.w(0, "SEQEND");
  w.w(8, e.layer.str());
}

// Writes a sampled curve as straight segments. When the curve is closed, a last point that
// coincides with the first is dropped, because the closed flag already draws that segment. The
// tolerance grows with the distance from the origin: 1e-9 close to it, 1e-6 at 1000 units. `pts`
// is taken by value so the point can be removed.
void writeFlattened(EncodeContext& ctx, const Entity& e, geom::Polyline pts, bool closed) {
  if (closed && pts.size() > 1 &&
      geom::distance(pts.front(), pts.back()) <=
          1e-9 * std::fmax(1.0, geom::magnitude(pts.front())))
    pts.pop_back();
  std::vector<BulgePoint> v;
  v.reserve(pts.size());
  for (Point2 p : pts) v.push_back({p.x, p.y, 0});
  writePolyline(ctx, e, v, closed, 0);
}

// A LINE part in the entity's plane, keeping its properties.
void writeLinePart(EncodeContext& ctx, const Entity& e, Point2 a, Point2 b) {
  DxfWriter& w = *ctx.w;
  // A LINE holds world points, so in a tilted plane both ends are mapped first. Otherwise plane
  // and world X and Y agree and only the elevation has to be added, when it isn't zero.
  if (hasTiltedOcs(e)) {
    Point3 p = worldPoint(e, a), q = worldPoint(e, b);
    writeCommon(ctx, e, "LINE", "");
    w.point(10, p.x, p.y, p.z);
    w.point(11, q.x, q.y, q.z);
    return;
  }
  writeCommon(ctx, e, "LINE", "");
  const double z = elevationOf(e);
  w.w(10, a.x);
  w.w(20, a.y);
  if (z != 0) w.w(30, z);
  w.w(11, b.x);
  w.w(21, b.y);
  if (z != 0) w.w(31, z);
}

// The common codes come from the owner, while position, height, rotation and style come from the
// text fields.
void writeTextPart(EncodeContext& ctx, const Entity& owner, const TextFields& t) {
  writeCommon(ctx, owner, "TEXT", "");
  writeTextCodes(ctx, owner, t, TextForm::Text, nullptr, nullptr, 0);
}

// Lays the text out and writes one TEXT per resulting line, so wrapping is fixed in the output.
// Formatting that differs between the runs of a line is lost: their texts are joined and take the
// height, rotation and style of the whole MTEXT.
void writeMTextLines(EncodeContext& ctx, const Entity& e, const MText& m) {
  layout::MTextLayout lay = layout::layoutMText(m);
  for (size_t k = 0; k < lay.lines.size(); ++k) {
    const layout::MTextLine& line = lay.lines[k];
    std::string text;
    for (const auto& run : line.runs) text += run.text;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    // A line that is empty after trimming writes no record. The spacing is kept all the same,
    // because each line has its own start from the layout.
    if (text.empty()) continue;
    TextFields t;
    // The line start is relative to the text box and is turned into a point of the entity's plane
    // here.
    t.p = layout::boxPoint(lay.box, line.start);
    t.text = text;
    t.height = m.height;
    t.rot = m.rot;
    t.style = m.style;
    writeTextPart(ctx, e, t);
  }
}

// A part drawn in the plane of its entity (its OCS): a LINE stores world points, so a line of
// the plane is mapped to the world (or raised to the elevation); the other parts keep the
// plane's coordinates with its extrusion.
void writePlanePart(EncodeContext& ctx, const Entity& part) {
  // Only a line with a plane and without its own Z values is mapped here; one with Z values goes
  // to the ordinary line encoder.
  if (const Line* l = part.as<Line>(); l && !l->z && part.ocs()) {
    writeLinePart(ctx, part, l->a, l->b);
    return;
  }
  if (const MText* m = part.as<MText>()) {
    writeMTextLines(ctx, part, *m);
    return;
  }
  // Parts of other types go back through the main switch, so a part may be flattened, counted or
  // dropped just like a top-level entity.
  encodeR12(ctx, part);
}

// A drawn part of a DIMENSION: its own entity, or a SOLID arrowhead.
void writePart(EncodeContext& ctx, const Entity& owner, const BlockItem& it) {
  // The arrowhead has its own layer and color but lies in the plane and at the elevation of the
  // dimension.
  if (it.solid) {
    writeSolidPart(ctx, "", it.solid->layer.str(), it.solid->color, it.solid->a, it.solid->b,
                   it.solid->c, elevationOf(owner), owner.ocs());
    return;
  }
  if (it.entity) writePlanePart(ctx, *it.entity);
}

// A component of a leader, tolerance, table or multileader with the entity's properties:
// closed arrowheads become SOLIDs, multi-line texts one TEXT per line.
void writeComponent(EncodeContext& ctx, const Entity& owner, const layout::Component& c) {
  // Works on a copy, so the owner's properties can be set on it without changing the component.
  // The plane is replaced only if the owner has one.
  Entity part = c.entity;
  part.layer = owner.layer;
  part.color = owner.color;
  part.linetype = owner.linetype;
  part.ltscale = owner.ltscale;
  part.lineweight = owner.lineweight;
  if (owner.ocs()) part.setOcs(owner.ocs());
  // Only a polyline with exactly three vertices fits a filled triangle. Other arrowheads are drawn
  // like ordinary parts.
  if (c.role == layout::ComponentRole::Arrowhead)
    if (const LwPolyline* p = part.as<LwPolyline>(); p && p->vertices.size() == 3) {
      const auto& v = p->vertices;
      writeSolidPart(ctx, "", part.layer.str(), part.color, {v[0].x, v[0].y}, {v[1].x, v[1].y},
                     {v[2].x, v[2].y}, elevationOf(owner), owner.ocs());
      return;
    }
  writePlanePart(ctx, part);
}

}  // namespace

// Writes entities that release 12 knows with the shared encoders, draws the others from simpler
// records, and counts or skips those without a usable form. It calls itself through writePlanePart
// for the parts of composed entities.
void encodeR12(EncodeContext& ctx, const Entity& e) {
  // The shared encoders expect a handle by reference, and release 12 records are written without
  // one, so they all get this empty string.
  static const std::string kNoHandle;
  switch (e.type()) {
    case EntityType::Line:
      return encodeLine(ctx, e, e.get<Line>(), kNoHandle);
    case EntityType::Point:
      return encodePoint(ctx, e, e.get<Point>(), kNoHandle);
    case EntityType::Circle: {
      const Circle& c = e.get<Circle>();
      return encodeCircle(ctx, e, c.c, c.r, nullptr, kNoHandle);
    }
    case EntityType::Arc: {
      const Arc& a = e.get<Arc>();
      return encodeCircle(ctx, e, a.c, a.r, &a, kNoHandle);
    }
    case EntityType::Face3D:
      return encodeFace3D(ctx, e, e.get<Face3D>(), kNoHandle);
    case EntityType::Text:
      return encodeText(ctx, e, e.get<Text>(), kNoHandle);
    case EntityType::AttDef:
      return encodeAttDef(ctx, e, e.get<AttDef>(), kNoHandle);
    case EntityType::Insert: {
      const Insert& ins = e.get<Insert>();
      std::string name = ctx.insertBlockName ? ctx.insertBlockName(e)
                                             : (ins.block ? ins.block->name : std::string());
      // No extension dictionary is passed, so a clip on the insert is not written and the whole
      // block shows.
      return encodeInsert(ctx, e, ins, kNoHandle, name, nullptr);
    }
    case EntityType::LwPolyline: {
      const LwPolyline& p = e.get<LwPolyline>();
      return writePolyline(ctx, e, p.vertices, p.closed, p.width);
    }
    case EntityType::Ellipse: {
      const Ellipse& el = e.get<Ellipse>();
      geom::EllipseGeom g{el.c, el.major, el.ratio, el.start, el.end};
      // Counted because the ellipse loses its exact form. The spline below is flattened too but
      // has no counter.
      ++ctx.r12.ellipses;
      return writeFlattened(ctx, e, geom::flattenEllipse(g), geom::ellipseClosed(g));
    }
    case EntityType::Spline: {
      const Spline& s = e.get<Spline>();
      static const std::vector<double> kNoWeights;
      // A spline without weights is passed with an empty weight list.
      geom::SplineView v{s.degree, s.knots, s.ctrl, s.weights ? *s.weights : kNoWeights};
      return writeFlattened(ctx, e, geom::flattenSpline(v), s.closed);
    }
    case EntityType::Polyline3D:
      return encodePolyline3D(ctx, e, e.get<Polyline3D>(), kNoHandle);
    case EntityType::Mesh:
      return encodeMesh(ctx, e, e.get<Mesh>(), kNoHandle);
    case EntityType::MText: {
      const MText& m = e.get<MText>();
      writeMTextLines(ctx, e, m);
      return;
    }
    case EntityType::Hatch: {
      const Hatch& h = e.get<Hatch>();
      // Solid fills and wipeouts are reduced to their closed outlines, with bulges kept and no
      // filling.
      if (h.solid || h.wipeout.value_or(false)) {
        for (const HatchLoop& loop : h.loops.get()) writePolyline(ctx, e, loop, true, 0);
        return;
      }
      std::vector<layout::HatchSegment> segs;
      // All segments are computed before the first is written, so if the pattern proves too dense
      // the outlines can replace it without leaving a partly drawn hatch.
      try {
        segs = layout::hatchSegments(h);
      } catch (const layout::HatchTooDense&) {
        for (const HatchLoop& loop : h.loops.get()) writePolyline(ctx, e, loop, true, 0);
        return;
      }
      for (const auto& s : segs) {
        // A segment without length is a dot of the pattern. It becomes a POINT, since a LINE
        // between equal points has no extent.
        if (s.a == s.b) {
          writeCommon(ctx, e, "POINT", "");
          ctx.w->w(10, s.a.x);
          ctx.w->w(20, s.a.y);
          if (elevationOf(e) != 0) ctx.w->w(30, elevationOf(e));
        } else {
          writeLinePart(ctx, e, s.a, s.b);
        }
      }
      return;
    }
    case EntityType::Image: {
      const Image& img = e.get<Image>();
      // The vectors are per pixel, so multiplying by the pixel counts gives the full edges: 0.1
      // units and 640 pixels make 64. Only the frame is drawn, and the modulo joins the fourth
      // corner back to the first.
      Point2 u = img.u * img.size.w, v = img.v * img.size.h;
      Point2 c[4] = {img.p, img.p + u, img.p + u + v, img.p + v};
      for (int i = 0; i < 4; ++i) writeLinePart(ctx, e, c[i], c[(i + 1) % 4]);
      return;
    }
    case EntityType::Dimension:
      // A dimension is resolved into the lines, texts and arrowheads it is drawn with, so no
      // DIMENSION record is written.
      for (const BlockItem& it : dimensionDrawnParts(e)) writePart(ctx, e, it);
      return;
    case EntityType::Leader:
    case EntityType::Tolerance:
    case EntityType::Table:
    case EntityType::MLeader:
      // The components take the layer, color and linetype of the entity, unlike the dimension
      // parts above.
      for (const layout::Component& c : layout::explodeComponents(e)) writeComponent(ctx, e, c);
      return;
    case EntityType::XLine:
      ++ctx.r12.xlines;
      return;
    case EntityType::Solid3D:
    case EntityType::Region:
      ++ctx.r12.solids;
      return;
    case EntityType::Raw: {
      const Raw& r = e.get<Raw>();
      static constexpr std::string_view kKept[] = {"3DFACE", "SOLID", "TRACE", "SHAPE", "POLYLINE"};
      bool kept = false;
      for (auto k : kKept) kept = kept || equalsNoCase(r.dxfType, k);
      // Other preserved types are counted and dropped as a whole, children included. The
      // comparison ignores case.
      if (!kept) {
        ++ctx.r12.unsupported;
        return;
      }
      if (r.pairs->empty()) return;
      DxfWriter& w = *ctx.w;
      auto writePairs = [&](const RawPairs& ps) {
        bool layerDone = false;
        for (const RawPair& p : ps) {
          // Drops codes from 100 up, among them subclass markers, owner handles and extended data.
          // The range 210 to 239 is let through because it holds the extrusion direction.
          if (p.code >= 100 && !(p.code >= 210 && p.code <= 239)) continue;
          // The preserved handle is not repeated, in line with the other release 12 records, which
          // are written without one.
          if (p.code == 5) continue;
          // The first layer pair is replaced by the entity's current layer, which may have changed
          // since the pairs were stored. A second code 8 passes unchanged, and pairs without any
          // code 8 get no layer.
          if (p.code == 8 && !layerDone) {
            w.w(8, e.layer.str());
            layerDone = true;
            continue;
          }
          w.w(p.code, p.value);
        }
      };
      w.w(0, r.dxfType);
      writePairs(r.pairs.get());
      if (r.children) {
        for (const RawPairs& child : r.children->get()) {
          w.w(0, "VERTEX");
          // The layer flag starts afresh in each call, so the layer is replaced in each child as
          // well as in the parent.
          writePairs(child);
        }
        // Closes the vertex sequence whenever a child list exists, even an empty one.
        w.w(0, "SEQEND");
        w.w(8, e.layer.str());
      }
      return;
    }
    case EntityType::Viewport:      // no release 12 form yet
    case EntityType::SectionPlane:  // no release 12 form yet
    case EntityType::Attrib:        // written with its insert
      return;
  }
}

}  // namespace tessaro::dxfenc
