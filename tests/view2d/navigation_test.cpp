/*
 * Checks the camera arithmetic behind zooming, panning and view history, the clipping of
 * construction lines, and the overlay shapes that are sized in pixels. ViewNavigator takes
 * positions in CSS pixels while its camera works in device pixels, so the pixel ratio enters each
 * conversion. resize() comes before the zooms, because their scales are derived from the view
 * size.
 */
#include "tessaro/view2d/navigation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/view2d/overlay.h"

namespace tessaro::view2d {
namespace {

TEST(Navigation, ExtentsWindowAndPrevious) {
  ViewNavigator nav;
  nav.resize(840, 594);
  nav.zoomExtents(Bounds{});  // an empty drawing shows the 420 × 297 box
  EXPECT_DOUBLE_EQ(nav.camera().cx, 210);
  // Both directions give 2 (840 / 420 and 594 / 297), and the factor 0.9 leaves a margin.
  EXPECT_DOUBLE_EQ(nav.camera().scale, 2 * 0.9);
  nav.zoomWindow({0, 0}, {10, 5});
  // The smaller ratio wins so that the whole window fits: 840 / 10 = 84 against 594 / 5 = 118.8.
  // No margin is added here.
  EXPECT_DOUBLE_EQ(nav.camera().scale, 84);
  nav.zoomWindow({0, 0}, {0, 5});  // degenerate: ignored
  EXPECT_DOUBLE_EQ(nav.camera().scale, 84);
  EXPECT_TRUE(nav.zoomPrevious());
  EXPECT_DOUBLE_EQ(nav.camera().scale, 1.8);
  // The ignored window left no history entry, so this second step back empties the history and the
  // next one fails.
  EXPECT_TRUE(nav.zoomPrevious());
  EXPECT_FALSE(nav.zoomPrevious());
  for (int i = 0; i < 60; ++i) nav.markViewForPrevious();
  EXPECT_EQ(nav.historySize(), kZoomHistory);
}

TEST(Navigation, WheelZoomsAboutTheCursorAndPanUsesCssPixels) {
  ViewNavigator nav;
  nav.setPixelRatio(2);
  nav.resize(400, 300);
  EXPECT_EQ(nav.camera().width, 800);
  const Point2 under = nav.toWorld(100, 50);
  nav.wheel(-240, 100, 50);
  // The scale starts at 1 and is multiplied by 1.0015 per wheel unit, about 1.43 in all for 240. A
  // negative delta zooms in.
  EXPECT_NEAR(nav.camera().scale, std::pow(1.0015, 240), 1e-12);
  EXPECT_NEAR(nav.toWorld(100, 50).x, under.x, 1e-9);
  EXPECT_NEAR(nav.toWorld(100, 50).y, under.y, 1e-9);
  const Point2 before = nav.toWorld(10, 10);
  nav.panPx(5, 5);
  EXPECT_NEAR(nav.toWorld(15, 15).x, before.x, 1e-9);
  EXPECT_NEAR(nav.toScreen(before).y, 15, 1e-9);
  // One CSS pixel is two device pixels here, and the camera's scale counts device pixels.
  EXPECT_DOUBLE_EQ(nav.pxToWorld(), 2 / nav.camera().scale);
}

TEST(Navigation, DoubleMiddleClickWithin350Ms) {
  ViewNavigator nav;
  EXPECT_FALSE(nav.middlePress(1000));
  EXPECT_TRUE(nav.middlePress(1300));
  // This comes 100 ms after the last press, but that press has already completed a pair. The next
  // one, 400 ms later, is too late.
  EXPECT_FALSE(nav.middlePress(1400));  // a third press starts over
  EXPECT_FALSE(nav.middlePress(1800));
}

TEST(Navigation, ConstructionLinesAreClippedToTheGrownView) {
  const Bounds view{0, 0, 100, 50};
  auto line = clipXLine({50, 25}, {1, 0}, false, view);
  ASSERT_TRUE(line);
  // The view is grown by 10 units on each side, so the ends lie just outside the visible area.
  EXPECT_DOUBLE_EQ(line->first.x, -10);
  EXPECT_DOUBLE_EQ(line->second.x, 110);
  auto ray = clipXLine({50, 25}, {1, 0}, true, view);
  ASSERT_TRUE(ray);
  EXPECT_DOUBLE_EQ(ray->first.x, 50);
  EXPECT_FALSE(clipXLine({200, 25}, {1, 0}, true, view));  // pointing away
  EXPECT_TRUE(clipXLine({200, 25}, {-1, 0}, true, view));
  EXPECT_FALSE(clipXLine({0, 500}, {1, 0}, false, view));
  auto diagonal = clipXLine({0, 0}, {std::sqrt(0.5), std::sqrt(0.5)}, false, view);
  ASSERT_TRUE(diagonal);
  // The diagonal leaves through the top of the grown view, at y = 50 + 10, long before x reaches
  // 110.
  EXPECT_NEAR(diagonal->second.y, 60, 1e-9);
}

TEST(Overlay, PixelSizedShapesAndTheDashLimit) {
  OverlayBuilder b(0.5);  // half a world unit per pixel
  b.square({0, 0}, 10, {255, 0, 0, 255}, false);
  EXPECT_EQ(b.build().size(), 4u);
  // Ten pixels are 5 world units, so the first corner lies 2.5 from the centre.
  EXPECT_DOUBLE_EQ(b.build().segments[0], -2.5);
  b.square({0, 0}, 10, {255, 0, 0, 255}, true);
  EXPECT_FLOAT_EQ(b.build().widths.back(), 10);
  b.px({0, 0}, 0, 0, 4, 2, {0, 0, 0, 255});
  EXPECT_DOUBLE_EQ(b.build().segments[b.build().segments.size() - 1], -1);  // screen y down
  OverlayBuilder d(1);
  // The length is a million pixels, so without a limit the number of dashes would grow with the
  // zoom.
  d.dashed({0, 0}, {1e6, 0}, {0, 0, 0, 255});
  EXPECT_EQ(d.build().size(), std::size_t(kMaxOverlayDashes));
  OverlayBuilder r(1);
  r.rect({0, 0}, {10, 4}, {0, 0, 255, 60}, {0, 0, 255, 255}, false);
  // One fill strip as thick as the rectangle is high, followed by the four sides.
  EXPECT_EQ(r.build().size(), 5u);
  EXPECT_FLOAT_EQ(r.build().widths[0], -4);
}

}  // namespace
}  // namespace tessaro::view2d

