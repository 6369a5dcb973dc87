/*
 * Applies 2D and 3D matrices to entities and returns changed copies. At the core,
 * transformPlanarFields maps a record's 2D fields through an in-plane matrix. The 2D
 * transformEntity adds the scaling of heights, and passes tilted entities to the 3D one. The 3D
 * transformEntity maps kinds with their own 3D data directly and sends the rest to transformPlane,
 * which finds the new plane, expresses the change as an in-plane matrix and returns to the same
 * core. The UCS functions wrap the 3D path.
 */
#include "tessaro/geom/transform.h"

#include <algorithm>
#include <cmath>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/ocs.h"
#include "tessaro/geom/records.h"
#include "tessaro/geom/ucs.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {

namespace {

// How the record's own 2D fields change under an in-plane matrix.
struct Planar {
  // Held by reference, so the matrix must outlive this object.
  const Matrix2D& m;
  // The factor for sizes that have no direction, such as radii and text heights.
  double s;
  bool mirrored;

  Point2 pt(Point2 p) const { return apply(m, p); }
  // Directions and offsets leave out the translation.
  Point2 vec(Point2 v) const { return applyLinear(m, v); }
  // The angle of the transformed direction of `angle`.
  double dirAngle(double angle) const {
    const Point2 v = vec({std::cos(angle), std::sin(angle)});
    return angleOf(v);
  }
  void bulges(std::vector<BulgePoint>& pts) const {
    for (BulgePoint& v : pts) {
      const Point2 q = pt({v.x, v.y});
      v.x = q.x;
      v.y = q.y;
      // The sign of a bulge gives the side the arc bends to, and a mirror swaps sides.
      if (mirrored) v.bulge = -v.bulge;
    }
  }
  void points(std::vector<Point2>& pts) const {
    for (Point2& p : pts) p = pt(p);
  }

  // TEXT, ATTDEF, ATTRIB. A mirrored text turned to stay readable swaps its justification.
  void text(TextFields& t) const {
    t.p = pt(t.p);
    if (t.p2) t.p2 = pt(*t.p2);
    t.height *= s;
    const double a = normalizeAngle(dirAngle(t.rot));
    if (!mirrored) {
      t.rot = a;
      return;
    }
    // Picks between the mirrored direction and its opposite. Text at angle 0 mirrored left to
    // right points to 180 degrees; the opposite, 0, is closer to the old angle, so it wins and
    // counts as flipped.
    const double r = readableAngle(a, t.rot);
    // r and a are equal or half a turn apart, so the cosine is close to 1 or -1 and a wrap past a
    // full turn does no harm.
    const bool flipped = std::cos(r - a) < 0;
    t.rot = r;
    if (!flipped) return;
    // These justifications run between two points, so turning the text round means exchanging the
    // points.
    if ((t.hAlign == 3 || t.hAlign == 5) && t.p2) {
      std::swap(t.p, *t.p2);
    } else if (t.hAlign == 0 || t.hAlign == 2) {
      // Exchanges left (0) and right (2), so the text still covers the same side of its point.
      // Centred text needs no change.
      t.hAlign = 2 - t.hAlign;
    }
  }

