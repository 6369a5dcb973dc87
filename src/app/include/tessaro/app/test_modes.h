// The unattended test modes switched on by environment variables.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace tessaro {

// TESSARO_SELFTEST_OUT: runs the 3D self-test (a 100 × 60 × 40 box built by the solid
// engine, its volume and edges checked, load and build times measured) and writes the JSON
// result to the file the variable names. Returns the exit status when the mode is on and the
// result was written (0 when the test passed, 1 when it failed); nothing when the mode is off,
// or when the file could not be written (the reason goes to `err` and the program starts as
// usual).
std::optional<int> runSelfTestMode(std::ostream& err);

// The self-test of that mode against the worker at `workerPath`, each request given
// `timeoutMs`: the same exit status, or nothing when `out` could not be written.
std::optional<int> runSolidSelfTest(const std::string& out, const std::string& workerPath,
                                    double timeoutMs, std::ostream& err);

}  // namespace tessaro
