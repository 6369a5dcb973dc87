// Every text the engine shows has an English entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_fixture.h"

namespace tessaro {
namespace {

using testing::EngineTest;

// Drives real commands through their requests, including refused answers, cancels and an
// exception, while missingInEnglish() gathers the texts that lack an English entry. A text is
// checked only if the run makes the engine show it, so a new engine message needs a step here that
// triggers it.
TEST_F(EngineTest, EveryEngineTextHasAnEnglishEntry) {
  auto missing = missingInEnglish([&] {
    doc.transact("preparar", [](Transaction& tx) {
      Layer locked = newLayer("CERRADA");
      locked.locked = true;
      tx.setLayer(locked);
      tx.add(Line{{0, 0}, {1, 0}}, {.layer = Name("CERRADA")});
      tx.add(Line{{0, 1}, {1, 1}});
    });
    // Entities come back in the order they were added: the first is on the locked layer, the
    // second can be selected.
    const Handle locked = doc.entities()[0]->handle, free = doc.entities()[1]->handle;
    define("ALL", [&](CommandContext& ctx) -> Task<void> {
      co_await ctx.getPoint("Designe objetos");
      co_await ctx.getDistance("Designe objetos");
      co_await ctx.getAngle("Designe objetos");
      const std::vector<YesNo> options{YesNo::Yes};
      co_await ctx.getKeyword("Designe objetos", options);
      co_await ctx.getEntity("Designe objetos");
      co_await ctx.getSelection();
      // Reached only after all six requests are answered; it produces the "Internal error: x" line
      // expected below.
      throw std::runtime_error("x");
    });
    type("all");
    type("?");  // point
    enter();
    type("?");    // distance
    click(0, 0);  // first of two points
    enter();
    type("?");  // angle
    enter();
    type("?");  // keyword
    enter();
    type("?");  // entity
    engine.input(InputEvent::pick(std::nullopt, {0, 0}));
    engine.input(InputEvent::pick(locked, {0, 0}));
    enter();
    engine.input(InputEvent::select({free}));
    engine.input(InputEvent::select({free}, true));
    type("t");
    type("?");
    enter();
    // Runs the command again with an object already selected, then cancels it at its first
    // request.
    engine.setSelection({free});
    type("all");
    escape();
    escape();  // idle cancel
    type("nada");
    // A user command named CANCEL is started and left waiting at a point, so the last escape has
    // something to end.
    define("CANCEL",
           [](CommandContext& ctx) -> Task<void> { co_await ctx.getPoint("Designe objetos"); });
    type("cancel");
    escape();
  });
  EXPECT_THAT(missing, ::testing::IsEmpty());
  EXPECT_THAT(engine.history(),
              ::testing::IsSupersetOf({"Command: ALL", "A point or an option is required.",
                                       "Specify second point:", "The object is on a locked layer.",
                                       "1 found, 1 total", "Internal error: x", "*Cancel*",
                                       "Unknown command: \"nada\". Type HELP to see the list."}));
  EXPECT_THAT(placeholderMismatches(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace tessaro
