/*
 * Runs one command at a time as a coroutine on a drawing and feeds it the user's input. start()
 * creates the context and task and opens a document group; a command that needs an answer goes
 * through ask(), which stores a request and its handler. input() offers each event to that handler
 * until it accepts one, and the coroutine then continues. When the task ends, finish() reports any
 * error, closes the group, clears per-command state and starts the queued command, if there is
 * one. Selection and coordinate systems outlive single commands, and their changes reach listeners
 * through notify().
 */
#include "tessaro/engine/command_engine.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "entity_planes.h"
#include "handle_lists.h"
#include "tessaro/base/errors.h"
#include "tessaro/base/i18n.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/core/document_error.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/geometry_picker.h"
#include "tessaro/engine/keywords.h"
#include "tessaro/engine/prompt.h"
#include "text.h"

namespace tessaro {

TESSARO_TRANSLATIONS(commandEngine,
                     {
                         {"Comando desconocido: \"{a}\". Escribe AYUDA para ver la lista.",
                          "Unknown command: \"{a}\". Type HELP to see the list."},
                         {"Comando: {a}", "Command: {a}"},
                         {"Error interno: {a}", "Internal error: {a}"},
                         {"error desconocido", "unknown error"},
                         {"*Cancelar*", "*Cancel*"},
                     });

// An open question of the running command: the handler judges each answer, and onCancel ends the
// wait with an exception. It is moved out of pending_ before the command resumes, because the
// resumed code may ask again at once and fill pending_ anew.
struct CommandEngine::Pending {
  InputRequest request;
  Handler handler;
  std::function<void(std::exception_ptr)> onCancel;
};

// State of the command in progress. A non-null run_ is what the rest of the class takes to mean
// that a command is running.
struct CommandEngine::Running {
  CommandDefPtr def;
  std::string label;
  std::unique_ptr<CommandContext> ctx;
  Task<void> task;  // last: its frame goes before the context it refers to
};

CommandEngine::CommandEngine(Drawing& doc, Scheduler& scheduler)
    : doc_(doc), scheduler_(scheduler), picker_(std::make_shared<GeometryPicker>()) {
  // Any document event drops the sub-object selection. The early return spares listeners a
  // notification when there was none.
  unsubscribeDoc_ = doc_.subscribe([this](const DocEvent&) {
    if (subobjects_.empty()) return;
    subobjects_.clear();
    notify();
  });
}

CommandEngine::~CommandEngine() {
  // Unsubscribed first, so that events raised by the document calls below cannot reach an engine
  // that is being torn down.
  if (unsubscribeDoc_) unsubscribeDoc_();
  // A command still waiting is dropped without running its remaining steps.
  pending_.reset();
  // Leaves the document as finish() would, but logs nothing, resolves no waiters and starts no
  // queued command. The height hook has to go because it captures this engine.
  if (run_) {
    doc_.endGroup();
    doc_.setHeightHook(nullptr);
    doc_.setAnnoActive(false);
  }
  run_.reset();
}

const Ucs& CommandEngine::worldUcs() {
  static const Ucs world{};
  return world;
}

// --- Listeners -------------------------------------------------------------------------

template <class F>
CommandEngine::Unsubscribe CommandEngine::addListener(std::vector<std::pair<std::size_t, F>>& list,
                                                      F f) {
  // Ids come from one counter shared by the listener lists and the interruptibles. The returned
  // closure refers to a list inside the engine, so it must not be called after the engine is
  // destroyed.
  const std::size_t id = nextId_++;
  list.emplace_back(id, std::move(f));
  return
      [&list, id] { std::erase_if(list, [id](const auto& entry) { return entry.first == id; }); };
}

CommandEngine::Unsubscribe CommandEngine::subscribe(Listener listener) {
  return addListener(listeners_, std::move(listener));
}

CommandEngine::Unsubscribe CommandEngine::onInput(
    std::function<void(const InputEvent&, const InputRequest*)> listener) {
  return addListener(inputListeners_, std::move(listener));
}

CommandEngine::Unsubscribe CommandEngine::onCommand(
    std::function<void(const CommandDef&)> listener) {
  return addListener(commandListeners_, std::move(listener));
}

CommandEngine::Unsubscribe CommandEngine::onLog(std::function<void(const std::string&)> listener) {
  return addListener(logListeners_, std::move(listener));
}

// Calls every listener of `list` (a copy: listeners may unsubscribe while called). One that
// throws is reported and the others still run, so a faulty panel never leaves the engine
// half-way through a change of state.
template <class F, class... Args>
void CommandEngine::callAll(const std::vector<std::pair<std::size_t, F>>& list, Args&&... args) {
  // A listener removed by an earlier one in the same round is still called, because the copy keeps
  // it. Arguments are passed as lvalues, not forwarded, so the first listener cannot move them
  // away from the others.
  auto copy = list;
  for (auto& [id, f] : copy) {
    try {
      f(args...);
    } catch (const std::exception& e) {
      reportListenerError(e.what());
    } catch (...) {
      reportListenerError(t("error desconocido"));
    }
  }
}

void CommandEngine::reportListenerError(const std::string& message) {
  if (onInternalError) {
    // The label is empty when no command runs, and also during finish(), which has emptied run_ by
    // then.
    onInternalError(message, run_ ? run_->label : std::string());
  } else {
    std::cerr << "tessaro: " << message << '\n';
  }
}

void CommandEngine::notify() {
  callAll(listeners_);
}

// --- State -----------------------------------------------------------------------------

CommandEngine::State CommandEngine::state() const {
  State s;
  if (run_) s.command = run_->def->name;
  s.request = pendingRequest();
  s.pendingSelection = pendingSel_;
  return s;
}

// Points into pending_, so the result is valid only until the request is answered, cancelled or
// replaced. Null means that nothing is being asked.
const InputRequest* CommandEngine::pendingRequest() const {
  return pending_ ? &pending_->request : nullptr;
}

CommandDefPtr CommandEngine::currentDef() const {
  return run_ ? run_->def : nullptr;
}

Completion<void> CommandEngine::idle() {
  Completion<void> c;
  // A queued command counts as busy too: waiters are resolved by finish() once nothing is left to
  // start.
  if (!run_ && !queued_) {
    c.resolve();
  } else {
    idleWaiters_.push_back(c);
  }
  return c;
}

// --- History ---------------------------------------------------------------------------

void CommandEngine::log(std::string_view text) {
  history_.push_back(translate(text));
  while (history_.size() > kHistoryLimit) history_.pop_front();
  // Copied because a listener may call log() itself, and the trimming above could then destroy the
  // string still being passed around.
  const std::string line = history_.back();
  callAll(logListeners_, line);
  notify();
}

// --- Running ---------------------------------------------------------------------------

void CommandEngine::run(std::string_view command) {
  auto def = resolve(command);
  if (!def) {
    log(t("Comando desconocido: \"{a}\". Escribe AYUDA para ver la lista.",
          {{"a", std::string(engine_detail::trim(command))}}));
    return;
  }
  run(std::move(def));
}

void CommandEngine::run(CommandDefPtr def) {
  if (!def) return;
  if (run_) {
    // There is one slot, so a later request replaces an earlier one: with A running, run(B) and
    // then run(C) before A has ended starts only C. The slot is filled before cancel(), because
    // cancelling may lead straight into finish(), which looks there for the next command.
    queued_ = std::move(def);
    cancel();
    return;  // starts when the running command has finished
  }
  start(std::move(def));
}

void CommandEngine::start(CommandDefPtr def) {
  run_ = std::make_unique<Running>();
  run_->def = def;
  run_->ctx = std::make_unique<CommandContext>(*this, def);
  workHeight_.reset();
  if (def->planeXY) installHeightHook(*def);
  // Remembered only if the registry holds this very definition under its name. Enter repeats by
  // name, so a definition passed in directly would otherwise be repeated as something else or not
  // at all.
  if (command(def->name) == def) lastCommand_ = def->name;
  run_->label = language() == "en" ? def->name : (def->label.empty() ? def->name : def->label);
  if (!def->silent) {
    log(t("Comando: {a}", {{"a", run_->label}}));
    callAll(commandListeners_, *def);
  }
  // Opened before the body runs, so that even the changes of its first step fall inside the group
  // that finish() closes.
  doc_.beginGroup(run_->label);
  doc_.setAnnoActive(def->annotation);
  notify();
  try {
    if (def->run) run_->task = def->run(*run_->ctx);
  } catch (...) {
    // The routine failed before its first step: report it as if it had run.
    run_->task = [](std::exception_ptr e) -> Task<void> {
      std::rethrow_exception(e);
      // Makes the lambda a coroutine, so the exception ends up in the task and reaches finish()
      // like a failure of the body. The exception is a parameter and not a capture, because
      // captures would die with the temporary lambda.
      co_return;
    }(std::current_exception());
  }
  // A definition without a run function leaves no task. finish() is still needed to close the
  // group and clear the state set above.
  if (!run_->task.valid()) {
    finish();
    return;
  }
  // Nothing that relies on run_ may follow this call, since finish() moves it away.
  run_->task.start([this] { finish(); });
}

void CommandEngine::finish() {
  // Emptying run_ first means that listeners called below already see no running command, while
  // `done` keeps the definition, label and task alive for the clean-up.
  std::unique_ptr<Running> done = std::move(run_);
  if (auto error = done->task.valid() ? done->task.error() : nullptr) {
    if (isCancellation(error)) {
      log(t("*Cancelar*"));
    } else {
      try {
        std::rethrow_exception(error);
      } catch (const DocumentError& e) {
        // A document error is logged in its own words and not passed to onInternalError; the two
        // handlers below do both, as they deal with unexpected failures.
        log(e.what());
      } catch (const std::exception& e) {
        log(t("Error interno: {a}", {{"a", std::string(e.what())}}));
        if (onInternalError) onInternalError(e.what(), done->label);
      } catch (...) {
        const std::string what = t("error desconocido");
        log(t("Error interno: {a}", {{"a", what}}));
        if (onInternalError) onInternalError(what, done->label);
      }
    }
  }
  // Reached after success, cancellation and error alike, so the group opened in start() is closed
  // in each case.
  doc_.endGroup();
  leaveDynamicUcs();
  pending_.reset();
  pendingSel_.clear();
  interruptibles_.clear();
  if (done->def->planeXY) doc_.setHeightHook(nullptr);
  doc_.setAnnoActive(false);
  // The coroutine frame is suspended at its end; destroying it here is allowed.
  done.reset();
  notify();
  if (queued_) {
    // The slot is emptied before the command starts, or the same command would be started again at
    // its own end. Idle waiters stay in the list until this one has finished too.
    start(std::exchange(queued_, nullptr));
    return;
  }
  // Taken out of the member first: a resumed waiter may call idle() again, which could grow the
  // vector during the loop.
  auto waiters = std::exchange(idleWaiters_, {});
  for (auto& w : waiters) w.resolve();
}

void CommandEngine::installHeightHook(const CommandDef&) {
  doc_.setHeightHook([this](const EntityPtr& after, const EntityPtr& before) -> EntityPtr {
    // Read at each call, so the hook follows a change of coordinate system made while the command
    // runs.
    const Ucs& u = ucs();
    if (before) {
      // An edited entity keeps its old height, provided it was flat in the plane before and after.
      // A circle at height 5 whose edited record comes out at height 0 is put back to 5; an entity
      // that is not flat passes unchanged.
      if (!engine_detail::liesFlatIn(*after, u) || !engine_detail::liesFlatIn(*before, u)) {
        return after;
      }
      return engine_detail::atHeightIn(after, u, engine_detail::heightIn(*before, u));
    }
    // A new entity has no earlier height to keep, so it takes the work height if the command has
    // set one. start() clears that height for each command.
    if (workHeight_ && engine_detail::liesFlatIn(*after, u)) {
      return engine_detail::atHeightIn(after, u, *workHeight_);
    }
    return after;
  });
}

// Works in two ways. A command waiting for an answer is woken with a CancelError through its
// request; one that is busy with no request open is told through onInterrupt and the registered
// interruptibles.
void CommandEngine::cancel() {
  if (pending_) {
    // Moved out before onCancel runs, because finish() resets pending_ and would otherwise destroy
    // the callback while it is executing.
    auto closed = std::move(pending_);
    notify();
    closed->onCancel(std::make_exception_ptr(CancelError()));
    return;
  }
  if (run_) {
    if (onInterrupt) onInterrupt();
    // Copied because a callback may remove itself through removeInterruptible() while the loop
    // runs.
    auto copy = interruptibles_;
    for (auto& [id, f] : copy) f();
  }
}

std::size_t CommandEngine::addInterruptible(std::function<void()> interrupt) {
  const std::size_t id = nextId_++;
  interruptibles_.emplace_back(id, std::move(interrupt));
  return id;
}

void CommandEngine::removeInterruptible(std::size_t id) {
  std::erase_if(interruptibles_, [id](const auto& entry) { return entry.first == id; });
}

// --- Requests --------------------------------------------------------------------------

void CommandEngine::ask(InputRequest request, Handler handler,
                        std::function<void(std::exception_ptr)> onCancel) {
  auto composed =
      composePrompt(request.prompt, request.keywords, request.defaultValue, request.defaultKeyword);
  // Keeps the untranslated prompt and keywords, which input() needs to turn a translated keyword
  // back into the key the handler knows. This must come before the lines below overwrite both.
  if (language() != "es") request.source = InputRequest::Source{request.prompt, request.keywords};
  // A fresh id lets observers such as the command line tell a new request from another
  // notification about the same one.
  request.id = nextRequestId_++;
  request.prompt = std::move(composed.line);
  request.keywords = std::move(composed.keywords);
  request.defaultValue = std::move(composed.defaultText);
  pending_ = std::make_unique<Pending>(
      Pending{std::move(request), std::move(handler), std::move(onCancel)});
  notify();
}

void CommandEngine::input(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::Point) lastCtrl_ = event.ctrl;
  if (event.kind == InputEvent::Kind::Cancel) ++cancelCount_;
  const InputRequest* request = pendingRequest();
  if (inputTap) inputTap(event, request);
  callAll(inputListeners_, event, request);
  // The hook sees text only after the tap and the listeners; returning true consumes the event, so
  // neither the request nor the idle handling gets it.
  if (event.kind == InputEvent::Kind::Text && lispHook && lispHook(event.text)) return;
  // Tests pending_ again instead of `request`, since the tap, a listener or the hook may have
  // closed the request meanwhile.
  if (!pending_) {
    idleInput(event);
    return;
  }
  if (event.kind == InputEvent::Kind::Cancel) {
    cancel();
    return;
  }
  const InputEvent* answer = &event;
  InputEvent keyed;
  const auto& req = pending_->request;
  if (event.kind == InputEvent::Kind::Text && req.source && !req.keywords.empty()) {
    // Translated and source keywords correspond by position: text matching entry 1 of the shown
    // list is handed on as the key of source entry 1. The bound check covers a composed list
    // longer than the source.
    if (auto i = matchKeyword(event.text, req.keywords); i && *i < req.source->keywords.size()) {
      keyed = event;
      keyed.text = req.source->keywords[*i].key;
      answer = &keyed;
    }
  }
  // The request stays open while the handler judges the answer. Ignore and Message leave it open
  // for another try; only Done closes it.
  Reply reply = pending_->handler(*answer);
  switch (reply.kind) {
    case Reply::Kind::Ignore:
      return;
    case Reply::Kind::Message:
      log(reply.message);
      return;
    case Reply::Kind::Done: {
      // Closed before deliver(), because the continuing command may store its next request there,
      // and closing afterwards would throw that one away.
      auto closed = std::move(pending_);
      notify();
      reply.deliver();  // the command continues from here
      return;
    }
  }
}

