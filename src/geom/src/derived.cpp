#include "derived.h"

#include <cmath>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/ocs.h"
#include "tessaro/geom/transform.h"
#include "tessaro/geom/vec.h"
#include "tessaro/core/tables.h"

namespace tessaro::geom::derived {

namespace {

// TODO(layout): replace with the layout module's text measure and boxes once they land. Until
// then boxes use a flat 0.68 x height per character.
double roughWidth(const std::string& text, double height, double widthFactor) {
  size_t chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  return chars * 0.68 * height * (widthFactor == 0 ? 1 : widthFactor);
}

Quad boxCorners(Point2 origin, double rot, double minX, double maxX, double minY, double maxY) {
  const Matrix2D m = compose(translation2D({0, 0}), rotation2D(rot));
  const Point2 corners[4] = {{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}};
  Quad q;
  for (int i = 0; i < 4; ++i) q[i] = origin + applyLinear(m, corners[i]);
  return q;
}

Quad textFieldsBox(const TextFields& t) {
  const double h = t.height;
  double w = roughWidth(t.text, h, t.widthFactor);
  if ((t.hAlign == 3 || t.hAlign == 5) && t.p2) {
    const double len = distance(t.p, *t.p2);
    return boxCorners(t.p, angleTo(t.p, *t.p2), 0, len > 0 ? len : w, -0.25 * h, h);
  }
  double dx = 0, dy = 0;
  if (t.hAlign == 1 || t.hAlign == 4) dx = -w / 2;
  if (t.hAlign == 2) dx = -w;
  if (t.hAlign == 4 || t.vAlign == 2) dy = -h / 2;
  else if (t.vAlign == 3) dy = -h;
  else if (t.vAlign == 1) dy = 0.25 * h;
  const Point2 origin = t.p + rotateAbout({dx, dy}, {0, 0}, t.rot);
  return boxCorners(origin, t.rot, 0, w, -0.25 * h, h);
}

Quad mtextBox(const MText& t) {
  const double w = std::fmax(t.width, roughWidth(t.text, t.height, 1));
  const double H = t.height;
  const int col = (t.attach - 1) % 3, row = (t.attach - 1) / 3;
  const double dx = col == 0 ? 0 : col == 1 ? -w / 2 : -w;
  const double dy = row == 0 ? 0 : row == 1 ? H / 2 : H;
  const Point2 origin = t.p + rotateAbout({dx, dy - t.height}, {0, 0}, t.rot);
  return boxCorners(origin, t.rot, 0, w, -0.25 * t.height, t.height);
}

Matrix2D placement(const Insert& in) {
  Matrix2D m = translation2D(-in.block->base);
  m = compose(m, Matrix2D{in.sx, 0, 0, in.sy, 0, 0});
  m = compose(m, rotation2D(in.rot));
  return compose(m, translation2D(in.p));
}

void expandInto(std::vector<Entity>& out, const Entity& e, const Matrix2D& m, int depth) {
  const auto& in = e.get<Insert>();
  if (depth >= 16 || !in.block) return;
  const Matrix2D here = compose(placement(in), m);
  for (const EntityPtr& child : in.block->entities) {
    if (!child || child->type() == EntityType::AttDef) continue;
    if (child->type() == EntityType::Insert) {
      expandInto(out, *child, here, depth + 1);
      continue;
    }
    out.push_back(transformEntity(*child, here));
  }
}

}  // namespace

std::optional<Quad> textBox(const Entity& e) {
  if (const TextFields* t = textFields(e)) return textFieldsBox(*t);
  if (const auto* mt = e.as<MText>()) return mtextBox(*mt);
  return std::nullopt;
}

std::vector<Entity> expandInsert(const Entity& e) {
  // TODO(layout): the layout module's expansion (attributes, clipping, property inheritance,
  // non-uniform scales). This placeholder places the block entities by the insert matrix.
  std::vector<Entity> out;
  Matrix2D m = kIdentity2D;
  if (const auto& o = e.ocs(); o && !isWorldNormal(o->normal)) m = ocsPlaneMatrix(*o);
  expandInto(out, e, m, 0);
  if (const auto& attribs = e.get<Insert>().attribs)
    for (const Entity& a : *attribs) out.push_back(transformEntity(a, m));
  return out;
}

Annotation annotation(const Entity& e) {
  // TODO(layout): dimension, multileader, table and tolerance geometry from the layout
  // module. These placeholders give the defining points' line work only.
  Annotation a;
  if (const auto* l = e.as<Leader>()) {
    if (l->vertices.size() >= 2) a.lines.push_back(l->vertices);
  } else if (const auto* ml = e.as<MLeader>()) {
    for (const auto& leader : ml->leaders) {
      Polyline p = leader;
      p.push_back(ml->landing);
      if (p.size() >= 2) a.lines.push_back(p);
    }
    if (ml->dogleg > 0)
      a.lines.push_back({ml->landing, {ml->landing.x + ml->side * ml->dogleg, ml->landing.y}});
  } else if (const auto* t = e.as<Table>()) {
    double w = 0, h = 0;
    for (double c : t->cols) w += c;
    for (double r : t->rows) h += r;
    const double rot = t->hdir.value_or(0);
    Polyline box;
    for (Point2 c : {Point2{0, 0}, {w, 0}, {w, -h}, {0, -h}, {0, 0}})
      box.push_back(t->p + rotateAbout(c, {0, 0}, rot));
    a.lines.push_back(box);
  } else if (const auto* d = e.as<Dimension>()) {
    a.lines.push_back({d->p1, d->line});
    a.lines.push_back({d->p2, d->line});
  } else if (const auto* t = e.as<Tolerance>()) {
    const Quad q = boxCorners(t->p, t->rot, 0, roughWidth(t->text, t->height, 1), -t->height,
                              t->height);
    a.lines.push_back({q[0], q[1], q[2], q[3], q[0]});
  }
  return a;
}

std::vector<Polyline> hatchDashes(const Hatch&) {
  // TODO(layout): pattern dashes from the layout module's hatch lines.
  return {};
}

bool insideQuad(const Quad& q, Point2 p) {
  // Inside a convex quad: on the same side of all four edges.
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const double c = cross(q[(i + 1) % 4] - q[i], p - q[i]);
    if (c == 0) continue;
    const int s = c > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return true;
}

}  // namespace tessaro::geom::derived
