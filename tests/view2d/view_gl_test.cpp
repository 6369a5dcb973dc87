// The view drawn through OpenGL (Mesa's software renderer under Xvfb): fills without gaps,
// texts and greeking, and golden pictures of small drawings.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <cstdlib>
#include <memory>
#include "tessaro/line-renderer/offscreen_context.h"

#include <nlohmann/json.hpp>
#include "tessaro/dxf/reader.h"
#include "tessaro/testing/qt_app.h"

#include "tessaro/view2d/snapshot.h"
#include "tessaro/view2d/view_frame.h"

namespace tessaro::view2d {
namespace {

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qtApp();
    context_ = std::make_unique<render::OffscreenGlContext>();
    ASSERT_TRUE(context_->makeCurrent());
  }
  void TearDown() override {
    frame_.reset();
    fbo_.reset();
    context_->doneCurrent();
  }
  ViewFrame& frame(int w, int h, DisplayContext style = {}) {
    fbo_ = std::make_unique<QOpenGLFramebufferObject>(w, h);
    fbo_->bind();
    frame_ = std::make_unique<ViewFrame>(doc_, style);
    frame_->navigator().resize(w, h);
    return *frame_;
  }
  QImage draw(render::DrawStats* stats = nullptr) {
    const auto texts = frame_->renderGl(stats);
    QImage img = fbo_->toImage().convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    frame_->paintTexts(p, texts);
    return img;
  }

  Drawing doc_;
  std::unique_ptr<render::OffscreenGlContext> context_;
  std::unique_ptr<QOpenGLFramebufferObject> fbo_;
  std::unique_ptr<ViewFrame> frame_;
};

Entity hatchOf(std::vector<HatchLoop> loops) {
  Hatch h;
  h.loops = std::move(loops);
  Entity e(std::move(h));
  e.color = Color::aci(1);
  return e;
}

TEST_F(ViewTest, ASolidHatchShowsNoGapsAtAnyZoom) {
  doc_.transact("x", [](Transaction& tx) {
    tx.add(hatchOf({{{0, 0}, {100, 0}, {100, 37}, {0, 37}}}));
  });
  ViewFrame& f = frame(200, 120);
  for (double scale : {0.3, 1.0, 1.7, 4.0, 25.0, 300.0}) {
    f.navigator().camera().cx = 50;
    f.navigator().camera().cy = 18.5;
    f.navigator().camera().scale = scale;
    const QImage img = draw();
    const render::Camera& cam = f.navigator().camera();
    int gaps = 0, inside = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const Point2 w = cam.screenToWorld(x + 0.5, y + 0.5);
        // Pixels wholly inside the area (one pixel away from its edge).
        const double m = 1.5 / scale;
        if (w.x < m || w.x > 100 - m || w.y < m || w.y > 37 - m) continue;
        ++inside;
        // Anti-aliased neighbours overlap to at least 82 % coverage, so no background shows.
        gaps += qRed(img.pixel(x, y)) < 205 || qGreen(img.pixel(x, y)) > 40;
      }
    EXPECT_GT(inside, 0) << scale;
    EXPECT_EQ(gaps, 0) << "scale " << scale;
  }
}

TEST_F(ViewTest, TextsAreGreekedBelowThreePixelsAndSkippedBelowHalf) {
  doc_.transact("x", [](Transaction& tx) { tx.add(Text{{{0, 0}, "Planta baja", 10}}); });
  ViewFrame& f = frame(400, 100);
  auto& cam = f.navigator().camera();
  cam.cx = 30;
  cam.cy = 5;
  struct Case {
    double scale;
    std::size_t painted;
    bool bar;
  };
  for (const Case& c : {Case{0.2, 0, true}, Case{0.04, 0, false}, Case{2, 1, false}}) {
    cam.scale = c.scale;
    OverlayBuilder overlay(1 / c.scale);
    const auto texts = planModelTexts(f.scene(), doc_, cam, 1, overlay);
    EXPECT_EQ(texts.size(), c.painted) << c.scale;
    EXPECT_EQ(overlay.build().size(), c.bar ? 1u : 0u) << c.scale;
    if (c.bar) {
      EXPECT_FLOAT_EQ(overlay.build().widths[0], float(0.4 * 10 * c.scale));
    }
  }
  // Texts being edited are left out; the running command's preview texts come last.
  cam.scale = 2;
  TextPlanOptions options;
  options.hidden.insert(doc_.entities().front()->handle);
  options.preview.push_back(Entity(Text{{{0, 0}, "vista previa", 10}}));
  OverlayBuilder overlay(0.5);
  const auto texts = planModelTexts(f.scene(), doc_, cam, 1, overlay, options);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text.get<Text>().text, "vista previa");

  // Zoomed in, the glyphs are painted: pixels lit within the text's box.
  cam.scale = 4;
  const QImage img = draw();
  int lit = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) lit += qRed(img.pixel(x, y)) > 128;
  EXPECT_GT(lit, 200);
}

