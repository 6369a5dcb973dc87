// HATCH, WIPEOUT, IMAGE and VIEWPORT.
#include <algorithm>
#include <cmath>

#include "encode/basic_color.h"
#include "encode/entity_common.h"
#include "encode/entity_parts.h"
#include "write/objects_common.h"

namespace tessaro::dxfenc {

// Writes the boundary loops first, then the pattern lines or the gradient. The counts in groups
// 91, 93, 78 and 79 tell a reader how many items follow, so each must equal what its loop writes.
void encodeHatch(EncodeContext& ctx, const Entity& e, const Hatch& hatch, const std::string& h) {
  writeCommon(ctx, e, "HATCH", h);
  DxfWriter& w = *ctx.w;
  w.w(100, "AcDbHatch");
  w.point(10, 0, 0, elevationOf(e));
  Point3 n = e.ocs() ? e.ocs()->normal : Point3{0, 0, 1};
  w.point(210, n.x, n.y, n.z);
  // A wipeout that arrives here, because its plane is tilted, is filled as solid whatever its
  // pattern says.
  const bool solid = hatch.solid || hatch.wipeout.value_or(false);
  w.w(2, solid ? "SOLID" : hatch.pattern);
  w.w(70, solid ? 1 : 0);
  w.w(71, 0);
  const auto& loops = hatch.loops.get();
  w.w(91, loops.size());
  for (size_t i = 0; i < loops.size(); ++i) {
    const HatchLoop& loop = loops[i];
    // Group 72 announces whether the vertices carry bulges. One curved segment is enough to make
    // each vertex of the loop write group 42, zeros included.
    const bool bulged =
        std::any_of(loop.begin(), loop.end(), [](const BulgePoint& p) { return p.bulge != 0; });
    // Bit 2 marks a polyline boundary and bit 1 an external one, so the first loop gets 3 and
    // later ones 2. The first loop should therefore be the outer outline.
    w.w(92, i == 0 ? 3 : 2);
    w.w(72, bulged ? 1 : 0);
    w.w(73, 1);
    w.w(93, loop.size());
    for (const BulgePoint& p : loop) {
      w.w(10, p.x);
      w.w(20, p.y);
      if (bulged) w.w(42, p.bulge);
    }
    w.w(97, 0);
  }
  w.w(75, 0);
  w.w(76, 1);
  if (!solid) {
    w.w(52, deg(hatch.angle));
    w.w(41, hatch.scale);
    w.w(77, 0);
    const auto& lines = hatch.lines.get();
    w.w(78, lines.size());
    for (const HatchLine& l : lines) {
      w.w(53, deg(l.angle));
      w.w(43, l.base.x);
      w.w(44, l.base.y);
      w.w(45, l.offset.x);
      w.w(46, l.offset.y);
      w.w(79, l.dashes.size());
      for (double d : l.dashes) w.w(49, d);
    }
  }
  w.w(98, 0);
  if (solid && hatch.gradient) {
    const HatchGradient& g = *hatch.gradient;
    w.w(450, 1);
    w.w(451, 0);
    w.w(452, 0);
    w.w(453, 2);
    w.w(460, g.angle);
    // Group 461 is the shift of the gradient, so centered maps to 0 and not centered to 1.
    w.w(461, g.centered.value_or(false) ? 0 : 1);
    w.w(462, 0);
    int index = 0;
    for (Color c : {g.color1, g.color2}) {
      w.w(463, index++);
      // An indexed color is written as its index and also as RGB; other colors have RGB only.
      if (c.isAci()) w.w(63, c.i());
      w.w(421, static_cast<long long>(colorToRgb(c)));
    }
    w.w(470, g.name);
  }
  writeAnnoXdata(w, e);
}

// Expresses the first loop as a clip polygon inside its own bounding box; further loops are
// ignored. Bulges are not read, so curved segments become straight.
void encodeWipeout(EncodeContext& ctx, const Entity& e, const Hatch& hatch, const std::string& h) {
  writeCommon(ctx, e, "WIPEOUT", h);
  DxfWriter& w = *ctx.w;
  w.w(100, "AcDbWipeout");
  w.w(90, 0);
  const auto& loops = hatch.loops.get();
  static const HatchLoop kEmpty;
  const HatchLoop& loop = loops.empty() ? kEmpty : loops.front();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!loop.empty()) {
    x0 = x1 = loop[0].x;
    y0 = y1 = loop[0].y;
    for (const BulgePoint& p : loop) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
  }
  // The lower limit keeps the divisions in clipPoint defined when the loop has no width or no
  // height.
  const double W = std::max(x1 - x0, 1e-9), H = std::max(y1 - y0, 1e-9);
  w.point(10, x0, y0, elevationOf(e));
  w.point(11, W, 0, 0);
  w.point(12, 0, H, 0);
  w.point(13, 1, 1);
  w.w(340, "0");
  w.w(70, 7);
  w.w(280, 1);
  w.w(281, 50);
  w.w(282, 50);
  w.w(283, 0);
  w.w(360, "0");
  w.w(71, 2);
  w.w(91, loop.size() + 1);
  // Clip points are fractions of the box measured from its middle, with Y pointing down. For a box
  // from x 10 to 30, x = 10 gives -0.5 and x = 30 gives 0.5, while the lowest y gives 0.5 and the
  // highest -0.5.
  auto clipPoint = [&](const BulgePoint& p) {
    w.w(14, (p.x - x0) / W - 0.5);
    w.w(24, 0.5 - (p.y - y0) / H);
  };
  for (const BulgePoint& p : loop) clipPoint(p);
  // The polygon is closed by repeating its first point, which is the extra one counted in group
  // 91.
  if (!loop.empty()) clipPoint(loop.front());
}

