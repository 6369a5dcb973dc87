#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tessaro/core/tables.h"
#include "tessaro/geom/layout/block_expand.h"
#include "tessaro/geom/layout/hatch_lines.h"
#include "tessaro/geom/layout/polygon_clip.h"

namespace tessaro::layout {
namespace {

Entity withHandle(Entity e, const char* handle) {
  e.handle = handle;
  return e;
}

BlockPtr block(std::vector<Entity> entities, Point2 base = {0, 0}) {
  auto b = std::make_shared<Block>();
  b->name = "B";
  b->base = base;
  for (Entity& e : entities) b->entities.push_back(std::make_shared<const Entity>(std::move(e)));
  return b;
}

Entity insertOf(BlockPtr b, Point2 p = {0, 0}, double sx = 1, double sy = 1, double rot = 0) {
  Insert in;
  in.block = std::move(b);
  in.p = p;
  in.sx = sx;
  in.sy = sy;
  in.rot = rot;
  Entity e(std::move(in));
  e.handle = "1A";
  return e;
}

Entity withClip(Entity e, std::vector<Point2> boundary, bool inverted = false) {
  e.edit<Insert>().clip = InsertClip{std::move(boundary), inverted, std::nullopt};
  return e;
}

Entity line(Point2 a, Point2 b) {
  return withHandle(Entity(Line{a, b, std::nullopt}), "5");
}

TEST(LayoutInsert, UniformAndNonUniformScale) {
  const BlockPtr b = block({withHandle(Entity(Circle{{1, 0}, 1}), "7")});
  const auto uniform = expandInsert(insertOf(b, {10, 0}, 2, 2));
  ASSERT_EQ(uniform.size(), 1u);
  ASSERT_TRUE(uniform[0].is<Circle>());
  EXPECT_NEAR(uniform[0].get<Circle>().r, 2, 1e-12);
  EXPECT_NEAR(uniform[0].get<Circle>().c.x, 12, 1e-12);
  EXPECT_EQ(uniform[0].handle, "1A:0");

  const auto stretched = expandInsert(insertOf(b, {0, 0}, 2, 1));
  ASSERT_EQ(stretched.size(), 1u);
  ASSERT_TRUE(stretched[0].is<LwPolyline>());
  const LwPolyline& pl = stretched[0].get<LwPolyline>();
  EXPECT_FALSE(pl.closed);
  EXPECT_EQ(pl.width, 0);
  EXPECT_EQ(stretched[0].handle, "1A:0");
  double minX = 1e9, maxX = -1e9, maxY = -1e9;
  for (const BulgePoint& v : pl.vertices) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    maxY = std::max(maxY, v.y);
  }
  EXPECT_NEAR(minX, 0, 1e-9);  // an ellipse 4 wide and 2 high
  EXPECT_NEAR(maxX, 4, 1e-9);
  EXPECT_NEAR(maxY, 1, 1e-2);
}

TEST(LayoutInsert, NonUniformTextAndMirror) {
  Text t;
  t.p = {1, 1};
  t.text = "ABC";
  t.height = 2;
  const BlockPtr b = block({withHandle(Entity(t), "8")});
  // x stretched by 3: height kept, width factor 3.
  const auto stretched = expandInsert(insertOf(b, {0, 0}, 3, 1));
  ASSERT_TRUE(stretched[0].is<Text>());
  EXPECT_NEAR(stretched[0].get<Text>().height, 2, 1e-12);
  EXPECT_NEAR(stretched[0].get<Text>().widthFactor, 3, 1e-12);
  EXPECT_NEAR(stretched[0].get<Text>().p.x, 3, 1e-12);
  // y stretched by 3: the up direction grows, so the height triples and the width factor
  // shrinks to keep the text's length.
  const auto tall = expandInsert(insertOf(b, {0, 0}, 1, 3));
  EXPECT_NEAR(tall[0].get<Text>().height, 6, 1e-12);
  EXPECT_NEAR(tall[0].get<Text>().widthFactor, 1.0 / 3.0, 1e-12);
  // A mirrored insert (sx = -1) is a similarity: the line is mirrored exactly.
  const BlockPtr lb = block({line({1, 0}, {2, 1})});
  const auto mirrored = expandInsert(insertOf(lb, {0, 0}, -1, 1));
  ASSERT_TRUE(mirrored[0].is<Line>());
  EXPECT_NEAR(mirrored[0].get<Line>().a.x, -1, 1e-12);
  EXPECT_NEAR(mirrored[0].get<Line>().b.x, -2, 1e-12);
  EXPECT_NEAR(mirrored[0].get<Line>().b.y, 1, 1e-12);
}

TEST(LayoutInsert, PropertyInheritance) {
  Entity byBlock = line({0, 0}, {1, 0});
  byBlock.color = Color::byBlock();
  byBlock.linetype = "BYBLOCK";
  byBlock.lineweight = -2;
  Entity own = line({0, 0}, {1, 0});
  own.layer = "OTRA";
  own.color = Color::aci(3);
  Entity ins = insertOf(block({byBlock, own}));
  ins.layer = "WALLS";
  ins.color = Color::aci(1);
  ins.linetype = "DASHED";
  ins.lineweight = 50;
  const auto out = expandInsert(ins);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].layer, "WALLS");
  EXPECT_EQ(out[0].color, Color::aci(1));
  EXPECT_EQ(out[0].linetype, "DASHED");
  EXPECT_EQ(out[0].lineweight, 50);
  EXPECT_EQ(out[1].layer, "OTRA");
  EXPECT_EQ(out[1].color, Color::aci(3));
}

