// What the modify commands share: the selection every command starts with, transforms
// applied to a selection (in place or as copies) and their previews.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/base/task.h"
#include "tessaro/core/entity.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/input.h"

namespace tessaro::modify {

// At most this many entities are drawn moved by a transform preview.
inline constexpr std::size_t kPreviewTransformed = 3000;
// At most this many copies are drawn by the preview of an array.
inline constexpr std::size_t kPreviewCopies = 4000;

// The selection; an empty one logs "No se ha designado ningún objeto.".
Task<std::vector<Handle>> selectObjects(CommandContext& ctx,
                                        std::string_view prompt = "Designe objetos");
void sayNothingSelected(CommandContext& ctx);

// The selection, then a first point asked with `prompt` (Enter cancels); none when nothing
// was chosen.
struct ChosenFrom {
  std::vector<Handle> chosen;
  Point2 point;
};
Task<std::optional<ChosenFrom>> selectThenPoint(CommandContext& ctx, std::string prompt);

// The entity `h` when it still exists and may be changed, in UCS coordinates.
EntityPtr editable(CommandContext& ctx, const Handle& h);

// Applies `m` (UCS coordinates) to every entity of `handles` that still exists, in one
// transaction: in place ("transformar"), or as new entities with the sources' properties
// ("copiar"). Returns how many were changed or added.
std::size_t transformSelection(CommandContext& ctx, const std::vector<Handle>& handles,
                               const Matrix2D& m, bool copy);
// Adds one copy per matrix of every entity of `handles`, in one transaction `label`.
std::size_t copySelection(CommandContext& ctx, const std::vector<Handle>& handles,
                          const std::vector<Matrix2D>& matrices, std::string_view label);

// The entities of `handles` that still exist and may be changed (UCS records).
std::vector<EntityPtr> editableRecords(CommandContext& ctx, const std::vector<Handle>& handles);

// The preview of the selection drawn moved by `m`.
Preview movedPreview(const std::vector<Handle>& handles, const Matrix2D& m);
// The preview of one copy of `sources` per matrix, at most `limit` entity copies in all.
Preview copiesPreview(const std::vector<EntityPtr>& sources, const std::vector<Matrix2D>& matrices,
                      std::size_t limit = kPreviewCopies);

}  // namespace tessaro::modify