TEST_F(ViewTest, ConstructionLinesCrossTheWholeViewAndCulledCellsCostNothing) {
  doc_.transact("x", [](Transaction& tx) {
    tx.add(XLine{{0, 0}, {1, 0}});
    tx.add(Line{{0, 10}, {5, 10}});
    tx.add(Line{{100000, 0}, {100005, 0}});
  });
  ViewFrame& f = frame(100, 50);
  auto& cam = f.navigator().camera();
  cam.cx = 0;
  cam.cy = 0.5;  // the line on the centre of pixel row 25
  cam.scale = 1;
  render::DrawStats stats;
  const QImage img = draw(&stats);
  EXPECT_GT(qRed(img.pixel(0, 25)), 200);
  EXPECT_GT(qRed(img.pixel(99, 25)), 200);
  EXPECT_EQ(stats.visibleChunks, 1);  // one cell of two; the far one is culled
}

// Golden pictures: small drawings rendered at a fixed size and compared pixel by pixel with
// the committed PNGs (a small tolerance absorbs rasteriser rounding). Set
// TESSARO_UPDATE_GOLDENS=1 to write them again.
void expectGolden(const QImage& image, const std::string& name) {
  const QString path =
      QString(TESSARO_SOURCE_DIR "/tests/fixtures/view2d/") + name.c_str() + ".png";
  if (std::getenv("TESSARO_UPDATE_GOLDENS")) {
    QDir().mkpath(QString(TESSARO_SOURCE_DIR "/tests/fixtures/view2d"));
    ASSERT_TRUE(image.save(path, "PNG"));
  }
  QImage golden(path);
  ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
  golden = golden.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(golden.size(), image.size());
  int bad = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb a = image.pixel(x, y), b = golden.pixel(x, y);
      const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
      bad += d > 48;
    }
  // Text rasterising may differ by a few pixels between font versions.
  EXPECT_LE(bad, image.width() * image.height() / 200) << name;
}

void planDrawing(Drawing& doc) {
  doc.transact("x", [](Transaction& tx) {
    Layer walls = newLayer("MUROS");
    walls.color = Color::aci(2);
    walls.lineweight = 50;
    tx.setLayer(walls);
    LwPolyline room;
    room.vertices = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
    room.closed = true;
    tx.add(room, {.layer = Name("MUROS")});
    tx.add(Line{{200, 0}, {200, 300}}, {.layer = Name("MUROS")});
    tx.add(Circle{{100, 150}, 60}, {.color = Color::aci(4)});
    tx.add(Arc{{300, 150}, 50, 0, 3.14159}, {.color = Color::aci(3)});
    tx.add(hatchOf({{{220, 20}, {380, 20}, {380, 80}, {220, 80}}}));
    Hatch grad;
    grad.loops = std::vector<HatchLoop>{{{20, 220}, {180, 220}, {180, 280}, {20, 280}}};
    grad.gradient = HatchGradient{"LINEAR", Color::aci(5), Color::aci(1), 0, {}};
    tx.add(grad);
    Dimension d;
    d.p1 = {0, 0};
    d.p2 = {400, 0};
    d.line = {200, -40};
    tx.add(d);
    tx.add(Text{{{220, 200}, "Salón 24 m²", 14}});
    Entity dashed(Line{{0, 320}, {400, 320}});
    dashed.linetype = Name("DASHED");
    tx.add(dashed);
  });
}

