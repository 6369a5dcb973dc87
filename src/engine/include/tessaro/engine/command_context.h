// What a running command sees: the drawing (in UCS coordinates), the engine, and the input
// requests it awaits.
//
//   Task<void> drawLine(CommandContext& ctx) {
//     auto a = co_await ctx.getPoint("Precise primer punto");
//     if (!a.hasValue()) co_return;
//     ...
//   }
//
// Every request resumes with the answer, or throws CancelError at the co_await when the user
// cancels. Points and distances are in the coordinates of the current UCS.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tessaro/base/errors.h"
#include "tessaro/base/i18n.h"
#include "tessaro/base/task.h"
#include "tessaro/core/types.h"
#include "tessaro/engine/input.h"
#include "tessaro/engine/ucs_drawing.h"

namespace tessaro {

class CommandEngine;
struct CommandDef;

// The answer to a point, distance, angle, entity or ray request: a value, the name of a
// chosen keyword, or nothing (Enter).
template <class V>
class Answer {
 public:
  Answer() = default;
  static Answer of(V v) {
    return Answer(
        std::variant<std::monostate, V, std::string>(std::in_place_index<1>, std::move(v)));
  }
  static Answer keyword(std::string name) {
    return Answer(
        std::variant<std::monostate, V, std::string>(std::in_place_index<2>, std::move(name)));
  }

  bool isNone() const { return a_.index() == 0; }
  bool hasValue() const { return a_.index() == 1; }
  bool isKeyword() const { return a_.index() == 2; }
  // True when the keyword `name` was chosen.
  bool is(std::string_view name) const { return isKeyword() && std::get<2>(a_) == name; }
  const V& value() const { return std::get<1>(a_); }
  const std::string& keyword() const { return std::get<2>(a_); }

 private:
  explicit Answer(std::variant<std::monostate, V, std::string> a) : a_(std::move(a)) {}
  std::variant<std::monostate, V, std::string> a_;
};

// Options of the point, distance, angle, entity and ray requests. Each has `keywords`,
// `enterLabel` (the default shown in angle brackets; Enter then gives none) and `preview`
// (a function of the cursor; in UCS coordinates, like everything the command sees). They are
// plain aggregates, so that calls read ctx.getPoint("...", {.base = p, .enterLabel = "Salir"}).
struct RequestOptions {
  std::vector<Keyword> keywords;
  std::optional<std::string> enterLabel;
  PreviewFn preview;
};

struct PointOptions {
  std::vector<Keyword> keywords;
  std::optional<std::string> enterLabel;
  PreviewFn preview;
  std::optional<Point3> base;
  std::vector<EntityPtr> snapGeometry;
  std::optional<Gizmo> gizmo;
};

struct DistanceOptions {
  std::vector<Keyword> keywords;
  std::optional<std::string> enterLabel;
  PreviewFn preview;
  std::optional<Point3> base;
  std::optional<Axis> axis;
  std::optional<double> defaultValue;  // returned on Enter (radians for angles)
  double angleBase = 0;                // radians subtracted from picked angles
};
using AngleOptions = DistanceOptions;

struct EntityOptions {
  std::vector<Keyword> keywords;
  std::optional<std::string> enterLabel;
  PreviewFn preview;
  // A refusal message for an entity the command cannot use, or nothing.
  std::function<std::optional<std::string>(const Handle&)> accept;
  bool allowLocked = false;
};

struct TextOptions {
  std::function<void(const std::string& draft)> preview;  // live preview of each draft
  bool prefill = false;
};

struct EntityPick {
  Handle handle;
  Point3 p;                // UCS coordinates
  std::optional<Ray> ray;  // UCS coordinates
};

class CommandContext {
 public:
  CommandContext(CommandEngine& engine, std::shared_ptr<const CommandDef> def);
  CommandContext(const CommandContext&) = delete;
  CommandContext& operator=(const CommandContext&) = delete;

  // The drawing as the command sees it: in UCS coordinates when the UCS is not the world.
  UcsDrawing& doc() { return doc_; }
  CommandEngine& engine() { return engine_; }
  const CommandDef& def() const { return *def_; }
  const Ucs& ucs() const;

  Task<Answer<Point2>> getPoint(std::string prompt, PointOptions opts = {});
  Task<Answer<Point3>> getPoint3(std::string prompt, PointOptions opts = {});
  Task<Answer<double>> getDistance(std::string prompt, DistanceOptions opts = {});
  Task<Answer<double>> getAngle(std::string prompt, AngleOptions opts = {});
  // A keyword name; `defaultKey` is the key of the option Enter chooses.
  Task<std::optional<std::string>> getKeyword(std::string prompt, std::vector<Keyword> keywords,
                                              std::optional<std::string> defaultKey = {});
  Task<std::optional<std::string>> getText(std::string prompt,
                                           std::optional<std::string> defaultText = {},
                                           TextOptions opts = {});
  Task<std::optional<std::string>> getMultilineText(std::string prompt,
                                                    std::optional<std::string> defaultText = {});
  Task<DialogValue> getDialog(std::string id, std::string prompt, DialogValue value,
                              std::function<void(const DialogValue&)> preview = {});
  Task<std::vector<Handle>> getSelection(std::string prompt = "Designe objetos");
  Task<Answer<EntityPick>> getEntity(std::string prompt, EntityOptions opts = {});
  Task<Answer<Ray>> getRay(std::string prompt, RequestOptions opts = {});

  // Waits `ms` milliseconds on the engine's scheduler. Cancelling the command while it waits
  // throws CancelError here.
  Task<void> sleep(double ms);
  // Waits for background work; cancelling the command interrupts the work (onInterrupt) and
  // throws CancelError here.
  template <class T>
  Task<T> wait(Completion<T> work);

  // Sets the work height from an entity (commands that work in the XY plane).
  void heightFrom(const Handle& handle);
  void log(std::string_view text);

 private:
  // Keeps a wait interruptible by cancel() while it lasts.
  class InterruptScope {
   public:
    InterruptScope(CommandEngine& engine, std::function<void()> interrupt);
    InterruptScope(const InterruptScope&) = delete;
    ~InterruptScope();

   private:
    CommandEngine& engine_;
    std::size_t id_;
  };
  Task<Answer<Point3>> pointRequest(std::string prompt, PointOptions opts);
  Task<Answer<double>> measureRequest(RequestKind kind, std::string prompt, DistanceOptions opts);
  bool qualifies(const Entity& e) const;

  CommandEngine& engine_;
  std::shared_ptr<const CommandDef> def_;
  UcsDrawing doc_;
};

template <class T>
Task<T> CommandContext::wait(Completion<T> work) {
  InterruptScope scope(engine_,
                       [work]() mutable { work.reject(std::make_exception_ptr(CancelError())); });
  co_return co_await work;
}

}  // namespace tessaro
