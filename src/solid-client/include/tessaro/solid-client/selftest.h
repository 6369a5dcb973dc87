// The 3D self-test: starts a fresh engine, builds a 100 × 60 × 40 box and checks that it has
// volume 240000 and 12 edges, timing the start and the build.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaro/base/scheduler.h"
#include "tessaro/solid-client/client.h"

namespace tessaro {

// {"ok", "version", "loadMs", "buildMs", "volume", "edges", "triangles"}, and "error" (the
// engine's message) when it failed. Blocks until done; each request is given `timeoutMs`.
nlohmann::json solidSelfTest(Scheduler& scheduler, const std::string& workerPath,
                             double timeoutMs = SolidEngine::kTimeoutMs);

// Runs the self-test and writes its JSON to `path`: whether the test passed, or nothing when
// the file cannot be written.
std::optional<bool> writeSolidSelfTest(Scheduler& scheduler, const std::string& workerPath,
                                       const std::string& path,
                                       double timeoutMs = SolidEngine::kTimeoutMs);

}  // namespace tessaro
