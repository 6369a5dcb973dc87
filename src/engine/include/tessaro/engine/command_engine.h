// The command engine: the registry of commands, the one-at-a-time command runner and the
// single channel through which a running command asks the user for input.
//
// A command is a coroutine (CommandDef::run). It awaits its requests on the CommandContext;
// each request becomes the engine's pending InputRequest, which the command line, the
// pointer and dialogs show and answer through input(). Everything happens on the interface
// thread: input() resumes the command at once, and returns when it waits again or ends.
//
// The engine also keeps the command history, the pre-selection, the last point and the
// current UCS, and tells its listeners of every change of that state.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/base/task.h"
#include "tessaro/core/handle.h"
#include "tessaro/core/types.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/command_registry.h"
#include "tessaro/engine/input.h"
#include "tessaro/engine/picker.h"

namespace tessaro {

class Drawing;
class Scheduler;

// Sub-object picks of the 3D workspace (a face or an edge of an entity).
struct Subobject {
  Handle handle;
  std::string kind;  // "face", "edge"
  int index = 0;
  bool operator==(const Subobject&) const = default;
};

class CommandEngine : public CommandRegistry {
 public:
  static constexpr std::size_t kHistoryLimit = 500;
  static constexpr std::size_t kUcsHistoryLimit = 10;

  using Listener = std::function<void()>;
  using Unsubscribe = std::function<void()>;

  CommandEngine(Drawing& doc, Scheduler& scheduler);
  CommandEngine(const CommandEngine&) = delete;
  CommandEngine& operator=(const CommandEngine&) = delete;
  ~CommandEngine();

  Drawing& drawing() const { return doc_; }
  Scheduler& scheduler() const { return scheduler_; }

  // --- Running --------------------------------------------------------------------------
  // Starts a command by name (resolved as typed) or by definition. A running command is
  // cancelled first; the new one starts once it has finished.
  void run(std::string_view command);
  void run(CommandDefPtr def);
  // Delivers one answer: to the pending request, or, with none, as typed commands, repetition
  // of the last command, cancel and pre-selection edits.
  void input(const InputEvent& event);
  // Rejects the pending request with CancelError, or interrupts background work.
  void cancel();
  // Settles when no command runs (at once when idle).
  Completion<void> idle();

  struct State {
    std::optional<std::string> command;     // name of the running command
    const InputRequest* request = nullptr;  // the pending request; valid until the next change
    std::vector<Handle> pendingSelection;
  };
  State state() const;
  bool busy() const { return bool(run_); }
  // Whether the last point event came with Ctrl held.
  bool lastCtrl() const { return lastCtrl_; }
  const InputRequest* pendingRequest() const;
  CommandDefPtr currentDef() const;
  const std::optional<std::string>& lastCommand() const { return lastCommand_; }
  // Escape presses (cancel events and cancel()) seen so far.
  std::size_t cancelCount() const { return cancelCount_; }

  // Called on every state change: request opened or answered, history line, selection, UCS.
  // A listener that throws is reported through onInternalError; the others still run.
  Unsubscribe subscribe(Listener listener);
  // Every input event, with the request it answers (or null).
  Unsubscribe onInput(std::function<void(const InputEvent&, const InputRequest*)> listener);
  // Every command started (not silent ones).
  Unsubscribe onCommand(std::function<void(const CommandDef&)> listener);
  // Every history line, as logged (translated).
  Unsubscribe onLog(std::function<void(const std::string&)> listener);

  // --- History --------------------------------------------------------------------------
  // Translates the text for display and appends it (the oldest lines beyond 500 are dropped).
  void log(std::string_view text);
  const std::deque<std::string>& history() const { return history_; }

  // --- Selection ------------------------------------------------------------------------
  const std::vector<Handle>& selection() const { return selection_; }
  void setSelection(std::vector<Handle> handles);
  const std::vector<Handle>& previousSelection() const { return previousSelection_; }
  // The handles with the other members of their groups when group selection is on.
  std::vector<Handle> picked(const std::vector<Handle>& handles) const;
  bool groupSelect() const { return groupSelect_; }
  void setGroupSelect(bool on);
  // The entity exists and may be picked by the running command.
  bool canPick(const Handle& handle) const;
  const std::vector<Subobject>& subobjects() const { return subobjects_; }
  void setSubobjects(std::vector<Subobject> list);

  // --- Points and coordinate systems ---------------------------------------------------
  // The last point given, in world coordinates (with its height).
  const std::optional<Point3>& lastPoint3() const { return lastPoint_; }
  void setLastPoint(Point3 world);
  bool relativeByDefault() const { return relativeByDefault_; }
  void setRelativeByDefault(bool on) { relativeByDefault_ = on; }

