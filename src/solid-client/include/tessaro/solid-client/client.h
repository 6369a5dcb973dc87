// The client of the solid engine process.
//
// The engine runs in the child process tessaro-solid-worker and answers one request at a
// time in arrival order. Each operation returns a Completion that a command co_awaits; the
// interface thread never waits. Replies are read by a poll timer on the Scheduler while requests
// are pending (and by get() and waitUntil() in batch runs and tests). A crash or hang of the
// kernel kills only the worker: its pending requests fail with EngineError, and the next call of
// solidEngine() starts a fresh worker. The request time-out holds in both ways of waiting, and a
// worker is killed and reaped without ever waiting on it.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaro/base/scheduler.h"
#include "tessaro/base/task.h"
#include "tessaro/solid-client/engine_error.h"
#include "tessaro/solid-protocol/methods.h"
#include "tessaro/solid-protocol/records.h"

namespace tessaro {

using Json = nlohmann::json;

class SolidEngine {
 public:
  static constexpr double kTimeoutMs = 300000;
  static constexpr double kSlowNoticeMs = 2000;
  static constexpr double kPollMs = 5;

  // Starts the worker at `workerPath`. A worker that cannot be started leaves the client
  // dead with the reason.
  SolidEngine(Scheduler& scheduler, std::string workerPath, double timeoutMs = kTimeoutMs);
  ~SolidEngine();
  SolidEngine(const SolidEngine&) = delete;
  SolidEngine& operator=(const SolidEngine&) = delete;

  // Any operation with its JSON argument list.
  Completion<Json> call(SolidMethod method, Json args);
  // The same, with the reply turned into T by `convert` (an exception it throws fails the
  // request).
  template <typename T, typename Convert>
  Completion<T> request(SolidMethod method, Json args, Convert convert) {
    Completion<T> reply;
    send(method, std::move(args),
         {[reply, convert](Json&& value) mutable {
            try {
              reply.resolve(convert(value));
            } catch (...) {
              reply.reject(std::current_exception());
            }
          },
          [reply](std::exception_ptr e) mutable { reply.reject(std::move(e)); }});
    return reply;
  }

  // Operations.
  Completion<std::string> primitive(const Json& spec);
  Completion<std::string> region(const std::vector<CurveSpec>& curves, const Point3& normal);
  Completion<Json> planar(const std::string& shape);
  Completion<std::string> extrude(const std::string& shape, const Point3& vector,
                                  double draftDeg = 0);
  Completion<Json> until(const std::string& profile, const Point3& vector, double draftDeg,
                         const std::vector<PlacedShape>& targets, bool keepInside);
  Completion<std::string> revolve(const std::string& shape, const Point3& point,
                                  const Point3& direction, double angleDeg,
                                  std::optional<double> startDeg = std::nullopt);
  Completion<std::string> sweep(const std::string& profile, const std::vector<CurveSpec>& path,
                                const Json& options);
  // `kind` is "union", "subtract" or "intersect"; nullopt when nothing remains.
  Completion<std::optional<std::string>> boolean(const std::string& kind, const std::string& base,
                                                 const std::vector<PlacedShape>& others);
  Completion<std::string> fillet(const std::string& shape, const std::vector<int>& edges,
                                 double radius);
  Completion<std::string> chamfer(const std::string& shape, const std::vector<int>& edges,
                                  double d1, double d2);
  Completion<std::string> filletVariable(const std::string& shape, const Json& radii);
  Completion<std::string> chamferAngle(const std::string& shape, const std::vector<int>& edges,
                                       double distance, double angleDeg,
                                       const std::vector<int>& referenceFaces = {});
  Completion<std::vector<int>> edgeChain(const std::string& shape, int edge);
  Completion<Json> edgeLoops(const std::string& shape, int edge);
  Completion<Json> faceAt(const std::string& shape, const Point3& origin, const Point3& dir);
  Completion<Json> contact(const std::string& shape, const PlacedShape& sheet);
  Completion<std::string> pressPull(const std::string& shape, int face, double distance);
  Completion<std::string> shell(const std::string& shape, const std::vector<int>& faces,
                                double thickness);
  Completion<std::string> taper(const std::string& shape, const std::vector<int>& faces,
                                double angleDeg, const Point3& pull, const Point3& planeOrigin,
                                const Point3& planeNormal);
  Completion<Json> deleteFaces(const std::string& shape, const std::vector<int>& faces);
  Completion<std::string> offsetFaces(const std::string& shape, const std::vector<int>& faces,
                                      double distance);
  Completion<Json> moveFaces(const std::string& shape, const std::vector<int>& faces,
                             const Matrix4& m);
  Completion<std::vector<std::string>> separate(const std::string& shape);
  Completion<Json> clean(const std::string& shape);
  Completion<ShapeCheck> check(const std::string& shape);
  Completion<std::vector<CurveSpec>> edges(const std::string& shape,
                                           std::optional<std::vector<int>> edgeSel = {},
                                           std::optional<std::vector<int>> faceSel = {});
  Completion<Json> offsetFace(const std::string& shape, int face, double distance,
                              bool roundCorners);
  Completion<double> faceDistance(const std::string& shape, int face, const Point3& point);
  Completion<std::string> imprint(const std::string& shape, const std::vector<CurveSpec>& curves,
                                  const std::vector<PlacedShape>& others);
  Completion<Json> areaAt(const std::vector<CurveSpec>& curves, const Point3& planeOrigin,
                          const Point3& planeNormal, const Point3& point,
                          const Json& face = nullptr);
  Completion<SolidView> view(const std::string& shape);
  Completion<FacetedMesh> faceted(const std::string& shape, double relativeDeflection = 0.004);
  Completion<std::string> loft(const std::vector<std::vector<CurveSpec>>& sections,
                               const Json& options);
  Completion<Json> project(const std::vector<PlacedShape>& items, const Point3& dir,
                           const Point3& xAxis, bool sources = false);
  // {front, back}: the parts on each side of the plane (nullopt when none).
  Completion<std::pair<std::optional<std::string>, std::optional<std::string>>> slice(
      const std::string& shape, const Point3& planeOrigin, const Point3& planeNormal);
  Completion<std::vector<std::vector<std::string>>> section(const std::vector<PlacedShape>& items,
                                                            const Point3& planeOrigin,
                                                            const Point3& planeNormal);
  Completion<MassProps> massProps(const std::string& shape);
  Completion<std::string> exportStep(const std::vector<PlacedShape>& items);
  Completion<std::vector<ImportedBody>> importStep(const std::string& fileBytes);
  Completion<std::string> version();