TEST(LayoutInsert, AttributesAndDefinitions) {
  AttDef constant;
  constant.tag = "K";
  constant.text = "fijo";
  constant.flags = attflag::kConstant;
  AttDef hiddenConstant = constant;
  hiddenConstant.flags = attflag::kConstant | attflag::kInvisible;
  AttDef asked;
  asked.tag = "A";
  Entity ins =
      insertOf(block({withHandle(Entity(constant), "C1"), withHandle(Entity(hiddenConstant), "C2"),
                      withHandle(Entity(asked), "C3")}),
               {100, 0});
  Attrib shown;
  shown.tag = "A";
  shown.text = "visible";
  shown.p = {1, 0};
  Attrib hidden = shown;
  hidden.text = "oculto";
  hidden.flags = attflag::kInvisible;
  ins.edit<Insert>().attribs = std::vector<Entity>{Entity(shown), Entity(hidden)};
  const auto out = expandInsert(ins);
  ASSERT_EQ(out.size(), 2u);
  ASSERT_TRUE(out[0].is<Text>());
  EXPECT_EQ(out[0].get<Text>().text, "fijo");
  EXPECT_EQ(out[0].handle, "1A:0");
  ASSERT_TRUE(out[1].is<Text>());
  EXPECT_EQ(out[1].get<Text>().text, "visible");
  EXPECT_NEAR(out[1].get<Text>().p.x, 101, 1e-12);  // attributes are placed with the block
}

TEST(LayoutInsert, NestingStopsBelowDepthSixteen) {
  // Level k holds a LINE and an INSERT of level k + 1; 17 levels in all.
  BlockPtr inner = block({line({0, 0}, {1, 0})});
  for (int level = 16; level >= 1; --level) {
    Entity nested = insertOf(inner, {1, 0});
    nested.handle = "9";
    inner = block({line({0, 0}, {1, 0}), nested});
  }
  Entity top = insertOf(inner);
  const auto out = expandInsert(top);
  EXPECT_EQ(out.size(), 16u);
  EXPECT_EQ(out[1].handle, "1A:1:0");
  EXPECT_EQ(out[2].handle, "1A:1:1:0");
  // Placement composes: the k-th level is moved k units.
  EXPECT_NEAR(out[15].get<Line>().a.x, 15, 1e-12);
}

TEST(LayoutInsert, ClipCutsLinesAndAddsFrame) {
  const std::vector<Point2> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Entity ins = withClip(
      insertOf(block({line({5, 5}, {15, 5}), line({1, 1}, {2, 2}), line({20, 0}, {30, 0})})),
      square);
  const auto out = expandInsert(ins);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].handle, "1A:0~0");
  EXPECT_NEAR(out[0].get<Line>().b.x, 10, 1e-9);
  EXPECT_EQ(out[1].handle, "1A:1");  // wholly inside: kept as it is
  EXPECT_EQ(out[2].handle, "1A:clip");
  EXPECT_TRUE(out[2].get<LwPolyline>().closed);
  EXPECT_EQ(out[2].get<LwPolyline>().vertices.size(), 4u);
  // Switched off, or with clipping not asked for: nothing is cut.
  Entity off = ins;
  off.edit<Insert>().clip->off = true;
  EXPECT_EQ(expandInsert(off).size(), 3u);
  EXPECT_EQ(expandInsert(ins, ExpandOptions{false}).size(), 3u);
  EXPECT_EQ(expandInsert(ins, ExpandOptions{false})[0].handle, "1A:0");

  // Inverted: what lies outside stays.
  const auto inv = expandInsert(withClip(ins, square, true));
  ASSERT_EQ(inv.size(), 3u);
  EXPECT_EQ(inv[0].handle, "1A:0~0");
  EXPECT_NEAR(inv[0].get<Line>().a.x, 10, 1e-9);
  EXPECT_EQ(inv[1].handle, "1A:2");
}