  // The UCS commands work in (the dynamic one while it is active).
  const Ucs& ucs() const { return dynamicUcs_ ? *dynamicUcs_ : ucs_; }
  const Ucs& ownUcs() const { return ucs_; }
  static const Ucs& worldUcs();
  const std::optional<Ucs>& dynamicUcs() const { return dynamicUcs_; }
  const std::deque<Ucs>& ucsHistory() const { return ucsHistory_; }
  // Leaves any dynamic UCS, remembers the current one (at most 10) and sets `u` (none = world).
  void setUcs(std::optional<Ucs> u);
  // Returns to the previous UCS; false when there is none.
  bool previousUcs();
  // Switches to a temporary UCS, or back to the one it replaced (none).
  void setDynamicUcs(std::optional<Ucs> u);
  const std::optional<double>& workHeight() const { return workHeight_; }
  void setWorkHeight(std::optional<double> h) { workHeight_ = h; }

  // --- Hooks and services --------------------------------------------------------------
  // Typed text offered to the script interpreter first; true = it took the text.
  std::function<bool(const std::string& text)> lispHook;
  // Every input, copied to the macro recorder.
  std::function<void(const InputEvent&, const InputRequest*)> inputTap;
  // An unexpected error of a command: its message and the command's label.
  std::function<void(const std::string& message, const std::string& label)> onInternalError;
  // Interrupts long background work of the running command.
  std::function<void()> onInterrupt;
  // Zooms the view to the given entities; the visible area of the view (world).
  std::function<void(const std::vector<Handle>&)> zoomToObjects;
  std::function<std::optional<Bounds>()> visibleArea;
  // A picture a command brought into the drawing (a map background): kept with the drawing
  // under `name` (the path its IMAGE names) and written beside the drawing when it is saved.
  std::function<void(const std::string& name, const std::string& bytes)> attachImage;

  // Picking by geometry (window, nearest entity, pick points along a view ray); a
  // GeometryPicker unless the selection layer supplies another. Null = picks use the click
  // point and typed windows cannot be resolved.
  void setPicker(std::shared_ptr<const Picker> picker) { picker_ = std::move(picker); }
  const Picker* picker() const { return picker_.get(); }

  // --- For the request routines of CommandContext -------------------------------------
  // How a request handler takes an input event.
  struct Reply {
    enum class Kind { Ignore, Message, Done };
    Kind kind = Kind::Ignore;
    std::string message;            // Message: logged; the request stays open
    std::function<void()> deliver;  // Done: resumes the command with the answer
    static Reply ignore() { return {}; }
    static Reply say(std::string text) { return {Kind::Message, std::move(text), {}}; }
    static Reply done(std::function<void()> deliver) {
      return {Kind::Done, {}, std::move(deliver)};
    }
  };
  using Handler = std::function<Reply(const InputEvent&)>;
  // Opens `request` (prompt, keywords and `defaultValue` untranslated) as the pending
  // request. `onCancel` receives the CancelError.
  void ask(InputRequest request, Handler handler, std::function<void(std::exception_ptr)> onCancel);
  // Registers work that cancel() interrupts while no request is pending; returns its id.
  std::size_t addInterruptible(std::function<void()> interrupt);
  void removeInterruptible(std::size_t id);
  void notify();
  // The handles the running selection request has gathered so far.
  std::vector<Handle>& pendingSelection() { return pendingSel_; }

 private:
  struct Pending;
  struct Running;
  void start(CommandDefPtr def);
  void finish();
  void idleInput(const InputEvent& event);
  void leaveDynamicUcs();
  void installHeightHook(const CommandDef& def);
  template <class F>
  Unsubscribe addListener(std::vector<std::pair<std::size_t, F>>& list, F f);
  template <class F, class... Args>
  void callAll(const std::vector<std::pair<std::size_t, F>>& list, Args&&... args);
  void reportListenerError(const std::string& message);

  Drawing& doc_;
  Scheduler& scheduler_;
  std::unique_ptr<Pending> pending_;
  std::unique_ptr<Running> run_;
  CommandDefPtr queued_;
  std::optional<std::string> lastCommand_;
  std::vector<Handle> selection_;
  std::vector<Handle> previousSelection_;
  std::vector<Handle> pendingSel_;
  std::vector<Subobject> subobjects_;
  bool groupSelect_ = true;
  std::optional<Point3> lastPoint_;
  bool relativeByDefault_ = true;
  std::deque<std::string> history_;
  Ucs ucs_;
  std::optional<Ucs> dynamicUcs_;
  std::deque<Ucs> ucsHistory_;
  std::optional<double> workHeight_;
  std::size_t cancelCount_ = 0;
  bool lastCtrl_ = false;
  std::shared_ptr<const Picker> picker_;
  std::vector<Completion<void>> idleWaiters_;
  std::size_t nextId_ = 1;
  std::uint64_t nextRequestId_ = 1;
  std::vector<std::pair<std::size_t, std::function<void()>>> interruptibles_;
  std::vector<std::pair<std::size_t, Listener>> listeners_;
  std::vector<std::pair<std::size_t, std::function<void(const InputEvent&, const InputRequest*)>>>
      inputListeners_;
  std::vector<std::pair<std::size_t, std::function<void(const CommandDef&)>>> commandListeners_;
  std::vector<std::pair<std::size_t, std::function<void(const std::string&)>>> logListeners_;
  std::function<void()> unsubscribeDoc_;

  friend class CommandContext;
};

}  // namespace tessaro
