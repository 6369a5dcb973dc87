/*
 * Expands a block insert into separate entities placed in the drawing. Recursion carries one
 * matrix down through nested inserts, and each child first inherits from its insert and is then
 * placed. Clipped inserts collect their children in a local list and cut them before passing them
 * on. The 3D variant prefers the meshes stored on a block and uses the flat expansion where a
 * branch has none.
 */
#include "tessaro/geom/layout/block_expand.h"

#include <cmath>

#include "tessaro/core/entity_ops.h"
#include "tessaro/core/tables.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/layout/annotation.h"
#include "tessaro/geom/layout/clip.h"
#include "tessaro/geom/layout/hatch_lines.h"
#include "tessaro/geom/ocs.h"
#include "tessaro/geom/transform.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {

// Each compose applies the new matrix after the earlier ones, so the order is base to origin,
// scale, rotate, move. With base (1,0), sx 2, sy 1, a quarter turn and p (10,0), the point (3,0)
// goes through (2,0), (4,0) and (0,4) to (10,4).
Matrix2D insertPlacement(const Insert& in) {
  const Point2 base = in.block ? in.block->base : Point2{0, 0};
  Matrix2D m = geom::translation2D(-base);
  m = geom::compose(m, Matrix2D{in.sx, 0, 0, in.sy, 0, 0});
  m = geom::compose(m, geom::rotation2D(in.rot));
  return geom::compose(m, geom::translation2D(in.p));
}

Matrix2D insertMatrix(const Entity& insert) {
  const Matrix2D m = insertPlacement(insert.get<Insert>());
  // The plane comes last because the insert's position, scale and rotation are given within that
  // plane.
  if (const auto& ocs = insert.ocs(); ocs && !geom::isTrivialOcs(*ocs))
    return geom::compose(m, geom::ocsPlaneMatrix(*ocs));
  return m;
}

// Lists the block's children first and the insert's attributes after them. The order matters,
// since the expansion passes the index in this list to inheritFromInsert.
std::vector<Entity> blockDisplayedEntities(const Insert& in) {
  std::vector<Entity> out;
  if (in.block) {
    for (const EntityPtr& child : in.block->entities) {
      if (!child) continue;
      if (const auto* def = child->as<AttDef>()) {
        // A definition shows its own text only when it is constant and visible. Other definitions
        // are skipped; attribute values come from the insert below.
        if ((def->flags & attflag::kConstant) && !(def->flags & attflag::kInvisible))
          out.push_back(attdefToText(*child, def->text));
        continue;
      }
      out.push_back(*child);
    }
  }
  if (in.attribs) {
    for (const Entity& a : *in.attribs) {
      const auto* attrib = a.as<Attrib>();
      if (!attrib || (attrib->flags & attflag::kInvisible)) continue;
      out.push_back(attribToText(a));
    }
  }
  return out;
}