#include "tessaro/view2d/tiles.h"

namespace tessaro::view2d {
namespace {

// A tile measures y down from the top as a fraction of the view, a record measures it up from the
// bottom: y = 0 with height 0.25 becomes 1 - 0.25 = 0.75 up to 1. The aspect is 400 / 100 pixels =
// 4.
TEST(Tiles, SavedActiveFirstWithYUpAndReadBack) {
  const std::vector<Tile> tiles{{0, 0, 0.5, 1, 10, 20, 2}, {0.5, 0, 0.5, 0.25, 30, 40, 4}};
  const auto records = tileRecords(tiles, 1, 800, 400);
  ASSERT_EQ(records.size(), 2u);
  const TileRecord& r = records[0];  // the active tile first
  EXPECT_DOUBLE_EQ(r.x1, 0.5);
  EXPECT_DOUBLE_EQ(r.y1, 0.75);
  EXPECT_DOUBLE_EQ(r.x2, 1);
  EXPECT_DOUBLE_EQ(r.y2, 1);
  EXPECT_DOUBLE_EQ(r.height, 100.0 / 4);  // 100 pixels high at 4 pixels per unit
  EXPECT_DOUBLE_EQ(r.aspect, 4);
  const auto back = tilesFromRecords(records, 800, 400);
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ((*back)[0].y, 0);
  EXPECT_DOUBLE_EQ((*back)[0].h, 0.25);
  EXPECT_DOUBLE_EQ((*back)[0].scale, 4);
  EXPECT_DOUBLE_EQ((*back)[1].cx, 10);
  // A single tile is an undivided view and gives no records; likewise a single record gives no
  // tiles.
  EXPECT_TRUE(tileRecords({tiles[0]}, 0, 800, 400).empty());
  EXPECT_FALSE(tilesFromRecords({records[0]}, 800, 400));
}

}  // namespace
}  // namespace tessaro::view2d