TEST_F(ViewTest, GoldenPlan) {
  planDrawing(doc_);
  auto image = renderSnapshot(doc_, {.maxWidth = 320});
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 320);
  expectGolden(*image, "plan");
}

TEST_F(ViewTest, GoldenSurveyCoordinates) {
  doc_.transact("x", [](Transaction& tx) {
    const double x0 = 440000, y0 = 4474000;
    for (int i = 0; i < 20; ++i)
      tx.add(Line{{x0 + i * 0.5, y0}, {x0 + i * 0.5 + 0.25, y0 + 3}},
             {.color = Color::aci(1 + i % 6)});
    tx.add(Circle{{x0 + 5, y0 + 1.5}, 1.2});
    tx.add(Point{{x0 + 5, y0 + 1.5}});
  });
  auto image = renderSnapshot(doc_, {.maxWidth = 256});
  ASSERT_TRUE(image);
  expectGolden(*image, "survey");
}

// Drawings written by other programs, read with the program's reader.
TEST_F(ViewTest, GoldenFixtureDrawings) {
  struct Case {
    const char* file;
    const char* golden;
  };
  for (const Case& c :
       {Case{"librecad/dim_sample.dxf", "dim_sample"},
        Case{"gdal/leader-mleader.dxf", "leader_mleader"}, Case{"gdal/wipeout.dxf", "wipeout"},
        Case{"gdal/hatch_pattern_generated_by_gdal.dxf", "hatch_pattern"},
        Case{"freecad-library/inkscape_keychain.dxf", "keychain"}}) {
    Drawing doc;
    const auto log = openDxfFile(doc, std::string(TESSARO_FIXTURES_DIR "/dxf/") + c.file);
    ASSERT_FALSE(log.empty());
    ASSERT_GT(doc.entityCount(), 0u) << log.front();
    auto image = renderSnapshot(doc, {.maxWidth = 320});
    ASSERT_TRUE(image) << c.file;
    expectGolden(*image, c.golden);
  }
}

TEST_F(ViewTest, PicturesAreDrawnUprightWithTheirFade) {
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(255, 0, 0));  // top left
  picture.setPixel(1, 0, qRgb(0, 255, 0));
  picture.setPixel(0, 1, qRgb(0, 0, 255));
  picture.setPixel(1, 1, qRgb(255, 255, 255));
  const std::string path = std::string(TESSARO_BINARY_DIR) + "/view2d_picture.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(path)));
  Image img;
  img.p = {0, 0};
  img.u = {10, 0};
  img.v = {0, 10};
  img.size = {2, 2};
  img.path = path;
  doc_.transact("x", [&](Transaction& tx) { tx.add(img); });
  ViewFrame& f = frame(100, 100);
  auto& cam = f.navigator().camera();
  cam.cx = 10;
  cam.cy = 10;
  cam.scale = 4;  // the picture fills the middle 80 × 80 pixels
  const QImage out = draw();
  EXPECT_EQ(out.pixel(25, 25) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(out.pixel(75, 25) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(out.pixel(25, 75) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(f.images().get(path).state, ImageState::Ready);

  doc_.transact("x", [&](Transaction& tx) {
    Entity e = *doc_.entities().front();
    e.edit<Image>().fade = 100;
    tx.put(e);
  });
  const QImage faded = draw();
  EXPECT_EQ(faded.pixel(25, 25) & 0xFFFFFF, kDarkCanvas);
}

// A millimetre drawing at annotation scale 1:100 with a red fill far larger than any view
// and an annotative text, and a layout with a 1:100 and a 1:50 viewport side by side.
class LayoutTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    doc_.transact("x", [](Transaction& tx) {
      tx.setHeader([](Header& h) {
        h.insunits = 4;
        h.cannoscale = 100;
        h.layouts = nlohmann::json::array({{{"name", "Planta"}, {"w", 420}, {"h", 297}}});
      });
      tx.add(hatchOf({{{-50000, -50000}, {50000, -50000}, {50000, 50000}, {-50000, 50000}}}));
      Entity text(Text{{{-500, -100}, "Salón", 250}});  // 2.5 mm at 1:100
      text.setAnno(100);
      tx.add(text);
    });
    doc_.setEditSpace("Planta");
    doc_.transact("x", [&](Transaction& tx) {
      at100 = tx.add(Viewport{{110, 150}, 180, 200, {0, 0}, 0.01, {}})->handle;
      at50 = tx.add(Viewport{{320, 150}, 160, 200, {0, 0}, 0.02, {}})->handle;
      tx.add(Text{{{20, 20}, "PLANO 1", 5}});
    });
    doc_.setEditSpace(std::nullopt);
  }
  Handle at100, at50;
};

