/*
 * Turns the solid self-test into an exit code: 0 when it passed, 1 when it failed. There is no
 * code when TESSARO_SELFTEST_OUT is unset or empty, or when the test gives no result.
 */
#include "tessaro/app/test_modes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "tessaro/base/scheduler.h"
#include "tessaro/solid-client/client.h"
#include "tessaro/solid-client/selftest.h"

namespace tessaro {

std::optional<int> runSolidSelfTest(const std::string& out, const std::string& workerPath,
                                    double timeoutMs, std::ostream& err) {
  LoopScheduler clock;
  // Cleared so that an error left by earlier calls is not reported below; EIO stands in when none
  // was set.
  errno = 0;
  const std::optional<bool> passed = writeSolidSelfTest(clock, workerPath, out, timeoutMs);
  clock.runDue();
  if (passed) return *passed ? 0 : 1;
  err << out << ": " << std::strerror(errno ? errno : EIO) << '\n';
  return std::nullopt;
}

std::optional<int> runSelfTestMode(std::ostream& err) {
  const char* out = std::getenv("TESSARO_SELFTEST_OUT");
  if (!out || !*out) return std::nullopt;
  return runSolidSelfTest(out, solidWorkerPath(), SolidEngine::kTimeoutMs, err);
}

}  // namespace tessaro
