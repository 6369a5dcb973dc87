/*
 * Runs whole scripts against a real engine and drawing, with small commands that ask for points,
 * text, a selection, an entity or a file. runScript is a task: it has to be started and then moves
 * on only as the manual clock is advanced. The tests judge it by its ScriptResult, by what the
 * commands recorded and by the entities drawn.
 */
#include "tessaro/scripting/script_runner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/engine/ucs_drawing.h"

namespace tessaro {
namespace {

// Small stand-ins for real commands: enough to see what the script feeds them.
Task<void> testLine(CommandContext& ctx) {
  auto a = co_await ctx.getPoint("Precise primer punto");
  // Anything but a point, such as Enter or a cancel, ends the command with nothing drawn.
  if (!a.hasValue()) co_return;
  Point2 last = a.value();
  for (;;) {
    auto b = co_await ctx.getPoint("Precise punto siguiente", {.base = Point3{last.x, last.y, 0}});
    if (!b.hasValue()) co_return;
    // One transaction per segment, so segments already drawn stay when the command ends.
    ctx.doc().transact("LINEA", [&](UcsTransaction& tx) { tx.add(Line{last, b.value()}); });
    last = b.value();
  }
}

// The clock and the drawing come before the engine, which is built on them. The commands capture
// this and write their answers to texts and erased, where the tests read them.
struct ScriptTest : ::testing::Test {
  ManualScheduler clock;
  Drawing doc;
  CommandEngine engine{doc, clock};
  std::vector<std::string> texts;
  std::vector<Handle> erased;

  ScriptTest() {
    engine.registerCommand({"LINE", "LINEA", testLine}, {"L", "LINEA"});
    engine.registerCommand({"NOTE", "NOTA", [this](CommandContext& ctx) -> Task<void> {
                              auto s = co_await ctx.getText("Texto");
                              if (s) texts.push_back(*s);
                            }});
    // Records the selection and deletes nothing, so a test can select from the same lines several
    // times.
    engine.registerCommand({"ERASE", "BORRA", [this](CommandContext& ctx) -> Task<void> {
                              auto sel = co_await ctx.getSelection();
                              erased = sel;
                            }});
    engine.registerCommand({"PICK", "PICK", [this](CommandContext& ctx) -> Task<void> {
                              auto e = co_await ctx.getEntity("Designe objeto");
                              if (e.hasValue()) erased = {e.value().handle};
                            }});
    engine.registerCommand({"LOADFILE", "CARGAR",
                            [this](CommandContext& ctx) -> Task<void> {
                              const FileRequest anyFile;
                              auto f = co_await ctx.getFile("Archivo", anyFile);
                              if (f) texts.push_back(*f);
                            }},
                           {"CARGAR"});
    // Never asks for input and sleeps far longer than the tests run, so a script that meets it can
    // only wait.
    engine.registerCommand(
        {"HANG", "HANG", [](CommandContext& ctx) -> Task<void> { co_await ctx.sleep(1e9); }});
  }

  // Time stands still unless advanced, so the loop pushes the clock in steps of 10 ms until the
  // script ends.
  ScriptResult run(std::string text, ScriptOptions options = {}, ScriptStop stop = {}) {
    Task<ScriptResult> task = runScript(engine, std::move(text), options, stop);
    task.start();
    while (!task.done()) clock.advance(10);
    return task.result();
  }

