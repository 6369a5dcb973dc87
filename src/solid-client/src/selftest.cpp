/*
 * Checks a solid engine end to end by asking its version, building a box and measuring the
 * returned view, then reports the findings as JSON. An exception in any of these steps leaves "ok"
 * false and adds "error", keeping the values gathered so far. The engine is disposed on both
 * paths.
 */
#include "tessaro/solid-client/selftest.h"

#include <chrono>
#include <fstream>

#include "tessaro/solid-client/client.h"

namespace tessaro {

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

nlohmann::json solidSelfTest(Scheduler& scheduler, const std::string& workerPath,
                             double timeoutMs) {
  nlohmann::json out = {{"ok", false}};
  const auto t0 = std::chrono::steady_clock::now();
  SolidEngine engine(scheduler, workerPath, timeoutMs);
  try {
    out["version"] = engine.get(engine.version());
    out["loadMs"] = msSince(t0);
    const auto t1 = std::chrono::steady_clock::now();
    const std::string box =
        engine.get(engine.primitive({{"type", "box"}, {"dx", 100}, {"dy", 60}, {"dz", 40}}));
    const SolidView view = engine.get(engine.view(box));
    out["buildMs"] = msSince(t1);
    out["volume"] = view.volume;
    out["edges"] = view.edgeStarts.size();
    out["triangles"] = view.indices.size() / 3;
    // The box holds 100 * 60 * 40 = 240000, so the volume may be off by at most 0.24, and a box
    // has 12 edges.
    out["ok"] = std::abs(view.volume - 240000) <= 1e-6 * 240000 && view.edgeStarts.size() == 12;
  } catch (const std::exception& e) {
    out["error"] = e.what();
  }
  engine.dispose();
  return out;
}

std::optional<bool> writeSolidSelfTest(Scheduler& scheduler, const std::string& workerPath,
                                       const std::string& path, double timeoutMs) {
  const nlohmann::json result = solidSelfTest(scheduler, workerPath, timeoutMs);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << result.dump() << "\n";
  // An empty result means the report could not be written, whatever the test found.
  if (!file.flush()) return std::nullopt;
  return result.value("ok", false);
}

}  // namespace tessaro