TEST(LayoutInsert, NestedClippedInserts) {
  // The inner insert is clipped to x <= 6 (in its own block frame, moved by 2), the outer
  // to y <= 5: a diagonal line keeps only the part inside both.
  const BlockPtr innerBlock = block({line({-2, 0}, {8, 10})});
  Entity inner = withClip(insertOf(innerBlock, {2, 0}), {{-10, -10}, {4, -10}, {4, 20}, {-10, 20}});
  inner.handle = "2";
  Entity outer = withClip(insertOf(block({inner})), {{-10, -10}, {20, -10}, {20, 5}, {-10, 5}});
  const auto out = expandInsert(outer);
  // The inner line piece, the inner frame cut by the outer clip, the outer frame.
  std::vector<const Entity*> lines;
  for (const Entity& e : out)
    if (e.is<Line>()) lines.push_back(&e);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->handle, "1A:0:0~0~0");
  EXPECT_NEAR(lines[0]->get<Line>().a.x, 0, 1e-9);
  EXPECT_NEAR(lines[0]->get<Line>().b.x, 5, 1e-9);
  EXPECT_NEAR(lines[0]->get<Line>().b.y, 5, 1e-9);
  EXPECT_EQ(out.back().handle, "1A:clip");
  bool innerFramePieces = false;
  for (const Entity& e : out) innerFramePieces |= e.handle.str().rfind("1A:0:clip~", 0) == 0;
  EXPECT_TRUE(innerFramePieces);
}

