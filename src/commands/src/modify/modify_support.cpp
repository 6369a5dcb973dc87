/*
 * Shared steps of the modify commands: asking for objects and a point, reading editable records,
 * transforming or copying them, and building previews. Records are read through editable, which
 * converts them to the user coordinate system, and are written back through a UcsTransaction, so
 * matrices built from picked points apply directly. Handles that cannot be edited are skipped
 * without an error, and the functions that write return how many objects they really wrote.
 */
#include "modify/modify_support.h"

#include <algorithm>

#include "tessaro/core/drawing.h"
#include "tessaro/geom/transform.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(modifySupport,
                     {
                         {"No se ha designado ningún objeto.", "No objects selected."},
                         {"transformar", "transform"},
                         {"copiar", "copy"},
                     });

void sayNothingSelected(CommandContext& ctx) {
  ctx.log("No se ha designado ningún objeto.");
}

// The prompt is a view, so its text must stay alive until the task has run. An empty result has
// already been reported, and callers can simply return.
Task<std::vector<Handle>> selectObjects(CommandContext& ctx, std::string_view prompt) {
  std::vector<Handle> chosen = co_await ctx.getSelection(std::string(prompt));
  if (chosen.empty()) sayNothingSelected(ctx);
  co_return chosen;
}

// There are two ways out without a result: an empty selection gives nullopt after its message,
// while a missing point throws CancelError.
Task<std::optional<ChosenFrom>> selectThenPoint(CommandContext& ctx, std::string prompt) {
  std::vector<Handle> chosen = co_await selectObjects(ctx);
  if (chosen.empty()) co_return std::nullopt;
  auto first = co_await ctx.getPoint(std::move(prompt));
  if (!first.hasValue()) throw CancelError();
  co_return ChosenFrom{std::move(chosen), first.value()};
}

EntityPtr editable(CommandContext& ctx, const Handle& h) {
  const EntityPtr world = ctx.doc()->entity(h);
  // Editability is checked on the stored record, before conversion. Callers must test for null,
  // which stands for both a missing and a protected object.
  if (!world || !ctx.doc()->isEditable(*world)) return nullptr;
  return ctx.doc().toUcs(world);
}

std::size_t transformSelection(CommandContext& ctx, const std::vector<Handle>& handles,
                               const Matrix2D& m, bool copy) {
  if (copy) return copySelection(ctx, handles, {m}, "copiar");
  std::size_t n = 0;
  ctx.doc().transact("transformar", [&](UcsTransaction& tx) {
    for (const Handle& h : handles) {
      const EntityPtr e = editable(ctx, h);
      if (!e) continue;
      // The transformed record keeps its handle, so this replaces the object where copySelection
      // would add one.
      tx.put(geom::transformEntity(*e, m));
      ++n;
    }
  });
  return n;
}

std::vector<EntityPtr> editableRecords(CommandContext& ctx, const std::vector<Handle>& handles) {
  std::vector<EntityPtr> out;
  out.reserve(handles.size());
  for (const Handle& h : handles)
    if (EntityPtr e = editable(ctx, h)) out.push_back(std::move(e));
  return out;
}

std::size_t copySelection(CommandContext& ctx, const std::vector<Handle>& handles,
                          const std::vector<Matrix2D>& matrices, std::string_view label) {
  // Sources are read before the first copy is added, so each matrix applies to the originals and
  // not to earlier copies. Three sources and four matrices give 12 new objects.
  const std::vector<EntityPtr> sources = editableRecords(ctx, handles);
  if (sources.empty() || matrices.empty()) return 0;
  std::size_t n = 0;
  ctx.doc().transact(label, [&](UcsTransaction& tx) {
    for (const Matrix2D& m : matrices)
      for (const EntityPtr& e : sources) {
        Entity copy = geom::transformEntity(*e, m);
        // The copy still carries its source's handle, which must be cleared before it is added as
        // an object of its own.
        copy.handle = Handle();
        tx.add(std::move(copy));
        ++n;
      }
  });
  return n;
}

Preview movedPreview(const std::vector<Handle>& handles, const Matrix2D& m) {
  Preview p;
  // Caps the preview for large selections: only the first handles are shown moving, while the
  // command itself still handles them all.
  const std::size_t n = std::min(handles.size(), kPreviewTransformed);
  p.transform = Preview::Transform{{handles.begin(), handles.begin() + std::ptrdiff_t(n)}, m};
  return p;
}

Preview copiesPreview(const std::vector<EntityPtr>& sources, const std::vector<Matrix2D>& matrices,
                      std::size_t limit) {
  Preview p;
  for (const Matrix2D& m : matrices)
    for (const EntityPtr& e : sources) {
      // Tested before each copy, so the limit is never exceeded. With three sources and a limit of
      // 5, the first matrix is shown in full and the second with two objects.
      if (p.geometry.size() >= limit) return p;
      p.geometry.push_back(std::make_shared<const Entity>(geom::transformEntity(*e, m)));
    }
  return p;
}

}  // namespace tessaro::modify