  void mtext(MText& t) const {
    t.p = pt(t.p);
    t.height *= s;
    t.width *= s;
    const double a = normalizeAngle(dirAngle(t.rot));
    if (!mirrored) {
      t.rot = a;
      return;
    }
    const double r = readableAngle(a, t.rot);
    const bool flipped = std::cos(r - a) < 0;
    t.rot = r;
    if (flipped && t.attach >= 1 && t.attach <= 9) {
      // The nine attachment points are numbered row by row, three to a row. Mirroring the column
      // turns 1 into 3 and 4 into 6 and leaves 5 alone.
      const int col = (t.attach - 1) % 3, row = (t.attach - 1) / 3;
      t.attach = row * 3 + (2 - col) + 1;
    }
  }
};

// The new frame angle of a frame kind and the matrix as seen between the old and new frames.
struct FrameChange {
  // Empty means the frame's x axis has angle 0.
  std::optional<double> hdir;
  Matrix2D inFrame;
};

std::optional<double> cleanFrameAngle(double h) {
  // Kept in (-pi, pi], dropped when within 1e-9 of 0.
  double a = normalizeAngle(h);
  // Moves the upper half of the circle to negative values: 270 degrees becomes -90.
  if (a > kPi) a -= kTwoPi;
  if (std::fabs(a) < 1e-9) return std::nullopt;
  return a;
}

// Needed by kinds that store a frame direction of their own. The caller maps frame-relative values
// through inFrame and then stores the new hdir.
FrameChange frameChange(const Matrix2D& m, std::optional<double> hdir) {
  const double h = hdir.value_or(0);
  const Point2 dir{std::cos(h), std::sin(h)};
  const Point2 img = applyLinear(m, dir);
  double h2 = h;
  const double l = length(img);
  // If the x direction comes out parallel and in the same sense, the stored angle is kept as it
  // is. Pure moves and scalings thus add no rounding and do not fill in an absent angle.
  const bool unchanged = l > 0 && std::fabs(cross(img, dir)) <= 1e-12 * l && dot(img, dir) > 0;
  if (!unchanged) {
    h2 = angleOf(img);
    // A mirror that reverses the frame's x axis would leave the contents upside down, so the frame
    // is turned back by half a turn. For a left-right mirror at angle 0, the image points to 180
    // degrees, h2 becomes 360 and is stored as none; inFrame then still carries the flip of x.
    if (mirrors(m) && dot(img, dir) < 0) h2 += kPi;
  }
  FrameChange out;
  out.hdir = unchanged ? hdir : cleanFrameAngle(h2);
  const double hn = out.hdir.value_or(0);
  Matrix2D lin = m;
  lin.e = lin.f = 0;
  // Goes from the old frame into the plane by h, through the matrix without its translation, and
  // into the new frame by -hn.
  out.inFrame = compose(compose(rotation2D(h), lin), rotation2D(-hn));
  return out;
}

double angleOfTransformed(const Matrix2D& m, double a) {
  return angleOf(applyLinear(m, {std::cos(a), std::sin(a)}));
}

void transformWire(SolidBody& b, const Matrix4& m) {
  // The body's geometry stays as it is; the new matrix is applied after the placement it already
  // has.
  b.m = multiply(m, b.m);
}

// Applies the in-plane matrix to the record's 2D fields; heights and OCS are left alone.
void transformPlanarFields(Entity& e, const Matrix2D& m) {
  const double s = uniformScale(m);
  const bool mir = mirrors(m);
  const Planar P{m, s, mir};
  switch (e.type()) {
    case EntityType::Line: {
      auto& l = e.edit<Line>();
      l.a = P.pt(l.a);
      l.b = P.pt(l.b);
      break;
    }
    case EntityType::Point: {
      auto& p = e.edit<Point>();
      p.p = P.pt(p.p);
      break;
    }
    case EntityType::Circle: {
      auto& c = e.edit<Circle>();
      c.c = P.pt(c.c);
      c.r *= s;
      break;
    }
    case EntityType::Arc: {
      auto& a = e.edit<Arc>();
      // Equal angles mean a full circle. This must be noted before the angles are recomputed,
      // since rounding could pull them apart and leave a tiny sliver of an arc.
      const bool full = a.start == a.end;
      // The end points need the old centre and radius, so they are taken before either changes.
      const Point2 ps = P.pt(polar(a.c, a.start, a.r)), pe = P.pt(polar(a.c, a.end, a.r));
      a.c = P.pt(a.c);
      a.r *= s;
      double st = normalizeAngle(angleTo(a.c, ps)), en = normalizeAngle(angleTo(a.c, pe));
      if (full) en = st;
      // Arcs run counterclockwise and a mirror reverses that. Mirrored left to right, an arc from
      // 0 to 90 degrees has its ends at 180 and 90, and the swap makes it run from 90 to 180.
      if (mir) std::swap(st, en);
      a.start = st;
      a.end = en;
      break;
    }
    case EntityType::LwPolyline: {
      auto& pl = e.edit<LwPolyline>();
      P.bulges(pl.vertices);
      pl.width *= s;
      break;
    }
    case EntityType::XLine: {
      auto& x = e.edit<XLine>();
      x.p = P.pt(x.p);
      x.d = unit(P.vec(x.d));
      if (x.dir) {
        const Point2 v = P.vec({x.dir->x, x.dir->y});
        // Scales z like the in-plane part, so the slope of the line is kept.
        x.dir = unit(Point3{v.x, v.y, x.dir->z * s});
      }
      break;
    }
    case EntityType::Ellipse: {
      auto& el = e.edit<Ellipse>();
      // Read before the edits; a closed ellipse has no ends to reorder.
      const bool closed = ellipseClosed(ellipseGeom(el));
      el.c = P.pt(el.c);
      el.major = P.vec(el.major);
      if (mir && !closed) {
        // The parameters count from the major axis, and a mirror reverses their sense: a range
        // from 0.5 to 1 becomes -1 to -0.5 before normalising.
        const double st = normalizeAngle(-el.end), en = normalizeAngle(-el.start);
        el.start = st;
        el.end = en;
      }
      break;
    }
    case EntityType::Spline: {
      auto& sp = e.edit<Spline>();
      // Mapping the control points maps the whole curve under an affine matrix, so knots and
      // weights stay.
      P.points(sp.ctrl);
      if (sp.fit) P.points(*sp.fit);
      break;
    }
    case EntityType::Insert: {
      auto& in = e.edit<Insert>();
      in.p = P.pt(in.p);
      in.rot = normalizeAngle(P.dirAngle(in.rot));
      in.sx *= s;
      // A mirror is stored as a rotation plus a negated y scale. For a left-right mirror, rot 0
      // becomes 180 degrees: (x, y) is first scaled to (x, -y) and then turned to (-x, y).
      in.sy *= mir ? -s : s;
      // Attributes have their own positions in the same coordinates as the insert, so they take
      // the same matrix.
      if (in.attribs)
        for (Entity& a : *in.attribs) transformPlanarFields(a, m);
      break;
    }
    case EntityType::Text:
      P.text(e.edit<Text>());
      break;
    case EntityType::AttDef:
      P.text(e.edit<AttDef>());
      break;
    case EntityType::Attrib:
      P.text(e.edit<Attrib>());
      break;
    case EntityType::MText:
      P.mtext(e.edit<MText>());
      break;
    case EntityType::Dimension: {
      auto& d = e.edit<Dimension>();
      // Taken from the old hdir, before d.hdir is replaced at the end.
      const FrameChange f = frameChange(m, d.hdir);
      d.p1 = P.pt(d.p1);
      d.p2 = P.pt(d.p2);
      d.line = P.pt(d.line);
      if (d.center) d.center = P.pt(*d.center);
      if (d.textPos) d.textPos = P.pt(*d.textPos);
      if (d.breaks) P.points(*d.breaks);
      // rot is measured within the dimension's frame, so it passes through inFrame and not through
      // m. Otherwise the turn already held in hdir would count twice.
      d.rot = normalizeAngle(angleOfTransformed(f.inFrame, d.rot));
      d.hdir = f.hdir;
      break;
    }
    case EntityType::Leader:
      P.points(e.edit<Leader>().vertices);
      break;
    case EntityType::MLeader: {
      auto& ml = e.edit<MLeader>();
      const FrameChange f = frameChange(m, ml.hdir);
      for (auto& leader : ml.leaders) P.points(leader);
      ml.landing = P.pt(ml.landing);
      // Sends the side as a vector along the frame's x axis; the sign of the result is the new
      // side. The left-right mirror keeps the frame angle but makes this negative, so the leader
      // changes sides.
      const double sx = applyLinear(f.inFrame, {static_cast<double>(ml.side), 0}).x;
      if (std::fabs(sx) > 1e-12)
        ml.side = sx > 0 ? 1 : -1;
      else if (mir)
        ml.side = -ml.side;
      ml.dogleg *= s;
      ml.gap *= s;
      ml.height *= s;
      ml.arrowSize *= s;
      ml.hdir = f.hdir;
      break;
    }
    case EntityType::Table: {
      auto& t = e.edit<Table>();
      const FrameChange f = frameChange(m, t.hdir);
      t.p = P.pt(t.p);
      for (double& c : t.cols) c *= s;
      for (double& r : t.rows) r *= s;
      t.height *= s;
      t.hdir = f.hdir;
      break;
    }
    case EntityType::Tolerance: {
      auto& t = e.edit<Tolerance>();
      t.p = P.pt(t.p);
      t.rot = normalizeAngle(P.dirAngle(t.rot));
      t.height *= s;
      break;
    }
    case EntityType::Image: {
      auto& im = e.edit<Image>();
      im.p = P.pt(im.p);
      im.u = P.vec(im.u);
      im.v = P.vec(im.v);
      break;
    }
    case EntityType::Hatch: {
      auto& h = e.edit<Hatch>();
      for (HatchLoop& loop : h.loops.edit()) P.bulges(loop);
      for (HatchLine& line : h.lines.edit()) {
        // The pattern lines hold their own angles, bases and offsets, so they are carried along
        // together with the overall angle and scale below.
        line.angle = normalizeAngle(P.dirAngle(line.angle));
        line.base = P.pt(line.base);
        line.offset = P.vec(line.offset);
        for (double& dash : line.dashes) dash *= s;
      }
      h.scale *= s;
      const double theta = angleOf(P.vec({1, 0}));
      // theta is the new direction of the x axis. A mirror reverses how angles are counted from
      // it: mirrored left to right, theta is 180 degrees and a 45 degree pattern becomes 135.
      h.angle = normalizeAngle(mir ? theta - h.angle : h.angle + theta);
      break;
    }
    case EntityType::Viewport: {
      auto& v = e.edit<Viewport>();
      v.c = P.pt(v.c);
      v.w *= s;
      v.h *= s;
      break;
    }
    case EntityType::Polyline3D:
      for (Point3& p : e.edit<Polyline3D>().vertices) {
        const Point2 q = P.pt({p.x, p.y});
        // Heights take the uniform scale, so the shape keeps its proportions; the solids and
        // meshes below get the same through embed2D(m, s).
        p = {q.x, q.y, p.z * s};
      }
      break;
    case EntityType::Face3D:
      for (Point3& p : e.edit<Face3D>().corners) {
        const Point2 q = P.pt({p.x, p.y});
        p = {q.x, q.y, p.z * s};
      }
      break;
    case EntityType::Solid3D:
      transformWire(e.edit<Solid3D>(), embed2D(m, s));
      break;
    case EntityType::Region:
      transformWire(e.edit<Region>(), embed2D(m, s));
      break;
    case EntityType::Mesh: {
      auto& me = e.edit<Mesh>();
      me.m = multiply(embed2D(m, s), me.m);
      break;
    }
    case EntityType::SectionPlane: {
      auto& sp = e.edit<SectionPlane>();
      sp.m = multiply(embed2D(m, s), sp.m);
      break;
    }
    case EntityType::Raw:
      break;
  }
}

// Heights within this of 0 count as 0.
double heightTol(double largest) {
  // A fixed floor plus a share that grows with the coordinates, as rounding error does: at 1e6 the
  // limit is about 1.1e-8.
  return 1e-9 + 1e-14 * largest;
}

double largestOf(std::initializer_list<double> v) {
  double m = 0;
  for (double x : v) m = std::fmax(m, std::fabs(x));
  return m;
}

// Carries a planar record's plane through m and returns the record in its new plane.
Entity transformPlane(const Entity& e, const Matrix4& m) {
  const Ocs old = e.ocs().value_or(Ocs{});
  const Frame3 f = arbitraryAxis(old.normal);
  const Point3 o = f.z * old.elevation;
  // Follows the plane's origin and the tips of its two axes. Expressed in the new plane's axes,
  // their differences form the columns of inPlane and q0 its translation.
  const Point3 w0 = apply(m, o), w1 = apply(m, o + f.x), w2 = apply(m, o + f.y);
  Point3 n = unit(applyLinear(m, f.z));
  // A matrix that flattens the normal to nothing leaves no direction, so world Z stands in.
  if (length(n) == 0) n = {0, 0, 1};
  const Point3 q0 = worldToOcs(n, w0), q1 = worldToOcs(n, w1), q2 = worldToOcs(n, w2);
  const Matrix2D inPlane{q1.x - q0.x, q1.y - q0.y, q2.x - q0.x, q2.y - q0.y, q0.x, q0.y};
  Entity out = e;
  transformPlanarFields(out, inPlane);
  double elev = q0.z;
  // The height in the new plane is a difference of possibly large numbers, so leftovers of
  // rounding are cleared to exactly 0.
  if (std::fabs(elev) < heightTol(largestOf({w0.x, w0.y, w0.z, q0.x, q0.y, q0.z}))) elev = 0;
  // Replaces a tilt within tolerance by the exact axis, so later transforms do not build on the
  // error.
  if (isWorldNormal(n)) n = {0, 0, 1};
  out.setOcs(Ocs{n, elev});
  // A start just short of a full turn is 0 with rounding error.
  if (auto* a = out.as<Arc>(); a && a->start > kTwoPi - 1e-12) out.edit<Arc>().start = 0;
  // An ordinate dimension whose centre lands on the world origin in the plain XY plane drops it.
  if (const auto* d = out.as<Dimension>(); d && d->kind == DimensionKind::Ordinate && d->center &&
                                           isWorldNormal(n) && elev == 0 &&
                                           length(*d->center) <= 1e-9)
    out.edit<Dimension>().center.reset();
  return out;
}

bool hasTiltedOcs(const Entity& e) {
  const auto& o = e.ocs();
  return o && !isWorldNormal(o->normal);
}

std::optional<double> cleanHeight(double z, double tol) {
  if (std::fabs(z) < tol) return std::nullopt;
  return z;
}

}  // namespace

