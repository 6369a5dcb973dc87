// Record-level operations on entity records. All pure: they return new records.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/core/tables.h"

namespace tessaro {

// ---- Annotative scale
// Rescales an annotative record from its `anno` to `scale` (sizes × scale / anno).
Entity rescaleAnnotative(const Entity& e, double scale);
// Makes a new record annotative at `scale`: sizes × scale (MTEXT keeps its width).
Entity makeAnnotative(const Entity& e, double scale);
// Tags (sets `anno` = scale) or untags a record without changing any size.
Entity tagAnnotative(const Entity& e, bool on, double scale);

// ---- Text, attribute definitions and attributes
// ATTDEF → TEXT showing `value` (default: the tag).
Entity attdefToText(const Entity& attdef, std::optional<std::string> value = std::nullopt);
// ATTRIB → TEXT.
Entity attribToText(const Entity& attrib);
// TEXT → ATTRIB with a tag and flags.
Entity textToAttrib(const Entity& text, std::string tag, int flags);

// One ATTRIB per non-constant ATTDEF of the block, in block order, with the value given for
// its tag (default: the ATTDEF's text).
std::vector<Entity> defaultAttributes(const Block& block,
                                      const std::map<std::string, std::string>& values = {});
// The ATTDEFs that ask the user: non-constant and not preset.
bool attdefAsksUser(const AttDef& a);

// "Izquierda", "Medio centro", ... for a TEXT justification.
std::string justificationName(int hAlign, int vAlign);
// "Superior izquierda", ... for an MTEXT attachment 1–9.
std::string attachmentName(int attach);

// A block entity as shown by an INSERT: layer "0", colour byblock, linetype "ByBlock" and
// lineweight -2 take the insert's; the handle becomes "{insert}:{index}".
Entity inheritFromInsert(const Entity& blockEntity, const Entity& insert, std::size_t index);

}  // namespace tessaro
