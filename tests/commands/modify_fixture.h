// The draw fixture with the modify commands and the layer tools, and helpers to select, to
// look at previews and to count undo steps.
#pragma once

#include <gmock/gmock.h>

#include "draw_fixture.h"
#include "tessaro/commands/layer_tools.h"
#include "tessaro/commands/modify_commands.h"

namespace tessaro::testing {

inline void expectPoint(Point2 p, Point2 want) {
  EXPECT_NEAR(p.x, want.x, 1e-9);
  EXPECT_NEAR(p.y, want.y, 1e-9);
}

class ModifyTest : public DrawTest {
 protected:
  ModifyTest() {
    modifyDefaults() = ModifyDefaults{};
    for (auto& def : modifyCommands()) engine.registerCommand(def);
    for (auto& def : layerToolCommands()) engine.registerCommand(def);
  }

  // Answers the pending selection request with `handles`, then Enter.
  void choose(const std::vector<Handle>& handles) {
    engine.input(InputEvent::select(handles));
    engine.input(InputEvent::enter());
  }
  // The pending request's preview with the cursor at p (world).
  Preview previewAt(Point2 p) const {
    const InputRequest* r = engine.pendingRequest();
    if (!r || !r->preview) return {};
    return r->preview(Point3{p.x, p.y, 0});
  }
  std::size_t undoSteps() const { return doc.undoStack().size(); }
  EntityPtr entity(const Handle& h) const { return doc.entity(h); }
  std::string lastLine() const { return engine.history().empty() ? "" : engine.history().back(); }
};

}  // namespace tessaro::testing
