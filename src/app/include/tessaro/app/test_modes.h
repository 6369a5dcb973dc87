// The unattended test modes switched on by environment variables.
#pragma once

#include <iosfwd>
#include <optional>

namespace tessaro {

// TESSARO_SELFTEST_OUT: runs the 3D self-test (a 100 × 60 × 40 box built by the solid
// engine, its volume and edges checked, load and build times measured) and writes the JSON
// result to the file the variable names. Returns the exit status when the mode is on and the
// result was written; nothing when the mode is off, or when the file could not be written
// (the reason goes to `err` and the program starts as usual).
std::optional<int> runSelfTestMode(std::ostream& err);

}  // namespace tessaro
