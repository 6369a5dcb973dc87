// DIMENSION.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "encode/dimension_geometry.h"
#include "encode/entity_common.h"
#include "encode/entity_parts.h"
#include "encode/pieces.h"
#include "tessaro/core/tables.h"

namespace tessaro::dxfenc {

namespace {

// Maps a point of the dimension's plane to world coordinates and writes it under the given code
// with its two companion codes for Y and Z.
void worldPt(DxfWriter& w, const Entity& e, int code, Point2 p) {
  Point3 q = worldPoint(e, p);
  w.point(code, q.x, q.y, q.z);
}

}  // namespace

// Writes the common codes and looks up the block name with the original entity, then takes all
// geometry, text and flags from the adjusted copy `e`. Mixing the two would let measurement and
// points disagree. The Dimension argument is unnamed because `d` is read from that copy.
void encodeDimension(EncodeContext& ctx, const Entity& original, const Dimension&,
                     const std::string& h) {
  writeCommon(ctx, original, "DIMENSION", h);
  const std::string block = ctx.dimensionBlockName ? ctx.dimensionBlockName(original) : "";
  // Everything below is drawn from the points the file will hold.
  const Entity e = asWrittenDimension(original);
  const Dimension& d = e.get<Dimension>();
  DxfWriter& w = *ctx.w;
  const DimGeometry g = dimensionGeometry(e);
  const std::string styleName = cleanDxfName(d.style ? d.style->name : "Standard");
  // Bit 128 of group 70 marks text placed by the user rather than at the default spot.
  const int userText = d.textPos ? 128 : 0;
  const Point2 textAt = d.textPos.value_or(g.textPos);

  DimensionKind kind = d.kind;
  std::string text = d.text;
  // An arc dimension is written below as a three-point angular one, whose own measurement is an
  // angle, so the default text is stored explicitly when the user gave none.
  if (kind == DimensionKind::Arc && text.empty()) text = g.defaultText;

  // Writes the AcDbDimension part shared by the kinds. It has to run before the codes of the
  // specific subclass, because a group code is read within the subclass marker that precedes it.
  auto head = [&](Point2 p10, Point2 p11, int flags) {
    w.w(100, "AcDbDimension");
    w.w(2, block);
    worldPt(w, e, 10, p10);
    worldPt(w, e, 11, p11);
    w.w(70, flags);
    w.w(71, 5);
    w.w(42, g.measured);
    if (!text.empty()) w.w(1, replaceLineBreaks(text, " "));
    w.w(3, styleName);
    if (d.hdir) w.w(51, -deg(*d.hdir));
    writeExtrusion(w, e);
  };

  switch (kind) {
    case DimensionKind::Linear:
    case DimensionKind::Aligned: {
      const bool aligned = kind == DimensionKind::Aligned;
      // For example, an aligned dimension with placed text gets 1 + 32 + 128 = 161, and a rotated
      // one without it gets 32.
      head(d.line, textAt, (aligned ? 1 : 0) + 32 + userText);
      w.w(100, "AcDbAlignedDimension");
      worldPt(w, e, 13, d.p1);
      worldPt(w, e, 14, d.p2);
      if (!aligned) {
        w.w(50, deg(d.rot));
        w.w(100, "AcDbRotatedDimension");
      }
      break;
    }
    case DimensionKind::Ordinate:
      // 38 is type 6 (ordinate) plus 32. An X-datum dimension adds 64, which gives 102 before the
      // user text bit.
      head(d.center.value_or(Point2{0, 0}), g.textPos,
           (d.xDatum.value_or(false) ? 64 : 0) + 38 + userText);
      w.w(100, "AcDbOrdinateDimension");
      worldPt(w, e, 13, d.p1);
      worldPt(w, e, 14, d.p2);
      break;
    case DimensionKind::Angular:
    case DimensionKind::Arc: {
      // Without a stored centre an arc dimension takes the middle of its two points: (0,0) and
      // (4,2) give (2,1). An angular one falls back to p1.
      Point2 centre = d.center.value_or(
          kind == DimensionKind::Arc ? Point2{(d.p1.x + d.p2.x) / 2, (d.p1.y + d.p2.y) / 2} : d.p1);
      head(d.line, textAt, 5 + 32 + userText);
      w.w(100, "AcDb3PointAngularDimension");
      worldPt(w, e, 13, d.p1);
      worldPt(w, e, 14, d.p2);
      worldPt(w, e, 15, centre);
      break;
    }
    case DimensionKind::Diameter:
      head(d.p2, d.line, 3 + 32 + 128);
      w.w(100, "AcDbDiametricDimension");
      worldPt(w, e, 15, d.p1);
      w.w(40, 0);
      break;
    case DimensionKind::Radius:
    case DimensionKind::Jogged:
      // Here p1 goes to group 10 and p2 to group 15, the reverse of the diameter case. Both cases
      // set 128 whether or not a text position is stored, giving 164 here and 163 there.
      head(d.p1, d.line, 4 + 32 + 128);
      w.w(100, "AcDbRadialDimension");
      worldPt(w, e, 15, d.p2);
      w.w(40, 0);
      break;
  }

  // Arc and jogged dimensions share their DXF class with the angular and radius kinds, so extended
  // data records which one it was. The annotation value joins the same list instead of going
  // through writeAnnoXdata.
  if (kind == DimensionKind::Arc) {
    w.w(1001, "TSRO");
    w.w(1000, "ARCO");
    w.w(1000, replaceLineBreaks(text, " "));
    if (e.anno()) {
      w.w(1000, "ANNO");
      w.w(1040, *e.anno());
    }
  } else if (kind == DimensionKind::Jogged) {
    w.w(1001, "TSRO");
    w.w(1000, "QUIEBRO");
    Point3 jog = worldPoint(e, d.center.value_or(d.p1));
    w.point(1010, jog.x, jog.y, jog.z);
    if (e.anno()) {
      w.w(1000, "ANNO");
      w.w(1040, *e.anno());
    }
  } else {
    writeAnnoXdata(w, e);
  }
}

}  // namespace tessaro::dxfenc
