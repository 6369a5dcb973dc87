// The self-test mode's exit status follows its result.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tessaro/app/test_modes.h"

namespace tessaro {
namespace {

TEST(SelfTestMode, FailedResultGivesAFailingStatus) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("tessaro-selftest-" + std::to_string(::getpid()));
  std::ostringstream err;
  EXPECT_EQ(runSolidSelfTest(out.string(), "/nonexistent/worker", 1000, err), 1);
  std::ifstream in(out);
  const std::string result((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(result.find("\"ok\":false"), std::string::npos) << result;
  std::filesystem::remove(out);
  // A result that cannot be written leaves the program to start as usual.
  EXPECT_EQ(runSolidSelfTest("/nonexistent/dir/result.json", "/nonexistent/worker", 1000, err),
            std::nullopt);
  EXPECT_NE(err.str().find("/nonexistent/dir/result.json: "), std::string::npos);
}

}  // namespace
}  // namespace tessaro
