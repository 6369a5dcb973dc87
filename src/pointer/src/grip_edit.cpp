/*
 * Edits entities through one of their grips, as a command coroutine that loops over the modes
 * stretch, move, rotate, scale and mirror. Each pass asks for a point, angle or factor, then
 * handles a keyword, an empty answer or a value; an accepted value is applied to the drawing in
 * one transaction. Editor carries the base point and the copy state from pass to pass and serves
 * both previews and commits. Points are in UCS coordinates at the prompts and in world coordinates
 * inside Editor.
 */
#include "tessaro/pointer/grip_edit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tessaro/base/i18n.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/transform.h"
#include "tessaro/geom/vec.h"
#include "tessaro/pointer/grip_menu.h"

namespace tessaro::pointer {

TESSARO_TRANSLATIONS(pointerGripEdit,
                     {
                         {"PINZAMIENTOS", "GRIPS"},
                         {"ESTIRAR", "STRETCH"},
                         {"DESPLAZAR", "MOVE"},
                         {"GIRAR", "ROTATE"},
                         {"ESCALA", "SCALE"},
                         {"SIMETRIA", "MIRROR"},
                         {"** {mode} **", "** {mode} **"},
                         {"** {mode} (múltiple) **", "** {mode} (multiple) **"},
                         {"** Copia múltiple (Ctrl) **", "** Multiple copy (Ctrl) **"},
                         {"Precise punto de estiramiento o", "Specify stretch point or"},
                         {"Precise punto de desplazamiento o", "Specify move point or"},
                         {"Precise ángulo de rotación o", "Specify rotation angle or"},
                         {"Precise factor de escala o", "Specify scale factor or"},
                         {"Precise segundo punto o", "Specify second point or"},
                         {"Precise punto base", "Specify base point"},
                         {"El factor de escala debe ser positivo.",
                          "The scale factor must be positive."},
                         {"estirar", "stretch"},
                         {"transformar", "transform"},
                         {"copiar", "copy"},
                     });
namespace {

// The options of the grip modes: the vertex edits of a polyline grip (stretch mode only),
// then the base point, copying and leaving.
enum class GripOption {
  AddVertex,
  RemoveVertex,
  ConvertToLine,
  ConvertToArc,
  BasePoint,
  Copy,
  Exit
};
// Both conversions answer to V in Spanish; this works because gripMenu offers just one of them for
// a given segment.
TESSARO_KEYWORDS(
    GripOption,
    {
        {GripOption::BasePoint, {"Punto base", "B"}, {"Base point", "B"}},
        {GripOption::Copy, {"Copiar", "C"}, {"Copy", "C"}},
        {GripOption::Exit, {"Salir", "X"}, {"Exit", "X"}},
        {GripOption::AddVertex, {"Añadir vértice", "A"}, {"Add vertex", "A"}},
        {GripOption::RemoveVertex, {"Quitar vértice", "Q"}, {"Remove vertex", "R"}},
        {GripOption::ConvertToLine, {"Convertir en línea", "V"}, {"Convert to line", "L"}},
        {GripOption::ConvertToArc, {"Convertir en arco", "V"}, {"Convert to arc", "V"}},
    });

// The order is the one Enter steps through, and it indexes kModeNames and kPrompts, so a new mode
// needs an entry at the same place in both.
enum class Mode { Stretch, Move, Rotate, Scale, Mirror };

constexpr std::array<const char*, 5> kModeNames{"ESTIRAR", "DESPLAZAR", "GIRAR", "ESCALA",
                                                "SIMETRIA"};
constexpr std::array<const char*, 5> kPrompts{
    "Precise punto de estiramiento o", "Precise punto de desplazamiento o",
    "Precise ángulo de rotación o", "Precise factor de escala o", "Precise segundo punto o"};

Mode nextMode(Mode m) {
  // Wraps after the last mode: Mirror is 4, and (4 + 1) % 5 = 0 leads back to Stretch.
  return Mode((int(m) + 1) % int(kModeNames.size()));
}

std::string modeBanner(Mode m, bool copy) {
  return t(copy ? "** {mode} (múltiple) **" : "** {mode} **",
           {{"mode", t(kModeNames[std::size_t(m)])}});
}

// An entity as it stood when looked up, with the index of its own grip to move, which can differ
// from the index of the picked grip.
struct Moved {
  EntityPtr before;
  int index = 0;
};

// The grip's entity and the entities of the set with a grip at the grip's place (within
// 1e-9 relative: grips computed through a frame or a plane rarely agree to the last bit).
std::vector<Moved> stretchTargets(const Drawing& doc, const Grip& grip,
                                  const std::vector<Handle>& set) {
  std::vector<Moved> out;
  if (auto e = doc.entity(grip.handle)) out.push_back({e, grip.index});
  // The absolute coordinates set the scale, with a floor of 1 for places near the origin: at
  // (300000, 200000) the tolerance is 1e-9 * 500000 = 0.0005.
  const double tol = 1e-9 * std::max(1.0, std::fabs(grip.p.x) + std::fabs(grip.p.y));
  for (const Handle& h : set) {
    if (h == grip.handle) continue;
    auto e = doc.entity(h);
    if (!e || !doc.isEditable(*e)) continue;
    for (const Grip& g : gripsOf(*e))
      if (geom::distance(g.p, grip.p) <= tol) {
        out.push_back({e, g.index});
        // One grip per entity: stretch() builds a whole entity from each entry, so a second entry
        // for the same handle would put a version that lacks the first move.
        break;
      }
  }
  return out;
}

// The vertex edits a polyline grip offers as keywords in stretch mode.
std::vector<std::pair<GripAction, GripOption>> vertexKeywords(const Drawing& doc,
                                                              const Grip& grip) {
  std::vector<std::pair<GripAction, GripOption>> out;
  const EntityPtr e = doc.entity(grip.handle);
  if (!e) return out;
  for (const GripMenuItem& item : gripMenu(*e, grip.index)) {
    switch (item.action) {
      case GripAction::Stretch:
        break;
      case GripAction::AddVertex:
        out.push_back({item.action, GripOption::AddVertex});
        break;
      case GripAction::RemoveVertex:
        out.push_back({item.action, GripOption::RemoveVertex});
        break;
      case GripAction::ConvertToLine:
        out.push_back({item.action, GripOption::ConvertToLine});
        break;
      case GripAction::ConvertToArc:
        out.push_back({item.action, GripOption::ConvertToArc});
        break;
    }
  }
  return out;
}

// The transform of a mode for a world point (move, rotate to it, mirror through it) or a
// factor (scale); none when it would be degenerate.
std::optional<Matrix2D> modeMatrix(Mode m, Point2 base, Point2 p) {
  switch (m) {
    case Mode::Move:
      return geom::translation2D(p - base);
    case Mode::Rotate:
      return geom::rotation2D(geom::angleTo(base, p), base);
    case Mode::Mirror:
      if (p == base) return std::nullopt;
      return geom::mirror2D(base, p);
    // Reached from the preview: the cursor's distance from the base is the factor, so 2.5 units
    // away scales by 2.5. The committed edit uses the answered factor directly.
    case Mode::Scale: {
      const double f = geom::distance(base, p);
      if (!(f > 0)) return std::nullopt;
      return geom::scaling2D(f, base);
    }
    case Mode::Stretch:
      break;
  }
  return std::nullopt;
}

// The state of one grip command, kept across its prompts. set holds the handles that move, rotate,
// scale and mirror act on, base is in world coordinates, and copies counts the values taken while
// copy is on.
struct Editor {
  CommandContext& ctx;
  Grip grip;
  std::vector<Handle> set;
  Point2 base;
  bool copy = false;
  int copies = 0;

