// Scene build time, frame time and scene memory per entity of a 200,000-entity plan, in
// the model and in a layout with two viewports.
// Run by hand in a release build, under a display (xvfb-run -a for Mesa's software GL):
//   bench_view2d_scene [entity count]
#include <unistd.h>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include "tessaro/line-renderer/offscreen_context.h"

#include "tessaro/view2d/view_frame.h"

using namespace tessaro;
using Clock = std::chrono::steady_clock;

namespace {

// Loads a generated floor plan into a document and measures, in turn, the first scene build with
// its memory growth, frames at two zooms, the addition of one line, the switch to a layout and
// frames of that layout. One document and one ViewFrame serve all the steps, so each starts from
// the state the previous one left and their order matters. The GL context is made current before
// the frame is created and stays so until the last frame is drawn.
double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The second field of statm counts resident pages, hence the multiplication by the page size. If
// the file can't be read, the result is 0.
long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// Rooms of walls, doors as arcs, furniture circles, room names and a hatched floor every
// few rooms, offset to surveying coordinates.
DrawingData plan(int count) {
  DrawingData data;
  const double x0 = 440000, y0 = 4474000;
  int i = 0;
  for (int room = 0; i < count; ++room) {
    // Rooms are 10 units wide on a 12-unit grid, 100 to a row: room 250 is in column 50 of row 2,
    // offset by 600 and 24.
    const double rx = x0 + (room % 100) * 12.0, ry = y0 + (room / 100) * 12.0;
    // The counter also advances for entities that are dropped, so a plan that reaches its count in
    // mid-room has exactly that many entities and the outer loop still ends. A room offers 18
    // entities, or 19 with a hatch.
    const auto add = [&](Entity e) {
      if (i++ < count) data.entities.push_back(std::make_shared<const Entity>(std::move(e)));
    };
    LwPolyline walls;
    walls.vertices = {{rx, ry}, {rx + 10, ry}, {rx + 10, ry + 10}, {rx, ry + 10}};
    walls.closed = true;
    add(Entity(walls));
    for (int k = 0; k < 12; ++k)
      add(Entity(Line{{rx + 0.5 + k * 0.8, ry + 1}, {rx + 0.5 + k * 0.8, ry + 2}}));
    add(Entity(Arc{{rx + 1, ry}, 0.9, 0, 1.5707963}));
    for (int k = 0; k < 3; ++k) add(Entity(Circle{{rx + 3 + k * 2, ry + 6}, 0.4}));
    add(Entity(Text{{{rx + 2, ry + 8}, "Dormitorio", 0.4}}));
    if (room % 5 == 0) {
      Hatch h;
      h.loops = std::vector<HatchLoop>{
          {{rx + 6, ry + 1}, {rx + 9, ry + 1}, {rx + 9, ry + 4}, {rx + 6, ry + 4}}};
      add(Entity(std::move(h)));
    }
  }
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is no number; raising it to 1 keeps the plan from being empty, as
  // the bytes per entity are divided by its size.
  const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
  QGuiApplication app(argc, argv);
  render::OffscreenGlContext gl;
  QOpenGLContext& context = gl.context();
  if (!gl.makeCurrent()) {
    std::fprintf(stderr, "no OpenGL context (run under xvfb-run -a)\n");
    return 1;
  }
  const char* renderer =
      reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  std::printf("GL renderer: %s\n", renderer ? renderer : "?");

  Drawing doc;
  doc.load(plan(count));
  // Taken after the load, so the document's own entities don't count as scene memory.
  const long before = residentBytes();
  const auto t0 = Clock::now();
  view2d::ViewFrame frame(doc, view2d::DisplayContext{});
  frame.uploadScene();
  // GL may only queue the upload; glFinish waits until it is done, so the time includes it.
  context.functions()->glFinish();
  const auto t1 = Clock::now();
  const long after = residentBytes();
  std::printf("entities: %zu, cells %d x %d\n", doc.entityCount(), frame.scene().grid().n,
              frame.scene().grid().n);
  std::printf("scene build (render, pack, upload): %.1f ms\n", ms(t1 - t0));
  std::printf("scene memory: %.0f bytes per entity (resident growth, CPU side incl. driver)\n",
              double(after - before) / double(doc.entityCount()));

  QOpenGLFramebufferObject fbo(1280, 800);
  fbo.bind();
  frame.navigator().resize(1280, 800);
  // Sorts the frame times and picks by index: with 20 frames the median is entry 10 and the p95
  // entry 19, the slowest; with 40 they are entries 20 and 38.
  const auto timeFrames = [&](const char* what, int n) {
    std::vector<double> times;
    render::DrawStats stats;
    for (int k = 0; k < n; ++k) {
      const auto a = Clock::now();
      frame.renderGl(&stats);
      frame.renderer().sync();
      times.push_back(ms(Clock::now() - a));
      // Panning 3 pixels back and forth changes the view between frames without drifting away, and
      // comes after the clock is read, so it isn't timed.
      frame.navigator().panPx(k % 2 ? 3 : -3, 0);
    }
    std::sort(times.begin(), times.end());
    std::printf("frame %-22s median %.1f ms, p95 %.1f ms (%d draw calls, %zu segments)\n", what,
                times[times.size() / 2], times[times.size() * 95 / 100], stats.drawCalls,
                stats.visibleSegments);
  };
  frame.zoomExtents();
  timeFrames("at extents:", 20);
  frame.navigator().zoomBy(20);
  timeFrames("zoomed in 20x:", 40);

  // One added line: the incremental path (packing; the upload is part of the next frame).
  const auto e0 = Clock::now();
  doc.transact("Línea", [](Transaction& tx) {
    tx.add(Line{{440005, 4474005}, {440006, 4474006}});
  });
  std::printf("adding one line: %.2f ms (chunks re-packed: %zu)\n", ms(Clock::now() - e0),
              frame.scene().lastFlushed().size());

  // A layout with the whole plan at 1:500 and a detail at 1:50 (metre drawing units).
  doc.transact("x", [](Transaction& tx) {
    // The layout is put in the header before setEditSpace names it below.
    tx.setHeader([](Header& h) {
      h.insunits = 6;
      h.layouts = nlohmann::json::array({{{"name", "Planta"}, {"w", 841}, {"h", 594}}});
    });
  });
  doc.setEditSpace("Planta");
  doc.transact("x", [](Transaction& tx) {
    // The last number is the scale in sheet millimetres per metre: 1000 / 500 = 2 here and 1000 /
    // 50 = 20 for the detail.
    tx.add(Viewport{{300, 300}, 500, 500, {440600, 4474600}, 2, {}});
    tx.add(Viewport{{680, 300}, 250, 500, {440030, 4474030}, 20, {}});
  });
  doc.setEditSpace(std::nullopt);
  const auto s0 = Clock::now();
  frame.setSpace(std::string("Planta"));
  std::printf("switching to the layout (recolouring for the sheet): %.1f ms\n",
              ms(Clock::now() - s0));
  timeFrames("layout, 2 viewports:", 20);
  context.doneCurrent();
  return 0;
}