TEST(LayoutInsert, ClipKeepsTextsByCentreAndCutsCurves) {
  Text inside;
  inside.p = {1, 1};
  inside.text = "ab";
  inside.height = 1;
  Text across = inside;
  across.p = {9.9, 1};  // its box centre lies outside
  Point pt;
  pt.p = {20, 20};
  XLine x;
  x.p = {5, 5};
  x.d = {1, 0};
  const BlockPtr b =
      block({withHandle(Entity(inside), "1"), withHandle(Entity(across), "2"),
             withHandle(Entity(pt), "3"), withHandle(Entity(Circle{{10, 5}, 2}), "4"),
             withHandle(Entity(x), "6")});
  const auto out = expandInsert(withClip(insertOf(b), {{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  std::vector<std::string> handles;
  for (const Entity& e : out) handles.push_back(e.handle.str());
  EXPECT_EQ(handles, (std::vector<std::string>{"1A:0", "1A:3~0", "1A:4~0", "1A:clip"}));
  // The circle's kept half is an open polyline inside the square; the xline a segment.
  for (const BulgePoint& v : out[1].get<LwPolyline>().vertices) EXPECT_LE(v.x, 10 + 1e-9);
  EXPECT_NEAR(out[2].get<LwPolyline>().vertices.front().x, 0, 1e-6);
  EXPECT_NEAR(out[2].get<LwPolyline>().vertices.back().x, 10, 1e-6);
}

// Area by even-odd sampling of a grid of cell centres (exact for the axis-aligned shapes
// below, whose edges never pass through a centre).
double sampledArea(const Hatch& h, double x0, double y0, double x1, double y1, double step) {
  int inside = 0;
  for (double x = x0 + step / 2; x < x1; x += step)
    for (double y = y0 + step / 2; y < y1; y += step) inside += pointInHatch(h, {x, y});
  return inside * step * step;
}

TEST(LayoutInsert, HatchWithIslandAgainstConcaveClip) {
  Hatch h;
  h.solid = true;
  h.loops = std::vector<HatchLoop>{{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
                                   {{4, 4, 0}, {6, 4, 0}, {6, 6, 0}, {4, 6, 0}}};
  // An L-shaped clip missing the top-right quarter of the hatch.
  const std::vector<Point2> ell = {{-1, -1}, {11, -1}, {11, 5}, {5, 5}, {5, 11}, {-1, 11}};
  const Entity ins = withClip(insertOf(block({withHandle(Entity(h), "H")})), ell);
  const auto out = expandInsert(ins);
  ASSERT_EQ(out.size(), 2u);
  ASSERT_TRUE(out[0].is<Hatch>());
  const Hatch& clipped = out[0].get<Hatch>();
  EXPECT_GT(clipped.loops->size(), 2u);
  for (const HatchLoop& loop : clipped.loops.get()) {
    for (const BulgePoint& v : loop)
      EXPECT_TRUE(insideBoundary({v.x, v.y}, ell)) << v.x << "," << v.y;
  }
  // Filled: the ring (96) less the missing quarter (25 of the square, 1 of the island).
  EXPECT_NEAR(sampledArea(clipped, 0, 0, 10, 10, 0.25), 96 - 24, 1e-9);

  // Inverted: only the missing quarter of the ring remains.
  const auto inv = expandInsert(withClip(ins, ell, true));
  const Hatch& rest = inv[0].get<Hatch>();
  EXPECT_NEAR(sampledArea(rest, 0, 0, 10, 10, 0.25), 24, 1e-9);

  // A hatch wholly inside is kept as it is; an inverted clip then drops it.
  const std::vector<Point2> big = {{-5, -5}, {20, -5}, {20, 20}, {-5, 20}};
  const auto whole = expandInsert(withClip(ins, big));
  EXPECT_EQ(whole[0].get<Hatch>().loops, h.loops);
  EXPECT_EQ(expandInsert(withClip(ins, big, true)).size(), 1u);  // the frame only
  // Wholly outside: dropped; inverted: kept whole.
  const std::vector<Point2> far = {{50, 50}, {60, 50}, {60, 60}};
  EXPECT_EQ(expandInsert(withClip(ins, far)).size(), 1u);
  EXPECT_EQ(expandInsert(withClip(ins, far, true))[0].get<Hatch>().loops, h.loops);
}

TEST(LayoutInsert, NonUniformKeepsFillsAndAnnotationTexts) {
  Hatch h;
  h.loops = std::vector<HatchLoop>{{{0, 0, 1}, {2, 0, 1}}};  // a solid disc of radius 1
  Dimension d;
  d.p1 = {0, 0};
  d.p2 = {10, 0};
  d.line = {5, 3};
  d.style = iso25DimStyle();
  const auto out = expandInsert(
      insertOf(block({withHandle(Entity(h), "H"), withHandle(Entity(d), "D")}), {0, 0}, 2, 1));
  ASSERT_TRUE(out[0].is<Hatch>());
  double maxX = 0;
  for (const BulgePoint& v : out[0].get<Hatch>().loops->front()) {
    EXPECT_EQ(v.bulge, 0);
    maxX = std::max(maxX, v.x);
  }
  EXPECT_NEAR(maxX, 4, 1e-9);  // stretched to an ellipse 4 wide
  ASSERT_TRUE(out[1].is<Text>());
  EXPECT_EQ(out[1].handle, "1A:1:t");
  EXPECT_EQ(out[1].get<Text>().text, "10");
  for (std::size_t i = 2; i < out.size(); ++i) EXPECT_TRUE(out[i].is<LwPolyline>());
}

TEST(LayoutInsert, ModelMeshesFor3D) {
  Mesh mesh;
  mesh.positions = std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0};
  mesh.faces = std::vector<std::int32_t>{0, 1, 2};
  auto withModel = std::make_shared<Block>(*block({line({0, 0}, {1, 0})}));
  withModel->model3d = std::vector<EntityPtr>{std::make_shared<const Entity>(Entity(mesh))};
  Entity inner = insertOf(withModel, {5, 0});
  inner.handle = "2";
  const Entity outer = insertOf(block({line({0, 0}, {0, 1}), inner}), {0, 10});
  const auto out = expandInsert3D(outer);
  ASSERT_EQ(out.size(), 2u);  // the outer block's line, the inner block's mesh
  EXPECT_TRUE(out[0].is<Line>());
  ASSERT_TRUE(out[1].is<Mesh>());
  EXPECT_EQ(out[1].handle, "1A:1:0");
  EXPECT_NEAR(out[1].get<Mesh>().m[12], 5, 1e-12);
  EXPECT_NEAR(out[1].get<Mesh>().m[13], 10, 1e-12);
}

TEST(LayoutInsert, PlacementMatrix) {
  Entity ins = insertOf(block({line({1, 0}, {2, 0})}, {1, 0}), {5, 5}, 2, 2, M_PI / 2);
  const auto out = expandInsert(ins);
  // base (1, 0) goes to p; (2, 0) is one unit further, scaled by 2 and turned up.
  EXPECT_NEAR(out[0].get<Line>().a.x, 5, 1e-12);
  EXPECT_NEAR(out[0].get<Line>().a.y, 5, 1e-12);
  EXPECT_NEAR(out[0].get<Line>().b.x, 5, 1e-12);
  EXPECT_NEAR(out[0].get<Line>().b.y, 7, 1e-12);
}

}  // namespace
}  // namespace tessaro::layout
