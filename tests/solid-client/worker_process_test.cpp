// The real engine process behind the shared client: a worker killed in the middle of a
// request rejects it, and the next request runs on a fresh worker.
#include <csignal>

#include <gtest/gtest.h>

#include "tessaro/solid-client/client.h"

namespace tessaro {
namespace {

TEST(WorkerProcess, KilledMidRequestThenFreshWorkerAnswers) {
  ManualScheduler clock;
  configureSolidEngine(clock, std::string(TESSARO_SOLID_WORKER));
  auto engine = solidEngine();
  const std::string box =
      engine->get(engine->primitive({{"type", "box"}, {"dx", 10}, {"dy", 10}, {"dz", 10}}));
  // A union of many boxes keeps the kernel busy long enough to be interrupted.
  std::vector<PlacedShape> others;
  for (int i = 1; i < 60; ++i) {
    PlacedShape p{box, Matrix4::identity()};
    p.m[12] = 7.0 * (i % 8);
    p.m[13] = 7.0 * (i / 8);
    others.push_back(p);
  }
  auto busy = engine->boolean("union", box, others);
  engine->pump();
  ASSERT_TRUE(engine->busy());
  ::kill(engine->workerPid(), SIGKILL);
  std::string message;
  try {
    engine->get(busy, 10000);
  } catch (const EngineError& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "El motor 3D se ha detenido: el proceso ha terminado con la señal 9.");
  EXPECT_TRUE(engine->dead());

  auto fresh = solidEngine();
  EXPECT_NE(fresh, engine);
  const ShapeCheck c = fresh->get(fresh->check(
      fresh->get(fresh->primitive({{"type", "box"}, {"dx", 100}, {"dy", 60}, {"dz", 40}}))));
  EXPECT_TRUE(c.valid);
  EXPECT_EQ(c.edges, 12);
  EXPECT_DOUBLE_EQ(c.volume, 240000);
  // A refusal travels back as the engine's sentence and leaves the worker running.
  std::string refusal;
  try {
    fresh->get(fresh->fillet(
        fresh->get(fresh->primitive({{"type", "box"}, {"dx", 1}, {"dy", 1}, {"dz", 1}})), {0}, 5));
  } catch (const EngineError& e) {
    refusal = e.what();
  }
  EXPECT_EQ(refusal,
            "No se puede empalmar con ese radio: es demasiado grande para las caras que tocan esas "
            "aristas.");
  EXPECT_FALSE(fresh->dead());
  shutdownSolidEngine();
  clock.runDue();
}

}  // namespace
}  // namespace tessaro