// Handles events when no request is open, which includes a command that is busy. Text then goes
// through run(), which queues the new command and cancels the busy one.
void CommandEngine::idleInput(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::Text:
      if (!engine_detail::isBlank(event.text)) {
        run(std::string_view(event.text));
        return;
      }
      [[fallthrough]];
    case InputEvent::Kind::Enter:
      if (lastCommand_) {
        // Looked up again by name, so a command unregistered since its last run is not repeated.
        if (auto def = command(*lastCommand_)) run(def);
      }
      return;
    case InputEvent::Kind::Cancel:
      // Each Cancel undoes one layer: the running command, then sub-objects, then the selection.
      // With both kinds selected, clearing everything takes two.
      if (run_) {
        cancel();
      } else if (!subobjects_.empty()) {
        subobjects_.clear();
        notify();
      } else if (!selection_.empty()) {
        selection_.clear();
        notify();
      }
      return;
    case InputEvent::Kind::Select: {
      // Only what a command may change joins the pre-selection (the pointer's windows also
      // bring visible entities of locked layers).
      auto handles = picked(event.handles);
      // Removal skips the editable test, so an entity that became locked after it was selected can
      // still be taken out.
      if (event.remove) {
        engine_detail::removeAll(selection_, handles);
      } else {
        std::erase_if(handles, [&](const Handle& h) {
          auto e = doc_.entity(h);
          return !e || !doc_.isEditable(*e);
        });
        engine_detail::appendNew(selection_, handles);
      }
      notify();
      return;
    }
    default:
      return;
  }
}

