// Running commands: start, repetition, errors, cancellation, history, UCS stack, listeners.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_fixture.h"
#include "tessaro/base/errors.h"
#include "tessaro/core/document_error.h"

namespace tessaro {
namespace {

using ::testing::ElementsAre;
using testing::EngineTest;

// Drives the command engine through the fixture's typing, clicks and keys, then checks its
// history, its state and the document. Tests register small coroutine commands; one that asks for
// input stays suspended until a click, an answer or a cancellation resumes it within that same
// call, so the expectations can follow directly. Timed waits move only when the test advances the
// clock, and background work ends when the test resolves its Completion. This empty routine serves
// definitions whose body does not matter.
Task<void> nothing(CommandContext&) {
  co_return;
}

// The outer blanks go but the inner one stays, so the message quotes both words as one unknown
// name.
TEST_F(EngineTest, UnknownCommandLogsTheTrimmedTextAsTyped) {
  type("  foo bar ");
  EXPECT_EQ(lastLine(), "Comando desconocido: \"foo bar\". Escribe AYUDA para ver la lista.");
  EXPECT_FALSE(engine.busy());
}

// The underscore and the dot are dropped before the lookup, and case is ignored for names and
// aliases alike. The logged label follows the language: LINEA in Spanish, LINE in English.
TEST_F(EngineTest, StartingACommandLogsItsLabelAndPrefixedFormsResolve) {
  int runs = 0;
  define(
      "LINE",
      [&](CommandContext&) -> Task<void> {
        ++runs;
        co_return;
      },
      {"LINEA", "L"}, "LINEA");
  for (const char* typed : {"_line", ".LINE", "linea", "l"}) type(typed);
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(lastLine(), "Comando: LINEA");
  setLanguage("en");
  type("l");
  EXPECT_EQ(lastLine(), "Command: LINE");
}

TEST_F(EngineTest, EnterWhileIdleRepeatsTheLastRegisteredCommand) {
  int runs = 0;
  define("CIRCLE", [&](CommandContext&) -> Task<void> {
    ++runs;
    co_return;
  });
  // With no last command to repeat, both forms must do nothing, not even add a line to the
  // history.
  enter();  // before any command: nothing
  type("");
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(engine.history().empty());

  type("circle");
  enter();
  type("   ");
  // One run was typed, one came from the bare Enter and one from a text of blanks, which counts as
  // Enter.
  EXPECT_EQ(runs, 3);

  // A command run as a definition (a grip edit) does not become the last command.
  engine.run(std::make_shared<const CommandDef>(CommandDef{"GRIP", "PINZAMIENTO", nothing}));
  enter();
  // The fourth run shows that Enter still repeats CIRCLE after GRIP has run.
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(engine.lastCommand(), "CIRCLE");
}

TEST_F(EngineTest, ErrorsEndTheCommandWithTheirMessage) {
  std::vector<std::pair<std::string, std::string>> reported;
  engine.onInternalError = [&](const std::string& message, const std::string& label) {
    reported.emplace_back(message, label);
  };
  define(
      "BOOM",
      [](CommandContext& ctx) -> Task<void> {
        // The wait puts the throw in a later step: the exception rises while the click is being
        // handled, not while the command starts.
        co_await ctx.getPoint("Precise punto");
        throw std::runtime_error("índice fuera de rango");
      },
      {}, "EXPLOTA");
  define("REFUSE", [](CommandContext&) -> Task<void> {
    throw DocumentError("La capa 0 no se puede eliminar.");
    // Never reached, but a co_return is what makes this lambda a coroutine; without it the throw
    // would leave a plain function call, the case that EARLY covers.
    co_return;
  });
  // With no co_ keyword in its body this is an ordinary function: it throws when called, before
  // any Task exists for the engine to hold.
  define("EARLY",
         [](CommandContext&) -> Task<void> { throw std::logic_error("antes de empezar"); });

  type("boom");
  click(1, 1);
  EXPECT_EQ(lastLine(), "Error interno: índice fuera de rango");
  EXPECT_THAT(reported, ElementsAre(std::make_pair(std::string("índice fuera de rango"),
                                                   std::string("EXPLOTA"))));
  EXPECT_FALSE(engine.busy());

  type("refuse");
  EXPECT_EQ(lastLine(), "La capa 0 no se puede eliminar.");
  // A DocumentError is a refusal meant for the user: its text is logged without the internal error
  // prefix and onInternalError is not called, so the count stays at one.
  EXPECT_EQ(reported.size(), 1u);

  // A routine that fails before its first step is reported the same way.
  type("early");
  EXPECT_EQ(lastLine(), "Error interno: antes de empezar");
}

TEST_F(EngineTest, CancelReachesTheCommandAndKeepsWhatItCommittedAsOneUndoStep) {
  bool sawCancel = false;
  define(
      "LINE",
      [&](CommandContext& ctx) -> Task<void> {
        auto a = co_await ctx.getPoint("Precise primer punto");
        // The base is the first point with a zero z, and the second click answers this request.
        // The line is committed before the third request opens, so the cancellation finds it
        // already in the document.
        auto b = co_await ctx.getPoint("Precise punto siguiente",
                                       {.base = Point3{a.value().x, a.value().y, 0}});
        ctx.doc().transact("línea", [&](UcsTransaction& tx) {
          tx.add(Line{{a.value().x, a.value().y}, {b.value().x, b.value().y}});
        });
        try {
          co_await ctx.getPoint("Precise punto siguiente");
        } catch (const CancelError&) {
          sawCancel = true;
          // Passing the error on lets the engine see a cancelled command; swallowing it would end
          // the routine as if it had finished normally.
          throw;
        }
      },
      {}, "LINEA");

  type("line");
  click(0, 0);
  click(10, 0);
  ASSERT_EQ(doc.entityCount(), 1u);
  ASSERT_NE(engine.pendingRequest(), nullptr);
  escape();
  EXPECT_TRUE(sawCancel);
  EXPECT_EQ(lastLine(), "*Cancelar*");
  EXPECT_FALSE(engine.busy());
  EXPECT_EQ(engine.pendingRequest(), nullptr);
  EXPECT_EQ(doc.entityCount(), 1u);
  ASSERT_EQ(doc.undoStack().size(), 1u);
  // The undo step bears the command's label, not the "línea" given to the transaction inside it.
  EXPECT_EQ(doc.undoStack().back().label, "LINEA");
  EXPECT_EQ(doc.undo(), "LINEA");
  EXPECT_EQ(doc.entityCount(), 0u);
}

TEST_F(EngineTest, StartingACommandWhileAnotherWaitsCancelsTheFirst) {
  std::vector<std::string> order;
  define("FIRST", [&](CommandContext& ctx) -> Task<void> {
    order.push_back("first");
    co_await ctx.getPoint("Precise punto");
    order.push_back("not reached");
  });
  define("SECOND", [&](CommandContext& ctx) -> Task<void> {
    order.push_back("second");
    co_await ctx.getPoint("Otro punto");
  });
  type("first");
  type("second");  // a pending point request takes text as its answer
  EXPECT_EQ(lastLine(), "Se requiere un punto o una opción.");
  // Running by name does not go through the pending request as typed text does, so it replaces the
  // waiting command. FIRST is cancelled at its request and never pushes its last entry.
  engine.run("second");
  EXPECT_THAT(order, ElementsAre("first", "second"));
  EXPECT_EQ(engine.state().command, "SECOND");
  EXPECT_EQ(prompt(), "Otro punto:");
  auto lines = engine.history();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "*Cancelar*"), lines.end());
}