// Position goes through worldPoint, but the pixel vectors go through worldDirection, as they must
// not pick up the plane's origin or elevation.
void encodeImage(EncodeContext& ctx, const Entity& e, const Image& img, const std::string& h) {
  writeCommon(ctx, e, "IMAGE", h);
  DxfWriter& w = *ctx.w;
  w.w(100, "AcDbRasterImage");
  w.w(90, 0);
  Point3 p = worldPoint(e, img.p);
  w.point(10, p.x, p.y, p.z);
  Point3 u = worldDirection(e, img.u), v = worldDirection(e, img.v);
  w.point(11, u.x, u.y, u.z);
  w.point(12, v.x, v.y, v.z);
  w.w(13, img.size.w);
  w.w(23, img.size.h);
  w.w(340, ctx.imageDefHandle ? ctx.imageDefHandle(e) : "0");
  const bool clipped = img.clip && img.clip->size() >= 2;
  // A visible, clipped, opaque image gets 1 + 2 + 4 = 7; a hidden one loses the 1 and transparency
  // adds 8.
  w.w(70, (img.hidden.value_or(false) ? 0 : 1) + 2 + (clipped ? 4 : 0) +
              (img.transparent.value_or(false) ? 8 : 0));
  w.w(280, clipped ? 1 : 0);
  w.w(281, img.brightness);
  w.w(282, img.contrast);
  w.w(283, img.fade);
  w.w(360, ctx.imageReactorHandle ? ctx.imageReactorHandle(e) : "0");
  if (!clipped) {
    w.w(71, 1);
    w.w(91, 2);
    // Pixel centres lie on whole numbers, so the full frame starts half a pixel outside: 640 by
    // 480 runs from -0.5, -0.5 to 639.5, 479.5.
    w.point(14, -0.5, -0.5);
    w.point(14, img.size.w - 0.5, img.size.h - 0.5);
  } else if (img.clip->size() == 2) {
    // Two points are opposite corners of a rectangle (type 1), so they are not closed like the
    // polygon below, where 3 points are written as 4.
    w.w(71, 1);
    w.w(91, 2);
    for (Point2 q : *img.clip) w.point(14, q.x, q.y);
  } else {
    w.w(71, 2);
    w.w(91, img.clip->size() + 1);
    for (Point2 q : *img.clip) w.point(14, q.x, q.y);
    w.point(14, img.clip->front().x, img.clip->front().y);
  }
}

void encodeViewport(EncodeContext& ctx, const Entity& e, const Viewport& v, int id,
                    const std::string& h) {
  writeCommon(ctx, e, "VIEWPORT", h);
  dxfwrite::ViewportCodes codes;
  codes.cx = v.c.x;
  codes.cy = v.c.y;
  codes.w = v.w;
  codes.h = v.h;
  codes.viewX = v.view.x;
  codes.viewY = v.view.y;
  // The view height is the paper height divided by the scale: 200 at scale 0.5 shows 400 units. A
  // zero scale falls back to the paper height.
  codes.viewHeight = v.scale != 0 ? v.h / v.scale : v.h;
  codes.id = id;
  codes.locked = v.locked.value_or(false);
  dxfwrite::writeViewportCodes(*ctx.w, codes);
  writeAnnoXdata(*ctx.w, e);
}

}  // namespace tessaro::dxfenc
