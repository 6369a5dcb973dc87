/*
 * Builds ready-made entities so that a test can state a shape in one expression. The builders fill
 * a record, move it into an Entity and check nothing, so a test can also ask for a malformed
 * shape. sampleCurves combines them into a named list for tests that check one property across
 * many curves.
 */
#pragma once
// Small entity records shared by the entity geometry tests.

#include <string>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/core/tables.h"
#include "tessaro/geom/angle.h"

namespace tessaro::geom::test {

// Takes the entity by value, so the caller's own copy keeps its plane.
inline Entity withOcs(Entity e, Ocs o) {
  e.setOcs(o);
  return e;
}

inline Entity lwpoly(std::vector<BulgePoint> v, bool closed = false, double width = 0) {
  LwPolyline p;
  p.vertices = std::move(v);
  p.closed = closed;
  p.width = width;
  return Entity(std::move(p));
}

inline Entity text(Point2 p, std::string s, double height, int hAlign = 0, double rot = 0) {
  Text t;
  t.p = p;
  t.text = std::move(s);
  t.height = height;
  t.hAlign = hAlign;
  t.rot = rot;
  return Entity(std::move(t));
}

// A well-formed spline has control points + degree + 1 knots, as in sampleCurves: 5 + 3 + 1 = 9.
inline Entity spline(int degree, std::vector<double> knots, std::vector<Point2> ctrl) {
  Spline s;
  s.degree = degree;
  s.knots = std::move(knots);
  s.ctrl = std::move(ctrl);
  return Entity(std::move(s));
}

// A block with a circle and a line, inserted at p.
inline Entity insert(Point2 p, double sx, double sy, double rot) {
  // The base is also the circle's centre, so the circle lands centred on p and the line starts at
  // p, with length 2 scaled by sx.
  auto block = std::make_shared<Block>();
  block->name = "B";
  block->base = {1, 1};
  block->entities.push_back(makeEntity(Circle{{1, 1}, 1}));
  block->entities.push_back(makeEntity(Line{{1, 1}, {3, 1}, std::nullopt}));
  Insert in;
  in.block = block;
  in.p = p;
  in.sx = sx;
  in.sy = sy;
  in.rot = rot;
  return Entity(std::move(in));
}

struct Named {
  const char* name;
  Entity e;
};

// One curve of each kind, some at survey-sized coordinates and some in tilted planes.
inline std::vector<Named> sampleCurves() {
  // Doubles near 4474000 are about 1e-9 apart, so a fixed tolerance of that size leaves almost no
  // room for rounding here.
  const Point2 far{440000, 4474000};
  return {
      {"line", Entity(Line{{1, 2}, {5, -3}, std::nullopt})},
      {"far line", Entity(Line{far, far + Point2{30, 40}, std::nullopt})},
      {"circle", Entity(Circle{{2, 3}, 4})},
      {"arc", Entity(Arc{{1, 1}, 2, 0.3, 2.2})},
      {"arc across 0", Entity(Arc{far, 7, 5.5, 1})},
      {"full arc", Entity(Arc{{0, 0}, 3, 1, 1})},
      {"bulged polyline",
       lwpoly({{0, 0, 0.5}, {4, 0, 0}, {4, 3, -1}, {1, 5, 0}}, true)},
      {"far polyline", lwpoly({{far.x, far.y, 0.2}, {far.x + 10, far.y + 3, 0}})},
      {"ellipse", Entity(Ellipse{{1, 1}, {3, 1}, 0.4, 0, kTwoPi})},
      {"elliptic arc", Entity(Ellipse{{1, 1}, {-1, 3}, 0.6, 0.4, 4.0})},
      {"spline", spline(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {{0, 0}, {1, 3}, {4, 4}, {6, 1}, {8, 2}})},
      {"tilted circle", withOcs(Entity(Circle{{2, 1}, 3}), Ocs{{0.6, 0, 0.8}, 2})},
      {"tilted arc", withOcs(Entity(Arc{{1, 1}, 2, 0.3, 2.2}), Ocs{{0, -1, 0}, -1})},
      {"raised polyline", withOcs(lwpoly({{0, 0, 1}, {2, 0, 0}, {2, 2, 0}}), Ocs{{0, 0, 1}, 5})},
  };
}

}  // namespace tessaro::geom::test