TEST_F(EngineTest, BackgroundWaitsAreInterruptedByCancelAndTheNextCommandWaitsForTheEnd) {
  int interrupts = 0;
  engine.onInterrupt = [&] { ++interrupts; };
  bool woke = false;
  define("WAIT", [&](CommandContext& ctx) -> Task<void> {
    co_await ctx.sleep(100);
    woke = true;
    co_await ctx.sleep(100);
  });
  type("wait");
  // 150 passes the first sleep of 100 but not the second, so the routine has woken once and is
  // waiting again.
  clock.advance(150);
  EXPECT_TRUE(woke);
  EXPECT_TRUE(engine.busy());
  escape();  // no request open: the background wait is interrupted
  EXPECT_EQ(interrupts, 1);
  EXPECT_FALSE(engine.busy());
  EXPECT_EQ(lastLine(), "*Cancelar*");
  // The interrupted sleep must take its timer with it, or the clock would later wake a command
  // that has ended.
  EXPECT_EQ(clock.pending(), 0u);

  // Work that ignores the interruption keeps the next command waiting until it ends.
  Completion<int> work;
  int got = 0;
  // The routine awaits the work directly instead of through ctx.wait, so an interruption cannot
  // throw into it and it ends only when the work resolves.
  define("SOLID", [&](CommandContext&) -> Task<void> { got = co_await work; });
  bool secondRan = false;
  define("OTHER", [&](CommandContext&) -> Task<void> {
    secondRan = true;
    co_return;
  });
  type("solid");
  type("other");
  // One interruption from the escape above and one from typing "other", which asks SOLID to stop
  // but must not start OTHER while SOLID still runs.
  EXPECT_EQ(interrupts, 2);
  EXPECT_FALSE(secondRan);
  auto idle = engine.idle();
  EXPECT_FALSE(idle.settled());
  work.resolve(7);
  EXPECT_EQ(got, 7);
  EXPECT_TRUE(secondRan);
  // Idle settles only once the queue is empty: resolving the work ends SOLID, then OTHER runs to
  // its end, all inside resolve.
  EXPECT_TRUE(idle.settled());
}

