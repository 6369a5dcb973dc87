// The engine's texts all have English entries: the refusals written in the worker (shown
// by the program, which registers their English), and the client's and ACIS messages.
#include <filesystem>
#include <fstream>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tessaro/base/i18n.h"
#include "tessaro/solid-client/acis.h"
#include "tessaro/solid-client/client.h"

namespace tessaro {
namespace {

// The refusals are gathered by reading the worker's source files as text, since they are plain
// literals there. A refusal written in a form that neither pattern matches is not checked here.
TEST(EngineEnglish, EveryRefusalOfTheWorkerHasEnglish) {
  const std::regex named(R"re(const char\* \w+\s*=\s*"((?:[^"\\]|\\.)*)")re");
  // The first group holds the name of the call, so the message is group 2 here but group 1 in the
  // pattern above.
  const std::regex literal(R"re((refuse|kernel|Refusal)\(\s*"((?:[^"\\]|\\.)*)")re");
  std::set<std::string> refusals;
  for (const auto& f : std::filesystem::directory_iterator(std::string(TESSARO_SOURCE_DIR) +
                                                           "/src/solid-worker/src")) {
    std::ifstream in(f.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Adjacent literals continue the message.
    text = std::regex_replace(text, std::regex("\"\\s*\n\\s*\""), "");
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
      refusals.insert((*it)[2]);
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it)
      refusals.insert((*it)[1]);
  }
  // Without this floor, a pattern that matched nothing would leave an empty set, and the checks
  // below would pass with no refusal tested.
  ASSERT_GT(refusals.size(), 80u);
  const auto missing = missingInEnglish([&] {
    for (const std::string& r : refusals) translate(r);
  });
  EXPECT_THAT(missing, ::testing::IsEmpty());
  EXPECT_THAT(placeholderMismatches(), ::testing::IsEmpty());
}

TEST(EngineEnglish, ClientAndAcisMessages) {
  const auto missing = missingInEnglish([] {
    ManualScheduler clock;
    SolidEngine dead(clock, "/nonexistent/worker");
    SolidEngine slow(clock, TESSARO_FAKE_WORKER, 60000);
    // The fake worker never answers "hang", so the request is still open when the clock moves by
    // the engine's whole limit of 60000, and the death reason is the time-out text.
    slow.call(SolidMethod::Version, Json::array({"hang"}));
    clock.advance(60000);
    translate(slow.deathReason());
    SolidEngine closed(clock, TESSARO_FAKE_WORKER);
    closed.dispose();
    translate(closed.deathReason());
    // In SAT text $-1 is a null reference: the first list has a lump and no body, the second a
    // body that points to nothing.
    for (const auto& lines : std::vector<std::vector<std::string>>{
             {"700 0 1 0", "x", "y", "lump $-1 -1 $-1 #"},
             {"700 0 1 0", "x", "y", "body $-1 -1 $-1 $-1 $-1 $-1 #"}}) {
      try {
        acisToStep(parseSat(lines), "3DSOLID");
      } catch (const AcisError& e) {
        translate(e.what());
      }
    }
    try {
      facetedAcis({}, {});
    } catch (const AcisMeshError& e) {
      translate(e.what());
    }
  });
  EXPECT_THAT(missing, ::testing::IsEmpty());
}

}  // namespace
}  // namespace tessaro
