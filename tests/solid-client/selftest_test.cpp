/*
 * Runs the solid engine's self-test against a real worker, a silent one and a missing one. Each
 * outcome is read from the same JSON record: the measures of a sample box when "ok" is true, or a
 * Spanish sentence in "error" when it is false.
 */
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tessaro/solid-client/selftest.h"

namespace tessaro {
namespace {

TEST(SelfTest, BoxHasItsVolumeAndEdges) {
  LoopScheduler scheduler;
  const auto r = solidSelfTest(scheduler, TESSARO_SOLID_WORKER);
  EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
  EXPECT_EQ(r["volume"], 240000.0);
  EXPECT_EQ(r["edges"], 12);
  // Six flat faces of two triangles each.
  EXPECT_EQ(r["triangles"], 12);
  EXPECT_GE(r["loadMs"].get<double>(), 0);
  EXPECT_NE(r["version"].get<std::string>().find("7.6"), std::string::npos);
}

TEST(SelfTest, WorkerThatNeverAnswersFailsAtTheTimeOut) {
  // A stand-in that holds the connection open and never reads it.
  const std::filesystem::path script = std::filesystem::temp_directory_path() /
                                       ("tessaro-silent-worker-" + std::to_string(::getpid()));
  {
    // The inner scope closes the stream, so the script is complete on disk and no longer open for
    // writing when it is run.
    std::ofstream out(script);
    // With exec, sleep takes over the shell's process, so ending the worker's process ends the
    // sleep too.
    out << "#!/bin/sh\nexec sleep 600\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  LoopScheduler scheduler;
  const auto t0 = std::chrono::steady_clock::now();
  const auto r = solidSelfTest(scheduler, script.string(), 300);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  EXPECT_FALSE(r["ok"].get<bool>());
  // The sentence counts in whole minutes, so a limit of 300 ms reads as 1.
  EXPECT_EQ(r["error"], "El motor 3D no ha respondido en 1 minutos y se ha reiniciado.");
  std::filesystem::remove(script);
}

TEST(SelfTest, MissingWorkerReportsTheReason) {
  LoopScheduler scheduler;
  const auto r = solidSelfTest(scheduler, "/nonexistent/worker");
  EXPECT_FALSE(r["ok"].get<bool>());
  EXPECT_NE(r["error"].get<std::string>().find("no se ha podido iniciar"), std::string::npos);
}

}  // namespace
}  // namespace tessaro