TEST_F(EngineTest, WaitingOnBackgroundWorkThrowsCancelErrorWhenInterrupted) {
  Completion<int> work;
  std::string outcome;
  define("SOLID", [&](CommandContext& ctx) -> Task<void> {
    try {
      // Unlike a direct co_await on the work, this wait ends with CancelError as soon as the
      // engine is interrupted, though the work itself has not finished.
      co_await ctx.wait(work);
      outcome = "done";
    } catch (const CancelError&) {
      outcome = "cancelled";
    }
  });
  type("solid");
  engine.cancel();
  EXPECT_EQ(outcome, "cancelled");
  work.resolve(1);  // arrives late: ignored
  EXPECT_FALSE(engine.busy());
}

TEST_F(EngineTest, HistoryKeepsTheNewest500TranslatedLines) {
  for (int i = 0; i < 620; ++i) engine.log("línea " + std::to_string(i));
  ASSERT_EQ(engine.history().size(), 500u);
  // 620 lines less the 500 kept leaves 120 dropped, numbers 0 to 119, so the oldest one left is
  // 120.
  EXPECT_EQ(engine.history().front(), "línea 120");
  EXPECT_EQ(engine.history().back(), "línea 619");

  setLanguage("en");
  // Translation happens as a line is logged. The history is already full, so this line pushes out
  // the oldest and the size stays at 500.
  engine.log("*Cancelar*");
  EXPECT_EQ(lastLine(), "*Cancel*");
  EXPECT_EQ(engine.history().size(), 500u);
}

TEST_F(EngineTest, UcsStackKeepsTenAndDynamicUcsEndsWithTheCommand) {
  auto ucsAt = [](double x) { return Ucs{{x, 0, 0}, {1, 0, 0}, {0, 1, 0}}; };
  EXPECT_FALSE(engine.previousUcs());
  for (int i = 1; i <= 12; ++i) engine.setUcs(ucsAt(i));
  // Each setUcs pushes the frame it replaces: the world and then 1 to 11, twelve pushes in all, of
  // which the last ten, 2 to 11, remain.
  EXPECT_EQ(engine.ucsHistory().size(), 10u);
  EXPECT_EQ(engine.ucs(), ucsAt(12));
  int back = 0;
  while (engine.previousUcs()) ++back;
  EXPECT_EQ(back, 10);
  EXPECT_EQ(engine.ucs(), ucsAt(2));  // world and ucsAt(1) fell off the stack

  engine.setUcs(std::nullopt);
  EXPECT_EQ(engine.ucs(), CommandEngine::worldUcs());

  define("FACE", [&](CommandContext& ctx) -> Task<void> {
    ctx.engine().setDynamicUcs(ucsAt(50));
    EXPECT_EQ(ctx.ucs(), ucsAt(50));
    // The dynamic UCS only covers the engine's own one, which stays as it was and shows again when
    // the command ends.
    EXPECT_EQ(ctx.engine().ownUcs(), CommandEngine::worldUcs());
    co_await ctx.getPoint("Precise punto");
  });
  type("face");
  EXPECT_EQ(engine.ucs(), ucsAt(50));
  escape();
  EXPECT_EQ(engine.ucs(), CommandEngine::worldUcs());
  EXPECT_FALSE(engine.dynamicUcs());

  // setUcs leaves a dynamic UCS first: the dynamic one is never pushed.
  engine.setDynamicUcs(ucsAt(60));
  engine.setUcs(ucsAt(70));
  EXPECT_EQ(engine.ucsHistory().back(), CommandEngine::worldUcs());
}

TEST_F(EngineTest, ListenersHearStateChangesInputsAndCommands) {
  define("MOVE",
         [](CommandContext& ctx) -> Task<void> { co_await ctx.getPoint("Precise punto base"); });
  std::vector<std::string> seen;
  // The listener gets no arguments, so it asks the engine for its state; a missing command or
  // request is written as a dash.
  auto stop = engine.subscribe([&] {
    auto s = engine.state();
    seen.push_back(s.command.value_or("-") + "|" + (s.request ? s.request->prompt : "-"));
  });
  std::vector<std::string> inputs;
  engine.onInput([&](const InputEvent& e, const InputRequest* r) {
    inputs.push_back(std::to_string(int(e.kind)) + (r ? r->prompt : ""));
  });
  std::vector<std::string> commands;
  engine.onCommand([&](const CommandDef& d) { commands.push_back(d.name); });

  type("move");
  EXPECT_EQ(seen.back(), "MOVE|Precise punto base:");
  click(1, 2);
  EXPECT_EQ(seen.back(), "-|-");
  EXPECT_THAT(commands, ElementsAre("MOVE"));
  // The leading digit is the numeric value of the event's kind, so reordering that enum changes
  // these strings. The typed name arrives with no request open, the click with the one it answers.
  EXPECT_THAT(inputs, ElementsAre("1", "0Precise punto base:"));

  stop();
  const auto count = seen.size();
  engine.log("x");
  EXPECT_EQ(seen.size(), count);
}

