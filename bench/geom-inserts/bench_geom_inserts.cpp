// Block expansion throughput: 100,000 INSERTs, each of a block that nests two more levels
// of inserts, expanded uniformly scaled, non-uniformly scaled and clipped.
//
//   bench_geom_inserts [count]   (default 100000; build with CMAKE_BUILD_TYPE=Release)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tessaro/core/tables.h"
#include "tessaro/geom/layout/block_expand.h"

using namespace tessaro;

namespace {

// Builds one three-level block tree and times layout::appendExpandedInsert over many inserts of
// it, once for each entry in runs. leafBlock makes the drawn symbol, nestBlock wraps a block in a
// line and several inserts of it, and main applies that twice. The inserts of a run are all made
// before its clock starts, so only expansion is timed. Blocks are shared by pointer, so every
// insert refers to the same tree.
EntityPtr ptr(Entity e) {
  return std::make_shared<const Entity>(std::move(e));
}

Entity named(Entity e, const char* handle) {
  e.handle = handle;
  return e;
}

// Leaf: a small symbol of lines, an arc, a circle, a polyline and a text.
BlockPtr leafBlock() {
  auto b = std::make_shared<Block>();
  b->name = "HOJA";
  Entity l1(Line{{0, 0}, {1, 0}, std::nullopt});
  // The one leaf entity here whose colour is set to depend on the insert that places it.
  l1.color = Color::byBlock();
  b->entities.push_back(ptr(named(l1, "1")));
  b->entities.push_back(ptr(named(Entity(Line{{1, 0}, {1, 1}, std::nullopt}), "2")));
  b->entities.push_back(ptr(named(Entity(Arc{{0.5, 0.5}, 0.5, 0, 3.14159}), "3")));
  b->entities.push_back(ptr(named(Entity(Circle{{0.5, 0.5}, 0.2}), "4")));
  LwPolyline pl;
  // The third number is the bulge, so only the side from (1, 0) to (1, 1) is curved.
  pl.vertices = {{0, 0, 0}, {1, 0, 0.3}, {1, 1, 0}, {0, 1, 0}};
  pl.closed = true;
  b->entities.push_back(ptr(named(Entity(pl), "5")));
  Text t;
  t.p = {0.1, 0.1};
  t.text = "A1";
  t.height = 0.2;
  b->entities.push_back(ptr(named(Entity(t), "6")));
  return b;
}

// Places the copies 1.5 apart along x, each turned 0.1 more than the last: two copies sit at 0 and
// 1.5 with rot 0 and 0.1. The block ends up with copies + 1 entities, counting the line.
BlockPtr nestBlock(const BlockPtr& inner, int copies, const char* name) {
  auto b = std::make_shared<Block>();
  b->name = name;
  b->entities.push_back(ptr(named(Entity(Line{{0, 0}, {copies * 1.5, 0}, std::nullopt}), "A")));
  for (int i = 0; i < copies; ++i) {
    Insert in;
    in.block = inner;
    in.p = {i * 1.5, 0};
    in.rot = 0.1 * i;
    b->entities.push_back(ptr(named(Entity(in), "B")));
  }
  return b;
}

struct Run {
  const char* label;
  double sx, sy;
  bool clip;
};

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  // A leaf has 6 entities, MEDIO a line and 2 leaf inserts, ALTO a line and 2 MEDIO inserts. One
  // ALTO therefore reaches 2 * 2 * 6 = 24 leaf entities and 1 + 2 = 3 lines, 27 in all before
  // clipping.
  const BlockPtr top = nestBlock(nestBlock(leafBlock(), 2, "MEDIO"), 2, "ALTO");
  const Run runs[] = {
      {"uniform scale", 2, 2, false},
      {"non-uniform scale", 2, 1, false},
      {"clipped (concave)", 1, 1, true},
  };
  // The size printed here counts direct children only, which is 3, not what lies in the nested
  // blocks.
  std::printf("%d inserts, 3 levels, %zu entities per top block\n", count, top->entities.size());
  for (const Run& run : runs) {
    std::vector<Entity> inserts;
    inserts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      Insert in;
      in.block = top;
      // Rows of 1000 at a spacing of 10: i = 2345 goes to (3450, 20).
      in.p = {static_cast<double>(i % 1000) * 10, static_cast<double>(i / 1000) * 10};
      in.sx = run.sx;
      in.sy = run.sy;
      in.rot = 0.01 * (i % 100);
      // The outline is an L of six corners with its inward corner at (1.5, 0.6), which makes it
      // concave.
      if (run.clip)
        in.clip = InsertClip{{{-0.5, -0.5}, {3, -0.5}, {3, 0.6}, {1.5, 0.6}, {1.5, 2}, {-0.5, 2}},
                             false,
                             std::nullopt};
      Entity e(in);
      e.handle = Handle::fromNumber(static_cast<std::uint64_t>(0x100 + i));
      e.layer = "BLOQUES";
      inserts.push_back(std::move(e));
    }
    std::size_t produced = 0;
    std::vector<Entity> out;
    const auto start = std::chrono::steady_clock::now();
    for (const Entity& e : inserts) {
      // Clearing keeps the capacity for the next insert and makes out.size() the output of this
      // one alone.
      out.clear();
      layout::appendExpandedInsert(out, e);
      produced += out.size();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-20s %8.3f s  %10.0f inserts/s  %12.0f entities/s  (%zu entities)\n", run.label,
                seconds, count / seconds, produced / seconds, produced);
  }
  return 0;
}