namespace {

Entity withData(const Entity& e, auto data) {
  Entity out = e;
  out.set(std::move(data));
  return out;
}

// TEXT under a non-uniform matrix: the direction and up vectors decide rotation, height
// and width factor.
void placeTextFields(TextFields& t, const Matrix2D& m) {
  // Scaling unrotated text by 3 across and 2 up gives lx = 3 and hf = 6 / 3 = 2, so the height
  // doubles and the width factor grows by 1.5. The cross product measures height square to the
  // baseline, so a slant does not inflate it.
  const Point2 x = geom::applyLinear(m, {std::cos(t.rot), std::sin(t.rot)});
  const Point2 y = geom::applyLinear(m, {-std::sin(t.rot), std::cos(t.rot)});
  const double lx = geom::length(x);
  const double hf = lx > 0 ? std::fabs(geom::cross(x, y)) / lx : 0;
  t.p = geom::apply(m, t.p);
  if (t.p2) t.p2 = geom::apply(m, *t.p2);
  t.rot = geom::normalizeAngle(geom::angleOf(x));
  t.height *= hf;
  // A matrix that flattens the text gives hf = 0; the width factor is then left alone to avoid
  // dividing by zero.
  if (hf > 0) t.widthFactor *= lx / hf;
}

// Handles matrices that stretch or skew. Kinds that can still be expressed keep their type; the
// rest end up as straight polylines.
void appendFallback(std::vector<Entity>& out, const Entity& e, const Matrix2D& m) {
  switch (e.type()) {
    case EntityType::Text:
    case EntityType::AttDef:
    case EntityType::Attrib: {
      Entity r = e;
      placeTextFields(*editTextFields(r), m);
      out.push_back(std::move(r));
      return;
    }
    case EntityType::MText: {
      const MText& src = e.get<MText>();
      // Borrows the text rule through a temporary. The width factor it works out is dropped, as
      // only position, rotation and height are copied back.
      TextFields t;
      t.p = src.p;
      t.rot = src.rot;
      t.height = src.height;
      placeTextFields(t, m);
      MText r = src;
      r.p = t.p;
      r.rot = t.rot;
      r.height = t.height;
      out.push_back(withData(e, std::move(r)));
      return;
    }
    case EntityType::Point: {
      Point p = e.get<Point>();
      p.p = geom::apply(m, p.p);
      out.push_back(withData(e, std::move(p)));
      return;
    }
    case EntityType::Line: {
      Line l = e.get<Line>();
      l.a = geom::apply(m, l.a);
      l.b = geom::apply(m, l.b);
      out.push_back(withData(e, std::move(l)));
      return;
    }
    case EntityType::XLine:
    case EntityType::Image:  // an image maps exactly under any affine matrix
      out.push_back(geom::transformEntity(e, m));
      return;
    case EntityType::Hatch: {
      // Straight loops map exactly; the fill is kept (a solid hatch has no display lines).
      Entity flat = e;
      // Bulges describe circular arcs, which a stretch would turn into elliptical ones, so the
      // loops are flattened before the transform.
      Hatch& h = flat.edit<Hatch>();
      std::vector<HatchLoop> loops;
      for (const HatchLoop& loop : h.loops.get()) {
        HatchLoop straight;
        for (const Point2& p : flattenLoop(loop)) straight.push_back({p.x, p.y, 0});
        loops.push_back(std::move(straight));
      }
      h.loops = std::move(loops);
      out.push_back(geom::transformEntity(flat, m));
      return;
    }
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Ellipse:
    case EntityType::Insert:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::Spline:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
    case EntityType::Viewport:
    case EntityType::Polyline3D:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
    case EntityType::Raw:
      break;
  }
  // The texts of annotations follow the text rule, so that they are not lost.
  if (isAnnotationKind(e.type())) {
    for (const Entity& text : annotationDisplay(e).texts) appendFallback(out, text, m);
  }
  for (const geom::Polyline& poly : geom::displayPolylines(e)) {
    if (poly.size() < 2) continue;
    LwPolyline pl;
    pl.vertices.reserve(poly.size());
    for (const Point2& p : poly) {
      const Point2 q = geom::apply(m, p);
      pl.vertices.push_back({q.x, q.y, 0});
    }
    Entity r = withData(e, std::move(pl));
    // The points are already in drawing coordinates; keeping the plane would tilt them a second
    // time.
    r.setOcs(std::nullopt);
    out.push_back(std::move(r));
  }
}

bool activeClip(const Insert& in) {
  // A missing off flag means the clip is on, and fewer than three points enclose no area.
  return in.clip && !in.clip->off.value_or(false) && in.clip->boundary.size() >= 3;
}

// Appends the expansion of `insert` placed by `m` (its own placement included); `insert`
// already carries its inherited properties and synthetic handle.
void expandInto(std::vector<Entity>& out, const Entity& insert, const Matrix2D& m, int depth,
                const ExpandOptions& options) {
  // The depth limit also ends the recursion for a block that contains itself.
  if (depth > kMaxInsertDepth) return;
  const Insert& in = insert.get<Insert>();
  const bool clipped = options.clip && activeClip(in);
  std::vector<Entity> local;
  // Nested inserts write to this target too, so an inner clip is applied first and the outer one
  // then cuts its result.
  std::vector<Entity>& target = clipped ? local : out;
  const std::vector<Entity> shown = blockDisplayedEntities(in);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    Entity child = inheritFromInsert(shown[i], insert, i);
    if (child.is<Insert>()) {
      const Matrix2D inner = insertMatrix(child);
      // The child's own matrix applies first, then that of the parent.
      expandInto(target, child, geom::compose(inner, m), depth + 1, options);
      continue;
    }
    appendPlaced(target, child, m);
  }
  if (!clipped) return;
  PointList boundary;
  boundary.reserve(in.clip->boundary.size());
  // The boundary is moved by the same matrix as the children, so both are in drawing coordinates
  // when cut.
  for (const Point2& p : in.clip->boundary) boundary.push_back(geom::apply(m, p));
  for (const Entity& e : local) appendClipped(out, e, boundary, in.clip->inverted);
  // The boundary itself is added as a closed polyline under its own derived handle. It goes
  // straight to out, so this insert's clip does not cut it, though an outer one may.
  LwPolyline frame;
  frame.closed = true;
  for (const Point2& p : boundary) frame.vertices.push_back({p.x, p.y, 0});
  Entity f = withData(insert, std::move(frame));
  f.handle = insert.handle.sub("clip");
  f.setOcs(std::nullopt);
  out.push_back(std::move(f));
}

}  // namespace

