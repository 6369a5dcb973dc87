/*
 * Gives a command, written as a coroutine, its ways of asking for points, rays, measures, options,
 * texts, files, dialogs and entities. A request method fills an InputRequest and hands it to
 * open() with a handler; the handler sees the input events one by one and either ignores them,
 * answers with a message while the request stays open, or gives the value the coroutine is waiting
 * for. Commands work in UCS coordinates and the engine in world coordinates, so bases, previews
 * and snap geometry are converted on the way out, and points and rays on the way in. The last
 * point, the selection lists and the work height live on the engine, so they outlast a single
 * request.
 */
#include "tessaro/engine/command_context.h"

#include <cmath>
#include <numbers>
#include <set>

#include "entity_planes.h"
#include "handle_lists.h"
#include "tessaro/base/counted.h"
#include "tessaro/base/errors.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/engine/coordinates.h"
#include "tessaro/engine/keywords.h"
#include "tessaro/engine/numbers.h"
#include "text.h"

namespace tessaro {

// The Spanish texts are the ones the code below passes to say, log, counted and t, so a change of
// wording has to be made in both places. Singular and plural are separate entries because
// counted() is given both forms.
TESSARO_TRANSLATIONS(
    commandRequests,
    {
        {"Designe objetos", "Select objects"},
        {"Se requiere un punto o una opción.", "A point or an option is required."},
        {"Se requiere una distancia o dos puntos.", "A distance or two points are required."},
        {"Se requiere un ángulo o dos puntos.", "An angle or two points are required."},
        {"Precise segundo punto:", "Specify second point:"},
        {"Opción no válida.", "Invalid option."},
        {"{n} objetos designados.", "{n} objects selected."},
        {"{n} objeto designado.", "{n} object selected."},
        {"{n} objetos están en una capa bloqueada y no se usan.",
         "{n} objects are on a locked layer and are not used."},
        {"{n} objeto está en una capa bloqueada y no se usa.",
         "{n} object is on a locked layer and is not used."},
        {"{n} objetos son de otro espacio (el modelo o una presentación) y no se usan.",
         "{n} objects belong to the other space (the model or a layout) and are not used."},
        {"{n} objeto es de otro espacio (el modelo o una presentación) y no se usa.",
         "{n} object belongs to the other space (the model or a layout) and is not used."},
        {"Se han encontrado {n}, total {total}", "{n} found, {total} total"},
        {"Se han eliminado {n}, total {total}", "{n} removed, {total} total"},
        {"Total {total}", "{total} total"},
        {"Opción no válida. Designa objetos o pulsa Intro para terminar.",
         "Invalid option. Select objects or press Enter to finish."},
        {"{n} objetos están en otro plano (de un dibujo 3D) y no se usan: este comando trabaja en "
         "el "
         "plano XY.",
         "{n} objects lie in another plane (of a 3D drawing) and are not used: this command works "
         "in "
         "the XY plane."},
        {"{n} objeto está en otro plano (de un dibujo 3D) y no se usa: este comando trabaja en el "
         "plano XY.",
         "{n} object lies in another plane (of a 3D drawing) and is not used: this command works "
         "in "
         "the XY plane."},
        {"Opción no válida. Designa un objeto.", "Invalid option. Select an object."},
        {"No se ha encontrado ningún objeto.", "No object found."},
        {"El objeto está en una capa bloqueada.", "The object is on a locked layer."},
        {"El objeto está en otro plano (de un dibujo 3D) y este comando trabaja en el plano XY.",
         "The object lies in another plane (of a 3D drawing) and this command works in the XY "
         "plane."},
    });

namespace {

// The options of a selection request.
enum class SelectOption { All, Previous, Last };
// Each option has a full word and a one-letter form, first in Spanish and then in English.
TESSARO_KEYWORDS(SelectOption, {
                                   {SelectOption::All, {"Todo", "T"}, {"All", "A"}},
                                   {SelectOption::Previous, {"Previo", "P"}, {"Previous", "P"}},
                                   {SelectOption::Last, {"Último", "U"}, {"Last", "L"}},
                               });

using Reply = CommandEngine::Reply;
using engine_detail::isBlank;
using engine_detail::trim;

// How a request routine takes one event: ignore it, say something and stay open, or answer.
template <class T>
struct Outcome {
  // Ignore is the default, which is why ignore() can return an empty Outcome.
  enum class Kind { Ignore, Say, Give } kind = Kind::Ignore;
  std::string message;
  // Set by give() alone; open() reads it only in the Give case, so an Outcome of kind Give must
  // carry a value.
  std::optional<T> value;
  static Outcome ignore() { return {}; }
  static Outcome say(std::string m) { return {Kind::Say, std::move(m), std::nullopt}; }
  static Outcome give(T v) { return {Kind::Give, {}, std::move(v)}; }
};

// Opens `request` on the engine; settles with the first value `handle` gives.
template <class T, class H>
Completion<T> open(CommandEngine& engine, InputRequest request, H handle) {
  // The callbacks hold copies of this completion and the caller gets another, all standing for the
  // same pending result: the first callback resolves it with a value, the second rejects it with
  // the exception the engine passes.
  Completion<T> result;
  engine.ask(
      std::move(request),
      [result, handle = std::move(handle)](const InputEvent& ev) mutable -> Reply {
        // The same handler object is called for event after event while the request is open, so
        // what it captured lasts from one event to the next.
        Outcome<T> o = handle(ev);
        switch (o.kind) {
          case Outcome<T>::Kind::Ignore:
            return Reply::ignore();
          case Outcome<T>::Kind::Say:
            return Reply::say(std::move(o.message));
          case Outcome<T>::Kind::Give:
            break;
        }
        // The value is not resolved here but in a callback given to the engine, which therefore
        // decides when the waiting command goes on.
        return Reply::done(
            [result, v = std::move(*o.value)]() mutable { result.resolve(std::move(v)); });
      },
      [result](std::exception_ptr e) mutable { result.reject(std::move(e)); });
  return result;
}

// Text made of blanks counts as Enter. Handlers that use this test it before matching options or
// parsing, so a blank line never reaches those steps.
bool isEnterLike(const InputEvent& ev) {
  return ev.kind == InputEvent::Kind::Enter ||
         (ev.kind == InputEvent::Kind::Text && isBlank(ev.text));
}

using engine_detail::OptionIndex;

// The option a text event chooses, by its index.
std::optional<OptionIndex> keywordOf(const InputEvent& ev, const std::vector<Keyword>& keywords) {
  // The result is a position in `keywords`, so the list the handler holds must have the same order
  // as the one the caller numbers its options by.
  if (ev.kind != InputEvent::Kind::Text) return std::nullopt;
  auto i = matchKeyword(ev.text, keywords);
  if (!i) return std::nullopt;
  return OptionIndex(*i);
}

double degrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}
double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

// Tells coordinates typed as plain numbers from those with a prefix: "10,5", "-3<45" and ".5,2"
// pass, while "@10,5" does not and so cannot get a second "@". The empty check comes first because
// front() needs at least one character.
bool startsNumeric(std::string_view s) {
  if (s.empty()) return false;
  const char c = s.front();
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

Point2 xy(Point3 p) {
  return {p.x, p.y};
}

// The 2D transform `m` given in UCS coordinates, as seen in world XY.
Matrix2D worldMatrix(const Ucs& u, const Matrix2D& m) {
  // world = U·local: x' = ux·x + vx·y + ox; y' = uy·x + vy·y + oy (the XY part of the UCS).
  const Matrix2D U{u.x.x, u.x.y, u.y.x, u.y.y, u.origin.x, u.origin.y};
  // The determinant is zero when the UCS plane is seen edge-on in world XY. With x = (1,0,0) and y
  // = (0,0,1), U has a = 1 and b = c = d = 0, so there is no inverse and `m` is returned as it
  // came.
  const double det = U.a * U.d - U.b * U.c;
  if (std::fabs(det) < 1e-12) return m;
  // Inverse of U: the 2x2 part is inverted, and the shift is the origin taken back through it. For
  // a UCS only moved to (10,5), det is 1 and the shift becomes (-10,-5).
  const Matrix2D inv{U.d / det,
                     -U.b / det,
                     -U.c / det,
                     U.a / det,
                     (U.c * U.f - U.d * U.e) / det,
                     (U.b * U.e - U.a * U.f) / det};
  auto mul = [](const Matrix2D& p, const Matrix2D& q) {  // p after q
    return Matrix2D{p.a * q.a + p.c * q.b,       p.b * q.a + p.d * q.b,
                    p.a * q.c + p.c * q.d,       p.b * q.c + p.d * q.d,
                    p.a * q.e + p.c * q.f + p.e, p.b * q.e + p.d * q.f + p.f};
  };
  // Read from right to left: world to UCS, then `m`, then back to world. With the UCS origin at
  // (10,0) and `m` doubling about that origin, world (12,0) becomes local (2,0), then (4,0), then
  // world (14,0).
  return mul(U, mul(m, inv));
}

// A preview given in UCS coordinates, offered to the view in world coordinates.
PreviewFn worldPreview(PreviewFn local, std::function<const Ucs&()> ucs) {
  // An empty preview stays empty, so the request carries none instead of a wrapper that would call
  // nothing.
  if (!local) return nullptr;
  return [local = std::move(local), ucs = std::move(ucs)](Point3 cursor) {
    // The UCS is fetched at each call and not stored, so the preview follows a change of UCS made
    // while the request is open.
    const Ucs& u = ucs();
    if (engine_detail::isWorld(u)) return local(cursor);
    Preview p = local(engine_detail::toUcsPoint(u, cursor));
    for (auto& g : p.geometry) g = engine_detail::toWorldRecord(g, u);
    // Guides and marks are 2D: they are lifted onto the UCS plane with z = 0, converted, and their
    // world z is dropped.
    auto toWorld2 = [&](Point2 q) { return xy(engine_detail::toWorldPoint(u, {q.x, q.y, 0})); };
    for (auto& [a, b] : p.guides) {
      a = toWorld2(a);
      b = toWorld2(b);
    }
    for (auto& mark : p.marks)
      for (auto& path : mark.paths)
        for (auto& q : path) q = toWorld2(q);
    // The transform is a matrix acting on UCS coordinates, so it cannot be converted point by
    // point like the rest; worldMatrix wraps it in the change of coordinates.
    if (p.transform) p.transform->m = worldMatrix(u, p.transform->m);
    return p;
  };
}

}  // namespace

// --- Context ---------------------------------------------------------------------------

CommandContext::CommandContext(CommandEngine& engine, std::shared_ptr<const CommandDef> def)
    : engine_(engine),
      def_(std::move(def)),
      doc_(engine.drawing(), [&engine]() -> const Ucs& { return engine.ucs(); }) {}

const Ucs& CommandContext::ucs() const {
  return engine_.ucs();
}

void CommandContext::log(std::string_view text) {
  engine_.log(text);
}

// Makes the height of this entity, measured in the current UCS, the engine's work height. If the
// handle no longer leads to an entity, the height stays as it was.
void CommandContext::heightFrom(const Handle& handle) {
  if (auto e = engine_.drawing().entity(handle)) {
    engine_.setWorkHeight(engine_detail::heightIn(*e, ucs()));
  }
}

// The test behind the "locked" count in getSelection: a visible entity of the right space that
// fails here is reported as being on a locked layer.
bool CommandContext::qualifies(const Entity& e) const {
  return engine_.drawing().isEditable(e);
}

// Keeps `interrupt` registered for exactly as long as the scope object lives. Removal in the
// destructor also covers leaving by an exception, so the engine does not keep a callback whose
// captured references have ended.
CommandContext::InterruptScope::InterruptScope(CommandEngine& engine,
                                               std::function<void()> interrupt)
    : engine_(engine), id_(engine.addInterruptible(std::move(interrupt))) {}

CommandContext::InterruptScope::~InterruptScope() {
  engine_.removeInterruptible(id_);
}

// Waits on a completion that has two ways to end: the timer resolves it, or an interrupt cancels
// the timer and rejects it with CancelError.
Task<void> CommandContext::sleep(double ms) {
  Completion<void> done;
  Scheduler& s = engine_.scheduler();
  const auto timer = s.after(ms, [done]() mutable { done.resolve(); });
  InterruptScope scope(engine_, [done, &s, timer]() mutable {
    s.cancel(timer);
    done.reject(std::make_exception_ptr(CancelError()));
  });
  // Cancels the timer however the coroutine is left, even if its frame is destroyed while
  // suspended. After a normal wake-up this passes the id of a timer that has already fired, and
  // after an interrupt one already cancelled, so Scheduler::cancel has to accept such ids.
  struct TimerGuard {
    Scheduler& s;
    Scheduler::TimerId id;
    ~TimerGuard() { s.cancel(id); }
  } guard{s, timer};
  co_await done;
}

// --- Points ----------------------------------------------------------------------------

Task<Answer<Point3, OptionIndex>> CommandContext::pointRequest(std::string prompt,
                                                               std::vector<Keyword> keywords,
                                                               PointOptions<> opts) {
  using A = Answer<Point3, OptionIndex>;
  const Ucs& u = ucs();
  InputRequest req;
  req.kind = RequestKind::Point;
  req.prompt = std::move(prompt);
  // Copied, not moved, because the handler below needs the same list to match typed text.
  req.keywords = keywords;
  req.defaultValue = opts.enterLabel;
  // The base comes from the command in UCS coordinates; opts keeps that form for parsing, while
  // the request gets the world point.
  if (opts.base) req.base = engine_detail::toWorldPoint(u, *opts.base);
  req.preview = worldPreview(opts.preview, [this]() -> const Ucs& { return ucs(); });
  for (const auto& g : opts.snapGeometry)
    req.snapGeometry.push_back(engine_detail::toWorldRecord(g, u));
  if (opts.gizmo) {
    // Works on a copy so that opts stays in UCS coordinates. The origin is converted as a point
    // and the axis as a vector, since a direction must not pick up the shift of the UCS origin.
    Gizmo g = *opts.gizmo;
    g.origin = engine_detail::toWorldPoint(u, g.origin);
    if (g.axis) g.axis = engine_detail::toWorldVector(u, *g.axis);
    req.gizmo = g;
  }
  const bool hasBase = opts.base.has_value();
  auto answer = open<A>(
      engine_, std::move(req),
      [this, keywords = std::move(keywords), opts = std::move(opts),
       hasBase](const InputEvent& ev) -> Outcome<A> {
        using O = Outcome<A>;
        // Read again for each event, as the UCS may have changed since the request was opened.
        const Ucs& u = ucs();
        if (ev.kind == InputEvent::Kind::Point) {
          // An event without its own z takes its height from the UCS plane at that place.
          const Point3 world{ev.p.x, ev.p.y, ev.z.value_or(engine_detail::planeHeightAt(u, ev.p))};
          // The last point is kept in world coordinates, so it still marks the same place after
          // the UCS changes; it is converted back whenever it is used.
          engine_.setLastPoint(world);
          return O::give(A::of(engine_detail::toUcsPoint(u, world)));
        }
        // Enter gives an empty answer. enterLabel is just the text shown for it, so the command
        // itself must decide what an empty answer means.
        if (isEnterLike(ev)) return O::give(A());
        if (ev.kind != InputEvent::Kind::Text) return O::ignore();
        // Options are tried before coordinates, so a text that could be both is taken as the
        // option.
        if (auto k = keywordOf(ev, keywords)) return O::give(A::keyword(*k));
        std::string text(trim(ev.text));
        // A leading "#" marks absolute coordinates: it is removed and the "@" step below is passed
        // over. With a base and relative input on, "5,3" becomes "@5,3" while "#5,3" becomes
        // "5,3". A lone number such as "5" has no comma or "<", so it goes to the parser
        // unchanged.
        if (text.starts_with('#')) {
          text.erase(0, 1);
        } else if (engine_.relativeByDefault() && hasBase && startsNumeric(text) &&
                   text.find_first_of(",<") != std::string::npos) {
          text.insert(0, "@");
        }
        // parsePoint3 gets the last point, the base and the cursor all in UCS coordinates, the
        // system the text is typed in; mixing in a world point would shift the result whenever the
        // UCS is not the world.
        std::optional<Point3> last;
        if (engine_.lastPoint3()) last = engine_detail::toUcsPoint(u, *engine_.lastPoint3());
        std::optional<Point3> cursor;
        if (ev.cursor) {
          cursor = engine_detail::toUcsPoint(
              u, {ev.cursor->x, ev.cursor->y, engine_detail::planeHeightAt(u, *ev.cursor)});
        }
        auto p = parsePoint3(text, last, opts.base, cursor);
        if (!p) return O::say("Se requiere un punto o una opción.");
        // A typed point becomes the last point just as a clicked one does, after conversion to
        // world coordinates.
        engine_.setLastPoint(engine_detail::toWorldPoint(u, *p));
        return O::give(A::of(*p));
      });
  co_return co_await answer;
}

// Asks in the same way as pointRequest but answers with a line of sight, for commands that need to
// know what lies under the cursor in a 3D view. It leaves the engine's last point untouched.
Task<Answer<Ray, OptionIndex>> CommandContext::rayRequest(std::string prompt,
                                                          std::vector<Keyword> keywords,
                                                          RequestOptions<> opts) {
  using A = Answer<Ray, OptionIndex>;
  InputRequest req;
  // The request is of kind Point although the answer is a ray, so to the engine it is an ordinary
  // point request.
  req.kind = RequestKind::Point;
  req.prompt = std::move(prompt);
  req.keywords = keywords;
  req.defaultValue = opts.enterLabel;
  req.preview = worldPreview(opts.preview, [this]() -> const Ucs& { return ucs(); });
  auto answer = open<A>(
      engine_, std::move(req),
      [this, keywords = std::move(keywords)](const InputEvent& ev) -> Outcome<A> {
        using O = Outcome<A>;
        const Ucs& u = ucs();
        // Pick events are taken too, so a click that lands on an entity answers as well as one on
        // empty space.
        if (ev.kind == InputEvent::Kind::Point || ev.kind == InputEvent::Kind::Pick) {
          // The origin is converted as a point and the direction as a vector, so the ray stays the
          // same line seen from the UCS.
          if (ev.ray) {
            return O::give(A::of({engine_detail::toUcsPoint(u, ev.ray->origin),
                                  engine_detail::toUcsVector(u, ev.ray->dir)}));
          }
          // A click in a plan view looks straight down the UCS.
          const Point3 world{ev.p.x, ev.p.y, ev.z.value_or(engine_detail::planeHeightAt(u, ev.p))};
          return O::give(A::of({engine_detail::toUcsPoint(u, world), {0, 0, -1}}));
        }
        if (isEnterLike(ev)) return O::give(A());
        if (ev.kind != InputEvent::Kind::Text) return O::ignore();
        // Typed text can only choose an option here; coordinates are not parsed, and other text
        // leaves the request open.
        if (auto k = keywordOf(ev, keywords)) return O::give(A::keyword(*k));
        return O::say("Se requiere un punto o una opción.");
      });
  co_return co_await answer;
}

// --- Distances and angles --------------------------------------------------------------

Task<Answer<double, OptionIndex>> CommandContext::measureRequest(RequestKind kind,
                                                                 std::string prompt,
                                                                 std::vector<Keyword> keywords,
                                                                 DistanceOptions<> opts) {
  using A = Answer<double, OptionIndex>;
  // One routine serves distances and angles. Angles are radians in opts and in the answer, and
  // degrees where the user reads or types them.
  const bool angle = kind == RequestKind::Angle;
  const Ucs& u = ucs();
  InputRequest req;
  req.kind = kind;
  req.prompt = std::move(prompt);
  req.keywords = keywords;
  // The label takes precedence for display only; Enter still gives defaultValue if there is one.
  // Without a label, an angle default of pi/2 is formatted as 90.
  if (opts.enterLabel) {
    req.defaultValue = opts.enterLabel;
  } else if (opts.defaultValue) {
    req.defaultValue = formatNumber(angle ? degrees(*opts.defaultValue) : *opts.defaultValue);
  }
  std::optional<Point3> base = opts.base;
  // With an axis and no base, the axis origin serves as the base, so one point is enough to
  // answer.
  if (!base && opts.axis) base = opts.axis->origin;
  if (base) req.base = engine_detail::toWorldPoint(u, *base);
  if (opts.axis) {
    req.axis = Axis{engine_detail::toWorldPoint(u, opts.axis->origin),
                    engine_detail::toWorldVector(u, opts.axis->dir)};
  }
  req.preview = worldPreview(opts.preview, [this]() -> const Ucs& { return ucs(); });
  // Holds the first of two points between events. It sits behind a shared pointer because the
  // handler is not mutable, and so could not assign to a plain captured optional.
  auto first = std::make_shared<std::optional<Point3>>();
  auto answer = open<A>(
      engine_, std::move(req),
      [this, keywords = std::move(keywords), opts = std::move(opts), base, angle,
       first](const InputEvent& ev) -> Outcome<A> {
        using O = Outcome<A>;
        const Ucs& u = ucs();
        if (isEnterLike(ev)) return O::give(opts.defaultValue ? A::of(*opts.defaultValue) : A());
        if (ev.kind == InputEvent::Kind::Text) {
          if (auto k = keywordOf(ev, keywords)) return O::give(A::keyword(*k));
          // A typed 45 answers an angle request with about 0.7854. Typed values are used as given:
          // angleBase is subtracted only from angles shown by points.
          if (auto n = parseNumber(ev.text)) return O::give(A::of(angle ? radians(*n) : *n));
          return O::say(angle ? "Se requiere un ángulo o dos puntos."
                              : "Se requiere una distancia o dos puntos.");
        }
        if (ev.kind != InputEvent::Kind::Point) return O::ignore();
        const Point3 world{ev.p.x, ev.p.y, ev.z.value_or(engine_detail::planeHeightAt(u, ev.p))};
        const Point3 p = engine_detail::toUcsPoint(u, world);
        // The angle is that of the direction in the UCS plane, less angleBase, and is not wrapped:
        // a direction of -135 degrees with a base of 90 gives -225. The distance is spatial when
        // the event has a z and planar otherwise, so from (0,0,0) to (3,4,12) it is 13 or 5.
        auto measure = [&](Point3 from) {
          if (angle) return std::atan2(p.y - from.y, p.x - from.x) - opts.angleBase;
          if (ev.z)
            return std::sqrt((p.x - from.x) * (p.x - from.x) + (p.y - from.y) * (p.y - from.y) +
                             (p.z - from.z) * (p.z - from.z));
          return std::hypot(p.x - from.x, p.y - from.y);
        };
        // Along an axis the distance is the signed projection of the point, and this goes before
        // the plain distance from the base. For origin (0,0,0), direction (0,0,2) and point
        // (3,4,5), it is 10 / 2 = 5; a point behind the origin gives a negative value.
        if (!angle && opts.axis && ev.z) {
          const Point3 d = opts.axis->dir;
          const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
          // Dividing by the length means the direction need not be a unit vector. One of zero
          // length has no projection, and the measure falls through to the base.
          if (len > 0) {
            const Point3 o = opts.axis->origin;
            return O::give(
                A::of(((p.x - o.x) * d.x + (p.y - o.y) * d.y + (p.z - o.z) * d.z) / len));
          }
        }
        if (base) return O::give(A::of(measure(*base)));
        // Without a base the first point only becomes the start: it is stored, the second one is
        // asked for in the log, and the request stays open. The next point then gives the measure.
        if (!*first) {
          *first = p;
          engine_.log("Precise segundo punto:");
          return O::ignore();
        }
        return O::give(A::of(measure(**first)));
      });
  co_return co_await answer;
}

// --- Keywords, texts and dialogs -------------------------------------------------------

Task<std::optional<OptionIndex>> CommandContext::keywordRequest(
    std::string prompt, std::vector<Keyword> keywords, std::optional<std::size_t> defaultIndex) {
  using R = std::optional<OptionIndex>;
  InputRequest req;
  req.kind = RequestKind::Keyword;
  req.prompt = std::move(prompt);
  req.keywords = keywords;
  req.defaultKeyword = defaultIndex;
  // Fixed before the request opens: Enter gives the default option or, without a default, an empty
  // result that the command has to handle.
  const R onEnter = defaultIndex ? R(OptionIndex(*defaultIndex)) : R();
  auto answer =
      open<R>(engine_, std::move(req),
              [keywords = std::move(keywords), onEnter](const InputEvent& ev) -> Outcome<R> {
                using O = Outcome<R>;
                if (isEnterLike(ev)) return O::give(onEnter);
                if (ev.kind != InputEvent::Kind::Text) return O::ignore();
                if (auto k = keywordOf(ev, keywords)) return O::give(k);
                return O::say("Opción no válida.");
              });
  co_return co_await answer;
}

// Takes any text that is not blank, trimmed, so no input is refused here. A text that matches an
// option is given as the option and not as text.
Task<Answer<std::string, OptionIndex>> CommandContext::textRequest(
    std::string prompt, std::optional<std::string> defaultText, std::vector<Keyword> keywords,
    TextOptions<> opts) {
  using A = Answer<std::string, OptionIndex>;
  InputRequest req;
  req.kind = RequestKind::Text;
  req.prompt = std::move(prompt);
  req.keywords = keywords;
  req.defaultValue = defaultText;
  req.prefill = opts.prefill;
  req.live = opts.preview;
  req.preview = worldPreview(opts.shown, [this]() -> const Ucs& { return ucs(); });
  auto answer = open<A>(engine_, std::move(req),
                        [defaultText, keywords = std::move(keywords),
                         live = opts.preview](const InputEvent& ev) -> Outcome<A> {
                          using O = Outcome<A>;
                          // A draft is text still being typed: it feeds the live preview and never
                          // answers the request.
                          if (ev.kind == InputEvent::Kind::Draft) {
                            if (live) live(ev.text);
                            return O::ignore();
                          }
                          // Blank text also ends here, so it yields the default, or an empty
                          // answer without one, and never a string of spaces.
                          if (isEnterLike(ev))
                            return O::give(defaultText ? A::of(*defaultText) : A());
                          if (ev.kind != InputEvent::Kind::Text) return O::ignore();
                          if (auto k = keywordOf(ev, keywords)) return O::give(A::keyword(*k));
                          return O::give(A::of(std::string(trim(ev.text))));
                        });
  co_return co_await answer;
}

Task<std::optional<std::string>> CommandContext::getText(std::string prompt,
                                                         std::optional<std::string> defaultText,
                                                         TextOptions<> opts) {
  // No options are passed, so an answer without a value can only mean Enter without a default.
  auto request = textRequest(std::move(prompt), std::move(defaultText), {}, std::move(opts));
  const auto answer = co_await std::move(request);
  if (!answer.hasValue()) co_return std::nullopt;
  co_return answer.value();
}

Task<std::optional<std::string>> CommandContext::getMultilineText(
    std::string prompt, std::optional<std::string> defaultText) {
  InputRequest req;
  req.kind = RequestKind::MText;
  req.prompt = std::move(prompt);
  req.defaultValue = defaultText;
  // The default is put into the editor as starting text instead of being the answer to Enter.
  req.prefill = defaultText.has_value();
  auto answer = open<std::optional<std::string>>(
      engine_, std::move(req), [](const InputEvent& ev) -> Outcome<std::optional<std::string>> {
        using O = Outcome<std::optional<std::string>>;
        // Enter, or text with nothing left after trimming, gives no text even when there was a
        // default; as the default is prefilled, clearing it is a choice.
        if (ev.kind == InputEvent::Kind::Enter) return O::give(std::nullopt);
        if (ev.kind != InputEvent::Kind::Text) return O::ignore();
        // Only the end is trimmed, so an indent on the first line survives.
        std::string text = engine_detail::trimRight(ev.text);
        if (text.empty()) return O::give(std::nullopt);
        return O::give(std::move(text));
      });
  co_return co_await answer;
}

namespace {

// A typed file name without the quotes around it ("C:\\Mis planos\\a.csv").
std::string unquoted(std::string_view s) {
  std::string t(trim(s));
  // Both ends must be the same quote mark, and at least two characters are needed; otherwise a
  // lone quote would count as opening and closing, and size() - 2 would wrap round.
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front())
    t = std::string(trim(std::string_view(t).substr(1, t.size() - 2)));
  return t;
}

// The files of a typed answer: one path, or several separated by ";" when `many`.
std::vector<std::string> typedPaths(std::string_view text, bool many) {
  std::vector<std::string> out;
  // A single path is not split, so a file name containing ";" stays whole.
  if (!many) {
    std::string one = unquoted(text);
    if (!one.empty()) out.push_back(std::move(one));
    return out;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(';', start);
    // For the last piece npos is passed as the count, which takes the rest of the text. The input
    // a.csv; "b c.csv"; gives a.csv and b c.csv, and the empty piece after the last ";" is
    // dropped.
    std::string one = unquoted(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (!one.empty()) out.push_back(std::move(one));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

}  // namespace

Task<std::vector<std::string>> CommandContext::fileRequest(std::string prompt,
                                                           FileRequest request) {
  using R = std::vector<std::string>;
  // Read now because `request` is moved into the InputRequest further down; the same holds for the
  // default name.
  const bool many = request.mode == FileRequest::Mode::OpenMany;
  R onEnter;
  if (request.defaultName) onEnter.push_back(*request.defaultName);
  InputRequest req;
  req.kind = RequestKind::File;
  req.prompt = std::move(prompt);
  req.defaultValue = request.defaultName;
  request.filter.name = translate(request.filter.name);
  req.file = std::move(request);
  auto answer = open<R>(engine_, std::move(req),
                        [many, onEnter = std::move(onEnter)](const InputEvent& ev) -> Outcome<R> {
                          using O = Outcome<R>;
                          if (ev.kind == InputEvent::Kind::Files) {
                            R paths;
                            // Files chosen in a dialog: blank paths are dropped, and single mode
                            // keeps just the first. If none is left, the answer is the same as for
                            // Enter.
                            for (const std::string& p : ev.paths)
                              if (!isBlank(p)) paths.push_back(p);
                            if (!many && paths.size() > 1) paths.resize(1);
                            return O::give(paths.empty() ? onEnter : std::move(paths));
                          }
                          if (isEnterLike(ev)) return O::give(onEnter);
                          if (ev.kind != InputEvent::Kind::Text) return O::ignore();
                          // Text that holds no path, such as a pair of empty quotes, gives an
                          // empty list and not the default name.
                          return O::give(typedPaths(ev.text, many));
                        });
  co_return co_await answer;
}

Task<std::optional<std::string>> CommandContext::getFile(std::string prompt, FileRequest request) {
  // Several files make no sense for a single result, so OpenMany is lowered to Open, which also
  // stops typed text from being split at ";". Other modes pass unchanged.
  if (request.mode == FileRequest::Mode::OpenMany) request.mode = FileRequest::Mode::Open;
  auto files = fileRequest(std::move(prompt), std::move(request));
  const std::vector<std::string> paths = co_await std::move(files);
  if (paths.empty()) co_return std::nullopt;
  co_return paths.front();
}

Task<std::vector<std::string>> CommandContext::getFiles(std::string prompt, FileRequest request) {
  request.mode = FileRequest::Mode::OpenMany;
  return fileRequest(std::move(prompt), std::move(request));
}

// Stays open while the dialog reports changes, passing each state to `preview`, and answers when
// an event is marked done or on Enter.
Task<DialogValue> CommandContext::getDialog(std::string id, std::string prompt, DialogValue value,
                                            std::function<void(const DialogValue&)> preview,
                                            PreviewFn shown) {
  InputRequest req;
  req.kind = RequestKind::Dialog;
  req.prompt = std::move(prompt);
  req.preview = worldPreview(shown, [this]() -> const Ucs& { return ucs(); });
  // `value` is copied here and moved on the next statement, so these two must keep their order.
  req.dialog = InputRequest::Dialog{std::move(id), value};
  // The latest state of the dialog, starting from the initial value. Enter answers with it, so
  // edits already reported are kept; it is shared because the handler cannot assign to its plain
  // captures.
  auto current = std::make_shared<DialogValue>(std::move(value));
  auto answer = open<DialogValue>(
      engine_, std::move(req),
      [current, preview = std::move(preview)](const InputEvent& ev) -> Outcome<DialogValue> {
        using O = Outcome<DialogValue>;
        if (ev.kind == InputEvent::Kind::Dialog) {
          *current = ev.value;
          if (preview) preview(*current);
          if (ev.done) return O::give(*current);
          return O::ignore();
        }
        if (ev.kind == InputEvent::Kind::Enter) return O::give(*current);
        return O::ignore();
      });
  co_return co_await answer;
}

// --- Selection -------------------------------------------------------------------------

namespace {

// What a selection leaves out, counted for the messages: entities on locked layers, entities
// of the other space (model or a layout), and, for commands that work in the XY plane,
// entities in another plane. Vanished and hidden entities are left out silently.
struct SelectionFilter {
  // Handles and not a count, because the same entity may be picked again during one selection and
  // must be counted once. report() leaves these out; getSelection reports them when it ends.
  std::set<Handle> otherPlane;
  std::size_t locked = 0;
  std::size_t otherSpace = 0;

  // Logs what was left out since the last report.
  void report(CommandEngine& engine) {
    if (otherSpace > 0)
      engine.log(counted(otherSpace,
                         "{n} objetos son de otro espacio (el modelo o una presentación) y no "
                         "se usan.",
                         "{n} objeto es de otro espacio (el modelo o una presentación) y no se "
                         "usa."));
    if (locked > 0)
      engine.log(counted(locked, "{n} objetos están en una capa bloqueada y no se usan.",
                         "{n} objeto está en una capa bloqueada y no se usa."));
    // Cleared so that the next line of the same selection reports just its own losses.
    locked = otherSpace = 0;
  }
};

// No layout on either side means both are the model; one alone means different spaces; with both
// set, the names decide.
bool inEditSpace(const Drawing& doc, const Entity& e) {
  const auto& space = doc.editSpace();
  const auto& layout = e.layout();
  if (bool(space) != bool(layout)) return false;
  return !space || layout->str() == *space;
}

}  // namespace

// Uses the entities already selected if there are any, and otherwise gathers handles until Enter.
// Both ways pass through usable() and end with the same steps, which record the result on the
// engine.
Task<std::vector<Handle>> CommandContext::getSelection(std::string prompt) {
  Drawing& doc = engine_.drawing();
  const bool planeXY = def_->planeXY;
  // Shared because usable() is copied into the event handler, and both copies must add to the same
  // counts as the code after the request.
  auto filter = std::make_shared<SelectionFilter>();
  // The handles a command may use; the others are dropped and counted.
  auto usable = [this, &doc, planeXY, filter](const std::vector<Handle>& handles) {
    std::vector<Handle> out;
    for (const auto& h : handles) {
      auto e = doc.entity(h);
      // The order of the tests decides the message, as an entity is counted under the first reason
      // that applies: a locked one in the other space counts as other space only.
      if (!e || !doc.isVisible(*e)) continue;
      if (!inEditSpace(doc, *e)) {
        ++filter->otherSpace;
        continue;
      }
      if (!qualifies(*e)) {
        ++filter->locked;
        continue;
      }
      if (planeXY && !engine_detail::liesFlatIn(*e, ucs())) {
        filter->otherPlane.insert(h);
        continue;
      }
      out.push_back(h);
    }
    return out;
  };

  std::vector<Handle> result;
  auto& pending = engine_.pendingSelection();
  // A selection made before the command is used at once, without a prompt. It is read before being
  // cleared, and if none of it is usable the result is empty and still no request is opened.
  if (!engine_.selection().empty()) {
    result = usable(engine_.selection());
    engine_.setSelection({});
    engine_.log(counted(result.size(), "{n} objetos designados.", "{n} objeto designado."));
    filter->report(engine_);
  } else {
    // The list still holds what the last selection left highlighted; without this it would be part
    // of the new one.
    pending.clear();
    InputRequest req;
    req.kind = RequestKind::Select;
    req.prompt = std::move(prompt);
    // The position of a matched keyword indexes this vector, so the keyword texts must be built
    // from it in the same order.
    const std::vector<SelectOption> options{SelectOption::All, SelectOption::Previous,
                                            SelectOption::Last};
    req.keywords = keywordTexts(options);
    const auto keywords = req.keywords;
    auto gathering = open<bool>(
        engine_, std::move(req),
        [this, &doc, usable, options, keywords, filter](const InputEvent& ev) -> Outcome<bool> {
          using O = Outcome<bool>;
          auto& pending = engine_.pendingSelection();
          // Logs the line of the answer and what it left out.
          auto say = [&](const std::string& line) {
            engine_.log(line);
            filter->report(engine_);
            return O::ignore();
          };
          auto total = [&] { return t("Total {total}", {{"total", pending.size()}}); };
          // The value only signals the end; the chosen handles are in the engine's pending list.
          if (isEnterLike(ev)) return O::give(true);
          if (ev.kind == InputEvent::Kind::Select) {
            auto handles = usable(engine_.picked(ev.handles));
            if (ev.remove) {
              engine_detail::removeAll(pending, handles);
              filter->locked = filter->otherSpace = 0;  // nothing of theirs was taken out
              engine_.notify();
              return say(t("Se han eliminado {n}, total {total}",
                           {{"n", ev.handles.size()}, {"total", pending.size()}}));
            }
            engine_detail::appendNew(pending, handles);
            engine_.notify();
            // {n} is the number of handles in the event, not the number added: with 2 pending,
            // picking 3 usable ones of which 1 is already there shows 3 found, 4 total.
            return say(t("Se han encontrado {n}, total {total}",
                         {{"n", ev.handles.size()}, {"total", pending.size()}}));
          }
          if (ev.kind != InputEvent::Kind::Text) return O::ignore();
          auto k = matchKeyword(ev.text, keywords);
          if (!k) return O::say("Opción no válida. Designa objetos o pulsa Intro para terminar.");
          switch (options[*k]) {
            case SelectOption::All: {
              // Every entity of the space being edited.
              std::vector<Handle> all;
              // Entities of the other space are skipped before usable() sees them, so choosing
              // everything does not report them as left out.
              doc.forEachEntity([&](const EntityPtr& e) {
                if (inEditSpace(doc, *e)) all.push_back(e->handle);
              });
              engine_detail::appendNew(pending, usable(all));
              break;
            }
            case SelectOption::Previous:
              // Filtered again, since entities of the earlier selection may have been erased,
              // hidden or locked since, or belong to the other space.
              engine_detail::appendNew(pending, usable(engine_.previousSelection()));
              break;
            case SelectOption::Last: {
              // Walks back from the end of the list and stops at the first entity that can be
              // used, so hidden or locked ones at the end do not make the option come up empty.
              auto entities = doc.entities();
              for (auto it = entities.rbegin(); it != entities.rend(); ++it) {
                if (!inEditSpace(doc, **it) || !qualifies(**it)) continue;
                auto one = usable({(*it)->handle});
                if (!one.empty()) {
                  engine_detail::appendNew(pending, one);
                  break;
                }
              }
              filter->locked = filter->otherSpace = 0;
              break;
            }
          }
          engine_.notify();
          return say(total());
        });
    co_await gathering;
    result = pending;
  }
  // What was chosen stays highlighted while the command runs (until its next selection).
  pending = result;
  // Stored even when empty, so after an empty selection the Previous option has nothing to offer.
  engine_.previousSelection_ = result;
  if (!filter->otherPlane.empty()) {
    engine_.log(counted(filter->otherPlane.size(),
                        "{n} objetos están en otro plano (de un dibujo 3D) y no se usan: este "
                        "comando trabaja en el plano XY.",
                        "{n} objeto está en otro plano (de un dibujo 3D) y no se usa: este "
                        "comando trabaja en el plano XY."));
  }
  // The first chosen entity sets the work height; an empty selection leaves it alone.
  if (!result.empty()) heightFrom(result.front());
  engine_.notify();
  co_return result;
}

Task<Answer<EntityPick, OptionIndex>> CommandContext::entityRequest(std::string prompt,
                                                                    std::vector<Keyword> keywords,
                                                                    EntityOptions<> opts) {
  using A = Answer<EntityPick, OptionIndex>;
  InputRequest req;
  req.kind = RequestKind::Entity;
  req.prompt = std::move(prompt);
  req.keywords = keywords;
  req.defaultValue = opts.enterLabel;
  req.preview = worldPreview(opts.preview, [this]() -> const Ucs& { return ucs(); });
  auto pending = open<A>(
      engine_, std::move(req),
      [this, keywords = std::move(keywords),
       opts = std::move(opts)](const InputEvent& ev) -> Outcome<A> {
        using O = Outcome<A>;
        Drawing& doc = engine_.drawing();
        const Ucs& u = ucs();
        if (isEnterLike(ev)) return O::give(A());
        if (ev.kind == InputEvent::Kind::Text) {
          if (auto k = keywordOf(ev, keywords)) return O::give(A::keyword(*k));
          return O::say("Opción no válida. Designa un objeto.");
        }
        std::optional<Handle> handle;
        if (ev.kind == InputEvent::Kind::Pick) {
          // May be empty when the click hit nothing; the lookup below then gives the "not found"
          // message.
          handle = ev.handle;
        } else if (ev.kind == InputEvent::Kind::Select && ev.handles.size() == 1) {
          handle = ev.handles.front();
        } else {
          return O::ignore();
        }
        EntityPtr e = handle ? doc.entity(*handle) : nullptr;
        if (!e) return O::say("No se ha encontrado ningún objeto.");
        // With allowLocked it is enough that the entity is visible; otherwise it must be editable.
        if (opts.allowLocked ? !doc.isVisible(*e) : !doc.isEditable(*e)) {
          return O::say("El objeto está en una capa bloqueada.");
        }
        if (def_->planeXY && !engine_detail::liesFlatIn(*e, u)) {
          return O::say(
              "El objeto está en otro plano (de un dibujo 3D) y este comando trabaja en el plano "
              "XY.");
        }
        // The command's own check runs last, so it is called only for an entity that exists and
        // has passed the tests above. The text it returns is shown as the refusal, and the request
        // stays open.
        if (opts.accept) {
          if (auto refusal = opts.accept(*handle)) return O::say(*refusal);
        }
        EntityPick pick{*handle, {}, std::nullopt};
        if (ev.kind == InputEvent::Kind::Pick) {
          std::optional<Point3> world;
          // The picker, if there is one, finds the point on the entity itself. Without a picker or
          // a hit, the clicked place is used, with the height of the UCS plane if the event has no
          // z.
          if (auto* picker = engine_.picker()) world = picker->pickPoint(*e, ev.p, ev.ray);
          if (!world)
            world = Point3{ev.p.x, ev.p.y, ev.z.value_or(engine_detail::planeHeightAt(u, ev.p))};
          pick.p = engine_detail::toUcsPoint(u, *world);
          if (ev.ray) {
            pick.ray = Ray{engine_detail::toUcsPoint(u, ev.ray->origin),
                           engine_detail::toUcsVector(u, ev.ray->dir)};
          }
        } else {
          // A selection event has no click position, so the last point stands in for it, or the
          // world origin if there is none yet.
          pick.p = engine_detail::toUcsPoint(u, engine_.lastPoint3().value_or(Point3{}));
        }
        return O::give(A::of(std::move(pick)));
      });
  auto answer = co_await pending;
  // Only a picked entity changes the work height; an option or Enter leaves it as it was.
  if (answer.hasValue()) heightFrom(answer.value().handle);
  co_return answer;
}

}  // namespace tessaro
