// LINE, POINT, XLINE, CIRCLE, ARC, ELLIPSE, LWPOLYLINE, SPLINE, FACE3D, TEXT, ATTDEF, MTEXT,
// INSERT with its attributes, TOLERANCE and LEADER.
#include <cmath>

#include "encode/entity_common.h"
#include "encode/entity_parts.h"
#include "encode/pieces.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/curves.h"

namespace tessaro::dxfenc {

namespace {

// R12 writes 30 only when the height is not 0.
void point3(EncodeContext& ctx, int code, double x, double y, double z, bool alwaysZ) {
  DxfWriter& w = *ctx.w;
  w.w(code, x);
  w.w(code + 10, y);
  // The offsets follow the DXF layout: code 10 puts y in 20 and z in 30.
  if (alwaysZ || ctx.variant == Variant::R2000 || z != 0) w.w(code + 20, z);
}

void marker(EncodeContext& ctx, std::string_view m) {
  if (ctx.variant == Variant::R2000) ctx.w->w(100, m);
}

}  // namespace

void encodeLine(EncodeContext& ctx, const Entity& e, const Line& l, const std::string& h) {
  writeCommon(ctx, e, "LINE", h);
  marker(ctx, "AcDbLine");
  DxfWriter& w = *ctx.w;
  w.w(10, l.a.x);
  w.w(20, l.a.y);
  // R12 decides by whether heights are stored, not by their value, so a stored 0 is still written.
  // R2000 fills in 0 when there are none.
  if (ctx.variant == Variant::R2000 || l.z) w.w(30, l.z ? (*l.z)[0] : 0.0);
  w.w(11, l.b.x);
  w.w(21, l.b.y);
  if (ctx.variant == Variant::R2000 || l.z) w.w(31, l.z ? (*l.z)[1] : 0.0);
  if (ctx.variant == Variant::R2000) writeAnnoXdata(w, e);
}

void encodePoint(EncodeContext& ctx, const Entity& e, const Point& p, const std::string& h) {
  writeCommon(ctx, e, "POINT", h);
  marker(ctx, "AcDbPoint");
  point3(ctx, 10, p.p.x, p.p.y, p.z.value_or(0), false);
  if (ctx.variant == Variant::R2000) writeAnnoXdata(*ctx.w, e);
}

void encodeXLine(EncodeContext& ctx, const Entity& e, const XLine& x, const std::string& h) {
  const bool ray = x.ray.value_or(false);
  writeCommon(ctx, e, ray ? "RAY" : "XLINE", h);
  DxfWriter& w = *ctx.w;
  w.w(100, ray ? "AcDbRay" : "AcDbXline");
  w.point(10, x.p.x, x.p.y, x.z.value_or(0));
  // The 3D direction wins when there is one; otherwise the planar one is used with z = 0.
  Point3 d = x.dir ? *x.dir : Point3{x.d.x, x.d.y, 0};
  w.point(11, d.x, d.y, d.z);
  writeAnnoXdata(w, e);
}

void encodeCircle(EncodeContext& ctx, const Entity& e, Point2 c, double r, const Arc* arc,
                  const std::string& h) {
  writeCommon(ctx, e, arc ? "ARC" : "CIRCLE", h);
  marker(ctx, "AcDbCircle");
  DxfWriter& w = *ctx.w;
  // The centre stays in OCS coordinates with the elevation as z, and the extrusion below tells the
  // reader how to place it.
  point3(ctx, 10, c.x, c.y, elevationOf(e), false);
  w.w(40, r);
  // The normal belongs to the AcDbCircle part, so it must come before the AcDbArc marker.
  writeExtrusion(w, e);
  if (arc) {
    marker(ctx, "AcDbArc");
    w.w(50, deg(arc->start));
    w.w(51, deg(arc->end));
  }
  if (ctx.variant == Variant::R2000) writeAnnoXdata(w, e);
}

void encodeEllipse(EncodeContext& ctx, const Entity& e, const Ellipse& el, const std::string& h) {
  writeCommon(ctx, e, "ELLIPSE", h);
  DxfWriter& w = *ctx.w;
  w.w(100, "AcDbEllipse");
  // Unlike a circle, an ellipse stores its centre and major axis in world coordinates, so both are
  // mapped here although the normal is written too.
  Point3 c = worldPoint(e, el.c);
  w.point(10, c.x, c.y, c.z);
  Point3 m = worldDirection(e, el.major);
  w.point(11, m.x, m.y, m.z);
  writeExtrusion(w, e);
  w.w(40, el.ratio);
  geom::EllipseGeom g{el.c, el.major, el.ratio, el.start, el.end};
  // A closed ellipse always goes out as 0 to 2 pi, whatever start and end it holds. These are
  // parameters in radians, so they are not passed through deg.
  if (geom::ellipseClosed(g)) {
    w.w(41, 0.0);
    w.w(42, geom::kTwoPi);
  } else {
    w.w(41, el.start);
    w.w(42, el.end);
  }
  writeAnnoXdata(w, e);
}

void encodeLwPolyline(EncodeContext& ctx, const Entity& e, const LwPolyline& p,
                      const std::string& h) {
  writeCommon(ctx, e, "LWPOLYLINE", h);
  DxfWriter& w = *ctx.w;
  w.w(100, "AcDbPolyline");
  w.w(90, p.vertices.size());
  w.w(70, p.closed ? 1 : 0);
  w.w(43, p.width);
  // Vertices have only x and y in OCS coordinates; the shared height goes out once, and 0 is the
  // default.
  if (elevationOf(e) != 0) w.w(38, elevationOf(e));
  for (const BulgePoint& v : p.vertices) {
    w.w(10, v.x);
    w.w(20, v.y);
    // A bulge applies to the vertex written just before it, so it has to follow that vertex's 10
    // and 20.
    if (v.bulge != 0) w.w(42, v.bulge);
  }
  writeExtrusion(w, e);
  writeAnnoXdata(w, e);
}

void encodeSpline(EncodeContext& ctx, const Entity& e, const Spline& s, const std::string& h) {
  writeCommon(ctx, e, "SPLINE", h);
  DxfWriter& w = *ctx.w;
  w.w(100, "AcDbSpline");
  writeExtrusion(w, e);
  const bool weighted = s.weights && !s.weights->empty();
  const size_t fitCount = s.fit ? s.fit->size() : 0;
  // 8 is planar, 4 rational and 1 closed: a closed spline with weights writes 13. The rational bit
  // and the 41 list both depend on weighted, so they agree.
  w.w(70, 8 + (weighted ? 4 : 0) + (s.closed ? 1 : 0));
  w.w(71, s.degree);
  // The counts come before the lists they describe. A missing fit list counts as 0 and also leaves
  // out the fit tolerance in 44.
  w.w(72, s.knots.size());
  w.w(73, s.ctrl.size());
  w.w(74, fitCount);
  w.w(42, 1e-10);
  w.w(43, 1e-10);
  if (fitCount) w.w(44, 1e-10);
  for (double k : s.knots) w.w(40, k);
  if (weighted)
    for (double k : *s.weights) w.w(41, k);
  for (Point2 p : s.ctrl) {
    // Control and fit points are stored in world coordinates, so a tilted OCS is resolved point by
    // point.
    Point3 q = worldPoint(e, p);
    w.point(10, q.x, q.y, q.z);
  }
  if (s.fit)
    for (Point2 p : *s.fit) {
      Point3 q = worldPoint(e, p);
      w.point(11, q.x, q.y, q.z);
    }
  writeAnnoXdata(w, e);
}

void encodeFace3D(EncodeContext& ctx, const Entity& e, const Face3D& f, const std::string& h) {
  writeCommon(ctx, e, "3DFACE", h);
  marker(ctx, "AcDbFace");
  DxfWriter& w = *ctx.w;
  for (int i = 0; i < 4; ++i) {
    const Point3& c = f.corners[static_cast<size_t>(i)];
    // The corner index shifts the code: corner 2 goes out as 12, 22, 32.
    w.point(10 + i, c.x, c.y, c.z);
  }
  if (f.hidden != 0) w.w(70, f.hidden);
  if (ctx.variant == Variant::R2000) writeAnnoXdata(w, e);
}

// ---- Texts ------------------------------------------------------------------------------

void writeTextCodes(EncodeContext& ctx, const Entity& e, const TextFields& t, TextForm form,
                    const std::string* prompt, const std::string* tag, int flags) {
  DxfWriter& w = *ctx.w;
  const bool r2000 = ctx.variant == Variant::R2000;
  const bool aligned = t.hAlign != 0 || t.vAlign != 0;
  // 3 (aligned) and 5 (fit) stretch the text between two points, so both points are real input.
  const bool twoPoint = t.hAlign == 3 || t.hAlign == 5;
  // For other alignments t.p is the alignment point. It goes to 11, while 10 gets the computed
  // start of the baseline. Centred text (hAlign 1) writes that start in 10 and t.p in 11; plain
  // left text writes t.p in 10 and no 11.
  Point2 first = aligned && !twoPoint ? textBaselineStart(t) : t.p;
  const double elev = elevationOf(e);
  if (r2000) w.w(100, "AcDbText");
  w.point(10, first.x, first.y, elev);
  w.w(40, t.height);
  std::string scratch;
  // These entities hold a single line, and a raw line break would end the DXF value early.
  w.w(1, replaceLineBreaks(t.text, " ", scratch));
  if (t.rot != 0) w.w(50, deg(t.rot));
  if (t.widthFactor != 1) w.w(41, t.widthFactor);
  if (t.oblique != 0) w.w(51, deg(t.oblique));
  w.w(7, t.style.str());
  if (t.hAlign != 0) w.w(72, t.hAlign);
  if (aligned) {
    // Without a second point the first is repeated, so 11 is still present for an aligned text.
    Point2 second = twoPoint ? t.p2.value_or(t.p) : t.p;
    w.point(11, second.x, second.y, elev);
  }
  writeExtrusion(w, e);
  if (form == TextForm::Text) {
    if (r2000) w.w(100, "AcDbText");
    // TEXT keeps the vertical alignment in 73, while attributes keep it in 74 because 73 is their
    // field length.
    if (t.vAlign != 0) w.w(73, t.vAlign);
    return;
  }
  if (r2000) w.w(100, form == TextForm::AttDef ? "AcDbAttributeDefinition" : "AcDbAttribute");
  if (form == TextForm::AttDef) w.w(3, replaceLineBreaks(prompt ? *prompt : "", " "));
  w.w(2, tag ? *tag : "");
  w.w(70, flags);
  if (t.vAlign != 0) w.w(74, t.vAlign);
}

void encodeText(EncodeContext& ctx, const Entity& e, const TextFields& t, const std::string& h) {
  writeCommon(ctx, e, "TEXT", h);
  writeTextCodes(ctx, e, t, TextForm::Text, nullptr, nullptr, 0);
  if (ctx.variant == Variant::R2000) writeAnnoXdata(*ctx.w, e);
}

void encodeAttDef(EncodeContext& ctx, const Entity& e, const AttDef& a, const std::string& h) {
  writeCommon(ctx, e, "ATTDEF", h);
  writeTextCodes(ctx, e, a, TextForm::AttDef, &a.prompt, &a.tag, a.flags);
  if (ctx.variant == Variant::R2000) writeAnnoXdata(*ctx.w, e);
}

void encodeMText(EncodeContext& ctx, const Entity& e, const MText& m, const std::string& h) {
  writeCommon(ctx, e, "MTEXT", h);
  DxfWriter& w = *ctx.w;
  w.w(100, "AcDbMText");
  Point3 p = worldPoint(e, m.p);
  w.point(10, p.x, p.y, p.z);
  w.w(40, m.height);
  w.w(41, m.width);
  w.w(71, m.attach);
  w.w(72, 1);
  std::string scratch;
  // \P is the paragraph break of MTEXT, so the line structure survives here, unlike in TEXT.
  writeMTextPieces(w, replaceLineBreaks(m.text, "\\P", scratch));
  w.w(7, m.style.str());
  // An angle is measured in a plane, so with a tilted OCS the rotation goes out as a world
  // direction in 11 next to the normal. Otherwise 50 alone is enough.
  if (hasTiltedOcs(e)) {
    writeExtrusion(w, e);
    Point3 d = worldDirection(e, {std::cos(m.rot), std::sin(m.rot)});
    w.point(11, d.x, d.y, d.z);
  } else {
    w.w(50, m.rot);
  }
  w.w(73, 1);
  w.w(44, m.lineSpacing);
  writeAnnoXdata(w, e);
}

// ---- Inserts ----------------------------------------------------------------------------

void encodeInsert(EncodeContext& ctx, const Entity& e, const Insert& ins, const std::string& h,
                  const std::string& blockName, const std::string* xdict) {
  writeCommon(ctx, e, "INSERT", h, xdict);
  DxfWriter& w = *ctx.w;
  const bool r2000 = ctx.variant == Variant::R2000;
  const bool withAttribs = ins.attribs && !ins.attribs->empty();
  if (r2000) w.w(100, "AcDbBlockReference");
  // 66 announces that attributes follow, so it must match the ATTRIB and SEQEND records below. An
  // empty list counts as none and the entity ends without them.
  if (withAttribs) w.w(66, 1);
  w.w(2, blockName);
  point3(ctx, 10, ins.p.x, ins.p.y, elevationOf(e), false);
  w.w(41, ins.sx);
  w.w(42, ins.sy);
  if (r2000) w.w(43, 1);
  w.w(50, deg(ins.rot));
  writeExtrusion(w, e);
  if (!withAttribs) {
    if (r2000) writeAnnoXdata(w, e);
    return;
  }
  const std::string insertHandle = h;
  // An insert without a block uses the origin as the base point.
  const Point2 base = ins.block ? ins.block->base : Point2{};
  for (const Entity& a : *ins.attribs) {
    const Attrib* at = a.as<Attrib>();
    // Other entity types in the list are skipped before a handle is taken for them.
    if (!at) continue;
    Attrib world = attribToWorld(*at, ins, base);
    w.w(0, "ATTRIB");
    if (r2000) {
      w.w(5, ctx.pool->take());
      w.w(330, insertHandle);
      w.w(100, "AcDbEntity");
    }
    writeProperties(ctx, a);
    // Layer, colour and the like come from the attribute, but elevation and normal come from the
    // insert e. tag and flags are read from the stored attribute, the geometry from its mapped
    // copy.
    writeTextCodes(ctx, e, world, TextForm::Attrib, nullptr, &at->tag, at->flags);
  }
  w.w(0, "SEQEND");
  if (r2000) {
    w.w(5, ctx.pool->take());
    w.w(330, insertHandle);
    w.w(100, "AcDbEntity");
  }
  w.w(8, e.layer.str());
}

// ---- TOLERANCE and LEADER -----------------------------------------------------------------

void encodeTolerance(EncodeContext& ctx, const Entity& e, const Tolerance& t,
                     const std::string& h) {
  writeCommon(ctx, e, "TOLERANCE", h);
  DxfWriter& w = *ctx.w;
  w.w(100, "AcDbFcf");
  w.w(3, ctx.toleranceStyle);
  Point3 p = worldPoint(e, t.p);
  w.point(10, p.x, p.y, p.z);
  w.w(1, t.text);
  writeExtrusion(w, e);
  // The rotation goes out as a direction vector, in world coordinates like the insertion point.
  Point3 d = worldDirection(e, {std::cos(t.rot), std::sin(t.rot)});
  w.point(11, d.x, d.y, d.z);
  writeAnnoXdata(w, e);
}

void encodeLeader(EncodeContext& ctx, const Entity& e, const Leader& l, const std::string& h) {
  writeCommon(ctx, e, "LEADER", h);
  DxfWriter& w = *ctx.w;
  std::optional<Handle> annotation = l.annotation;
  // The link is kept only outside blocks and when the target is known to exist, so that 340 does
  // not point at nothing. Without a handleExists callback the target is assumed to exist.
  if (annotation && (ctx.inBlock || (ctx.handleExists && !ctx.handleExists(*annotation))))
    annotation.reset();
  w.w(100, "AcDbLeader");
  w.w(3, cleanDxfName(l.style ? l.style->name : "Standard"));
  w.w(71, l.arrow ? 1 : 0);
  w.w(72, 0);
  // 0 means annotated with text and 3 means no annotation. This uses the filtered link, so 73
  // always agrees with whether 340 is written below.
  w.w(73, annotation ? 0 : 3);
  w.w(74, 0);
  w.w(75, 0);
  w.w(40, 0);
  w.w(41, 0);
  w.w(76, l.vertices.size());
  for (Point2 v : l.vertices) {
    Point3 p = worldPoint(e, v);
    w.point(10, p.x, p.y, p.z);
  }
  if (annotation) w.w(340, annotation->str());
  writeExtrusion(w, e);
  writeAnnoXdata(w, e);
}

}  // namespace tessaro::dxfenc
