// A drawing, a manual clock and an engine with the draw, U and REDO commands, fed with typed
// input as a user at the command line would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tessaro/base/i18n.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/commands/draw_commands.h"
#include "tessaro/commands/undo_commands.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"

namespace tessaro::testing {

class DrawTest : public ::testing::Test {
 protected:
  DrawTest() {
    drawDefaults() = DrawDefaults{};
    engine.setRelativeByDefault(false);
    for (auto& def : drawCommands()) engine.registerCommand(def);
    for (auto& def : undoCommands()) engine.registerCommand(def);
  }
  ~DrawTest() override { setLanguage("es"); }

  // Each line typed at the command line in turn; "" is Enter.
  void type(std::initializer_list<std::string> lines) {
    for (const auto& l : lines) {
      if (l.empty())
        engine.input(InputEvent::enter());
      else
        engine.input(InputEvent::typed(l));
    }
  }
  void escape() { engine.input(InputEvent::cancel()); }
  void pick(const Handle& h, Point2 p) { engine.input(InputEvent::pick(h, p)); }

  template <class T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const auto& e : doc.entities())
      if (auto* v = e->as<T>()) out.push_back(*v);
    return out;
  }
  template <class T>
  T only() const {
    auto list = all<T>();
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? T{} : list.front();
  }
  bool logged(const std::string& line) const {
    const auto& h = engine.history();
    return std::find(h.begin(), h.end(), line) != h.end();
  }
  std::string prompt() const {
    auto* r = engine.pendingRequest();
    return r ? r->prompt : "";
  }
  template <class T>
  Handle add(T data) {
    return doc.transact("preparar", [&](Transaction& tx) { return tx.add(std::move(data)); })
        ->handle;
  }

  Drawing doc;
  ManualScheduler clock;
  CommandEngine engine{doc, clock};
};

}  // namespace tessaro::testing
