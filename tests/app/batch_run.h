// Runs the batch mode on a script given as text, for the batch tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tessaro/app/batch.h"
#include "tessaro/base/i18n.h"

namespace tessaro {

struct BatchRun {
  int status;
  std::string out, err;
};

// The language goes back to Spanish after the run (`--lang en` sets it for the process).
inline BatchRun batch(std::vector<std::string> args, std::string input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = batchMain(args, in, out, err);
  setLanguage("es");
  return {status, out.str(), err.str()};
}

}  // namespace tessaro