TEST_F(EngineTest, AFailingListenerIsReportedAndTheOthersStillRun) {
  std::vector<std::string> reported;
  engine.onInternalError = [&](const std::string& m, const std::string&) { reported.push_back(m); };
  engine.subscribe([] { throw std::runtime_error("panel roto"); });
  int calls = 0;
  engine.subscribe([&] { ++calls; });
  define("P", [](CommandContext& ctx) -> Task<void> { co_await ctx.getPoint("Precise punto"); });
  type("p");
  click(1, 1);
  EXPECT_FALSE(engine.busy());
  EXPECT_EQ(doc.groupDepth(), 0u);
  EXPECT_GE(calls, 3);
  // The first listener throws on every notification and the second counts them, so equal numbers
  // mean that no failure was lost and none kept the second from running.
  EXPECT_EQ(reported.size(), std::size_t(calls));
  EXPECT_EQ(reported.front(), "panel roto");
}

TEST_F(EngineTest, SilentCommandsAreNeitherLoggedNorAnnounced) {
  int announced = 0;
  engine.onCommand([&](const CommandDef&) { ++announced; });
  // The last flag makes the command silent; the annotation test below sets the one before it.
  defineDef(CommandDef{"LISPINPUT", "LISP", nothing, false, false, true});
  type("lispinput");
  EXPECT_TRUE(engine.history().empty());
  EXPECT_EQ(announced, 0);
}

TEST_F(EngineTest, LispHookTakesTypedTextFirst) {
  std::vector<std::string> offered;
  // Returning true means the hook has taken the text, and nothing is logged or looked up. On false
  // the text goes on to the usual command lookup, so "foo" ends as an unknown command.
  engine.lispHook = [&](const std::string& text) {
    offered.push_back(text);
    return text.starts_with("(");
  };
  type("(setq a 1)");
  EXPECT_TRUE(engine.history().empty());
  type("foo");
  EXPECT_THAT(offered, ElementsAre("(setq a 1)", "foo"));
  EXPECT_THAT(lastLine(), ::testing::StartsWith("Comando desconocido"));
}

TEST_F(EngineTest, SubobjectPicksAreClearedByEveryDrawingEvent) {
  engine.setSubobjects({{"A", "edge", 2}});
  // The point added has nothing to do with the picked edge of "A"; any change to the drawing is
  // enough to drop the picks.
  doc.transact("x", [](Transaction& tx) { tx.add(Point{{0, 0}}); });
  EXPECT_TRUE(engine.subobjects().empty());
}

TEST_F(EngineTest, IdleCancelClearsSubobjectsThenThePreSelection) {
  engine.setSelection({"A", "B"});
  engine.setSubobjects({{"A", "face", 1}});
  // Each escape undoes one level: the first drops the subobjects and leaves both selected
  // entities, the second drops the selection. Both count as cancels although no command runs.
  escape();
  EXPECT_TRUE(engine.subobjects().empty());
  EXPECT_EQ(engine.selection().size(), 2u);
  escape();
  EXPECT_TRUE(engine.selection().empty());
  EXPECT_EQ(engine.cancelCount(), 2u);
}

TEST_F(EngineTest, AnnotationCommandsRunWithTheDrawingInAnnotationMode) {
  bool during = false;
  defineDef(CommandDef{"TEXT", "TEXTO",
                       [&](CommandContext& ctx) -> Task<void> {
                         // The mode is read inside the routine because it lasts only while the
                         // command runs; the escape must switch it off again.
                         during = ctx.doc()->annoActive();
                         co_await ctx.getPoint("Precise punto");
                       },
                       false, true});
  type("text");
  EXPECT_TRUE(during);
  escape();
  EXPECT_FALSE(doc.annoActive());
}

TEST_F(EngineTest, DestroyingTheEngineWithACommandWaitingIsSafe) {
  // A separate engine on the fixture's document, so that it can be destroyed in mid-command while
  // the document lives on to be checked.
  auto local = std::make_unique<CommandEngine>(doc, clock);
  local->registerCommand(CommandDef{"WAIT", "ESPERA", [](CommandContext& ctx) -> Task<void> {
                                      co_await ctx.getPoint("Precise punto");
                                    }});
  local->run("wait");
  ASSERT_TRUE(local->busy());
  // The routine is still suspended here. Destroying the engine must also close the undo group that
  // the command opened in the document, or later edits would stay inside it.
  local.reset();
  EXPECT_EQ(doc.groupDepth(), 0u);
}

}  // namespace
}  // namespace tessaro
