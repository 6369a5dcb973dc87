/*
 * Turns a double click into the command it should start: doubleClickAction sorts the hit entity
 * into a kind, and doubleClickCommand gives the command name for that kind. EmptySpace is a result
 * of its own, while nullopt means the hit entity has no double click edit.
 */
#include "tessaro/pointer/double_click.h"

#include <nlohmann/json.hpp>

namespace tessaro::pointer {

namespace {

// Whether a relation of the drawing is shown by this dimension.
bool drivesDimension(const Drawing& doc, const Handle& h) {
  const auto& relations = doc.header().relations;
  if (!relations || !relations->is_array()) return false;
  // The type checks come before get<std::string>(), which throws on a JSON value that is not a
  // string, so malformed relations are skipped.
  for (const auto& r : *relations)
    if (r.is_object() && r.contains("dim") && r["dim"].is_string() &&
        Handle(r["dim"].get<std::string>()) == h)
      return true;
  return false;
}

}  // namespace

std::string_view doubleClickCommand(DoubleClickAction::Kind kind) {
  switch (kind) {
    case DoubleClickAction::Kind::EditAttributes:
      return "EATTEDIT1";
    case DoubleClickAction::Kind::EditTableCell:
      return "TABLECELL1";
    case DoubleClickAction::Kind::EditParamDimension:
      return "EDITPARAMDIM";
    case DoubleClickAction::Kind::EditText:
      return "TEXTEDIT1";
    case DoubleClickAction::Kind::EmptySpace:
      // Empty space has no command name, so the result is an empty view.
      break;
  }
  return {};
}

std::optional<DoubleClickAction> doubleClickAction(const Drawing& doc, std::optional<Handle> hit,
                                                   Point2 p) {
  using Kind = DoubleClickAction::Kind;
  const EntityPtr e = hit ? doc.entity(*hit) : nullptr;
  // No hit, a handle that finds no entity and a viewport all count as empty space.
  if (!e || e->is<Viewport>()) return DoubleClickAction{Kind::EmptySpace, std::nullopt, {}, p};
  const auto on = [&](Kind kind) { return DoubleClickAction{kind, e->handle, {}, p}; };
  if (const Insert* ins = e->as<Insert>()) {
    if (ins->attribs && !ins->attribs->empty()) return on(Kind::EditAttributes);
    return std::nullopt;
  }
  if (const Table* t = e->as<Table>()) {
    const auto cell = layout::tableCellAt(*t, p);
    if (!cell) return std::nullopt;
    DoubleClickAction a = on(Kind::EditTableCell);
    a.cell = cell;
    return a;
  }
  if (e->is<Dimension>()) {
    if (drivesDimension(doc, e->handle)) return on(Kind::EditParamDimension);
    return std::nullopt;
  }
  if (e->is<Text>() || e->is<MText>() || e->is<AttDef>() || e->is<MLeader>())
    return on(Kind::EditText);
  return std::nullopt;
}

}  // namespace tessaro::pointer
