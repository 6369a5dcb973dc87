// What a double click with no command running starts: the editor of the entity under the
// cursor, or the empty-space action (entering or leaving a layout viewport).
#pragma once

#include <optional>
#include <string_view>

#include "tessaro/core/drawing.h"
#include "tessaro/geom/layout/annotation_display.h"

namespace tessaro::pointer {

struct DoubleClickAction {
  enum class Kind {
    EditAttributes,      // an INSERT with attributes
    EditTableCell,       // a TABLE, at `cell`
    EditParamDimension,  // a DIMENSION that shows a dimensional relation
    EditText,            // TEXT, MTEXT, ATTDEF, MLEADER
    EmptySpace,          // nothing under the cursor, or a VIEWPORT
  };
  Kind kind = Kind::EmptySpace;
  std::optional<Handle> handle;
  std::optional<layout::TableCell> cell;
  Point2 p;  // world
  bool operator==(const DoubleClickAction&) const = default;
};

// The one-shot command that carries the action out ("EATTEDIT1", "TABLECELL1",
// "EDITPARAMDIM", "TEXTEDIT1"); empty for the empty-space action, which the application
// decides.
std::string_view doubleClickCommand(DoubleClickAction::Kind kind);

// The action for a double click at `p` on `hit` (none: empty space). None when the entity
// has no editor (a line, a block without attributes...) or a table is hit outside its grid.
std::optional<DoubleClickAction> doubleClickAction(const Drawing& doc, std::optional<Handle> hit,
                                                   Point2 p);

}  // namespace tessaro::pointer
