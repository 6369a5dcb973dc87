/*
 * Turns one entity into DXF records by dispatching on its type, with release 12 output diverted to
 * its own encoder before any handle is used. Sub-objects draw their handles from a shared pool in
 * the context, so one function here gives the number to reserve for an entity and another the
 * number it will really use. Both must stay in step with what the encoders take, or the reserved
 * range no longer matches the file. Work that belongs to a later section, such as the clip of an
 * insert, is noted in the context while the entity is written. Small helpers bring attributes to
 * world coordinates and write filled arrowheads.
 */
#include "encode/entity_encoder.h"

#include <cmath>

#include "encode/entity_common.h"
#include "encode/entity_parts.h"
#include "encode/pieces.h"
#include "tessaro/geom/ocs.h"
#include "tessaro/geom/vec.h"

#include "tessaro/geom/layout/text_box.h"

namespace tessaro::dxfenc {

// Returns the current number and then advances. The end of the range is not checked here, so
// running past it shows only when next() is compared with end().
std::string HandlePool::take() {
  return hexHandle(next_++);
}

// Counts the handles to reserve before writing. The result may exceed what the entity uses, and
// poolHandlesTaken gives the exact figure where the two differ.
size_t poolHandlesOf(const Entity& e) {
  switch (e.type()) {
    case EntityType::Insert: {
      const Insert& ins = e.get<Insert>();
      size_t n = 0;
      // Three handles for a clip: the extension dictionary, the filter dictionary and the filter
      // itself.
      if (ins.clip && !ins.clip->inverted) n += 3;
      // One handle per attribute plus one for the closing SEQEND, so two attributes reserve three.
      if (ins.attribs && !ins.attribs->empty()) n += ins.attribs->size() + 1;
      return n;
    }
    case EntityType::Solid3D:
    case EntityType::Region:
      return 2;
    case EntityType::Mesh: {
      size_t n = 0;
      const auto chunks = meshChunks(e.get<Mesh>());
      // Each chunk needs handles for its vertices, its faces and its SEQEND. The first chunk uses
      // the entity's own handle, so later ones need one more: a first chunk of 4 vertices and 2
      // faces counts 7, the same chunk in second place 8.
      for (size_t c = 0; c < chunks.size(); ++c)
        n += chunks[c].vertices.size() + chunks[c].faces.size() + 1 + (c > 0 ? 1 : 0);
      return n;
    }
    case EntityType::Raw: {
      const Raw& r = e.get<Raw>();
      return (r.children ? r.children->get().size() : 0) + 1;
    }
    case EntityType::Polyline3D:
      return e.get<Polyline3D>().vertices.size() + 1;
    case EntityType::Line:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Point:
    case EntityType::XLine:
    case EntityType::Ellipse:
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::Hatch:
    case EntityType::Spline:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
    case EntityType::Image:
    case EntityType::Viewport:
    case EntityType::Face3D:
    case EntityType::SectionPlane:
    case EntityType::Attrib:
      break;
  }
  return 0;
}

// Only inserts and preserved entities can use fewer handles than reserved, so the other types
// return the reserved count unchanged.
size_t poolHandlesTaken(const Entity& e) {
  switch (e.type()) {
    case EntityType::Insert: {
      const Insert& ins = e.get<Insert>();
      size_t n = 0;
      // Must remain the same condition as in encodeEntity, where the three handles are taken. A
      // one-point boundary is reserved for but takes nothing.
      if (ins.clip && !ins.clip->inverted && ins.clip->boundary.size() >= 2) n += 3;
      if (ins.attribs && !ins.attribs->empty()) {
        for (const Entity& a : *ins.attribs) n += a.is<Attrib>() ? 1 : 0;
        // Counted even if none of the listed entities is an Attrib, since the test above looks
        // only at whether the list is empty.
        n += 1;  // SEQEND
      }
      return n;
    }
    case EntityType::Raw: {
      const Raw& r = e.get<Raw>();
      if (r.pairs.get().empty() || !r.children) return 0;
      return r.children->get().size() + 1;
    }
    case EntityType::Line:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Point:
    case EntityType::XLine:
    case EntityType::Ellipse:
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::Hatch:
    case EntityType::Spline:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
    case EntityType::Image:
    case EntityType::Viewport:
    case EntityType::Polyline3D:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
    case EntityType::Attrib:
      break;
  }
  return poolHandlesOf(e);
}

Point2 textBaselineStart(const TextFields& t) {
  return layout::textBox(t, t.text).origin;
}

// Maps the point relative to the block's base, scales it, rotates it and then moves it to the
// insertion point; changing that order changes the result. With base (0,0), insertion point
// (10,5), scales 2 and 3 and a quarter turn, (1,1) becomes (2,3) and ends at (7,7).
Attrib attribToWorld(const Attrib& a, const Insert& ins, Point2 base) {
  const double cs = std::cos(ins.rot), sn = std::sin(ins.rot);
  auto map = [&](Point2 p) {
    const double x = (p.x - base.x) * ins.sx, y = (p.y - base.y) * ins.sy;
    return Point2{ins.p.x + x * cs - y * sn, ins.p.y + x * sn + y * cs};
  };
  Attrib out = a;
  out.p = map(a.p);
  if (a.p2) out.p2 = map(*a.p2);
  out.rot = a.rot + ins.rot;
  // Height follows the Y scale alone, and the width factor takes up the difference to the X scale.
  // With scales 2 and 3, height 1 becomes 3 and width factor 1 becomes 2/3. Absolute values keep
  // both sizes positive in a mirrored insert, and a Y scale of zero leaves the width factor as it
  // was instead of dividing by zero.
  out.height = a.height * std::fabs(ins.sy);
  if (ins.sy != 0) out.widthFactor = a.widthFactor * std::fabs(ins.sx / ins.sy);
  return out;
}

void encodeEntity(EncodeContext& ctx, const Entity& e, const std::string& handle) {
  // Release 12 records are written without the caller's handle, and this path returns before the
  // pool is touched for a clip.
  if (ctx.variant == Variant::R12) {
    encodeR12(ctx, e);
    return;
  }
  switch (e.type()) {
    case EntityType::Line:
      return encodeLine(ctx, e, e.get<Line>(), handle);
    case EntityType::Circle: {
      const Circle& c = e.get<Circle>();
      return encodeCircle(ctx, e, c.c, c.r, nullptr, handle);
    }
    case EntityType::Arc: {
      const Arc& a = e.get<Arc>();
      return encodeCircle(ctx, e, a.c, a.r, &a, handle);
    }
    case EntityType::LwPolyline:
      return encodeLwPolyline(ctx, e, e.get<LwPolyline>(), handle);
    case EntityType::Point:
      return encodePoint(ctx, e, e.get<Point>(), handle);
    case EntityType::XLine:
      return encodeXLine(ctx, e, e.get<XLine>(), handle);
    case EntityType::Ellipse:
      return encodeEllipse(ctx, e, e.get<Ellipse>(), handle);
    case EntityType::Insert: {
      const Insert& ins = e.get<Insert>();
      // The callback has priority because a dynamic insert may be written under another block
      // name. With neither callback nor block the name is empty.
      std::string name = ctx.insertBlockName ? ctx.insertBlockName(e)
                                             : (ins.block ? ins.block->name : std::string());
      const std::string* xdict = nullptr;
      ClipNote clip;
      // An inverted clip or one with fewer than two points writes no dictionary, and the insert
      // goes out unclipped.
      if (ins.clip && !ins.clip->inverted && ins.clip->boundary.size() >= 2) {
        clip.entity = handle;
        clip.dict = ctx.pool->take();
        clip.filterDict = ctx.pool->take();
        clip.filter = ctx.pool->take();
        clip.insert = &ins;
        xdict = &clip.dict;
      }
      encodeInsert(ctx, e, ins, handle, name, xdict);
      // Noted only after the insert is written, as `xdict` points into the local note. The stored
      // copy keeps a pointer to the Insert, so the entity must outlive the use of ctx.clips.
      if (xdict) ctx.clips.push_back(clip);
      return;
    }
    case EntityType::Text:
      return encodeText(ctx, e, e.get<Text>(), handle);
    case EntityType::MText:
      return encodeMText(ctx, e, e.get<MText>(), handle);
    case EntityType::AttDef:
      return encodeAttDef(ctx, e, e.get<AttDef>(), handle);
    case EntityType::Dimension:
      return encodeDimension(ctx, e, e.get<Dimension>(), handle);
    case EntityType::Leader:
      return encodeLeader(ctx, e, e.get<Leader>(), handle);
    case EntityType::Hatch: {
      const Hatch& h = e.get<Hatch>();
      // A wipeout is written as an axis-aligned frame at an elevation, which can't express a
      // tilted plane, so a tilted one is written as a solid hatch instead.
      if (h.wipeout.value_or(false) && !hasTiltedOcs(e)) return encodeWipeout(ctx, e, h, handle);
      return encodeHatch(ctx, e, h, handle);
    }
    case EntityType::Spline:
      return encodeSpline(ctx, e, e.get<Spline>(), handle);
    case EntityType::MLeader:
      return encodeMLeader(ctx, e, e.get<MLeader>(), handle);
    case EntityType::Tolerance:
      return encodeTolerance(ctx, e, e.get<Tolerance>(), handle);
    case EntityType::Image:
      return encodeImage(ctx, e, e.get<Image>(), handle);
    case EntityType::Viewport:
      return encodeViewport(ctx, e, e.get<Viewport>(), ctx.viewportId ? ctx.viewportId(e) : 2,
                            handle);
    case EntityType::Polyline3D:
      return encodePolyline3D(ctx, e, e.get<Polyline3D>(), handle);
    case EntityType::Face3D:
      return encodeFace3D(ctx, e, e.get<Face3D>(), handle);
    case EntityType::Solid3D:
      return encodeSolid(ctx, e, e.get<Solid3D>(), false, handle);
    case EntityType::Region:
      return encodeSolid(ctx, e, e.get<Region>(), true, handle);
    case EntityType::Mesh:
      return encodeMesh(ctx, e, e.get<Mesh>(), handle);
    case EntityType::Raw:
      return encodeRaw(ctx, e, e.get<Raw>(), handle);
    case EntityType::Table: {
      // A table without a callback or without a block name writes nothing at all.
      if (!ctx.tableBlock) return;
      auto [name, dict] = ctx.tableBlock(e);
      if (name.empty()) return;
      // Stands in for the table: it carries the general properties and the plane, while position,
      // scale and rotation stay at the defaults of Insert.
      Entity insert(Insert{});
      insert.handle = e.handle;
      insert.layer = e.layer;
      insert.color = e.color;
      insert.linetype = e.linetype;
      insert.ltscale = e.ltscale;
      insert.lineweight = e.lineweight;
      insert.setLayout(e.layout());
      insert.setOcs(e.ocs());
      encodeInsert(ctx, insert, insert.get<Insert>(), handle, name, &dict);
      return;
    }
    case EntityType::SectionPlane:  // written into a program record
    case EntityType::Attrib:        // written with its insert
      return;
  }
}

void writeSolidPart(EncodeContext& ctx, const std::string& handle, std::string_view layer,
                    Color color, Point2 a, Point2 b, Point2 c, double elevation,
                    const std::optional<Ocs>& ocs) {
  DxfWriter& w = *ctx.w;
  const bool r2000 = ctx.variant == Variant::R2000;
  w.w(0, "SOLID");
  if (r2000) {
    w.w(5, handle);
    w.w(330, ctx.owner);
    w.w(100, "AcDbEntity");
  }
  w.w(8, layer);
  writeColor(w, color, ctx.variant);
  if (r2000) w.w(100, "AcDbTrace");
  // A SOLID has four corners, so the third is repeated to make a triangle.
  const Point2 pts[4] = {a, b, c, c};
  for (int i = 0; i < 4; ++i) {
    w.w(10 + i, pts[i].x);
    w.w(20 + i, pts[i].y);
    // Release 12 output leaves out a zero elevation, while release 2000 output states it for each
    // corner.
    if (r2000 || elevation != 0) w.w(30 + i, elevation);
  }
  // The extrusion is written only when it differs from the world normal, which is the DXF default.
  if (ocs && !geom::isWorldNormal(ocs->normal))
    w.point(210, ocs->normal.x, ocs->normal.y, ocs->normal.z);
}

}  // namespace tessaro::dxfenc
