// How a request to the solid engine fails.
#pragma once

#include <stdexcept>

#include "tessaro/base/errors.h"

namespace tessaro {

// A refusal of the engine (its message is the final Spanish sentence) or a failure of it.
class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The pending operation was cancelled (Esc): message "*Cancelar*". Commands treat it as a
// cancelled command.
class EngineCancelled : public std::runtime_error, public Cancellation {
 public:
  EngineCancelled();
};

}  // namespace tessaro
