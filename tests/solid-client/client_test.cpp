// The client's request handling against a stand-in worker process: replies, refusals,
// failures, crashes, kills, time-outs, cancel and the slow notice.
#include <chrono>
#include <csignal>

#include <gtest/gtest.h>

#include "tessaro/base/task.h"
#include "tessaro/solid-client/client.h"

namespace tessaro {
namespace {

using nlohmann::json;

// Follows a reply as a command would: a coroutine awaiting it.
struct Outcome {
  // Stays false until the coroutine has stored a value or an error.
  bool done = false;
  json value;
  std::string error;
};

// Both parameters are taken by value, so the suspended coroutine keeps its own reply and its own
// share of the Outcome after the caller's variables are gone.
Task<void> observe(Completion<Json> reply, std::shared_ptr<Outcome> out) {
  try {
    out->value = co_await reply;
  } catch (const EngineCancelled& e) {
    // The prefix lets a test tell a cancelled request from one that failed.
    out->error = std::string("cancelled: ") + e.what();
  } catch (const EngineError& e) {
    out->error = e.what();
  }
  // Set last, so whoever sees done finds the value or the error already in place.
  out->done = true;
}

// Keeps the task next to the Outcome it fills. The Outcome is shared by pointer, so a Watch can be
// returned or moved while the reply is still on its way.
struct Watch {
  std::shared_ptr<Outcome> out;
  Task<void> task;
  bool ready() const { return out->done; }
  const json& get() const { return out->value; }
};

Watch watch(Completion<Json> reply) {
  auto out = std::make_shared<Outcome>();
  Watch w{out, observe(std::move(reply), out)};
  w.task.start();
  return w;
}

bool waitFor(SolidEngine& engine, const Watch& w) {
  // The limit keeps a lost reply from hanging the test run; callers assert the result.
  return engine.waitUntil([&] { return w.ready(); }, 10000);
}

// The stand-in worker's behaviour travels as the first argument of any method.
Completion<Json> act(SolidEngine& engine, const char* what, json args = json::array()) {
  // The behaviour goes in front of the arguments: act(engine, "echo", {1}) sends ["echo", 1], and
  // the reply is [1]. The arguments must be a JSON array, even when empty, for insert to work.
  args.insert(args.begin(), what);
  return engine.call(SolidMethod::Version, std::move(args));
}

Watch waitOn(SolidEngine& engine, Completion<Json> reply) {
  Watch w = watch(std::move(reply));
  // The result of the wait is dropped here, because failureOf checks again that the reply is
  // settled.
  waitFor(engine, w);
  return w;
}

std::string failureOf(const Watch& w) {
  EXPECT_TRUE(w.ready());
  // A request that succeeded returns "no failure" instead of an empty string, which makes a
  // mismatch easy to read.
  return w.out->error.empty() ? "no failure" : w.out->error;
}

// Each test gets its own worker and a clock that moves only when told to, so a time-out of minutes
// can be tested at once.
class ClientTest : public ::testing::Test {
 protected:
  ManualScheduler clock;
  SolidEngine engine{clock, TESSARO_FAKE_WORKER};
};

TEST_F(ClientTest, RepliesArriveInOrderWithTheirValues) {
  auto a = watch(act(engine, "echo", {1}));
  auto b = watch(act(engine, "echo", {"dos"}));
  EXPECT_TRUE(engine.busy());
  // Only the second reply is waited for; the first being ready by then shows that requests are
  // answered in order.
  ASSERT_TRUE(waitFor(engine, b));
  ASSERT_TRUE(a.ready());
  EXPECT_EQ(a.get(), json::array({1}));
  EXPECT_EQ(b.get(), json::array({"dos"}));
  EXPECT_FALSE(engine.busy());
  EXPECT_FALSE(engine.dead());
}

TEST_F(ClientTest, RefusalRejectsOnlyThatRequest) {
  auto r = watch(act(engine, "refuse", {"El radio de la esfera debe ser positivo."}));
  ASSERT_TRUE(waitFor(engine, r));
  EXPECT_EQ(failureOf(r), "El radio de la esfera debe ser positivo.");
  EXPECT_FALSE(engine.dead());
  // A refusal is an ordinary answer, so the same worker has to serve the next request.
  auto next = watch(act(engine, "echo", {2}));
  ASSERT_TRUE(waitFor(engine, next));
  EXPECT_EQ(next.get(), json::array({2}));
}

TEST_F(ClientTest, KernelFailureRejectsAndRestarts) {
  auto queued = watch(act(engine, "fail", json::array()));
  // Queued behind the failing request. It is rejected together with it, but with the general
  // restart message, as it did not cause the failure itself.
  auto after = watch(act(engine, "echo", {1}));
  ASSERT_TRUE(waitFor(engine, queued));
  EXPECT_EQ(failureOf(queued),
            "El motor 3D ha fallado (Standard_OutOfRange); se reinicia para la próxima operación.");
  EXPECT_TRUE(engine.dead());
  EXPECT_EQ(failureOf(after), "El motor 3D se ha reiniciado tras un fallo.");
  // A dead client refuses at once with the reason it died.
  EXPECT_EQ(failureOf(waitOn(engine, act(engine, "echo", {1}))),
            "El motor 3D se ha reiniciado tras un fallo.");
}

TEST_F(ClientTest, CrashAndKillRejectThePendingRequest) {
  struct Case {
    const char* name;
    bool killFromOutside;
    const char* message;
  };
  const Case cases[] = {
      {"crash", false, "El motor 3D se ha detenido: el proceso ha terminado con la señal 6."},
      {"kill", true, "El motor 3D se ha detenido: el proceso ha terminado con la señal 9."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A dead client stays dead, so every case needs a new one.
    SolidEngine e(clock, TESSARO_FAKE_WORKER);
    // For the kill from outside, the worker is told to hang, so that it is still running when the
    // signal arrives.
    auto r = watch(act(e, c.killFromOutside ? "hang" : "crash"));
    if (c.killFromOutside) {
      e.pump();
      ::kill(e.workerPid(), SIGKILL);
    }
    ASSERT_TRUE(waitFor(e, r));
    EXPECT_EQ(failureOf(r), c.message);
    EXPECT_TRUE(e.dead());
  }
}

TEST_F(ClientTest, TimeOutKillsTheWorker) {
  auto r = watch(act(engine, "hang", json::array()));
  // One millisecond short of the limit the request must still be pending; the next one ends it. No
  // real time is waited for.
  clock.advance(SolidEngine::kTimeoutMs - 1);
  EXPECT_FALSE(r.ready());
  clock.advance(1);
  EXPECT_EQ(failureOf(r), "El motor 3D no ha respondido en 5 minutos y se ha reiniciado.");
  EXPECT_TRUE(engine.dead());
  EXPECT_EQ(engine.workerPid(), -1);
}

// A worker that closed its end but runs on, or that never answers, holds nobody up: the
// first is killed and reaped in the background, the second times out inside a blocking get.
TEST(ClientNeverFreezes, WorkerThatClosedItsEndIsKilledWithoutWaiting) {
  ManualScheduler clock;
  SolidEngine e(clock, TESSARO_FAKE_WORKER);
  // Real time is measured with the steady clock, since the manual one says nothing about how long
  // the caller was blocked.
  const auto t0 = std::chrono::steady_clock::now();
  auto r = watch(act(e, "close"));
  ASSERT_TRUE(waitFor(e, r));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  // The worker did not exit by itself, so the message speaks of broken communication and not of a
  // signal.
  EXPECT_EQ(failureOf(r), "El motor 3D se ha detenido: la comunicación con el proceso se ha roto.");
  EXPECT_TRUE(e.dead());
}

TEST(ClientNeverFreezes, TimeOutFiresInsideABlockingGet) {
  ManualScheduler clock;  // never advanced: only the blocking wait can see the time pass
  // The limit is 300 ms of real time. As a whole number of minutes that rounds to 0, and the
  // message raises it to 1.
  SolidEngine e(clock, TESSARO_FAKE_WORKER, 300);
  const auto t0 = std::chrono::steady_clock::now();
  std::string message;
  try {
    e.get(act(e, "hang"));
  } catch (const EngineError& error) {
    message = error.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_EQ(message, "El motor 3D no ha respondido en 1 minutos y se ha reiniciado.");
  EXPECT_TRUE(e.dead());
}

TEST(ClientTimeOut, MinutesAreRoundedAndAtLeastOne) {
  ManualScheduler clock;
  SolidEngine e(clock, TESSARO_FAKE_WORKER, 1000);
  auto r = watch(act(e, "hang", json::array()));
  // Here the manual clock alone brings the time-out, with no blocking wait.
  clock.advance(1000);
  EXPECT_EQ(failureOf(r), "El motor 3D no ha respondido en 1 minutos y se ha reiniciado.");
}

TEST_F(ClientTest, CancelRejectsPendingWithCancelled) {
  engine.cancel();  // nothing pending: nothing happens
  EXPECT_FALSE(engine.dead());
  auto a = watch(act(engine, "hang", json::array()));
  auto b = watch(act(engine, "echo", {1}));
  // Both the running and the queued request are settled before cancel returns, so no wait is
  // needed before reading them.
  engine.cancel();
  EXPECT_EQ(failureOf(a), "cancelled: *Cancelar*");
  EXPECT_EQ(failureOf(b), "cancelled: *Cancelar*");
  EXPECT_TRUE(engine.dead());
}

TEST_F(ClientTest, DisposeGivesItsReason) {
  auto r = watch(act(engine, "hang", json::array()));
  engine.dispose();
  EXPECT_EQ(failureOf(r), "El motor 3D se ha cerrado.");
  // The reason given by dispose is remembered, and requests made later are refused with it as
  // well.
  EXPECT_EQ(failureOf(waitOn(engine, act(engine, "echo", {1}))), "El motor 3D se ha cerrado.");
}

TEST_F(ClientTest, SlowNoticeRunsOnceWhileBusy) {
  int notices = 0;
  engine.setSlowNotice([&] { ++notices; });
  auto r = watch(act(engine, "hang", json::array()));
  // The notice is due after 2000 ms: none at 1999, one at 2000, and still one 10 seconds later,
  // although the request is pending all the time.
  clock.advance(1999);
  EXPECT_EQ(notices, 0);
  clock.advance(1);
  EXPECT_EQ(notices, 1);
  clock.advance(10000);
  EXPECT_EQ(notices, 1);
  engine.cancel();
}

TEST_F(ClientTest, NoSlowNoticeWhenTheReplyCameFirst) {
  int notices = 0;
  engine.setSlowNotice([&] { ++notices; });
  auto r = watch(act(engine, "echo", {1}));
  ASSERT_TRUE(waitFor(engine, r));
  // Well past the 2000 ms of the notice, so one left armed after the reply would show up here.
  clock.advance(5000);
  EXPECT_EQ(notices, 0);
}

TEST_F(ClientTest, RepliesAreReadByThePollTimer) {
  auto r = watch(act(engine, "echo", {7}));
  // Nothing waits on the engine here: the short real sleep gives the worker process time to
  // answer, and moving the clock by one poll interval lets the timer pick the answer up. The loop
  // gives up after 2000 rounds.
  for (int i = 0; i < 2000 && !r.ready(); ++i) {
    ::usleep(1000);
    clock.advance(SolidEngine::kPollMs);
  }
  ASSERT_TRUE(r.ready());
  EXPECT_EQ(r.get(), json::array({7}));
}

TEST(ClientStart, MissingWorkerLeavesTheClientDead) {
  ManualScheduler clock;
  // The constructor does not throw when the worker cannot be started; the reason is kept and
  // reaches the caller through the first request.
  SolidEngine e(clock, "/nonexistent/tessaro-solid-worker");
  EXPECT_TRUE(e.dead());
  EXPECT_EQ(failureOf(waitOn(e, act(e, "echo", {1}))),
            "El motor 3D se ha detenido: no se ha podido iniciar "
            "/nonexistent/tessaro-solid-worker: No such file or "
            "directory.");
}

TEST(SharedClient, NextRequestAfterACrashStartsAFreshWorker) {
  ManualScheduler clock;
  configureSolidEngine(clock, std::string(TESSARO_FAKE_WORKER));
  auto first = solidEngine();
  auto crash = watch(act(*first, "crash", json::array()));
  ASSERT_TRUE(waitFor(*first, crash));
  EXPECT_TRUE(first->dead());
  // The shared client has to be asked for again after a crash: first stays dead, and only a new
  // call brings a live replacement.
  auto second = solidEngine();
  EXPECT_NE(first, second);
  auto ok = watch(act(*second, "echo", {1}));
  ASSERT_TRUE(waitFor(*second, ok));
  EXPECT_EQ(ok.get(), json::array({1}));
  // Esc binding: cancels only a busy client.
  cancelEngine();
  EXPECT_FALSE(second->dead());
  auto hang = watch(act(*second, "hang", json::array()));
  cancelEngine();
  EXPECT_EQ(failureOf(hang), "cancelled: *Cancelar*");
  // The shared engine was configured with this test's local clock, so it is shut down, and the
  // callbacks already due are run, before the clock goes out of scope.
  shutdownSolidEngine();
  clock.runDue();
}

}  // namespace
}  // namespace tessaro
