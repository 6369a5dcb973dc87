#include <gtest/gtest.h>

#include "tessaro/solid-client/selftest.h"

namespace tessaro {
namespace {

TEST(SelfTest, BoxHasItsVolumeAndEdges) {
  LoopScheduler scheduler;
  const auto r = solidSelfTest(scheduler, TESSARO_SOLID_WORKER);
  EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
  EXPECT_EQ(r["volume"], 240000.0);
  EXPECT_EQ(r["edges"], 12);
  EXPECT_EQ(r["triangles"], 12);
  EXPECT_GE(r["loadMs"].get<double>(), 0);
  EXPECT_NE(r["version"].get<std::string>().find("7.6"), std::string::npos);
}

TEST(SelfTest, MissingWorkerReportsTheReason) {
  LoopScheduler scheduler;
  const auto r = solidSelfTest(scheduler, "/nonexistent/worker");
  EXPECT_FALSE(r["ok"].get<bool>());
  EXPECT_NE(r["error"].get<std::string>().find("no se ha podido iniciar"), std::string::npos);
}

}  // namespace
}  // namespace tessaro
