// What a running command sees: the drawing (in UCS coordinates), the engine, and the input
// requests it awaits.
//
//   enum class LineOption { Close, Undo };
//   TESSARO_KEYWORDS(LineOption, {
//       {LineOption::Close, {"Cerrar", "C"}, {"Close", "C"}},
//       {LineOption::Undo, {"desHacer", "H"}, {"Undo", "U"}},
//   });
//
//   Task<void> drawLine(CommandContext& ctx) {
//     auto a = co_await ctx.getPoint("Precise primer punto");
//     if (!a.hasValue()) co_return;
//     PointOptions<LineOption> opts{.keywords = {LineOption::Close, LineOption::Undo}};
//     auto b = co_await ctx.getPoint("Precise punto siguiente o", opts);
//     if (b.is(LineOption::Undo)) ...
//   }
//
// Every request resumes with the answer, or throws CancelError at the co_await when the user
// cancels. Points and distances are in the coordinates of the current UCS. Keyword options
// are declared and compared by id (tessaro/engine/keywords.h).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "tessaro/base/errors.h"
#include "tessaro/base/i18n.h"
#include "tessaro/base/task.h"
#include "tessaro/core/types.h"
#include "tessaro/engine/input.h"
#include "tessaro/engine/keywords.h"
#include "tessaro/engine/ucs_drawing.h"

namespace tessaro {

class CommandEngine;
struct CommandDef;

// The answer to a point, distance, angle, entity, ray or text request: a value, the id of a
// chosen keyword option, or nothing (Enter). `E` is the enum of the request's options.
template <class V, class E = NoKeyword>
class Answer {
  static_assert(std::is_enum_v<E>, "keyword ids are enum values");

 public:
  Answer() = default;
  static Answer of(V v) {
    return Answer(std::variant<std::monostate, V, E>(std::in_place_index<1>, std::move(v)));
  }
  static Answer keyword(E id) {
    return Answer(std::variant<std::monostate, V, E>(std::in_place_index<2>, id));
  }

  bool isNone() const { return a_.index() == 0; }
  bool hasValue() const { return a_.index() == 1; }
  bool isKeyword() const { return a_.index() == 2; }
  // True when the option `id` was chosen.
  bool is(E id) const { return isKeyword() && std::get<2>(a_) == id; }
  const V& value() const { return std::get<1>(a_); }
  E keyword() const { return std::get<2>(a_); }

