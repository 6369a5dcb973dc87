/*
 * Feeds a script to the command engine one answer at a time. Each turn of runScript waits until
 * the engine is idle or asks for something, reads a token or a whole line depending on the
 * request, and turns it into a typed, selection or pick event. Delays, restarts and resumes are
 * handled here and never reach the engine when no command is active. Two guard objects hold the
 * running flag and the coordinate setting for the length of the script and put them back however
 * it ends.
 */
#include "tessaro/scripting/script_runner.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tessaro/base/i18n.h"
#include "tessaro/core/text_case.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/engine/coordinates.h"
#include "tessaro/engine/input.h"
#include "tessaro/engine/numbers.h"
#include "tessaro/geom/ucs.h"
#include "tessaro/scripting/script_reader.h"

namespace tessaro {

TESSARO_TRANSLATIONS(scriptRunner, {
    {"Ya hay un script en marcha.", "A script is already running."},
    {"Script interrumpido.", "Script interrupted."},
    {"Un comando no ha terminado a tiempo.", "A command did not finish in time."},
    {"Se ha repetido {n} veces: se para.", "Repeated {n} times: stopping."},
    {"Faltan las dos esquinas de la ventana tras «{word}».",
     "The two corners of the window are missing after «{word}»."},
});

namespace {

// Shared by all engines, so a script on one of them also blocks a script on another.
bool scriptRunning = false;

Completion<void> delay(Scheduler& scheduler, double ms) {
  Completion<void> done;
  scheduler.after(ms, [done]() mutable { done.resolve(); });
  return done;
}


enum class Waited { Ready, Cancelled, TimedOut };

// Yields once, then polls every millisecond during the first 50 ms and every 10 ms
// afterwards until the engine is idle or asks for something, the user cancels, or the
// time-out passes. (A millisecond rather than "as soon as the loop is free": the same
// promptness without spinning the processor, and a clock that moves only when told still
// moves.)
Task<Waited> waitForEngine(CommandEngine& engine, std::size_t cancels, const ScriptStop& stop,
                           double timeoutMs) {
  Scheduler& clock = engine.scheduler();
  const double start = clock.now();
  // The yield comes before the first check, so work the engine has queued for the last answer gets
  // a chance to start.
  co_await delay(clock, 0);
  for (;;) {
    // Cancelling is tested first and so wins over an engine that is ready. Any change of the count
    // since the script began is a cancel.
    if (engine.cancelCount() != cancels || stop.requested()) co_return Waited::Cancelled;
    if (!engine.busy() || engine.pendingRequest()) co_return Waited::Ready;
    const double spent = clock.now() - start;
    if (spent > timeoutMs) co_return Waited::TimedOut;
    co_await delay(clock, spent < 50 ? 1 : 10);
  }
}

// A typed corner or point, in the absolute syntax, converted to world coordinates.
std::optional<Point2> worldPoint(const CommandEngine& engine, const std::string& token) {
  // "#10,5" is read as 10,5, while a relative "@10,5" gives nothing, as there is no last point to
  // add here.
  std::string text = token;
  if (!text.empty() && text.front() == '#') text.erase(0, 1);
  if (!text.empty() && text.front() == '@') return std::nullopt;
  auto local = parsePoint3(text);
  if (!local) return std::nullopt;
  Point3 w = geom::fromUcs(engine.ucs(), *local);
  return Point2{w.x, w.y};
}

struct WindowWord {
  const char* word;
  bool crossing;
};
constexpr WindowWord kWindowWords[] = {{"V", false},       {"VENTANA", false}, {"W", false},
                                       {"WINDOW", false},  {"C", true},        {"CAPTURA", true},
                                       {"CROSSING", true}};

// Must be created after the test of the flag: a refused call would otherwise clear the flag of the
// running script when it returned.
struct Running {
  Running() { scriptRunning = true; }
  ~Running() { scriptRunning = false; }
};

// Remembers the earlier setting and restores it, instead of assuming that it was on.
struct RelativeOff {
  CommandEngine& engine;
  bool was;
  explicit RelativeOff(CommandEngine& e) : engine(e), was(e.relativeByDefault()) {
    e.setRelativeByDefault(false);
  }
  ~RelativeOff() { engine.setRelativeByDefault(was); }
};

ScriptResult stopped(int steps, std::string why) { return {steps, true, std::move(why)}; }

}  // namespace

Task<ScriptResult> runScript(CommandEngine& engine, std::string text, ScriptOptions options,
                             ScriptStop stop) {
  if (scriptRunning) co_return stopped(0, "Ya hay un script en marcha.");
  Running running;
  RelativeOff relativeOff(engine);
  ScriptReader reader(std::move(text));
  const std::size_t cancels = engine.cancelCount();
  int steps = 0;
  int repeats = 0;

  for (;;) {
    switch (co_await waitForEngine(engine, cancels, stop, options.timeoutMs)) {
      case Waited::Cancelled:
        co_return stopped(steps, "Script interrumpido.");
      case Waited::TimedOut:
        co_return stopped(steps, "Un comando no ha terminado a tiempo.");
      case Waited::Ready:
        break;
    }
    const InputRequest* request = engine.pendingRequest();
    // A dialog is accepted with Enter and uses up no script text, yet counts as a step.
    if (request && request->kind == RequestKind::Dialog) {
      engine.input(InputEvent::enter());
      ++steps;
      continue;
    }
    const bool wantsText =
        request && (request->kind == RequestKind::Text || request->kind == RequestKind::MText ||
                    request->kind == RequestKind::File);
    std::optional<std::string> token = wantsText ? reader.restOfLine() : reader.nextToken();
    // Running out of text is a normal end, even if a command is still waiting for an answer.
    if (!token) co_return ScriptResult{steps, false, {}};

    // These words act on the script only while no command is active; inside a command they are
    // ordinary answers.
    if (!request && !engine.busy()) {
      if (!token->empty() && token->front() == '\'') token->erase(0, 1);
      const std::string word = upperName(*token);
      if (word == "RETARDO" || word == "DELAY") {
        // The next token is consumed whether or not it is a number. A missing, invalid or
        // non-positive value means no pause, and a long one is cut to 60 seconds.
        auto ms = parseNumber(reader.nextToken().value_or(""));
        if (ms && *ms > 0) {
          co_await delay(engine.scheduler(), std::min(*ms, 60000.0));
        }
        continue;
      }
      if (word == "RSCRIPT") {
        // With maxRepeats 2 the third RSCRIPT stops the script; the counter is then 3, so the
        // message subtracts one to report 2. Steps keep adding up over the restarts.
        if (++repeats > options.maxRepeats)
          co_return stopped(steps, t("Se ha repetido {n} veces: se para.", {{"n", repeats - 1}}));
        reader.restart();
        continue;
      }
      if (word == "REANUDAR" || word == "RESUME") continue;
    }

    // Typed text is the default, replaced below when the token is empty or stands for a selection
    // or a point. Keywords of a command thus pass through unchanged.
    InputEvent event = InputEvent::typed(*token);
    if (token->empty()) {
      event = InputEvent::enter();
    } else if (request && request->kind == RequestKind::Select) {
      const std::string word = upperName(*token);
      auto ww = std::find_if(std::begin(kWindowWords), std::end(kWindowWords),
                             [&](const WindowWord& w) { return word == w.word; });
      if (ww != std::end(kWindowWords)) {
        // Both corners are read as tokens, so they may stand on the same line as the word or on
        // the following ones.
        auto a = reader.nextToken();
        auto b = reader.nextToken();
        std::optional<Point2> pa = a ? worldPoint(engine, *a) : std::nullopt;
        std::optional<Point2> pb = b ? worldPoint(engine, *b) : std::nullopt;
        if (!pa || !pb)
          co_return stopped(steps,
                            t("Faltan las dos esquinas de la ventana tras «{word}».", {{"word", *token}}));
        std::vector<Handle> found;
        // Without a picker the selection is sent empty, so the command still gets its answer.
        if (const Picker* picker = engine.picker())
          found = picker->window(engine.drawing(), *pa, *pb, ww->crossing);
        event = InputEvent::select(std::move(found));
      } else if (auto p = worldPoint(engine, *token)) {
        std::vector<Handle> found;
        if (const Picker* picker = engine.picker())
          if (auto h = picker->nearest(engine.drawing(), *p)) found.push_back(*h);
        event = InputEvent::select(std::move(found));
      }
    } else if (request && request->kind == RequestKind::Entity) {
      if (auto p = worldPoint(engine, *token)) {
        const Picker* picker = engine.picker();
        // The point is sent even when no entity lies near it, and the command decides what a miss
        // means.
        event = InputEvent::pick(picker ? picker->nearest(engine.drawing(), *p) : std::nullopt, *p);
      }
    }
    engine.input(event);
    ++steps;
  }
}

}  // namespace tessaro
