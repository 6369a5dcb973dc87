// The solid engine's operations, run inside the worker process.
//
// Every operation reads its arguments from a JSON list and returns a JSON value; shapes are
// BREP texts, points are [x, y, z] lists, placement matrices 16 numbers column by column.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaro/solid-protocol/methods.h"

namespace tessaro::solid {

using Json = nlohmann::json;

// A refusal meant for the command line: the operation cannot be done with these inputs.
class Refusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs one operation. Throws Refusal for the user's refusals and any other exception for
// failures of the kernel or of the request itself (malformed arguments).
Json runOperation(SolidMethod method, const Json& args);

// Serves requests {id, method, args} read from `in` and writes replies to `out` until the
// input ends. Returns the process exit code.
int serve(int in, int out);

}  // namespace tessaro::solid