// --- Selection -------------------------------------------------------------------------

void CommandEngine::setSelection(std::vector<Handle> handles) {
  selection_.clear();
  engine_detail::appendNew(selection_, handles);
  notify();
}

void CommandEngine::setGroupSelect(bool on) {
  groupSelect_ = on;
  notify();
}

// Widens picked handles to their groups, each handle once and in order of first appearance. Only
// groups of the picked handles count, not those of the members added: with groups {A,B} and {B,C},
// picking A gives A and B.
std::vector<Handle> CommandEngine::picked(const std::vector<Handle>& handles) const {
  std::vector<Handle> out;
  std::unordered_set<Handle> seen;
  auto add = [&](const Handle& h) {
    if (seen.insert(h).second) out.push_back(h);
  };
  const auto& groups = doc_.header().groups;
  if (!groupSelect_ || !groups || !groups->is_array() || groups->empty()) {
    for (const auto& h : handles) add(h);
    return out;
  }
  // The selectable groups each handle belongs to.
  std::unordered_map<std::string, std::vector<const nlohmann::json*>> groupsOf;
  for (const auto& g : *groups) {
    // Malformed groups are skipped, and a group without a boolean "selectable" counts as
    // selectable.
    if (!g.is_object() || !g.contains("handles") || !g["handles"].is_array()) continue;
    if (g.contains("selectable") && g["selectable"].is_boolean() && !g["selectable"].get<bool>())
      continue;
    for (const auto& m : g["handles"])
      if (m.is_string()) groupsOf[m.get<std::string>()].push_back(&g["handles"]);
  }
  for (const auto& h : handles) {
    add(h);
    auto it = groupsOf.find(h.str());
    if (it == groupsOf.end()) continue;
    for (const nlohmann::json* members : it->second)
      for (const auto& m : *members) {
        if (!m.is_string()) continue;
        Handle other(m.get<std::string>());
        // A group may still list entities the document no longer has; those are left out.
        if (doc_.entity(other)) add(other);
      }
  }
  return out;
}

