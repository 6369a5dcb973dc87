/*
 * Checks how drawing entities become strokes with colours and widths, with texts kept apart. A
 * Drawing supplies layers, blocks and header values, a DisplayContext adds the background and
 * display switches, and renderEntity turns an Entity into a RenderedEntity or gives nothing.
 * Results are flat arrays: four coordinates per segment and, when perSegment() holds, four colour
 * bytes and one width per segment. Positive widths are pixels, negative ones world units.
 */
#include "tessaro/view2d/entity_render.h"

#include <gtest/gtest.h>

#include <set>

namespace tessaro::view2d {
namespace {

struct Fixture {
  Drawing doc;
  // The context points to doc, so it must not be used after the fixture is gone.
  DisplayContext ctx() const {
    DisplayContext c;
    c.doc = &doc;
    return c;
  }
};

Entity squareHatch(double size) {
  Hatch h;
  h.loops = std::vector<HatchLoop>{{{0, 0}, {size, 0}, {size, size}, {0, size}}};
  return Entity(std::move(h));
}

TEST(DisplayStyle, ColoursFollowTheBackgroundAndFadeOnLockedLayers) {
  Fixture f;
  f.doc.transact("x", [](Transaction& tx) {
    Layer l = newLayer("BLOQ");
    l.locked = true;
    l.color = Color::aci(1);
    tx.setLayer(l);
  });
  Entity white(Line{});
  white.color = Color::aci(7);
  Entity locked(Line{});
  locked.layer = Name("BLOQ");

  DisplayContext dark = f.ctx();
  EXPECT_EQ(displayColor(dark, white), (Rgba{255, 255, 255, 255}));
  DisplayContext light = f.ctx();
  light.background = 0xFFFFFF;
  EXPECT_EQ(displayColor(light, white), (Rgba{0, 0, 0, 255}));
  DisplayContext paper = f.ctx();
  paper.paper = true;  // light whatever the canvas, locked geometry fades towards white
  EXPECT_EQ(displayColor(paper, white), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(displayColor(paper, locked), (Rgba{255, 127, 127, 255}));
  // Half the layer colour and half the dark background, in integer division: red gives (255 + 27)
  // / 2 = 141, while green and blue, zero in the layer colour, give 31 / 2 = 15 and 39 / 2 = 19.
  EXPECT_EQ(displayColor(dark, locked), (Rgba{(255 + 0x1B) / 2, 0x1F / 2, 0x27 / 2, 255}));

  std::map<Handle, std::string> states{{Handle("A1"), "under"}, {Handle("A2"), "over"}};
  // The map is passed by address and must live as long as the context uses it. A state listed for
  // a handle overrides the entity's own colour, here ACI 7.
  dark.definition = &states;
  white.handle = Handle("A1");
  EXPECT_EQ(displayColor(dark, white), kUnderConstrained);
  white.handle = Handle("A2");
  EXPECT_EQ(displayColor(dark, white), kOverConstrained);
}

TEST(DisplayStyle, BackgroundSettingAndDarkness) {
  struct Case {
    const char* setting;
    bool darkTheme;
    std::uint32_t rgb;
    bool dark;
  };
  // A valid hex colour decides alone, whatever the theme. One with other characters or with five
  // digits falls back to the theme's canvas, as auto does.
  for (const Case& c :
       {Case{"auto", true, kDarkCanvas, true}, Case{"auto", false, kLightCanvas, false},
        Case{"#336699", false, 0x336699, true}, Case{"#c0c0c0", true, 0xC0C0C0, false},
        Case{"#zzzzzz", true, kDarkCanvas, true}, Case{"#12345", false, kLightCanvas, false}}) {
    EXPECT_EQ(backgroundFromSetting(c.setting, c.darkTheme), c.rgb) << c.setting;
    EXPECT_EQ(isDarkBackground(c.rgb), c.dark) << c.setting;
  }
}

TEST(DisplayStyle, Widths) {
  Fixture f;
  LwPolyline wide;
  wide.vertices = {{0, 0}, {1, 0}};
  wide.width = 0.4;
  Entity heavy(Line{});
  heavy.lineweight = 50;
  Entity thin(Line{});
  thin.lineweight = 13;
  struct Case {
    Entity e;
    bool lw;
    float width;
  };
  // A polyline width of 0.4 becomes -0.4, in world units. Lineweight 50 gives 2 pixels with
  // lwDisplay on and 1 with it off, 13 stays at 1 pixel, and a point takes 3.
  for (const Case& c :
       {Case{Entity(wide), true, -0.4f}, Case{Entity(Point{}), false, 3}, Case{heavy, true, 2},
        Case{heavy, false, 1}, Case{thin, true, 1}, Case{Entity(Line{}), true, 1}}) {
    DisplayContext ctx = f.ctx();
    ctx.lwDisplay = c.lw;
    EXPECT_FLOAT_EQ(displayWidth(ctx, c.e), c.width) << c.e.typeName();
  }
}

TEST(EntityRender, ASolidHatchIsSixHundredOverlappingStrokes) {
  Fixture f;
  const auto r = renderEntity(f.ctx(), squareHatch(60));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->segmentCount(), 600u);
  const double step = 60.0 / 600;
  EXPECT_FLOAT_EQ(r->width, -float(1.15 * step));  // wider than the step: no gaps
  // A stroke runs along the middle of its strip: with a step of 0.1 the first lies at y = 0.05,
  // from x = 0 to x = 60.
  EXPECT_DOUBLE_EQ(r->segs[1], step / 2);
  EXPECT_DOUBLE_EQ(r->segs[0], 0);
  EXPECT_DOUBLE_EQ(r->segs[2], 60);
}

TEST(EntityRender, ScanFillLeavesIslandsEmpty) {
  RenderedEntity out;
  // Ten rows over a height of 10 lie at y = 0.5, 1.5 and so on. Those at 4.5 and 5.5 cross the
  // island, which spans 4 to 6, so the total is 8 + 2 × 2 = 12 strokes.
  scanFill({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}}, 10,
           {1, 2, 3, 255}, out);
  std::size_t split = 0;
  for (std::size_t i = 0; i < out.segmentCount(); ++i)
    if (out.segs[i * 4 + 1] > 4 && out.segs[i * 4 + 1] < 6) ++split;
  EXPECT_EQ(split, 4u);  // two rows through the island, two strokes each
  EXPECT_EQ(out.segmentCount(), 12u);
}

TEST(EntityRender, GradientsAreFortyEightBandsMixedAcrossTheDirection) {
  EXPECT_DOUBLE_EQ(gradientMix("LINEAR", 0.25), 0.25);
  EXPECT_DOUBLE_EQ(gradientMix("CYLINDER", 0.25), 0.5);
  // The inverted cylinder falls from 0.5 at a quarter of the way to 0 at the middle. Its name is
  // accepted with or without the GR_ prefix.
  EXPECT_DOUBLE_EQ(gradientMix("GR_INVCYLINDER", 0.25), 0.5);
  EXPECT_DOUBLE_EQ(gradientMix("INVCYLINDER", 0.5), 0);

  Fixture f;
  Entity e = squareHatch(48);
  e.edit<Hatch>().gradient =
      HatchGradient{"LINEAR", Color::rgb(0, 0, 0), Color::rgb(240, 0, 0), 0, {}};
  const auto r = renderEntity(f.ctx(), e);
  ASSERT_TRUE(r && r->perSegment());
  std::set<int> reds;
  for (std::size_t i = 0; i < r->segmentCount(); ++i) {
    reds.insert(r->colors[i * 4]);
    // Angle 0: colour changes along x, so every stroke is vertical and one band wide.
    EXPECT_NEAR(r->segs[i * 4], r->segs[i * 4 + 2], 1e-9);
  }
  // Red rises by 240 / 48 = 5 from band to band, so rounding cannot merge two bands and the set
  // counts them. The first band is sampled at its middle, which gives 2.5.
  EXPECT_EQ(reds.size(), 48u);
  EXPECT_EQ(*reds.begin(), 3);  // 240 × 0.5 / 48, rounded
  EXPECT_EQ(r->segmentCount(), 48u * 120u);
}

TEST(EntityRender, WipeoutsFillWithTheBackgroundAndKeepAThinOutline) {
  Fixture f;
  Entity e = squareHatch(10);
  e.edit<Hatch>().wipeout = true;
  e.color = Color::aci(1);
  DisplayContext ctx = f.ctx();
  const auto r = renderEntity(ctx, e);
  ASSERT_TRUE(r && r->perSegment());
  EXPECT_EQ(r->colors[0], 0x1B);
  // 600 fill strokes plus the four sides of the outline. The outline comes last, so the fill does
  // not cover it, and it keeps the entity's red.
  EXPECT_EQ(r->segmentCount(), 604u);
  const std::size_t last = r->segmentCount() - 1;
  EXPECT_EQ(r->colors[last * 4], 255);
  EXPECT_FLOAT_EQ(r->widths[last], 1);
}

TEST(EntityRender, LinetypesDashTheLineWork) {
  Fixture f;
  Entity e(Line{{0, 0}, {100, 0}});
  e.linetype = Name("DASHED");
  const auto r = renderEntity(f.ctx(), e);
  ASSERT_TRUE(r);
  EXPECT_GT(r->segmentCount(), 2u);
  // The linetype scale comes from the header at render time, so the same entity gives another
  // result after this transaction.
  f.doc.transact("x", [](Transaction& tx) { tx.setHeader([](Header& h) { h.ltscale = 100; }); });
  EXPECT_EQ(renderEntity(f.ctx(), e)->segmentCount(), 1u);  // pattern longer than the line
}

TEST(EntityRender, TextsGoToTheTextLayerAndAttdefsShowTheirTag) {
  Fixture f;
  AttDef def;
  def.tag = "REF";
  def.text = "valor";
  const auto r = renderEntity(f.ctx(), Entity(def));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->segmentCount(), 0u);
  ASSERT_EQ(r->texts.size(), 1u);
  EXPECT_EQ(r->texts[0].get<Text>().text, "REF");
  RenderedEntity boxes;
  // Called directly on a text, tessellate gives line work, the four sides of a box, where
  // renderEntity hands the text over as a text.
  tessellate(f.ctx(), Entity(Text{{{0, 0}, "abc"}}), boxes);
  EXPECT_EQ(boxes.segmentCount(), 4u);
}