  Drawing& doc() { return ctx.doc().drawing(); }
  Point2 world(Point3 ucs) { return geom::xy(ctx.doc().toWorld(ucs)); }
  Point3 ucs(Point2 world) { return ctx.doc().toUcs(Point3{world.x, world.y, 0}); }

  // Makes the same stretchTargets and moveGrip calls as stretch(), so the preview shows what a
  // click would store, without touching the drawing.
  Preview stretchPreview(Point2 p) {
    Preview pv;
    for (const auto& m : stretchTargets(doc(), grip, set))
      pv.geometry.push_back(std::make_shared<const Entity>(moveGrip(*m.before, m.index, p)));
    return pv;
  }
  Preview transformPreview(Mode mode, Point2 p) {
    Preview pv;
    if (auto m = modeMatrix(mode, base, p)) pv.transform = Preview::Transform{set, *m};
    return pv;
  }

  // p goes straight to moveGrip, so base has no effect on the result. Each call starts from the
  // entities as the drawing holds them now: with copy on, the originals stay put and the next copy
  // is made from them again.
  void stretch(Point2 p) {
    const auto targets = stretchTargets(doc(), grip, set);
    doc().transact(copy ? "copiar" : "estirar", [&](Transaction& tx) {
      for (const auto& m : targets) {
        Entity moved = moveGrip(*m.before, m.index, p);
        if (copy)
          tx.add(std::move(moved));
        else
          tx.put(std::move(moved));
      }
    });
  }
  void transform(const Matrix2D& m) {
    doc().transact(copy ? "copiar" : "transformar", [&](Transaction& tx) {
      for (const Handle& h : set) {
        const EntityPtr e = doc().entity(h);
        if (!e || !doc().isEditable(*e)) continue;
        Entity moved = geom::transformEntity(*e, m);
        if (copy)
          tx.add(std::move(moved));
        else
          tx.put(std::move(moved));
      }
    });
  }
  // Turns copying on for the rest of the command when the engine reports Ctrl for the last input.
  // It must run before the edit, so that the same pick already makes a copy. Once copying is on,
  // further calls return early and log nothing.
  void ctrlCopy() {
    if (copy || !ctx.engine().lastCtrl()) return;
    copy = true;
    ctx.log(t("** Copia múltiple (Ctrl) **"));
  }
};

}  // namespace

CommandDefPtr gripEditCommand(Grip grip, std::vector<Handle> selection) {
  auto def = std::make_shared<CommandDef>();
  def->name = "GRIP";
  def->label = "PINZAMIENTOS";
  // The captures live in the closure, not in the coroutine frame, so the CommandDef must stay
  // alive until the returned task has finished.
  def->run = [grip, selection](CommandContext& ctx) -> Task<void> {
    if (!ctx.doc().drawing().entity(grip.handle)) co_return;
    const bool selected =
        std::find(selection.begin(), selection.end(), grip.handle) != selection.end();
    // A grip whose entity is outside the selection edits that entity alone. The base starts at the
    // grip.
    Editor ed{ctx, grip, selected ? selection : std::vector<Handle>{grip.handle}, grip.p};
    Mode mode = Mode::Stretch;
    bool announce = true;
    for (;;) {
      if (announce) ctx.log(modeBanner(mode, ed.copy));
      announce = false;
      const auto vertexEdits = mode == Mode::Stretch
                                   ? vertexKeywords(ed.doc(), grip)
                                   : std::vector<std::pair<GripAction, GripOption>>{};
      std::vector<GripOption> keywords;
      for (const auto& [action, option] : vertexEdits) keywords.push_back(option);
      keywords.insert(keywords.end(), {GripOption::BasePoint, GripOption::Copy, GripOption::Exit});
      const char* prompt = kPrompts[std::size_t(mode)];
      const Point3 base = ed.ucs(ed.base);

      // The answer as a world point, or as a scale factor.
      std::optional<Point2> point;
      std::optional<double> factor;
      std::optional<GripOption> keyword;
      if (mode == Mode::Rotate || mode == Mode::Scale) {
        DistanceOptions<GripOption> opts;
        opts.keywords = keywords;
        opts.base = base;
        // ed is captured by reference, which holds because it lives in the coroutine frame while
        // the prompt is awaited.
        opts.preview = [&ed, mode](Point3 cursor) {
          return ed.transformPreview(mode, ed.world(cursor));
        };
        auto a = mode == Mode::Rotate ? co_await ctx.getAngle(prompt, std::move(opts))
                                      : co_await ctx.getDistance(prompt, std::move(opts));
        if (a.isKeyword()) keyword = a.keyword();
        // The angle becomes a point one unit from the base in that direction, from which
        // modeMatrix takes the angle back.
        if (a.hasValue() && mode == Mode::Rotate)
          point = geom::polar(ed.base, a.value(), 1);
        else if (a.hasValue())
          factor = a.value();
      } else {
        PointOptions<GripOption> opts;
        opts.keywords = keywords;
        opts.base = base;
        opts.preview = [&ed, mode](Point3 cursor) {
          return mode == Mode::Stretch ? ed.stretchPreview(ed.world(cursor))
                                       : ed.transformPreview(mode, ed.world(cursor));
        };
        auto a = co_await ctx.getPoint3(prompt, std::move(opts));
        if (a.isKeyword()) keyword = a.keyword();
        if (a.hasValue()) point = ed.world(a.value());
      }

      if (keyword) {
        for (const auto& [action, option] : vertexEdits)
          if (*keyword == option) {
            // The named pointer keeps the edit's closure alive while its task is awaited. The grip
            // command ends with that edit.
            const CommandDefPtr edit = gripActionCommand(action, grip, selection);
            co_await edit->run(ctx);
            co_return;
          }
        if (*keyword == GripOption::Exit) co_return;
        if (*keyword == GripOption::Copy) {
          ed.copy = true;
          announce = true;
        } else if (*keyword == GripOption::BasePoint) {
          auto b = co_await ctx.getPoint3("Precise punto base");
          if (b.hasValue()) ed.base = ed.world(b.value());
        }
        continue;
      }
      if (!point && !factor) {  // Enter
        // With copies already made, an empty answer finishes the command; otherwise it moves on to
        // the next mode, even when copying is on but nothing has been placed yet.
        if (ed.copy && ed.copies > 0) co_return;
        mode = nextMode(mode);
        announce = true;
        continue;
      }
      // Written as !(> 0) so that NaN is refused along with zero and negative factors. The check
      // precedes ctrlCopy(), so a refused factor does not switch copying on.
      if (factor && !(*factor > 0)) {
        ctx.log("El factor de escala debe ser positivo.");
        continue;
      }
      ed.ctrlCopy();
      if (mode == Mode::Stretch) {
        ed.stretch(*point);
      } else {
        const auto m = factor ? std::optional(geom::scaling2D(*factor, ed.base))
                              : modeMatrix(mode, ed.base, *point);
        if (m) ed.transform(*m);
      }
      // Without copying, a single value ends the command; with it, the loop asks again in the same
      // mode and with the same base.
      if (!ed.copy) co_return;
      ++ed.copies;
    }
  };
  return def;
}

}  // namespace tessaro::pointer