  // Kills the worker when requests are pending: each fails with EngineCancelled.
  void cancel();
  // Kills the worker with "El motor 3D se ha cerrado.".
  void dispose();
  bool dead() const { return dead_; }
  bool busy() const { return !pending_.empty(); }
  // The reason the client died, when it did.
  const std::string& deathReason() const { return reason_; }
  void setSlowNotice(std::function<void()> callback) { slowNotice_ = std::move(callback); }

  // Reads whatever replies have arrived, without blocking.
  void pump();
  // Blocks (at most `maxMs` of real time) until `reply` is settled, reading replies as
  // they come, and returns its value or throws its error. For batch runs and tests; the
  // interface never calls it. The request time-out fires here too; throws EngineError when
  // `maxMs` runs out first.
  template <typename T>
  T get(Completion<T> reply, double maxMs = 600000) {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    Task<void> task = settleInto(std::move(reply), value, error, done);
    task.start();
    if (!waitUntil([&] { return done; }, maxMs))
      throw EngineError("El motor 3D no ha respondido a tiempo.");
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
  // Blocks like get() but only until `done` holds; false when the time ran out.
  bool waitUntil(const std::function<bool()>& done, double maxMs);
  double timeoutMs() const { return timeoutMs_; }
  // The worker's process id (-1 when there is none).
  int workerPid() const { return pid_; }

 private:
  struct Request {
    std::function<void(Json&&)> resolve;
    std::function<void(std::exception_ptr)> reject;
    Scheduler::TimerId timeout = 0;
    std::chrono::steady_clock::time_point deadline{};  // the time-out in blocking waits
  };

  template <typename T>
  static Task<void> settleInto(Completion<T> reply, std::optional<T>& value,
                               std::exception_ptr& error, bool& done) {
    try {
      value.emplace(co_await reply);
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
  }
  void send(SolidMethod method, Json args, Request request);
  void start(const std::string& path);
  void flush();
  void schedulePoll();
  void handle(const Json& reply);
  void kill(const std::string& reason, bool cancelled = false);
  void timeOut();
  void settleIdle();
  std::string exitText();

  Scheduler& scheduler_;
  double timeoutMs_;
  int fd_ = -1;
  int pid_ = -1;
  bool dead_ = false;
  std::string reason_;
  long nextId_ = 1;
  std::map<long, Request> pending_;
  std::vector<std::uint8_t> outbox_;
  std::size_t outboxSent_ = 0;
  std::vector<std::uint8_t> inbox_;
  std::optional<Scheduler::TimerId> pollTimer_, slowTimer_;
  std::function<void()> slowNotice_;
  struct DecoderHolder;
  std::unique_ptr<DecoderHolder> decoder_;
};

// Where the worker binary is and which scheduler the shared client uses. Without a path,
// the worker is looked for next to the running executable.
void configureSolidEngine(Scheduler& scheduler,
                          std::optional<std::string> workerPath = std::nullopt);
std::string solidWorkerPath();
// The current client, creating a worker when there is none or the current one is dead.
std::shared_ptr<SolidEngine> solidEngine();
// Cancels the current client when it is busy (Esc while a 3D command waits on the engine).
void cancelEngine();
// The callback run once when a request has been pending for 2 s.
void setSlowNotice(std::function<void()> callback);
// Disposes of the current client and forgets the scheduler (program exit, or the owner of
// the scheduler going away); solidEngine() then needs configureSolidEngine again.
void shutdownSolidEngine();

// The shared client configured on a scheduler for the life of this object (a batch run, a
// window), shut down when it ends.
class SolidEngineSession {
 public:
  explicit SolidEngineSession(Scheduler& scheduler);
  SolidEngineSession(Scheduler& scheduler, std::string workerPath);
  ~SolidEngineSession();
  SolidEngineSession(const SolidEngineSession&) = delete;
  SolidEngineSession& operator=(const SolidEngineSession&) = delete;
};

}  // namespace tessaro