TEST(EntityRender, InsertsShowTheirBlockWithEachPartsColour) {
  Fixture f;
  Block block;
  block.name = "B";
  Entity red(Line{{0, 0}, {1, 0}});
  red.color = Color::aci(1);
  Entity byBlock(Circle{{0, 0}, 1});
  byBlock.color = Color::byBlock();
  block.entities = {makeEntity(red), makeEntity(byBlock)};
  f.doc.transact("x", [&](Transaction& tx) { tx.setBlock(block); });
  Insert ins;
  // The block is fetched from the drawing, so the transaction that stores it has to come first.
  ins.block = f.doc.block("B");
  ins.p = {100, 0};
  Entity e(ins);
  e.color = Color::aci(5);
  const auto r = renderEntity(f.ctx(), e);
  ASSERT_TRUE(r && r->perSegment());
  EXPECT_EQ(r->colors[0], 255);  // the red line
  EXPECT_DOUBLE_EQ(r->segs[0], 100);
  // Parts keep their order in the block, so the last segment belongs to the circle.
  const std::size_t last = r->segmentCount() - 1;
  EXPECT_EQ(r->colors[last * 4 + 2], 255);  // the circle takes the insert's blue
}

TEST(EntityRender, DimensionsDrawLinesArrowsAndText) {
  Fixture f;
  Dimension d;
  d.p1 = {0, 0};
  d.p2 = {100, 0};
  d.line = {50, 20};
  DimStyle style;
  style.dimclre = Color::aci(3);
  d.style = std::make_shared<const DimStyle>(style);
  const auto r = renderEntity(f.ctx(), Entity(d));
  ASSERT_TRUE(r && r->perSegment());
  EXPECT_EQ(r->texts.size(), 1u);
  bool green = false, filled = false;
  // All segments are scanned because the test does not fix the order in which the parts of a
  // dimension come out.
  for (std::size_t i = 0; i < r->segmentCount(); ++i) {
    green |= r->colors[i * 4 + 1] == 255 && r->colors[i * 4] == 0;
    filled |= r->widths[i] < 0;
  }
  EXPECT_TRUE(green);   // extension lines in their own colour
  EXPECT_TRUE(filled);  // closed arrowheads filled with world-width strips
}

TEST(EntityRender, InvisibleEntitiesGiveNothing) {
  Fixture f;
  f.doc.transact("x", [](Transaction& tx) {
    Layer l = newLayer("HIELO");
    l.frozen = true;
    tx.setLayer(l);
  });
  Entity e(Line{});
  e.layer = Name("HIELO");
  // The result itself is empty, not an entity with zero segments, so callers must test it before
  // reading from it.
  EXPECT_FALSE(renderEntity(f.ctx(), e));
}

}  // namespace
}  // namespace tessaro::view2d
