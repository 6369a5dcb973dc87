// The interface in English over commands written in Spanish: prompts, options and typed
// answers, with commands registered through the alias profiles.
#include <gtest/gtest.h>

#include "tessaro/app/alias_profiles.h"
#include "tessaro/app/alias_settings.h"
#include "tessaro/base/i18n.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/command_engine.h"

namespace tessaro {
namespace {

// Gives this test's own prompt an English text, so the check does not depend on a real command's
// wording.
TESSARO_TRANSLATIONS(englishInputTest, {{"¿Borrar la capa?", "Delete the layer?"}});

class EnglishInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CommandDef purge;
    purge.name = "PURGE";
    purge.label = "LIMPIA";
    purge.run = [this](CommandContext& ctx) -> Task<void> {
      // Built before co_await: GCC 12 rejects braced lists inside it.
      std::vector<YesNo> options = {YesNo::Yes, YesNo::No};
      // The coroutine waits here until a line is typed, so `answer` stays empty until the engine
      // takes the reply.
      answer = co_await ctx.getKeyword("¿Borrar la capa?", std::move(options), YesNo::No);
    };
    registerCommands(engine, {purge}, "es");
    // Captured after the registration, so that the base sets include PURGE when applyAliases
    // builds on them.
    base = captureAliasBaseSets(engine);
  }
  // The language belongs to the whole process; the Spanish test below does not set it and relies
  // on this reset.
  void TearDown() override { setLanguage("es"); }

  Drawing doc;
  ManualScheduler clock;
  // Built from `doc` and `clock`, so it must stay declared after them.
  CommandEngine engine{doc, clock};
  AliasBaseSets base;
  std::optional<YesNo> answer;
};

TEST_F(EnglishInputTest, EnglishKeysChooseTheSpanishOptions) {
  setLanguage("en");
  applyAliases(engine, base, "en", {});
  engine.input(InputEvent::typed("pu"));
  ASSERT_NE(engine.pendingRequest(), nullptr);
  EXPECT_EQ(engine.pendingRequest()->prompt, "Delete the layer? [Yes/No] <No>:");
  // The English key `y` must give the same value as `s` does in Spanish.
  engine.input(InputEvent::typed("y"));
  EXPECT_EQ(answer, YesNo::Yes);
  EXPECT_TRUE(missingInEnglish([] {}).empty());
}

TEST_F(EnglishInputTest, SpanishProfileAndLanguage) {
  applyAliases(engine, base, "es", {});
  engine.input(InputEvent::typed("limpia"));
  ASSERT_NE(engine.pendingRequest(), nullptr);
  EXPECT_EQ(engine.pendingRequest()->prompt, "¿Borrar la capa? [Sí/No] <No>:");
  engine.input(InputEvent::typed("s"));
  EXPECT_EQ(answer, YesNo::Yes);
}

}  // namespace
}  // namespace tessaro
