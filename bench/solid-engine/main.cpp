// Solid engine figures: worker start-up (process start to the first reply) and the union
// of 100 overlapping boxes in one request, with the round trip of the result text.
//
//   bench_solid_engine [worker path] [start-ups]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tessaro/base/scheduler.h"
#include "tessaro/solid-client/client.h"

using namespace tessaro;

namespace {

// Times SolidEngine requests, each waited for with get before the next step. Start-up is measured
// by making a new engine per round and asking for its version. One further engine then makes a
// box, joins 100 placed copies, checks the result and builds its view, with the shape from one
// reply passed to the next request.
double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string worker = argc > 1 ? argv[1] : TESSARO_SOLID_WORKER;
  const int starts = argc > 2 ? std::atoi(argv[2]) : 10;
  LoopScheduler scheduler;

  std::vector<double> startup;
  for (int i = 0; i < starts; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    // Its destruction comes after msSince has been read, so shutting down isn't timed.
    SolidEngine engine(scheduler, worker);
    engine.get(engine.version());
    startup.push_back(msSince(t0));
  }
  // The median, minimum and maximum are read by position; with 10 starts the median is element 5,
  // the upper of the middle two.
  std::sort(startup.begin(), startup.end());
  std::printf("worker start-up: median %.1f ms, min %.1f ms, max %.1f ms (%d starts)\n",
              startup[startup.size() / 2], startup.front(), startup.back(), starts);

  SolidEngine engine(scheduler, worker);
  const std::string box =
      engine.get(engine.primitive({{"type", "box"}, {"dx", 10}, {"dy", 10}, {"dz", 10}}));
  std::vector<PlacedShape> others;
  // Starts at 1 because box itself takes the place of i = 0, making 100 in the union.
  for (int i = 1; i < 100; ++i) {
    PlacedShape p{box, Matrix4::identity()};
    // Elements 12 to 14 hold the translation: i = 23 gives (21, 14, 1). Steps of 7 with sides of
    // 10 make neighbours overlap by 3.
    p.m[12] = 7.0 * (i % 10);
    p.m[13] = 7.0 * (i / 10);
    p.m[14] = 0.5 * (i % 3);
    others.push_back(p);
  }
  const auto t0 = std::chrono::steady_clock::now();
  const auto result = engine.get(engine.boolean("union", box, others));
  const double unionMs = msSince(t0);
  // Falls between the two timed parts, so it adds to neither figure.
  const ShapeCheck check = engine.get(engine.check(*result));
  std::printf(
      "100-box union: %.1f ms; result %d solid(s), %d faces, %d edges, volume %.1f, text %zu "
      "bytes\n",
      unionMs, check.solids, check.faces, check.edges, check.volume, result->size());
  const auto t1 = std::chrono::steady_clock::now();
  const SolidView view = engine.get(engine.view(*result));
  std::printf("view of the union: %.1f ms; %zu triangles, %zu edge points\n", msSince(t1),
              view.indices.size() / 3, view.edgePoints.size() / 3);
  return 0;
}