bool inRect(Point2 p, Point2 c, double w, double h, double margin) {
  return std::abs(p.x - c.x) < w / 2 - margin && std::abs(p.y - c.y) < h / 2 - margin;
}

bool outRect(Point2 p, Point2 c, double w, double h, double margin) {
  return std::abs(p.x - c.x) > w / 2 + margin || std::abs(p.y - c.y) > h / 2 + margin;
}

TEST_F(LayoutTest, SheetViewportsAndSurround) {
  ViewFrame& f = frame(800, 600);
  f.setSpace(std::string("planta"));
  render::DrawStats stats;
  const QImage img = draw(&stats);
  const render::Camera sheet = f.view().sheetCamera(doc_);
  EXPECT_NEAR(sheet.scale, std::min(800 / 420.0, 600 / 297.0) * 0.9, 1e-9);  // the sheet fits

  const double m = 3 / sheet.scale;  // 3 pixels off every edge
  int grey = 0, white = 0, red = 0, wrong = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) {
      const QRgb c = img.pixel(x, y) & 0xFFFFFF;
      const Point2 q = sheet.screenToWorld(x + 0.5, y + 0.5);
      const bool inSheet = inRect(q, {210, 148.5}, 420, 297, m);
      const bool inA = inRect(q, {110, 150}, 180, 200, m), inB = inRect(q, {320, 150}, 160, 200, m);
      const bool outA = outRect(q, {110, 150}, 180, 200, m),
                 outB = outRect(q, {320, 150}, 160, 200, m);
      // Beyond the sheet and its 6-pixel shadow: the grey surround.
      if (outRect(q, {210, 148.5}, 420, 297, 10 / sheet.scale)) {
        ++grey;
        wrong += c != kPaperSurround;
      } else if ((inA || inB) && std::abs(q.y - 150) > 30) {  // away from the text
        ++red;
        wrong += qRed(c) < 200 || qGreen(c) > 60;
      } else if (inSheet && outA && outB && !(q.x < 80 && q.y < 35)) {
        ++white;  // the sheet around the viewports (away from the title text)
        wrong += c != 0xFFFFFFu;
      }
    }
  EXPECT_GT(grey, 1000);
  EXPECT_GT(white, 1000);
  EXPECT_GT(red, 10000);
  EXPECT_EQ(wrong, 0);
}

TEST_F(LayoutTest, AViewportAtAnotherScaleShowsAnnotativeTextsAtItsScale) {
  ViewFrame& f = frame(800, 600);
  f.setSpace(std::string("Planta"));
  const TextLayer layer = f.renderGl();
  const render::Camera sheet = f.view().sheetCamera(doc_);
  // One group per viewport (clipped to its rectangle), then the sheet's texts, then the
  // running command's.
  ASSERT_EQ(layer.groups.size(), 4u);
  const TextGroup& a = layer.groups[0];
  const TextGroup& b = layer.groups[1];
  ASSERT_TRUE(a.clip && b.clip);
  EXPECT_NEAR(a.clip->w, 180 * sheet.scale, 1e-9);
  EXPECT_NEAR(b.clip->w, 160 * sheet.scale, 1e-9);
  ASSERT_EQ(a.items.size(), 1u);
  ASSERT_EQ(b.items.size(), 1u);
  // 1:100 is the drawing's annotation scale: the text as it stands; 1:50 gets it again at
  // half the size, so both read 2.5 mm on the sheet.
  EXPECT_DOUBLE_EQ(a.items[0].text.get<Text>().height, 250);
  EXPECT_DOUBLE_EQ(b.items[0].text.get<Text>().height, 125);
  EXPECT_NEAR(250 * a.camera.scale, 125 * b.camera.scale, 1e-9);
  EXPECT_NEAR(a.camera.scale, sheet.scale * 0.01, 1e-12);
  ASSERT_EQ(layer.groups[2].items.size(), 1u);
  EXPECT_EQ(layer.groups[2].items[0].text.get<Text>().text, "PLANO 1");
  EXPECT_FALSE(layer.groups[2].clip);

  // Working in the 1:50 viewport: the main camera is its model camera and the viewport
  // keeps its rescaled texts.
  ASSERT_TRUE(f.view().setActiveViewport(at50, doc_));
  const TextLayer active = f.renderGl();
  EXPECT_NEAR(active.groups[1].camera.scale, f.navigator().camera().scale, 1e-12);
  EXPECT_DOUBLE_EQ(active.groups[1].items.at(0).text.get<Text>().height, 125);
}

