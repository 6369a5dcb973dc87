// MOVE of every entity, COPY of 10,000 and a 100 × 100 rectangular array of 10 entities on a
// drawing of 200,000, each run through the command engine as typed, and the undo of each.
// Prints the time of every step (the 2D scene's share apart), the memory the array adds per
// new entity, and how many of the scene's chunks each step packs again.
//
//   taskset -c 0 bench_modify_commands [entity count]
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tessaro/base/scheduler.h"
#include "tessaro/commands/modify_commands.h"
#include "tessaro/commands/undo_commands.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/view2d/scene.h"

using namespace tessaro;
using Clock = std::chrono::steady_clock;

namespace {

// Bytes handed out by the allocator and not freed (resident memory would hide what freed
// blocks of earlier steps are reused for).
double allocatedBytes() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks) + double(m.hblkhd);
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Rooms on a grid: four walls, a door arc, a table, two chairs, a polyline rug and a name,
// ten entities per room.
DrawingData rooms(long count) {
  DrawingData data;
  data.entities.reserve(std::size_t(count));
  for (long i = 0; long(data.entities.size()) < count; ++i) {
    const double x = double(i % 200) * 12, y = double(i / 200) * 12;
    auto add = [&](Entity e) {
      if (long(data.entities.size()) < count)
        data.entities.push_back(std::make_shared<const Entity>(std::move(e)));
    };
    add(Entity(Line{{x, y}, {x + 10, y}}));
    add(Entity(Line{{x + 10, y}, {x + 10, y + 10}}));
    add(Entity(Line{{x + 10, y + 10}, {x, y + 10}}));
    add(Entity(Line{{x, y + 10}, {x, y}}));
    add(Entity(Arc{{x + 1, y}, 0.9, 0, 1.5707963}));
    add(Entity(Circle{{x + 5, y + 5}, 1.2}));
    add(Entity(Circle{{x + 3, y + 5}, 0.4}));
    add(Entity(Circle{{x + 7, y + 5}, 0.4}));
    add(Entity(LwPolyline{{{x + 2, y + 2, 0}, {x + 8, y + 2, 0}, {x + 8, y + 8, 0}}, true, 0}));
    Text t;
    t.p = {x + 1, y + 9};
    t.text = "Sala";
    t.height = 0.5;
    add(Entity(std::move(t)));
  }
  return data;
}

// Chunks packed, from the scene's flushes.
struct Recorder : render::ChunkStore {
  std::size_t set = 0;
  std::size_t live = 0;
  void setChunk(long, render::ChunkPtr chunk, int) override {
    ++set;
    if (chunk) ++live;
  }
  void clearChunks(int) override {}
};

struct Bench {
  Drawing doc;
  ManualScheduler clock;
  CommandEngine engine{doc, clock};
  Clock::duration sceneTime{};

  explicit Bench(long count) {
    for (auto& def : modifyCommands()) engine.registerCommand(def);
    for (auto& def : undoCommands()) engine.registerCommand(def);
    engine.setRelativeByDefault(false);
    doc.load(rooms(count));
  }
  void type(std::initializer_list<const char*> answers) {
    for (const char* a : answers) engine.input(*a ? InputEvent::typed(a) : InputEvent::enter());
  }
  std::vector<Handle> handles(std::size_t n) const {
    std::vector<Handle> out;
    doc.forEachEntity([&](const EntityPtr& e) {
      if (out.size() < n) out.push_back(e->handle);
    });
    return out;
  }
};

struct Step {
  const char* name;
  double total = 0, scene = 0;
  std::size_t chunks = 0;
};

template <class F>
Step measure(Bench& b, const view2d::Scene* scene, const char* name, F&& run) {
  b.sceneTime = {};
  const auto t0 = Clock::now();
  run();
  Step s{name, seconds(Clock::now() - t0), seconds(b.sceneTime), 0};
  if (scene) s.chunks = scene->lastFlushed().size();
  if (b.engine.busy()) std::fprintf(stderr, "%s did not finish\n", name);
  return s;
}

void runAll(long count, bool withScene) {
  Bench b(count);
  Recorder store;
  std::unique_ptr<view2d::Scene> scene;
  Clock::time_point sceneStart;
  std::function<void()> before, after;
  if (withScene) {
    // Listeners run in subscription order: these two bracket the scene's.
    before = b.doc.subscribe([&](const DocEvent&) { sceneStart = Clock::now(); });
    const auto t0 = Clock::now();
    scene = std::make_unique<view2d::Scene>(b.doc, store);
    std::printf("  scene built in %.3f s\n", seconds(Clock::now() - t0));
    after = b.doc.subscribe([&](const DocEvent&) { b.sceneTime += Clock::now() - sceneStart; });
  }
  std::printf("\n%s, %ld entities\n", withScene ? "with the 2D scene" : "drawing and undo only",
              count);
  if (scene)
    std::printf("  scene chunks: %zu (grid %d × %d of %g)\n", store.live, scene->grid().n,
                scene->grid().n, scene->grid().cell);
  std::vector<Step> steps;

  b.engine.setSelection(b.handles(std::size_t(count)));
  steps.push_back(measure(b, scene.get(), "MOVE of all", [&] { b.type({"move", "0,0", "7,3"}); }));
  steps.push_back(measure(b, scene.get(), "  undo", [&] { b.type({"u"}); }));

  b.engine.setSelection(b.handles(10000));
  steps.push_back(measure(b, scene.get(), "COPY of 10,000", [&] {
    b.type({"copy", "0,0", "0,5000", ""});
  }));
  steps.push_back(measure(b, scene.get(), "  undo", [&] { b.type({"u"}); }));

  b.engine.setSelection(b.handles(10));
  const double bytesBefore = allocatedBytes();
  const std::size_t entitiesBefore = b.doc.entityCount();
  steps.push_back(measure(b, scene.get(), "ARRAY 100 x 100 of 10", [&] {
    b.type({"-array", "r", "100", "100", "15", "15"});
  }));
  const double bytesAfter = allocatedBytes();
  const std::size_t added = b.doc.entityCount() - entitiesBefore;
  steps.push_back(measure(b, scene.get(), "  undo", [&] { b.type({"u"}); }));

  for (const Step& s : steps) {
    std::printf("  %-24s %7.3f s", s.name, s.total);
    if (scene) std::printf("   (scene %6.3f s, %4zu chunks packed)", s.scene, s.chunks);
    std::printf("\n");
  }
  std::printf("  array: %zu new entities, %.1f bytes allocated each\n", added,
              (bytesAfter - bytesBefore) / double(added));
  if (before) before();
  if (after) after();
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 200000;
  runAll(count, false);
  runAll(count, true);
  return 0;
}
