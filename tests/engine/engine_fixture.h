// A drawing, a manual clock and an engine, with helpers to define commands and answer them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tessaro/base/i18n.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"

namespace tessaro::testing {

class EngineTest : public ::testing::Test {
 protected:
  ~EngineTest() override { setLanguage("es"); }

  using Body = std::function<Task<void>(CommandContext&)>;

  // Registers a command NAME (label LABEL) with the given body and aliases.
  void define(std::string name, Body body, std::vector<std::string> aliases = {},
              std::string label = "") {
    CommandDef def{name, label.empty() ? name : label, std::move(body)};
    engine.registerCommand(std::move(def), aliases);
  }
  void defineDef(CommandDef def) { engine.registerCommand(std::move(def)); }

  void type(std::string text) { engine.input(InputEvent::typed(std::move(text))); }
  void click(double x, double y) { engine.input(InputEvent::point({x, y})); }
  void enter() { engine.input(InputEvent::enter()); }
  void escape() { engine.input(InputEvent::cancel()); }

  std::string lastLine() const { return engine.history().empty() ? "" : engine.history().back(); }
  std::string prompt() const {
    auto* r = engine.pendingRequest();
    return r ? r->prompt : "";
  }

  Drawing doc;
  ManualScheduler clock;
  CommandEngine engine{doc, clock};
};

}  // namespace tessaro::testing