 private:
  explicit Answer(std::variant<std::monostate, V, E> a) : a_(std::move(a)) {}
  std::variant<std::monostate, V, E> a_;
};

// Options of the point, distance, angle, entity, ray and text requests. Each has `keywords`
// (the ids of the options offered, in the order shown), `enterLabel` (the default shown in
// angle brackets; Enter then gives none) and `preview` (a function of the cursor; in UCS
// coordinates, like everything the command sees). They are plain aggregates, so that calls
// read ctx.getPoint("...", {.base = p, .enterLabel = "Salir"}); with options, name the
// enum: PointOptions<LineOption> opts{.keywords = {LineOption::Close}}. (A new field also
// goes into engine_detail::withoutKeywords below.)
template <class E = NoKeyword>
struct RequestOptions {
  std::vector<E> keywords;
  std::optional<std::string> enterLabel;
  PreviewFn preview;
};

template <class E = NoKeyword>
struct PointOptions {
  std::vector<E> keywords;
  std::optional<std::string> enterLabel;
  PreviewFn preview;
  std::optional<Point3> base;
  std::vector<EntityPtr> snapGeometry;
  std::optional<Gizmo> gizmo;
};

template <class E = NoKeyword>
struct DistanceOptions {
  std::vector<E> keywords;
  std::optional<std::string> enterLabel;
  PreviewFn preview;
  std::optional<Point3> base;
  std::optional<Axis> axis;
  std::optional<double> defaultValue;  // returned on Enter (radians for angles)
  double angleBase = 0;                // radians subtracted from picked angles
};
template <class E = NoKeyword>
using AngleOptions = DistanceOptions<E>;

template <class E = NoKeyword>
struct EntityOptions {
  std::vector<E> keywords;
  std::optional<std::string> enterLabel;
  PreviewFn preview;
  // A refusal message for an entity the command cannot use, or nothing.
  std::function<std::optional<std::string>(const Handle&)> accept;
  bool allowLocked = false;
};

template <class E = NoKeyword>
struct TextOptions {
  std::vector<E> keywords;  // a typed text that chooses one of them answers with its id
  std::function<void(const std::string& draft)> preview;  // live preview of each draft
  bool prefill = false;
  // What the view draws while the request is open (a function of the cursor, like the
  // preview of a point request): the result the answer would give.
  PreviewFn shown;
};

struct EntityPick {
  Handle handle;
  Point3 p;                // UCS coordinates
  std::optional<Ray> ray;  // UCS coordinates
};

namespace engine_detail {

// A chosen option as the request routines give it: its index in the request's list.
enum class OptionIndex : std::size_t {};

// The answer of `request` with the option's index replaced by its id and the value mapped
// by `f`.
template <class E, class V, class F = std::identity,
          class W = std::decay_t<std::invoke_result_t<F, const V&>>>
Task<Answer<W, E>> withIds(Task<Answer<V, OptionIndex>> request, std::vector<E> ids, F f = {}) {
  const Answer<V, OptionIndex> a = co_await std::move(request);
  if (a.hasValue()) co_return Answer<W, E>::of(f(a.value()));
  if (a.isKeyword()) co_return Answer<W, E>::keyword(ids.at(std::size_t(a.keyword())));
  co_return Answer<W, E>();
}

// The same options without the keywords (every other field moved over).
template <class E>
RequestOptions<> withoutKeywords(RequestOptions<E>&& o) {
  return {{}, std::move(o.enterLabel), std::move(o.preview)};
}
template <class E>
PointOptions<> withoutKeywords(PointOptions<E>&& o) {
  return {{},     std::move(o.enterLabel),   std::move(o.preview),
          o.base, std::move(o.snapGeometry), o.gizmo};
}
template <class E>
DistanceOptions<> withoutKeywords(DistanceOptions<E>&& o) {
  return {{},     std::move(o.enterLabel), std::move(o.preview), o.base,
          o.axis, o.defaultValue,          o.angleBase};
}
template <class E>
EntityOptions<> withoutKeywords(EntityOptions<E>&& o) {
  return {{}, std::move(o.enterLabel), std::move(o.preview), std::move(o.accept), o.allowLocked};
}
template <class E>
TextOptions<> withoutKeywords(TextOptions<E>&& o) {
  return {{}, std::move(o.preview), o.prefill, std::move(o.shown)};
}

}  // namespace engine_detail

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

