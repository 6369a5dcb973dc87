// Driving a command as a user types its answers, and reading what it logged and drew.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"

namespace tessaro::testing {

// Types each answer in turn ("" is Enter), calling `settle` after each (to let replies from
// outside arrive).
inline void typeAnswers(CommandEngine& engine, std::initializer_list<std::string> answers,
                        const std::function<void()>& settle = {}) {
  for (const std::string& a : answers) {
    engine.input(a.empty() ? InputEvent::enter() : InputEvent::typed(a));
    if (settle) settle();
  }
}

// A history line equal to `line`.
inline bool historyHas(const CommandEngine& engine, std::string_view line) {
  const auto& h = engine.history();
  return std::find(h.begin(), h.end(), line) != h.end();
}

// The entities on a layer, in insertion order.
inline std::vector<EntityPtr> entitiesOn(const Drawing& doc, std::string_view layer) {
  std::vector<EntityPtr> out;
  for (const EntityPtr& e : doc.entities())
    if (e->layer == layer) out.push_back(e);
  return out;
}

}  // namespace tessaro::testing
