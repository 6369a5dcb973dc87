/*
 * Defines the commands that step back and forward through the drawing's history. Each checks that
 * a step exists, lets the Drawing take it and logs the translated label, or logs that there is
 * nothing to do.
 */
#include "tessaro/commands/undo_commands.h"

#include "tessaro/engine/command_context.h"

namespace tessaro {

TESSARO_TRANSLATIONS(undoCommands, {
                                       {"Deshecho: {label}", "Undone: {label}"},
                                       {"Rehecho: {label}", "Redone: {label}"},
                                       {"No hay nada que deshacer.", "There is nothing to undo."},
                                       {"No hay nada que rehacer.", "There is nothing to redo."},
                                   });

namespace {

Task<void> undoStep(CommandContext& ctx) {
  Drawing& doc = ctx.doc().drawing();
  if (auto label = doc.canUndo() ? doc.undo() : std::nullopt)
    ctx.log(t("Deshecho: {label}", {{"label", translate(*label)}}));
  else
    ctx.log("No hay nada que deshacer.");
  // No other coroutine keyword appears in this body, so this statement is what makes the function
  // a coroutine that yields a Task; redoStep relies on the same.
  co_return;
}

Task<void> redoStep(CommandContext& ctx) {
  Drawing& doc = ctx.doc().drawing();
  if (auto label = doc.canRedo() ? doc.redo() : std::nullopt)
    ctx.log(t("Rehecho: {label}", {{"label", translate(*label)}}));
  else
    ctx.log("No hay nada que rehacer.");
  co_return;
}

}  // namespace

std::vector<CommandDef> undoCommands() {
  return {CommandDef{"U", "DESHACER", undoStep}, CommandDef{"REDO", "REHACER", redoStep}};
}

}  // namespace tessaro