  template <KeywordId E = NoKeyword>
  Task<Answer<Point2, E>> getPoint(std::string prompt, PointOptions<E> opts = {});
  template <KeywordId E = NoKeyword>
  Task<Answer<Point3, E>> getPoint3(std::string prompt, PointOptions<E> opts = {});
  template <KeywordId E = NoKeyword>
  Task<Answer<double, E>> getDistance(std::string prompt, DistanceOptions<E> opts = {});
  template <KeywordId E = NoKeyword>
  Task<Answer<double, E>> getAngle(std::string prompt, AngleOptions<E> opts = {});
  // One of `options`; Enter chooses `defaultOption` (none without it). Name the list first:
  //   const std::vector<YesNo> yesNo{YesNo::Yes, YesNo::No};
  //   auto erase = co_await ctx.getKeyword("¿Borrar la polilínea?", yesNo, YesNo::No);
  template <KeywordId E>
  Task<std::optional<E>> getKeyword(std::string prompt, std::vector<E> options,
                                    std::optional<std::type_identity_t<E>> defaultOption = {});
  // The trimmed text; Enter gives the default (none without it).
  Task<std::optional<std::string>> getText(std::string prompt,
                                           std::optional<std::string> defaultText = {},
                                           TextOptions<> opts = {});
  // A text, or one of the options of `opts` when the text chooses one (as at any other
  // request); Enter gives the default text (none without it).
  template <KeywordId E>
  Task<Answer<std::string, E>> getText(std::string prompt, std::optional<std::string> defaultText,
                                       TextOptions<E> opts);
  Task<std::optional<std::string>> getMultilineText(std::string prompt,
                                                    std::optional<std::string> defaultText = {});
  // A dialog's value; `preview` gets each value the dialog sends, `shown` is what the view
  // draws meanwhile (a function of the cursor).
  Task<DialogValue> getDialog(std::string id, std::string prompt, DialogValue value,
                              std::function<void(const DialogValue&)> preview = {},
                              PreviewFn shown = {});
  // A file name: the window shows a file dialog (open or save, with the request's filter);
  // typed, it is a path (surrounding quotes removed). Enter gives `defaultName`, or none.
  //   const FileRequest request{.filter = {"Puntos (CSV, TXT, XYZ)", {"csv", "txt"}}};
  //   std::optional<std::string> path = co_await ctx.getFile("Archivo de puntos", request);
  // The command reads or writes the file itself, and says so when it cannot.
  Task<std::optional<std::string>> getFile(std::string prompt, FileRequest request);
  // Several files (mode OpenMany): typed, the paths are separated by ";". Empty on Enter
  // without a default.
  Task<std::vector<std::string>> getFiles(std::string prompt, FileRequest request);
  Task<std::vector<Handle>> getSelection(std::string prompt = "Designe objetos");
  template <KeywordId E = NoKeyword>
  Task<Answer<EntityPick, E>> getEntity(std::string prompt, EntityOptions<E> opts = {});
  template <KeywordId E = NoKeyword>
  Task<Answer<Ray, E>> getRay(std::string prompt, RequestOptions<E> opts = {});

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
  // The requests themselves, with the options' Spanish texts; a chosen option is answered
  // by its index.
  using Index = engine_detail::OptionIndex;
  Task<Answer<Point3, Index>> pointRequest(std::string prompt, std::vector<Keyword> keywords,
                                           PointOptions<> opts);
  Task<Answer<double, Index>> measureRequest(RequestKind kind, std::string prompt,
                                             std::vector<Keyword> keywords, DistanceOptions<> opts);
  Task<std::optional<Index>> keywordRequest(std::string prompt, std::vector<Keyword> keywords,
                                            std::optional<std::size_t> defaultIndex);
  Task<Answer<std::string, Index>> textRequest(std::string prompt,
                                               std::optional<std::string> defaultText,
                                               std::vector<Keyword> keywords, TextOptions<> opts);
  Task<Answer<EntityPick, Index>> entityRequest(std::string prompt, std::vector<Keyword> keywords,
                                                EntityOptions<> opts);
  Task<Answer<Ray, Index>> rayRequest(std::string prompt, std::vector<Keyword> keywords,
                                      RequestOptions<> opts);
  Task<std::vector<std::string>> fileRequest(std::string prompt, FileRequest request);
  bool qualifies(const Entity& e) const;

  CommandEngine& engine_;
  std::shared_ptr<const CommandDef> def_;
  UcsDrawing doc_;
};

// The typed requests: the ids become the options' texts, the chosen index becomes its id.

template <KeywordId E>
Task<Answer<Point3, E>> CommandContext::getPoint3(std::string prompt, PointOptions<E> opts) {
  std::vector<E> ids = std::move(opts.keywords);
  std::vector<Keyword> texts = keywordTexts(ids);
  return engine_detail::withIds(pointRequest(std::move(prompt), std::move(texts),
                                             engine_detail::withoutKeywords(std::move(opts))),
                                std::move(ids));
}

