// MULTILEADER.
#include <cmath>

#include "encode/entity_common.h"
#include "encode/entity_parts.h"
#include "encode/pieces.h"

#include "tessaro/geom/layout/annotation_display.h"

namespace tessaro::dxfenc {

namespace {

constexpr int kByBlock = -1056964608;    // 0xC1000000 as a signed 32-bit number
constexpr int kAttachment = -939524096;  // 0xC8000000

}  // namespace

// Writes the nested context data first and the overrides of the entity after it. Group codes such
// as 40, 90, 170 and 290 recur with different meanings in each nesting level, so neither the order
// nor the braces can be changed freely.
void encodeMLeader(EncodeContext& ctx, const Entity& e, const MLeader& m, const std::string& h) {
  writeCommon(ctx, e, "MULTILEADER", h);
  DxfWriter& w = *ctx.w;
  const double hdir = m.hdir.value_or(0);
  // `d` runs along the text and `n` is a quarter turn from it, both as world directions. With an
  // angle of 0 they are the X and Y axes of the entity's plane.
  const Point3 d = worldDirection(e, {std::cos(hdir), std::sin(hdir)});
  const Point3 n = worldDirection(e, {-std::sin(hdir), std::cos(hdir)});
  const Point3 normal = hasTiltedOcs(e) ? e.ocs()->normal : Point3{0, 0, 1};
  Point2 landingEnd = {m.landing.x + std::cos(hdir) * m.side * m.dogleg,
                       m.landing.y + std::sin(hdir) * m.side * m.dogleg};
  std::optional<Point2> textPos;
  {
    // The laid-out display supplies the landing end and the text position, so the file agrees with
    // what is drawn. If the display holds no MText, the text is placed at the landing end.
    layout::MLeaderDisplay disp = layout::mleaderDisplay(e);
    landingEnd = disp.landingEnd;
    if (disp.text)
      if (const MText* t = disp.text->as<MText>()) textPos = t->p;
  }
  const bool withText = !m.text.empty();
  const std::string textStyle = ctx.textStyleHandle ? ctx.textStyleHandle(m.style.str()) : "0";

  w.w(100, "AcDbMLeader");
  w.w(270, 2);
  w.w(300, "CONTEXT_DATA{");
  w.w(40, 1);
  Point3 le = worldPoint(e, landingEnd);
  w.point(10, le.x, le.y, le.z);
  w.w(41, m.height);
  w.w(140, m.arrowSize);
  w.w(145, m.gap);
  w.w(174, 1);
  w.w(175, 1);
  w.w(176, 0);
  w.w(177, 0);
  w.w(290, withText ? 1 : 0);
  if (withText) {
    // MTEXT content marks a new paragraph with \P, since a raw line break would split the DXF
    // value.
    w.w(304, replaceLineBreaks(m.text, "\\P"));
    w.point(11, normal.x, normal.y, normal.z);
    w.w(340, textStyle);
    Point3 tp = worldPoint(e, textPos.value_or(landingEnd));
    w.point(12, tp.x, tp.y, tp.z);
    w.point(13, d.x, d.y, d.z);
    w.w(42, 0);
    w.w(43, 0);
    w.w(44, 0);
    w.w(45, 1);
    w.w(170, 1);
    w.w(90, kByBlock);
    // Depends on which side of the landing the text lies, as does the direction written in group
    // 11 of the leader.
    w.w(171, m.side > 0 ? 1 : 3);
    w.w(172, 1);
    w.w(91, kAttachment);
    w.w(141, 1.5);
    w.w(92, 0);
    w.w(291, 0);
    w.w(292, 0);
    w.w(173, 0);
    w.w(293, 0);
    w.w(142, 0);
    w.w(143, 0);
    w.w(294, 0);
  }
  w.w(296, 0);
  Point3 origin = worldPoint(e, {0, 0});
  w.point(110, origin.x, origin.y, origin.z);
  w.point(111, d.x, d.y, d.z);
  w.point(112, n.x, n.y, n.z);
  w.w(297, 0);
  w.w(302, "LEADER{");
  w.w(290, 1);
  w.w(291, 1);
  Point3 landing = worldPoint(e, m.landing);
  w.point(10, landing.x, landing.y, landing.z);
  // The sign of `side` turns the dogleg: with a horizontal text direction, 1 gives (1,0,0) and -1
  // gives (-1,0,0).
  w.point(11, d.x * m.side, d.y * m.side, d.z * m.side);
  w.w(90, 0);
  w.w(40, m.dogleg);
  // Each leader becomes a block of its own inside the same LEADER, numbered from 0, and they share
  // the landing and dogleg written above.
  for (size_t i = 0; i < m.leaders.size(); ++i) {
    w.w(304, "LEADER_LINE{");
    for (Point2 p : m.leaders[i]) {
      Point3 q = worldPoint(e, p);
      w.point(10, q.x, q.y, q.z);
    }
    w.w(91, i);
    w.w(92, kByBlock);
    w.w(305, "}");
  }
  // The first brace closes LEADER and the second CONTEXT_DATA; the codes after them belong to the
  // entity itself.
  w.w(303, "}");
  w.w(301, "}");
  w.w(340, ctx.mleaderStyleHandle);
  w.w(90, 2147483647);
  w.w(170, 1);
  w.w(91, kByBlock);
  w.w(341, ctx.byLayerLinetypeHandle);
  w.w(171, -2);
  w.w(290, 1);
  w.w(291, m.dogleg > 0 ? 1 : 0);
  w.w(41, m.dogleg);
  w.w(42, m.arrowSize);
  // Only these two arrow names are looked up. For others group 342 is left out, so no arrowhead
  // block is named on the entity.
  if ((m.arrow == "dot" || m.arrow == "none") && ctx.arrowBlockRecord)
    w.w(342, ctx.arrowBlockRecord(m.arrow));
  // Content type 2 is MTEXT and 0 is none. It must agree with the text flag in the context data.
  w.w(172, withText ? 2 : 0);
  w.w(343, textStyle);
  w.w(173, 1);
  w.w(95, 1);
  w.w(174, 1);
  w.w(175, 0);
  w.w(92, kByBlock);
  w.w(292, 0);
  w.w(93, kByBlock);
  w.point(10, 1, 1, 1);
  w.w(43, 0);
  w.w(176, 0);
  w.w(293, 0);
  writeAnnoXdata(w, e);
}

}  // namespace tessaro::dxfenc
