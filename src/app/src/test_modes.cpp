#include "tessaro/app/test_modes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "tessaro/base/scheduler.h"
#include "tessaro/solid-client/client.h"
#include "tessaro/solid-client/selftest.h"

namespace tessaro {

std::optional<int> runSelfTestMode(std::ostream& err) {
  const char* out = std::getenv("TESSARO_SELFTEST_OUT");
  if (!out || !*out) return std::nullopt;
  LoopScheduler clock;
  configureSolidEngine(clock);
  if (writeSolidSelfTest(clock, solidWorkerPath(), out)) {
    shutdownSolidEngine();
    return 0;
  }
  err << out << ": " << std::strerror(errno) << '\n';
  shutdownSolidEngine();
  return std::nullopt;
}

}  // namespace tessaro
