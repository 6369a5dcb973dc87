// The command engine: the registry of commands, the one-at-a-time command runner and the
// single channel through which a running command asks the user for input.
#pragma once

#include "tessaro/engine/command_registry.h"

namespace tessaro {

class Drawing;
class Scheduler;

class CommandEngine : public CommandRegistry {
 public:
  CommandEngine(Drawing& doc, Scheduler& scheduler);
  CommandEngine(const CommandEngine&) = delete;
  CommandEngine& operator=(const CommandEngine&) = delete;
  ~CommandEngine();

  Drawing& drawing() const { return doc_; }
  Scheduler& scheduler() const { return scheduler_; }

 private:
  Drawing& doc_;
  Scheduler& scheduler_;
};

}  // namespace tessaro