template <KeywordId E>
Task<Answer<Point2, E>> CommandContext::getPoint(std::string prompt, PointOptions<E> opts) {
  std::vector<E> ids = std::move(opts.keywords);
  std::vector<Keyword> texts = keywordTexts(ids);
  return engine_detail::withIds(pointRequest(std::move(prompt), std::move(texts),
                                             engine_detail::withoutKeywords(std::move(opts))),
                                std::move(ids), [](const Point3& p) {
                                  return Point2{p.x, p.y};
                                });
}

template <KeywordId E>
Task<Answer<double, E>> CommandContext::getDistance(std::string prompt, DistanceOptions<E> opts) {
  std::vector<E> ids = std::move(opts.keywords);
  std::vector<Keyword> texts = keywordTexts(ids);
  return engine_detail::withIds(
      measureRequest(RequestKind::Distance, std::move(prompt), std::move(texts),
                     engine_detail::withoutKeywords(std::move(opts))),
      std::move(ids));
}

template <KeywordId E>
Task<Answer<double, E>> CommandContext::getAngle(std::string prompt, AngleOptions<E> opts) {
  std::vector<E> ids = std::move(opts.keywords);
  std::vector<Keyword> texts = keywordTexts(ids);
  return engine_detail::withIds(
      measureRequest(RequestKind::Angle, std::move(prompt), std::move(texts),
                     engine_detail::withoutKeywords(std::move(opts))),
      std::move(ids));
}

template <KeywordId E>
Task<std::optional<E>> CommandContext::getKeyword(
    std::string prompt, std::vector<E> options,
    std::optional<std::type_identity_t<E>> defaultOption) {
  std::optional<std::size_t> defaultIndex;
  for (std::size_t i = 0; i < options.size(); ++i)
    if (defaultOption == options[i]) defaultIndex = i;
  auto request = keywordRequest(std::move(prompt), keywordTexts(options), defaultIndex);
  const std::optional<Index> chosen = co_await std::move(request);
  if (!chosen) co_return std::nullopt;
  co_return options.at(std::size_t(*chosen));
}

template <KeywordId E>
Task<Answer<std::string, E>> CommandContext::getText(std::string prompt,
                                                     std::optional<std::string> defaultText,
                                                     TextOptions<E> opts) {
  std::vector<E> ids = std::move(opts.keywords);
  std::vector<Keyword> texts = keywordTexts(ids);
  return engine_detail::withIds(
      textRequest(std::move(prompt), std::move(defaultText), std::move(texts),
                  engine_detail::withoutKeywords(std::move(opts))),
      std::move(ids));
}

template <KeywordId E>
Task<Answer<EntityPick, E>> CommandContext::getEntity(std::string prompt, EntityOptions<E> opts) {
  std::vector<E> ids = std::move(opts.keywords);
  std::vector<Keyword> texts = keywordTexts(ids);
  return engine_detail::withIds(entityRequest(std::move(prompt), std::move(texts),
                                              engine_detail::withoutKeywords(std::move(opts))),
                                std::move(ids));
}

template <KeywordId E>
Task<Answer<Ray, E>> CommandContext::getRay(std::string prompt, RequestOptions<E> opts) {
  std::vector<E> ids = std::move(opts.keywords);
  std::vector<Keyword> texts = keywordTexts(ids);
  return engine_detail::withIds(rayRequest(std::move(prompt), std::move(texts),
                                           engine_detail::withoutKeywords(std::move(opts))),
                                std::move(ids));
}

template <class T>
Task<T> CommandContext::wait(Completion<T> work) {
  InterruptScope scope(engine_,
                       [work]() mutable { work.reject(std::make_exception_ptr(CancelError())); });
  co_return co_await work;
}

}  // namespace tessaro
