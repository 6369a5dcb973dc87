/*
 * Breaks compound entities into simpler ones and checks their kinds, order and properties. Each
 * test builds an entity, calls explodeComponents and reads the returned list, in which a component
 * holds a role and an entity of its own. Dimension parts come back without a handle and on layer
 * "0", whereas the parts of an insert get handles derived from it and can take over its colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tessaro/core/tables.h"
#include "tessaro/geom/layout/explode.h"
#include "tessaro/geom/layout/hatch_patterns.h"

namespace tessaro::layout {
namespace {

// Reduces the parts to their types, so that one comparison covers both kind and order.
std::vector<EntityType> types(const std::vector<Component>& parts) {
  std::vector<EntityType> out;
  for (const Component& c : parts) out.push_back(c.entity.type());
  return out;
}

TEST(LayoutExplode, DimensionParts) {
  Dimension d;
  d.p1 = {0, 0};
  d.p2 = {100, 0};
  d.line = {50, 20};
  d.style = iso25DimStyle();
  Entity e(d);
  e.handle = "AA";
  e.layer = "COTAS";
  const auto parts = explodeComponents(e);
  using T = EntityType;
  // The order is dimension line, two extension lines, two arrowheads, text; the indices used below
  // depend on it.
  EXPECT_EQ(types(parts),
            (std::vector<T>{T::Line, T::Line, T::Line, T::LwPolyline, T::LwPolyline, T::Text}));
  EXPECT_EQ(parts[0].role, ComponentRole::DimensionLine);
  EXPECT_EQ(parts[1].role, ComponentRole::ExtensionLine);
  EXPECT_EQ(parts[3].role, ComponentRole::Arrowhead);
  EXPECT_TRUE(parts[3].entity.get<LwPolyline>().closed);
  EXPECT_EQ(parts[3].entity.get<LwPolyline>().vertices.size(), 3u);
  // Components carry no handle and no properties of their own.
  for (const Component& c : parts) {
    EXPECT_TRUE(c.entity.handle.empty());
    EXPECT_EQ(c.entity.layer, "0");
  }
  // An oblique style gives its ticks as lines.
  auto oblique = std::make_shared<DimStyle>(*iso25DimStyle());
  // The change is made on a copy, which leaves the style that iso25DimStyle points to as it was.
  oblique->dimblk = "oblique";
  d.style = oblique;
  EXPECT_EQ(explodeComponents(Entity(d)).size(), 3u + 2u + 1u);
}

TEST(LayoutExplode, HatchesAndCurves) {
  Hatch solid;
  solid.loops = std::vector<HatchLoop>{{{0, 0, 0}, {4, 0, 1}, {4, 4, 0}},
                                       {{10, 10, 0}, {11, 10, 0}, {11, 11, 0}}};
  const auto loops = explodeComponents(Entity(solid));
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_TRUE(loops[0].entity.get<LwPolyline>().closed);
  // A bulge belongs to the segment that starts at its vertex, and 1 means a half circle, so losing
  // it would flatten the edge.
  EXPECT_EQ(loops[0].entity.get<LwPolyline>().vertices[1].bulge, 1);  // bulges kept

  Hatch dots;
  dots.solid = false;
  dots.loops = std::vector<HatchLoop>{{{0.1, 0.1, 0}, {8.9, 0.1, 0}, {8.9, 8.9, 0}, {0.1, 8.9, 0}}};
  // The dashes of this pattern have no length, so its pieces come out as points and not as lines.
  dots.lines = patternFamilies(*findPattern("PUNTOS"), 1, 0);
  for (const Component& c : explodeComponents(Entity(dots))) EXPECT_TRUE(c.entity.is<Point>());

  LwPolyline pl;
  pl.vertices = {{0, 0, 0}, {0, 0, 0}, {10, 0, 1}, {10, 10, 0}};
  const auto curve = explodeComponents(Entity(pl));
  using T = EntityType;
  EXPECT_EQ(types(curve), (std::vector<T>{T::Line, T::Arc}));  // the zero-length seg dropped
  // The half circle runs from (10, 0) to (10, 10), so its radius is half of that distance.
  EXPECT_NEAR(curve[1].entity.get<Arc>().r, 5, 1e-12);
  // A circle has no simpler parts, which is reported as an empty list.
  EXPECT_TRUE(explodeComponents(Entity(Circle{})).empty());
}

TEST(LayoutExplode, InsertKeepsAttdefsAndInheritance) {
  auto b = std::make_shared<Block>();
  Line l{{1, 0}, {2, 0}, std::nullopt};
  Entity le(l);
  // ByBlock defers the colour to the insert, so the exploded line must end up with the insert's
  // colour 5.
  le.color = Color::byBlock();
  AttDef def;
  def.tag = "T";
  b->entities = {std::make_shared<const Entity>(le), std::make_shared<const Entity>(Entity(def))};
  Insert in;
  in.block = b;
  in.p = {10, 0};
  in.sx = in.sy = 2;
  Attrib own;
  own.text = "x";
  in.attribs = std::vector<Entity>{Entity(own)};
  Entity ins(in);
  ins.handle = "7";
  ins.color = Color::aci(5);
  const auto parts = explodeComponents(ins);
  ASSERT_EQ(parts.size(), 2u);  // the ATTDEF kept, the insert's own attribute not
  EXPECT_EQ(parts[0].entity.handle, "7:0");
  EXPECT_EQ(parts[0].entity.color, Color::aci(5));
  // The line's end at x = 2 is scaled by 2 and moved by 10.
  EXPECT_NEAR(parts[0].entity.get<Line>().b.x, 14, 1e-12);
  EXPECT_TRUE(parts[1].entity.is<AttDef>());
  // A non-uniform insert explodes to its (unclipped) expansion.
  ins.edit<Insert>().sy = 1;
  ins.edit<Insert>().clip = InsertClip{{{0, 0}, {1, 0}, {1, 1}}, false, std::nullopt};
  const auto stretched = explodeComponents(ins);
  ASSERT_EQ(stretched.size(), 2u);  // the line and the attribute text, no clip frame
  EXPECT_TRUE(stretched[1].entity.is<Text>());
}

}  // namespace
}  // namespace tessaro::layout
