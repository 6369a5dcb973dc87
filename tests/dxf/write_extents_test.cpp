// $EXTMIN and $EXTMAX are the union of the exact boxes of the entities, also when inserts that
// surely lie inside the extents found so far are not expanded.
#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/dxf/writer.h"
#include "tessaro/geom/entity_bounds.h"
#include "write_pairs_support.h"

namespace tessaro {
namespace {

EntityPtr shared(Entity e) {
  return std::make_shared<const Entity>(std::move(e));
}

// A block of every kind of content: shapes whose boxes follow a placement, texts, and some
// (a wrapped text, a spline) whose boxes the writer always computes.
BlockPtr mixedBlock(const std::string& name, bool withCurvesAndWrappedText) {
  Block b;
  b.name = name;
  // A base point away from the origin, so a placement that forgot to subtract it would give a
  // wrong box.
  b.base = {1, 2};
  b.entities.push_back(shared(Entity(Line{{0, 0}, {6, 1}, std::nullopt})));
  b.entities.push_back(shared(Entity(Circle{{3, 3}, 2})));
  b.entities.push_back(shared(Entity(Arc{{-2, 1}, 1.5, 0.3, 2.5})));
  b.entities.push_back(shared(Entity(LwPolyline{{{0, 5, 0.7}, {4, 6, -1}, {5, 8, 0}}, false, 0})));
  b.entities.push_back(shared(Entity(Ellipse{{8, 2}, {2, 1}, 0.4, 0, 6.283185307179586})));
  Text t;
  t.p = {0, -3};
  t.text = "Rótulo largo de prueba";
  t.height = 1.2;
  t.rot = 0.2;
  b.entities.push_back(shared(Entity(t)));
  AttDef constant;
  constant.p = {2, 9};
  constant.text = "FIJO";
  constant.tag = "FIJO";
  // A constant attribute definition is drawn with each insert of the block, so its text counts
  // towards the box.
  constant.flags = attflag::kConstant;
  b.entities.push_back(shared(Entity(constant)));
  if (withCurvesAndWrappedText) {
    MText m;
    m.p = {-4, 12};
    m.text = "Una nota que se parte en varias líneas";
    m.width = 6;
    b.entities.push_back(shared(Entity(m)));
    Spline s;
    s.degree = 3;
    // The curve starts and ends at the outer control points but does not reach the inner ones at y
    // 9 and -9, so a box around the control points would be larger than the exact one.
    s.ctrl = {{0, 0}, {3, 9}, {6, -9}, {9, 0}};
    s.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    b.entities.push_back(shared(Entity(s)));
  }
  return std::make_shared<const Block>(std::move(b));
}

// Adds a second level, turned and scaled by 1.5, so that the boxes have to be carried through two
// placements combined.
BlockPtr nestingBlock(const BlockPtr& inner) {
  Block b;
  b.name = "ANIDADO";
  Insert in;
  in.block = inner;
  in.p = {5, 5};
  in.rot = 0.7;
  in.sx = in.sy = 1.5;
  b.entities.push_back(shared(Entity(in)));
  b.entities.push_back(shared(Entity(Line{{0, 0}, {1, 1}, std::nullopt})));
  return std::make_shared<const Block>(std::move(b));
}

TEST(DxfWriterExtents, UnionOfTheExactBoxes) {
  const BlockPtr simple = mixedBlock("SIMPLE", false);
  const BlockPtr curved = mixedBlock("CURVAS", true);
  const BlockPtr nested = nestingBlock(simple);
  DrawingData d;
  d.layers = {std::make_shared<const Layer>(newLayer("0"))};
  d.blocks = {simple, curved, nested};
  // Comes first so that the extents already reach from 0,0 to 500,300 when the inserts follow, and
  // many of them can be left unexpanded.
  d.entities.push_back(shared(Entity(Line{{0, 0}, {500, 300}, std::nullopt})));

  struct Placement {
    double rot, sx, sy;
    bool attribs, clip, tilted;
  };
  const Placement placements[] = {
      {0, 1, 1, false, false, false},       {0.785398, 2, 2, false, false, false},
      {2.5, 0.5, 0.5, false, false, false}, {0.3, -1, 1, false, false, false},  // mirrored
      {1.1, 2, 0.5, false, false, false},                                       // not uniform
      {0.4, 1, 1, true, false, false},      {0.4, 1, 1, false, true, false},
      {0.4, 1, 1, false, false, true},
  };
  // Rows of inserts that cross the right and the top edge of the line's box.
  for (const BlockPtr& block : {simple, curved, nested})
    for (const Placement& pl : placements)
      for (int k = 0; k < 14; ++k) {
        Insert in;
        in.block = block;
        in.rot = pl.rot;
        in.sx = pl.sx;
        in.sy = pl.sy;
        // Odd k moves along y 150 from x 486.6 to 505.8, past the right edge at 500. Even k moves
        // along x 250 from y 285 to 304.2, past the top edge at 300. The steps of 1.6 give cases
        // that lie inside, touch the edge region and stick out.
        in.p = k % 2 ? Point2{485 + k * 1.6, 150} : Point2{250, 285 + k * 1.6};
        if (pl.attribs) {
          Attrib a;
          // At y 40 the attribute lies well beyond the block's own shapes, so a box taken from the
          // block alone would be too small.
          a.p = {0, 40};
          a.text = "ATRIBUTO";
          a.tag = "A";
          in.attribs = std::vector<Entity>{Entity(a)};
        }
        if (pl.clip) in.clip = InsertClip{{{-50, -50}, {60, -50}, {60, 60}, {-50, 60}}, false, {}};
        Entity e(in);
        // The normal has length 1, as 0.36 + 0.64 = 1, and leans away from the z axis, so the
        // insert is seen at a slant.
        if (pl.tilted) e.setOcs(Ocs{{0, -0.6, 0.8}, 3});
        d.entities.push_back(shared(std::move(e)));
      }
  std::uint64_t h = 0x100;
  for (EntityPtr& e : d.entities) {
    // The entities are shared as const, so each is copied, given its handle and put back in place
    // of the old pointer.
    Entity copy = *e;
    copy.handle = Handle::fromNumber(h++);
    e = shared(std::move(copy));
  }
  d.handleSeed = h;

  Bounds exact;
  // The reference result measures every entity in full, with none left out.
  for (const EntityPtr& e : d.entities) geom::extend(exact, geom::entityBounds(*e));
  // If no insert passed the line's box, the comparison below would hold even for a writer that
  // ignored inserts.
  ASSERT_GT(exact.maxX, 500);
  ASSERT_GT(exact.maxY, 300);

  // The result may not depend on how the entities are divided among threads.
  for (unsigned threads : {1u, 3u}) {
    DxfWriteOptions options;
    options.threads = threads;
    const auto pairs = write_pairs::parsePairs(writeDxf(d, DxfVersion::R2000, options));
    auto variable = [&](const char* name, int code) {
      for (size_t i = 0; i + 1 < pairs.size(); ++i)
        if (pairs[i].code == 9 && pairs[i].value == name)
          for (size_t j = i + 1; j < pairs.size() && pairs[j].code != 9; ++j)
            if (pairs[j].code == code) return pairs[j].value;
      return std::string("<none>");
    };
    // Both sides are compared as written text, with no tolerance, so a difference that shows in
    // the written digits fails.
    EXPECT_EQ(variable("$EXTMIN", 10), formatDxfReal(exact.minX)) << threads;
    EXPECT_EQ(variable("$EXTMIN", 20), formatDxfReal(exact.minY)) << threads;
    EXPECT_EQ(variable("$EXTMAX", 10), formatDxfReal(exact.maxX)) << threads;
    EXPECT_EQ(variable("$EXTMAX", 20), formatDxfReal(exact.maxY)) << threads;
  }
}

}  // namespace
}  // namespace tessaro