  std::size_t lines() const {
    std::size_t n = 0;
    doc.forEachEntity([&](const EntityPtr& e) { n += e->type() == EntityType::Line; });
    return n;
  }
};

TEST_F(ScriptTest, SpacesSeparateTokensAndAnEmptyLineIsEnter) {
  auto r = run("LINE 0,0 100,0\n\n");
  EXPECT_FALSE(r.stopped) << r.why;
  // The command word, two points and the Enter from the empty line.
  EXPECT_EQ(r.steps, 4);
  EXPECT_EQ(lines(), 1u);
  EXPECT_FALSE(engine.busy());
}

TEST_F(ScriptTest, CoordinatesAreAbsoluteWhileTheScriptRuns) {
  ASSERT_TRUE(engine.relativeByDefault());
  run("L 10,10 20,10 20,20\n\n");
  EXPECT_TRUE(engine.relativeByDefault());  // restored
  auto all = doc.entities();
  ASSERT_EQ(all.size(), 2u);
  const auto& second = std::get<Line>(all[1]->data);
  // Read as relative, the last point would have been added to the one before it; (20, 20) shows
  // that it was taken as typed.
  EXPECT_EQ(second.b, (Point2{20, 20}));
}

TEST_F(ScriptTest, TextAnswersTakeTheWholeLine) {
  auto r = run("NOTE Planta baja, escala 1:50\nNOTE\n\n");
  EXPECT_FALSE(r.stopped);
  // The second NOTE gets the empty line as Enter and records nothing, so one text remains.
  EXPECT_EQ(texts, (std::vector<std::string>{"Planta baja, escala 1:50"}));
  texts.clear();
  // A file name too, spaces and all.
  r = run("CARGAR /datos/levantamiento de la finca.csv\nLINEA 0,0 1,1\n\n");
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(texts, (std::vector<std::string>{"/datos/levantamiento de la finca.csv"}));
  // The line break ends the file name, so LINEA on the next line still runs as a command.
  EXPECT_EQ(doc.entityCount(), 1u);
}

TEST_F(ScriptTest, UnknownWordsAreLoggedAndTheScriptGoesOn) {
  auto r = run("foo\n");
  EXPECT_FALSE(r.stopped);
  ASSERT_FALSE(engine.history().empty());
  EXPECT_EQ(engine.history().back(),
            "Comando desconocido: \"foo\". Escribe AYUDA para ver la lista.");
}

TEST_F(ScriptTest, RscriptRepeatsUntilTheLimit) {
  auto r = run("LINE 0,0 1,0\n\nRSCRIPT\n", {.maxRepeats = 3});
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.why, "Se ha repetido 3 veces: se para.");
  // The limit counts repeats, not runs: the first pass and 3 repeats draw 4 lines.
  EXPECT_EQ(lines(), 4u);
}

TEST_F(ScriptTest, DelayWaitsAtMostOneMinute) {
  const double start = clock.now();
  auto r = run("DELAY 500\n'RETARDO 9999999\nREANUDAR\n");
  EXPECT_FALSE(r.stopped);
  // 500 ms plus the second delay, cut to 60000, makes 60500. The upper bound leaves room for the
  // clock's 10 ms steps.
  EXPECT_GE(clock.now() - start, 60500);
  EXPECT_LT(clock.now() - start, 61000);
}

TEST_F(ScriptTest, WindowWordsAndPointsSelect) {
  run("L 0,0 10,0\n\nL 0,5 10,5\n\nL 50,50 60,60\n\n");
  auto all = doc.entities();
  ASSERT_EQ(all.size(), 3u);

  // W takes only what lies wholly inside, here the first two lines. The empty line after the
  // corners ends the selection.
  run("ERASE W -1,-1 11,6\n\n");
  EXPECT_EQ(erased, (std::vector<Handle>{all[0]->handle, all[1]->handle}));

  // Crossing takes what the window touches.
  run("ERASE C 5,-1 6,1\n\n");
  // The window cuts through the middle of the first line, with neither end inside. The second
  // line, at y 5, stays clear of it.
  EXPECT_EQ(erased, (std::vector<Handle>{all[0]->handle}));

  // A point takes the nearest entity within the tolerance.
  run("ERASE 55,55.01\n\n");
  // The point is about 0.007 off the diagonal line.
  EXPECT_EQ(erased, (std::vector<Handle>{all[2]->handle}));
  // Nothing lies near (30, 30), so the command gets an empty selection, which replaces the earlier
  // one.
  run("ERASE 30,30\n\n");
  EXPECT_TRUE(erased.empty());

  run("PICK 5,5\n");
  EXPECT_EQ(erased, (std::vector<Handle>{all[1]->handle}));
}

TEST_F(ScriptTest, MissingWindowCornersStopTheScript) {
  // One corner follows where two are needed, and the message repeats the window word as typed.
  auto r = run("ERASE VENTANA 0,0\n");
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.why, "Faltan las dos esquinas de la ventana tras «VENTANA».");
  engine.cancel();
}

TEST_F(ScriptTest, ABusyCommandThatNeverAsksTimesOut) {
  // The sleep of 1e9 outlasts the limit of 1000 ms. The script stops there, so the LINE after it
  // is never fed.
  auto r = run("HANG\nLINE 0,0 1,1\n\n", {.timeoutMs = 1000});
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.why, "Un comando no ha terminado a tiempo.");
  EXPECT_EQ(lines(), 0u);
  engine.cancel();
}

TEST_F(ScriptTest, EscapeOrAStopInterrupts) {
  ScriptStop stop;
  Task<ScriptResult> task = runScript(engine, "HANG\n", {}, stop);
  task.start();
  clock.advance(100);
  // Escape goes to the engine, as from the keyboard, and ends the script as well as the command.
  engine.input(InputEvent::cancel());  // Escape
  while (!task.done()) clock.advance(10);
  EXPECT_EQ(task.result().why, "Script interrumpido.");

  Task<ScriptResult> second = runScript(engine, "LINE 0,0\n1,1\n\n", {}, stop);
  // Requested after the stop was handed to runScript and before the start, so the script must
  // notice a request made later than the call.
  stop.request();
  second.start();
  while (!second.done()) clock.advance(10);
  EXPECT_EQ(second.result().why, "Script interrumpido.");
}

TEST_F(ScriptTest, OnlyOneScriptAtATime) {
  // Left waiting in HANG while run tries a second script, which is turned away with a reason.
  Task<ScriptResult> first = runScript(engine, "HANG\n");
  first.start();
  auto r = run("LINE 0,0 1,1\n\n");
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.why, "Ya hay un script en marcha.");
  // Cancels HANG and lets the first script run to its end before the engine it uses is destroyed.
  engine.cancel();
  while (!first.done()) clock.advance(10);
}

}  // namespace
}  // namespace tessaro