TEST_F(ViewTest, AnEmptyDrawingZoomedToExtentsShowsThe420By297Box) {
  auto image = renderSnapshot(doc_, {.maxWidth = 400, .space = "Presentación 1"});
  ASSERT_TRUE(image);
  int x0 = image->width(), x1 = -1, y0 = image->height(), y1 = -1;
  for (int y = 0; y < image->height(); ++y)
    for (int x = 0; x < image->width(); ++x)
      if ((image->pixel(x, y) & 0xFFFFFF) == 0xFFFFFFu) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  // Fitted with 5 % margins: 360 pixels wide, 420 × 297 in shape, in the middle.
  EXPECT_NEAR(x1 - x0 + 1, 360, 2);
  EXPECT_NEAR(double(y1 - y0 + 1) / (x1 - x0 + 1), 297.0 / 420, 0.01);
  EXPECT_NEAR((x0 + x1) / 2.0, image->width() / 2.0, 1.5);
  EXPECT_EQ(image->pixel(2, 2) & 0xFFFFFF, kPaperSurround);
}

TEST_F(ViewTest, TiledViewsDrawEachTileThroughItsOwnCamera) {
  doc_.transact("x", [](Transaction& tx) {
    tx.add(Line{{0, 0}, {100, 0}}, {.color = Color::aci(1)});
  });
  ViewFrame& f = frame(400, 200);
  f.navigator().camera() = cameraShowing({50, 0}, {200, 100}, 1, 400, 200);
  // Left tile at twice the scale, right tile (active) with the current view.
  f.view().setTiles({{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}, 1,
                    std::vector<TileView>{{50, 0, 1.5}, {50, 0, 1}});
  const QImage img = draw();
  // The line lies between pixel rows 99 and 100 in both tiles: 150 px long on the left,
  // 100 px on the right.
  const auto litRun = [&](int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x) {
      const QRgb c = img.pixel(x, 99), d = img.pixel(x, 100);
      n += qRed(c) + qRed(d) > 200 && qGreen(c) < 80;
    }
    return n;
  };
  EXPECT_NEAR(litRun(0, 200), 150, 3);
  EXPECT_NEAR(litRun(200, 400), 100, 3);
  // The active tile's 2-pixel frame inside its rectangle; the thin frame of the other tile.
  EXPECT_EQ(img.pixel(201, 50) & 0xFFFFFF, 0x4FA3FFu);
  EXPECT_EQ(img.pixel(398, 50) & 0xFFFFFF, 0x4FA3FFu);
  EXPECT_GT(qRed(img.pixel(0, 50)), qRed(kDarkCanvas) + 30);
  EXPECT_EQ(img.pixel(100, 50) & 0xFFFFFF, kDarkCanvas);
}

TEST_F(ViewTest, EmptyDrawingSnapshotShowsTheBackground) {
  std::string error;
  const std::string path = std::string(TESSARO_BINARY_DIR) + "/view2d_empty_snapshot.png";
  ASSERT_TRUE(snapshotToPng(doc_, path, 200, &error)) << error;
  QImage img(QString::fromStdString(path));
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), 200);
  EXPECT_EQ(img.pixel(100, 75) & 0xFFFFFF, kDarkCanvas);
  EXPECT_FALSE(snapshotToPng(doc_, "/nonexistent-folder/x.png", 200, &error));
  EXPECT_EQ(error, "No se pudo guardar la imagen /nonexistent-folder/x.png.");
}

}  // namespace
}  // namespace tessaro::view2d