// A similarity keeps circles round, so entities keep their types. Scales of 2 and 1 are not one
// and take the fallback.
void appendPlaced(std::vector<Entity>& out, const Entity& e, const Matrix2D& m) {
  if (geom::isSimilarity(m))
    out.push_back(geom::transformEntity(e, m));
  else
    appendFallback(out, e, m);
}

void appendExpandedInsert(std::vector<Entity>& out, const Entity& insert,
                          const ExpandOptions& options) {
  expandInto(out, insert, insertMatrix(insert), 1, options);
}

std::vector<Entity> expandInsert(const Entity& insert, const ExpandOptions& options) {
  std::vector<Entity> out;
  appendExpandedInsert(out, insert, options);
  return out;
}

namespace {

// Looks for a block with a non-empty mesh list here or in nested inserts. Past the depth limit the
// answer is no, which also bounds the search when blocks refer to each other in a loop.
bool carries3d(const Block& b, int depth) {
  if (depth > kMaxInsertDepth) return false;
  if (b.model3d && !b.model3d->empty()) return true;
  for (const EntityPtr& child : b.entities) {
    if (const auto* in = child ? child->as<Insert>() : nullptr;
        in && in->block && carries3d(*in->block, depth + 1))
      return true;
  }
  return false;
}

void expand3dInto(std::vector<Entity>& out, const Entity& insert, const Matrix2D& m, int depth) {
  if (depth > kMaxInsertDepth) return;
  const Insert& in = insert.get<Insert>();
  if (!in.block) return;
  if (in.block->model3d && !in.block->model3d->empty()) {
    const auto& meshes = *in.block->model3d;
    for (std::size_t i = 0; i < meshes.size(); ++i) {
      if (!meshes[i]) continue;
      Entity mesh = inheritFromInsert(*meshes[i], insert, i);
      out.push_back(geom::transformEntity(mesh, m));
    }
    // The meshes stand in for the whole block, so its flat entities and nested inserts are not
    // expanded as well.
    return;
  }
  // A branch without meshes goes through the flat expansion at the current depth, so the nesting
  // limit still counts from the outermost insert.
  if (!carries3d(*in.block, depth)) {
    expandInto(out, insert, m, depth, ExpandOptions{false});
    return;
  }
  // The block has no meshes itself but some nested insert does: flat children are placed as usual
  // and inserts are searched further.
  const std::vector<Entity> shown = blockDisplayedEntities(in);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    Entity child = inheritFromInsert(shown[i], insert, i);
    if (child.is<Insert>()) {
      const Matrix2D inner = insertMatrix(child);
      expand3dInto(out, child, geom::compose(inner, m), depth + 1);
      continue;
    }
    appendPlaced(out, child, m);
  }
}

}  // namespace

std::vector<Entity> expandInsert3D(const Entity& insert) {
  std::vector<Entity> out;
  expand3dInto(out, insert, insertMatrix(insert), 1);
  return out;
}

}  // namespace tessaro::layout