double readableAngle(double a, double previous) {
  const double a1 = normalizeAngle(a), a2 = normalizeAngle(a + kPi);
  // The cosine of the difference is larger for the nearer angle, whatever the wrap. On a tie the
  // angle passed in wins.
  return std::cos(a2 - previous) > std::cos(a1 - previous) ? a2 : a1;
}

Entity transformEntity(const Entity& e, const Matrix2D& m) {
  if (e.type() == EntityType::Raw) return e;
  // The 2D fields of a tilted entity are not world coordinates, so m cannot be applied to them
  // directly. It is embedded in 3D, with z scaled by the same factor, and the plane is moved as
  // well.
  if (hasTiltedOcs(e)) return transformEntity(e, embed2D(m, uniformScale(m)));
  const double s = uniformScale(m);
  Entity out = e;
  transformPlanarFields(out, m);
  switch (out.type()) {
    case EntityType::Line:
      if (auto& z = out.edit<Line>().z) z = std::array<double, 2>{(*z)[0] * s, (*z)[1] * s};
      break;
    case EntityType::Point:
      if (auto& z = out.edit<Point>().z) *z *= s;
      break;
    case EntityType::XLine:
      if (auto& z = out.edit<XLine>().z) *z *= s;
      break;
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Ellipse:
    case EntityType::Insert:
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
    case EntityType::Raw:
    case EntityType::Attrib:
      // These kinds carry their height in the OCS. The tilted ones have left above, so the normal
      // can be written as exact world Z; an entity without an OCS stays without one.
      if (const auto& o = e.ocs()) out.setOcs(Ocs{{0, 0, 1}, o->elevation * s});
  }
  return out;
}

