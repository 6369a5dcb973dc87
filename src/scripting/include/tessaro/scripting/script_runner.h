// Runs a command script through the command engine, exactly as if the user typed it.
#pragma once

#include <memory>
#include <string>

#include "tessaro/base/task.h"

namespace tessaro {

class CommandEngine;

struct ScriptOptions {
  int maxRepeats = 10000;     // RSCRIPT restarts allowed
  double timeoutMs = 120000;  // how long a command may stay busy without asking
};

struct ScriptResult {
  int steps = 0;        // answers given
  bool stopped = false;
  std::string why;      // the reason when stopped (Spanish, untranslated)
};

// Lets the caller stop a running script (the SCRIPT command does on Escape).
class ScriptStop {
 public:
  void request() { *flag_ = true; }
  bool requested() const { return *flag_; }

 private:
  std::shared_ptr<bool> flag_ = std::make_shared<bool>(false);
};

// Only one script runs at a time; a second call ends at once, stopped, with
// "Ya hay un script en marcha.". Coordinate entry relative to the last point is off while
// the script runs.
Task<ScriptResult> runScript(CommandEngine& engine, std::string text, ScriptOptions options = {},
                             ScriptStop stop = {});

}  // namespace tessaro
