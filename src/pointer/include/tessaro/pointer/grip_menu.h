// The hover menu of a grip: what a polyline's vertex and segment grips offer besides
// stretching, and the commands that carry each entry out.
#pragma once

#include <string>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/engine/command_registry.h"
#include "tessaro/pointer/grips.h"

namespace tessaro::pointer {

enum class GripAction { Stretch, AddVertex, RemoveVertex, ConvertToLine, ConvertToArc };

struct GripMenuItem {
  GripAction action = GripAction::Stretch;
  std::string label;  // translated
  bool operator==(const GripMenuItem&) const = default;
};

// The entries for grip `index` of the entity; empty when the grip has no menu. A vertex
// grip: stretch, add, and remove (more than two vertices); a segment grip: stretch, add,
// and convert to a line (an arc segment) or to an arc (a straight one).
std::vector<GripMenuItem> gripMenu(const Entity& e, int index);

// The command of an entry, on the grip (with the selection, for stretching). Each edit is
// one undo step.
CommandDefPtr gripActionCommand(GripAction action, Grip grip, std::vector<Handle> selection);

}  // namespace tessaro::pointer