Entity transformEntity(const Entity& e, const Matrix4& m) {
  switch (e.type()) {
    case EntityType::Raw:
      return e;
    case EntityType::Line: {
      const auto& l = e.get<Line>();
      // A line without z lies at height 0 but may leave it under a 3D matrix, so both ends are
      // worked out in full.
      const double za = l.z ? (*l.z)[0] : 0, zb = l.z ? (*l.z)[1] : 0;
      const Point3 a = apply(m, {l.a.x, l.a.y, za}), b = apply(m, {l.b.x, l.b.y, zb});
      const double tol = heightTol(largestOf({a.x, a.y, a.z, b.x, b.y, b.z}));
      Entity out = e;
      auto& nl = out.edit<Line>();
      nl.a = xy(a);
      nl.b = xy(b);
      double na = std::fabs(a.z) < tol ? 0 : a.z, nb = std::fabs(b.z) < tol ? 0 : b.z;
      // Nearly equal ends are made exactly equal, because isFlat compares them without a
      // tolerance.
      if (std::fabs(na - nb) < tol) nb = na;
      if (na == 0 && nb == 0)
        nl.z.reset();
      else
        nl.z = std::array<double, 2>{na, nb};
      return out;
    }
    case EntityType::Point: {
      const auto& p = e.get<Point>();
      const Point3 q = apply(m, {p.p.x, p.p.y, p.z.value_or(0)});
      Entity out = e;
      auto& np = out.edit<Point>();
      np.p = xy(q);
      np.z = cleanHeight(q.z, heightTol(largestOf({q.x, q.y, q.z})));
      return out;
    }
    case EntityType::XLine: {
      const auto& x = e.get<XLine>();
      const Point3 q = apply(m, {x.p.x, x.p.y, x.z.value_or(0)});
      // Without a 3D direction the line lies level, so its 2D direction is used with z = 0.
      const Point3 dir = unit(applyLinear(m, x.dir.value_or(Point3{x.d.x, x.d.y, 0})));
      Entity out = e;
      auto& nx = out.edit<XLine>();
      nx.p = xy(q);
      nx.z = cleanHeight(q.z, heightTol(largestOf({q.x, q.y, q.z})));
      // d is the direction seen from above. The full direction is kept beside it when the line
      // really leaves the horizontal.
      nx.d = unit(xy(dir));
      if (std::fabs(dir.z) > 1e-12)
        nx.dir = dir;
      else
        nx.dir.reset();
      return out;
    }
    case EntityType::Polyline3D: {
      Entity out = e;
      for (Point3& p : out.edit<Polyline3D>().vertices) p = apply(m, p);
      return out;
    }
    case EntityType::Face3D: {
      Entity out = e;
      for (Point3& p : out.edit<Face3D>().corners) p = apply(m, p);
      return out;
    }
    case EntityType::Solid3D: {
      Entity out = e;
      transformWire(out.edit<Solid3D>(), m);
      return out;
    }
    case EntityType::Region: {
      Entity out = e;
      transformWire(out.edit<Region>(), m);
      return out;
    }
    case EntityType::Mesh: {
      Entity out = e;
      out.edit<Mesh>().m = multiply(m, e.get<Mesh>().m);
      return out;
    }
    case EntityType::SectionPlane: {
      Entity out = e;
      out.edit<SectionPlane>().m = multiply(m, e.get<SectionPlane>().m);
      return out;
    }
    case EntityType::Viewport: {
      Entity out = e;
      auto& v = out.edit<Viewport>();
      // Under a 3D matrix the centre alone moves; width and height keep their values, unlike in
      // the 2D overload.
      v.c = xy(apply(m, {v.c.x, v.c.y, 0}));
      return out;
    }
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Ellipse:
    case EntityType::Insert:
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
    case EntityType::Attrib:
      // The remaining kinds store 2D fields in a plane, so they leave the switch for
      // transformPlane.
      break;
  }
  return transformPlane(e, m);
}

Entity ucsToWorld(const Entity& e, const Ucs& ucs) {
  // Skipping the identity case returns the entity exactly as it was, without the rounding and
  // clean-up of a transform.
  if (isWorldUcs(ucs)) return e;
  return transformEntity(e, ucsMatrix(ucs));
}

// Undoes ucsToWorld for the same ucs, up to rounding.
Entity worldToUcs(const Entity& e, const Ucs& ucs) {
  if (isWorldUcs(ucs)) return e;
  return transformEntity(e, ucsInverseMatrix(ucs));
}

}  // namespace tessaro::geom