bool CommandEngine::canPick(const Handle& handle) const {
  auto e = doc_.entity(handle);
  if (!e || !doc_.isEditable(*e)) return false;
  // Commands bound to the XY plane accept only entities lying flat in the current coordinate
  // system.
  if (run_ && run_->def->planeXY && !engine_detail::liesFlatIn(*e, ucs())) return false;
  return true;
}

void CommandEngine::setSubobjects(std::vector<Subobject> list) {
  subobjects_ = std::move(list);
  notify();
}

// --- Points and coordinate systems -----------------------------------------------------

void CommandEngine::setLastPoint(Point3 world) {
  lastPoint_ = world;
}

// No value means the world system. The system being left goes into a bounded history that drops
// its oldest entry first.
void CommandEngine::setUcs(std::optional<Ucs> u) {
  dynamicUcs_.reset();
  ucsHistory_.push_back(ucs_);
  while (ucsHistory_.size() > kUcsHistoryLimit) ucsHistory_.pop_front();
  ucs_ = u.value_or(worldUcs());
  notify();
}

bool CommandEngine::previousUcs() {
  if (ucsHistory_.empty()) return false;
  dynamicUcs_.reset();
  // The system being left is not stored, so repeated calls go further back: after setting A and
  // then B, the first call returns to A and the second to what preceded A.
  ucs_ = ucsHistory_.back();
  ucsHistory_.pop_back();
  notify();
  return true;
}

// A temporary system that leaves ucs_ and its history alone; finish() drops it at the end of the
// command.
void CommandEngine::setDynamicUcs(std::optional<Ucs> u) {
  dynamicUcs_ = std::move(u);
  notify();
}

void CommandEngine::leaveDynamicUcs() {
  if (!dynamicUcs_) return;
  dynamicUcs_.reset();
  notify();
}

}  // namespace tessaro
