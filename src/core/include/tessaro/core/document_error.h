// DocumentError: a refusal the user caused. Its message is the final Spanish sentence, shown
// as it stands (never prefixed as an internal error).
#pragma once

#include <stdexcept>
#include <string>

namespace tessaro {

class DocumentError : public std::runtime_error {
 public:
  explicit DocumentError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tessaro
