// Errors shared by every module.
#pragma once

#include <exception>
#include <stdexcept>

namespace tessaro {

// Marks an error as a cancellation: the user stopped the work. The command engine reports
// every such error as "*Cancelar*", whatever its message.
class Cancellation {
 public:
  virtual ~Cancellation() = default;
};

// Raised at the awaiting point of a command when its request is cancelled (Escape).
class CancelError : public std::runtime_error, public Cancellation {
 public:
  CancelError() : std::runtime_error("*Cancelar*") {}
};

// True when `error` holds a cancellation (CancelError or any error marked as one).
bool isCancellation(const std::exception_ptr& error);

}  // namespace tessaro
