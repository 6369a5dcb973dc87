/*
 * Runs 3D solid operations in a separate worker process and hands each answer back to its caller
 * through callbacks. A request is encoded into an outbox, written to a nonblocking socket pair
 * shared with the worker, and matched to its reply by id when a poll timer, or the blocking
 * waitUntil(), pumps the socket. A broken connection, a time-out, a cancellation and a worker
 * fault all end in kill(), which leaves the client dead for good and rejects what is pending. The
 * process-wide functions keep one current client and replace a dead one when the next is asked
 * for, so configureSolidEngine() has to run before solidEngine(). The state is touched without
 * locks, so calls and scheduler callbacks have to share one thread.
 */
#include "tessaro/solid-client/client.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tessaro/base/i18n.h"
#include "tessaro/solid-protocol/wire.h"

// Handed to posix_spawn so that the worker inherits this process's environment. POSIX leaves the
// declaration to the program.
extern char** environ;

namespace tessaro {

// The engine's refusals are produced in the worker process and shown here, so their
// English texts are registered with the client.
TESSARO_TRANSLATIONS(
    solidClient,
    {
        {"El motor 3D se ha cerrado.", "The 3D engine has been closed."},
        {"El motor 3D no ha respondido en {n} minutos y se ha reiniciado.",
         "The 3D engine did not answer in {n} minutes and has been restarted."},
        {"El motor 3D ha fallado ({error}); se reinicia para la próxima operación.",
         "The 3D engine failed ({error}); it restarts for the next operation."},
        {"El motor 3D se ha reiniciado tras un fallo.",
         "The 3D engine has restarted after a failure."},
        {"El motor 3D se ha detenido: {message}.", "The 3D engine has stopped: {message}."},
        {"error desconocido", "unknown error"},
        {"no se ha podido iniciar {path}: {error}", "could not start {path}: {error}"},
        {"el proceso ha terminado con la señal {n}", "the process ended with signal {n}"},
        {"el proceso ha terminado con el código {n}", "the process ended with code {n}"},
        {"la comunicación con el proceso se ha roto", "the connection to the process broke"},
        {"El motor 3D no ha respondido a tiempo.", "The 3D engine did not answer in time."},
    });

// handle() passes a refusal on exactly as the worker sent it, so the keys here are complete
// sentences with no placeholders. Where a key is split over several literals the compiler joins
// them, so the spaces at the joints are part of the key.
TESSARO_TRANSLATIONS(
    solidEngineRefusals,
    {
        {"Las tres medidas del prisma deben ser distintas de cero.",
         "The three sizes of the box must be non-zero."},
        {"El radio debe ser positivo y la altura distinta de cero.",
         "The radius must be positive and the height non-zero."},
        {"El cono necesita una altura y dos radios distintos, uno de ellos positivo.",
         "The cone needs a height and two different radii, one of them positive."},
        {"El radio de la esfera debe ser positivo.", "The radius of the sphere must be positive."},
        {"El radio del tubo debe ser positivo y menor que el del toroide.",
         "The tube radius must be positive and smaller than the torus radius."},
        {"Las tres medidas de la cuña deben ser distintas de cero.",
         "The three sizes of the wedge must be non-zero."},
        {"La pirámide necesita de 3 a 32 lados.", "The pyramid needs 3 to 32 sides."},
        {"La pirámide necesita un radio de base positivo y una altura.",
         "The pyramid needs a positive base radius and a height."},
        {"El motor no ha podido construir un sólido válido con esas medidas.",
         "The engine could not build a valid solid with those sizes."},
        {"El contorno está vacío.", "The boundary is empty."},
        {"El contorno no es cerrado: sus extremos no se tocan.",
         "The boundary is not closed: its ends do not meet."},
        {"El contorno no es plano.", "The boundary is not planar."},
        {"El contorno se corta a sí mismo o no encierra ningún área.",
         "The boundary intersects itself or encloses no area."},
        {"La altura de extrusión debe ser distinta de cero.",
         "The extrusion height must be non-zero."},
        {"El ángulo de inclinación debe estar entre −90° y 90°.",
         "The taper angle must be between −90° and 90°."},
        {"El motor no ha podido extruir el perfil con esa inclinación.",
         "The engine could not extrude the profile with that taper."},
        {"Con esa inclinación y esa altura los lados se cruzan: pruebe con un ángulo menor.",
         "With that taper and height the sides cross: try a smaller angle."},
        {"La extrusión sale mal formada y no se aplica.",
         "The extrusion comes out malformed and is not applied."},
        {"El motor no ha podido calcular hasta dónde llega la extrusión.",
         "The engine could not work out how far the extrusion reaches."},
        {"Los dos puntos del eje deben ser distintos.", "The two axis points must be different."},
        {"El ángulo de revolución debe estar entre −360° y 360°, sin ser 0.",
         "The revolution angle must be between −360° and 360°, and not 0."},
        {"No se puede revolucionar: el perfil cruza el eje o está en su mismo plano perpendicular.",
         "Cannot revolve: the profile crosses the axis or lies in its perpendicular plane."},
        {"No se puede revolucionar: el perfil cruza el eje.",
         "Cannot revolve: the profile crosses the axis."},
        {"La trayectoria está vacía.", "The path is empty."},
        {"El factor de escala debe ser positivo.", "The scale factor must be positive."},
        {"La trayectoria no es continua: sus tramos no se tocan.",
         "The path is not continuous: its pieces do not meet."},
        {"La trayectoria empieza en el plano del perfil: no hay nada que barrer. Pruebe con "
         "Alineación Sí.",
         "The path starts in the profile's plane: there is nothing to sweep. Try Alignment Yes."},
        {"El motor no ha podido barrer el perfil por esa trayectoria (¿se corta a sí mismo en una "
         "curva cerrada?).",
         "The engine could not sweep the profile along that path (does it cross itself on a tight "
         "curve?)."},
        {"El barrido sale mal formado: el perfil es demasiado grande para las curvas de la "
         "trayectoria.",
         "The sweep comes out malformed: the profile is too large for the curves of the path."},
        {"La torsión necesita una trayectoria sin esquinas: una línea, un arco o tramos tangentes.",
         "Twisting needs a path without corners: a line, an arc or tangent pieces."},
        {"La torsión no vale con una trayectoria cerrada.",
         "Twisting does not work with a closed path."},
        {"El motor no ha podido hacer la operación con esos objetos.",
         "The engine could not do the operation with those objects."},
        {"La operación ha dado un resultado mal formado y no se aplica.",
         "The operation gave a malformed result and is not applied."},
        {"Solo se pueden empalmar o achaflanar aristas de sólidos.",
         "Only edges of solids can be filleted or chamfered."},
        {"Las aristas designadas ya no existen en el sólido.",
         "The selected edges no longer exist in the solid."},
        {"El radio del empalme debe ser positivo.", "The fillet radius must be positive."},
        {"No se puede empalmar con ese radio: es demasiado grande para las caras que tocan esas "
         "aristas.",
         "Cannot fillet with that radius: it is too large for the faces touching those edges."},
        {"El empalme sale mal formado: pruebe con un radio menor.",
         "The fillet comes out malformed: try a smaller radius."},
        {"Las distancias del chaflán deben ser positivas.",
         "The chamfer distances must be positive."},
        {"No se puede achaflanar con esas distancias: son demasiado grandes para las caras que "
         "tocan esas aristas.",
         "Cannot chamfer with those distances: they are too large for the faces touching those "
         "edges."},
        {"El chaflán sale mal formado: pruebe con distancias menores.",
         "The chamfer comes out malformed: try smaller distances."},
        {"Los radios del empalme deben ser positivos (uno de los dos puede ser 0 en un extremo "
         "libre).",
         "The fillet radii must be positive (one of them may be 0 at a free end)."},
        {"No se puede empalmar con esos radios: alguno es demasiado grande, o dos aristas seguidas "
         "no coinciden en el "
         "radio donde se tocan.",
         "Cannot fillet with those radii: one is too large, or two consecutive edges do not agree "
         "on the radius where they "
         "meet."},
        {"El empalme sale mal formado: pruebe con radios menores.",
         "The fillet comes out malformed: try smaller radii."},
        {"La distancia del chaflán debe ser positiva.", "The chamfer distance must be positive."},
        {"El ángulo del chaflán va de más de 0 a menos de 90 grados.",
         "The chamfer angle goes from more than 0 to less than 90 degrees."},
        {"No se puede achaflanar así: la distancia es demasiado grande o el ángulo no cabe en esas "
         "caras.",
         "Cannot chamfer like that: the distance is too large or the angle does not fit those "
         "faces."},
        {"El chaflán sale mal formado: pruebe con una distancia menor.",
         "The chamfer comes out malformed: try a smaller distance."},
        {"La arista designada ya no existe en el sólido.",
         "The selected edge no longer exists in the solid."},
        {"La distancia debe ser distinta de cero.", "The distance must be non-zero."},
        {"La cara designada ya no existe en el sólido.",
         "The selected face no longer exists in the solid."},
        {"Solo se puede pulsar o tirar de caras planas.",
         "Only planar faces can be pushed or pulled."},
        {"El motor no ha podido pulsar o tirar de esa cara.",
         "The engine could not push or pull that face."},
        {"Con esa distancia no queda nada del sólido.",
         "With that distance nothing is left of the solid."},
        {"El resultado sale mal formado y no se aplica.",
         "The result comes out malformed and is not applied."},
        {"El grosor debe ser distinto de cero.", "The thickness must be non-zero."},
        {"Una de las caras designadas ya no existe en el sólido.",
         "One of the selected faces no longer exists in the solid."},
        {"No se pueden quitar todas las caras del sólido.",
         "Not all faces of the solid can be removed."},
        {"No se puede vaciar con ese grosor: pruebe con uno menor (o quite otras caras).",
         "Cannot shell with that thickness: try a smaller one (or remove other faces)."},
        {"El vaciado sale mal formado: pruebe con un grosor menor.",
         "The shell comes out malformed: try a smaller thickness."},
        {"No se puede vaciar con ese grosor: es demasiado para el tamaño del sólido.",
         "Cannot shell with that thickness: it is too much for the size of the solid."},
        {"El ángulo debe estar entre −89° y 89° y no ser cero.",
         "The angle must be between −89° and 89° and not zero."},
        {"No hay caras que inclinar.", "There are no faces to taper."},
        {"No se pueden inclinar esas caras con ese ángulo (solo caras planas, cilíndricas o "
         "cónicas, y no las que son "
         "perpendiculares a la dirección).",
         "Those faces cannot be tapered by that angle (only planar, cylindrical or conical faces, "
         "and not those "
         "perpendicular to the direction)."},
        {"La inclinación sale mal formada: pruebe con un ángulo menor.",
         "The taper comes out malformed: try a smaller angle."},
        {"No hay caras designadas.", "No faces are selected."},
        {"No se pueden quitar esas caras: las vecinas no llegan a cerrar el sólido. Elija todas "
         "las caras del agujero, "
         "del saliente o del redondeo.",
         "Those faces cannot be removed: their neighbours do not close the solid. Select all faces "
         "of the hole, the boss "
         "or the round."},
        {"No se puede desfasar tanto esa cara: pruebe con una distancia menor.",
         "That face cannot be offset that far: try a smaller distance."},
        {"El resultado sale mal formado y no se aplica: pruebe con una distancia menor.",
         "The result comes out malformed and is not applied: try a smaller distance."},
        {"Esas caras no forman un agujero ni un saliente que se pueda mover: elija todas sus caras "
         "(las paredes y el "
         "fondo). Para alejar una cara plana use DESFASARCARAS o PULSARTIRAR.",
         "Those faces do not form a hole or boss that can be moved: select all its faces (the "
         "walls and the bottom). To "
         "move a planar face away use OFFSETFACES or PRESSPULL."},
        {"El motor no ha podido mover esas caras ahí.",
         "The engine could not move those faces there."},
        {"Ahí el saliente quedaría separado del sólido.",
         "There the boss would be separated from the solid."},
        {"El sólido es de una sola pieza: no hay nada que separar.",
         "The solid is one piece: there is nothing to separate."},
        {"Una de las aristas designadas ya no existe en el sólido.",
         "One of the selected edges no longer exists in the solid."},
        {"Solo vale una cara plana.", "Only a planar face will do."},
        {"Con esa distancia no queda ningún contorno: pruebe con una menor.",
         "With that distance no boundary is left: try a smaller one."},
        {"Solo se puede estampar en sólidos 3D.", "Only 3D solids can be imprinted."},
        {"El motor no ha podido estampar ese objeto en el sólido.",
         "The engine could not imprint that object on the solid."},
        {"El estampado sale mal formado y no se aplica.",
         "The imprint comes out malformed and is not applied."},
        {"El objeto no parte ninguna cara del sólido: tiene que estar sobre una cara y cruzarla o "
         "cerrarse en ella.",
         "The object splits no face of the solid: it must lie on a face and cross it or close on "
         "it."},
        {"La solevación necesita al menos dos secciones (una de ellas puede ser un punto).",
         "The loft needs at least two sections (one of them may be a point)."},
        {"Una de las secciones no es un contorno cerrado.",
         "One of the sections is not a closed boundary."},
        {"El punto está en el plano de la sección: no hay punta que hacer.",
         "The point lies in the plane of the section: there is no apex to make."},
        {"El motor no ha podido solevar esas secciones (¿se cortan, o están en el mismo plano?).",
         "The engine could not loft those sections (do they cross, or lie in the same plane?)."},
        {"La solevación sale mal formada: compruebe el orden y la posición de las secciones.",
         "The loft comes out malformed: check the order and position of the sections."},
        {"El motor no ha podido cortar ese sólido por el plano.",
         "The engine could not cut that solid by the plane."},
        {"El corte ha dado un resultado mal formado y no se aplica.",
         "The cut gave a malformed result and is not applied."},
        {"El motor no ha podido calcular la sección de esos sólidos.",
         "The engine could not compute the section of those solids."},
        {"El motor no ha podido calcular las líneas ocultas de esos objetos.",
         "The engine could not compute the hidden lines of those objects."},
        {"La región no tiene área.", "The region has no area."},
        {"El archivo STEP no se ha podido leer.", "The STEP file could not be read."},
    });

// The same text cancel() hands to kill() as the reason. The separate exception type lets a caller
// tell a cancellation from a failure without comparing texts.
EngineCancelled::EngineCancelled() : std::runtime_error("*Cancelar*") {}

namespace {

// How long a worker whose connection ended may take to finish exiting before it is taken
// for one that closed its end but runs on.
constexpr double kExitGraceMs = 200;

// Ends a worker without waiting on it: SIGKILL, and its exit is collected by a thread of its
// own, so that a process the kernel cannot end at once never holds up the caller.
void endWorker(pid_t pid) {
  ::kill(pid, SIGKILL);
  // Collects the exit at once if the process is already gone, which saves starting a thread.
  if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
  // The thread is detached and captures only the pid by value, so it can outlive the client.
  // Without this wait the ended worker would stay behind as a zombie.
  std::thread([pid] {
    // Only an interrupted wait is repeated; any other error, such as there being no such child,
    // ends the loop.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

// One decoder lives as long as the client, because a message can be split over several reads and
// its first part must be kept until the rest arrives.
struct SolidEngine::DecoderHolder {
  wire::Decoder decoder;
};

// A worker that cannot be started does not throw here: start() sets dead_ and reason_, and each
// later request is rejected with that reason.
SolidEngine::SolidEngine(Scheduler& scheduler, std::string workerPath, double timeoutMs)
    : scheduler_(scheduler), timeoutMs_(timeoutMs), decoder_(std::make_unique<DecoderHolder>()) {
  start(workerPath);
}

// The timer callbacks capture this, so none may stay scheduled once the object is gone. Pending
// requests are rejected from inside the destructor, which means their callbacks still run here.
SolidEngine::~SolidEngine() {
  if (!dead_) kill(t("El motor 3D se ha cerrado."));
  if (pollTimer_) scheduler_.cancel(*pollTimer_);
  if (slowTimer_) scheduler_.cancel(*slowTimer_);
}

// Gives the worker one end of a socket pair as both its standard input and output and keeps the
// other in fd_. fd_ and pid_ are set only after a successful spawn; each failure path closes what
// it opened and leaves the client dead.
void SolidEngine::start(const std::string& path) {
  int sv[2];
  // Close-on-exec keeps both ends out of any program this process starts. A child that inherited
  // an end would hold the connection open after its real owner had gone.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    dead_ = true;
    reason_ = t("El motor 3D se ha detenido: {message}.",
                {{"message", t("no se ha podido iniciar {path}: {error}",
                               {{"path", path}, {"error", std::strerror(errno)}})}});
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copies, so descriptors 0 and 1 survive into the worker while
  // the original sv[1] closes itself at exec.
  posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
  posix_spawn_file_actions_adddup2(&actions, sv[1], 1);
  // posix_spawn wants non-const argument strings but does not modify them. The list holds just the
  // program path and the closing null.
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = -1;
  // A failed exec may show up only as a child that exits with code 127, so a missing or
  // non-executable file is caught beforehand, with a proper error number. posix_spawn returns its
  // error instead of setting errno, hence the shared rc.
  int rc = ::access(path.c_str(), X_OK) == 0 ? 0 : errno;
  if (rc == 0) rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  // The parent's copy of sv[1] is closed next, whether or not the spawn worked. While it stayed
  // open, recv() on sv[0] would not see the end of the stream when the worker exits.
  posix_spawn_file_actions_destroy(&actions);
  ::close(sv[1]);
  if (rc != 0) {
    ::close(sv[0]);
    dead_ = true;
    reason_ = t("El motor 3D se ha detenido: {message}.",
                {{"message", t("no se ha podido iniciar {path}: {error}",
                               {{"path", path}, {"error", std::strerror(rc)}})}});
    return;
  }
  // This end becomes nonblocking so that flush() and pump() return when the socket is full or
  // empty. The two ends have separate flags, so the worker's stays blocking.
  fd_ = sv[0];
  pid_ = pid;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

// Wraps send() in a Completion: both callbacks hold a copy of the one returned to the caller. On a
// dead client it is already rejected when this returns.
Completion<Json> SolidEngine::call(SolidMethod method, Json args) {
  Completion<Json> reply;
  send(method, std::move(args),
       {[reply](Json&& value) mutable { reply.resolve(std::move(value)); },
        [reply](std::exception_ptr e) mutable { reply.reject(std::move(e)); }});
  return reply;
}

// Queues a request and starts its clocks; the answer arrives later through the callbacks in r. On
// a dead client r is rejected before send() returns, so a caller must be ready for its callback to
// run inside the call.
void SolidEngine::send(SolidMethod method, Json args, Request r) {
  if (dead_) {
    r.reject(std::make_exception_ptr(EngineError(reason_)));
    return;
  }
  // The id is what ties a reply to its entry in pending_, so it is never reused within a client.
  const long id = nextId_++;
  const std::vector<std::uint8_t> bytes =
      wire::encode(wire::requestMessage(id, method, std::move(args)));
  // Appended behind whatever is still unsent, since a message already partly written must be
  // finished before the next one begins.
  outbox_.insert(outbox_.end(), bytes.begin(), bytes.end());
  r.timeout = scheduler_.after(timeoutMs_, [this] { timeOut(); });
  // The same moment as the timer above, kept as a time so that waitUntil() can honour it while the
  // scheduler is blocked.
  r.deadline = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double, std::milli>(timeoutMs_));
  // Must come before flush(): if writing fails there, kill() rejects only what it finds in
  // pending_, and this request would otherwise get no answer.
  pending_.emplace(id, std::move(r));
  // One timer serves all requests. A request sent while it runs does not restart it, so the notice
  // counts from the request that armed it.
  if (!slowTimer_) {
    slowTimer_ = scheduler_.after(kSlowNoticeMs, [this] {
      slowTimer_.reset();
      if (busy() && slowNotice_) slowNotice_();
    });
  }
  // If this kills the client, schedulePoll() sees dead_ and arms nothing.
  flush();
  schedulePoll();
}

// Writes as much of the outbox as the socket takes and leaves the rest for the next pump(). With
// 100000 bytes queued and 60000 accepted, outboxSent_ becomes 60000 and the next attempt offers
// the remaining 40000.
void SolidEngine::flush() {
  while (fd_ >= 0 && outboxSent_ < outbox_.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it SIGPIPE
    // would by default end this whole process.
    const ssize_t w =
        ::send(fd_, outbox_.data() + outboxSent_, outbox_.size() - outboxSent_, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // exitText() is evaluated before kill() runs, while pid_ can still be asked for its exit
      // status.
      kill(t("El motor 3D se ha detenido: {message}.", {{"message", exitText()}}));
      return;
    }
    outboxSent_ += std::size_t(w);
  }
  // The buffer is emptied only once everything has gone out. waitUntil() relies on this, taking a
  // non-empty outbox to mean that bytes still wait to be written.
  if (outboxSent_ == outbox_.size()) {
    outbox_.clear();
    outboxSent_ = 0;
  }
}

// Keeps at most one poll timer armed, and none while the client is idle or dead. send() starts the
// cycle again.
void SolidEngine::schedulePoll() {
  if (pollTimer_ || dead_ || !busy()) return;
  pollTimer_ = scheduler_.after(kPollMs, [this] {
    // Cleared first because this timer has already fired. Left set, it would make the
    // schedulePoll() below return at once, and polling would stop. A callback inside pump() that
    // sends a request may arm the next timer itself; the last call then changes nothing.
    pollTimer_.reset();
    pump();
    schedulePoll();
  });
}

// Sends what is waiting, then reads until the socket is empty, delivering each complete message on
// the way. Callers' callbacks run inside this call and may send new requests or end the client,
// hence the repeated checks of dead_.
void SolidEngine::pump() {
  if (dead_ || fd_ < 0) return;
  flush();
  std::uint8_t buf[65536];
  for (;;) {
    if (dead_) return;
    const ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
    if (r > 0) {
      decoder_->decoder.feed(buf, std::size_t(r));
      try {
        // One read can hold several messages or only part of one, so the decoder is drained after
        // each read.
        while (auto message = decoder_->decoder.next()) {
          handle(*message);
          if (dead_) return;
        }
      } catch (const std::exception&) {
        // After a malformed message there is no telling where the next one starts in the byte
        // stream, so the connection is given up instead of resumed.
        kill(t("El motor 3D se ha detenido: {message}.",
               {{"message", t("la comunicación con el proceso se ha roto")}}));
        return;
      }
      continue;
    }
    if (r < 0 && (errno == EINTR)) continue;
    // Nothing more to read for now; the worker is still connected.
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // End of stream: the worker is gone.
    kill(t("El motor 3D se ha detenido: {message}.", {{"message", exitText()}}));
    return;
  }
}

// Delivers one reply to the request with its id. A success or an engine refusal leaves the worker
// running; any other error ends it, together with the remaining requests.
void SolidEngine::handle(const Json& message) {
  wire::Reply reply = wire::replyFrom(message);
  const auto it = pending_.find(reply.id);
  // A reply whose id is not pending is dropped.
  if (it == pending_.end()) return;
  // The request is copied out and erased before its callback runs, because the callback may call
  // send() or cause a kill(), both of which change pending_. It also ensures that kill() cannot
  // answer this request a second time.
  Request r = it->second;
  pending_.erase(it);
  scheduler_.cancel(r.timeout);
  if (reply.ok) {
    // Done before the callback, so that a follow-up request sent from it arms a slow-notice timer
    // of its own instead of inheriting the rest of the old one.
    settleIdle();
    r.resolve(std::move(reply.value));
    return;
  }
  const std::string& error = reply.error;
  // A refusal by the engine: the operation was not possible, but the worker can take the next one.
  if (reply.engine) {
    settleIdle();
    r.reject(std::make_exception_ptr(EngineError(error)));
    return;
  }
  // This request gets the actual error text first; the kill() below gives the others only the
  // general reason.
  r.reject(std::make_exception_ptr(
      EngineError(t("El motor 3D ha fallado ({error}); se reinicia para la próxima operación.",
                    {{"error", error}}))));
  // This object does not restart anything: it stays dead, and the new worker comes with the client
  // that solidEngine() creates next.
  kill(t("El motor 3D se ha reiniciado tras un fallo."));
}

// Drops the slow-notice timer once no work is left. With other requests still running it stays
// armed, so a slow one among them is still reported.
void SolidEngine::settleIdle() {
  if (!busy() && slowTimer_) {
    scheduler_.cancel(*slowTimer_);
    slowTimer_.reset();
  }
}

// Why the connection ended: the worker's exit when it has ended (or does within a short
// grace), else a worker that closed its end but runs on, which kill() then ends.
std::string SolidEngine::exitText() {
  // The worker was never started, or its exit has already been collected.
  if (pid_ <= 0) return t("error desconocido");
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double, std::milli>(kExitGraceMs));
  // The socket can close slightly before the process can be collected, so the exit is asked for
  // about every millisecond until the grace runs out. The caller is blocked meanwhile, for about
  // 200 ms at most.
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // Once collected, the pid may be given to an unrelated process. Clearing it keeps kill()
      // from signalling that one.
      pid_ = -1;
      // A worker ended by SIGKILL is reported as signal 9, one that called exit(3) as code 3.
      if (WIFSIGNALED(status))
        return t("el proceso ha terminado con la señal {n}", {{"n", WTERMSIG(status)}});
      if (WIFEXITED(status))
        return t("el proceso ha terminado con el código {n}", {{"n", WEXITSTATUS(status)}});
      return t("error desconocido");
    }
    if (r < 0 && errno == EINTR) continue;
    // Either there is no exit to collect, or the worker still runs after the grace; in the second
    // case pid_ is left set so that kill() ends it.
    if (r < 0 || std::chrono::steady_clock::now() >= until)
      return t("la comunicación con el proceso se ha roto");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The single way a client dies. Only the first call counts, so the first reason is the one later
// requests see. The order matters: state is settled before any callback runs.
void SolidEngine::kill(const std::string& reason, bool cancelled) {
  if (dead_) return;
  // Set before the rejections below, so that a callback that calls send() or kill() on this client
  // finds it dead.
  dead_ = true;
  reason_ = reason;
  // Skipped when exitText() has already collected the exit.
  if (pid_ > 0) endWorker(pid_);
  pid_ = -1;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (pollTimer_) scheduler_.cancel(*pollTimer_);
  pollTimer_.reset();
  if (slowTimer_) scheduler_.cancel(*slowTimer_);
  slowTimer_.reset();
  // The callbacks run over a local map, so nothing they do to the client can disturb the loop. The
  // explicit clear is there because a moved-from map is not guaranteed to be empty.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& [id, r] : pending) {
    scheduler_.cancel(r.timeout);
    // Only requests pending now get EngineCancelled; one sent to this client later gets an
    // EngineError with the same reason.
    if (cancelled)
      r.reject(std::make_exception_ptr(EngineCancelled()));
    else
      r.reject(std::make_exception_ptr(EngineError(reason)));
  }
}

// One late request ends the worker, and with it the other pending requests, even those sent much
// later.
void SolidEngine::timeOut() {
  // At least one minute is shown: a limit of 20000 ms would round to 0 and is reported as 1, while
  // 600000 ms gives 10.
  const long minutes = std::max(1L, std::lround(timeoutMs_ / 60000));
  kill(t("El motor 3D no ha respondido en {n} minutos y se ha reiniciado.", {{"n", minutes}}));
}

// There is no message to stop a running operation, so cancelling ends the worker itself. An idle
// one is left alone, which spares the next operation a restart.
void SolidEngine::cancel() {
  if (!busy()) return;
  kill(t("*Cancelar*"), true);
}

// Ends the worker while the object stays usable in its dead state, for holders of a shared pointer
// to it. On a client that is already dead it does nothing and the earlier reason remains.
void SolidEngine::dispose() {
  kill(t("El motor 3D se ha cerrado."));
}

// Blocks the caller and drives the socket itself until done() holds, at most about maxMs. It
// returns false when time runs out, and the last answer of done() if the client dies. Because
// done() is asked first, a condition that already holds gives true even with maxMs 0. Reply
// callbacks run inside this call.
bool SolidEngine::waitUntil(const std::function<bool()>& done, double maxMs) {
  using Clock = std::chrono::steady_clock;
  using Ms = std::chrono::duration<double, std::milli>;
  // The cap keeps a huge or infinite maxMs from overflowing the clock's integer count: 1e12 ms is
  // 1e18 ns, which fits in 64 bits, while 1e13 ms would not.
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(Ms(std::min(maxMs, 1e12)));
  while (!done()) {
    // Dying rejects the pending requests, and those callbacks may just have made done() true, so
    // it is asked once more.
    if (dead_) return done();
    const Clock::time_point now = Clock::now();
    // The scheduler's time-out timers do not run while the caller blocks here.
    Clock::time_point firstTimeOut = deadline;
    for (const auto& [id, r] : pending_) firstTimeOut = std::min(firstTimeOut, r.deadline);
    // A request counts as timed out only if its limit falls before the caller's own; otherwise the
    // wait ends with false and the request stays pending. After timeOut() the client is dead, so
    // the next pass returns.
    if (!pending_.empty() && firstTimeOut <= now && firstTimeOut < deadline) {
      timeOut();
      continue;
    }
    const double left = Ms(std::min(deadline, firstTimeOut) - now).count();
    if (deadline <= now) return false;
    // POLLOUT is asked for only with bytes to write, since a socket with room would otherwise wake
    // poll() at once, again and again. The wait is cut to 100 ms so that done() is checked
    // regularly even without traffic, and the added 1 makes up for truncation: 0.4 ms left waits 1
    // ms instead of spinning at 0, and 5000 ms waits 101.
    pollfd p{fd_, short(POLLIN | (outbox_.empty() ? 0 : POLLOUT)), 0};
    ::poll(&p, 1, int(std::clamp(left, 0.0, 100.0)) + 1);
    pump();
  }
  return true;
}

// Process-wide client.
namespace {

// The scheduler is borrowed, and null means not configured. An empty path means the worker is
// looked up by solidWorkerPath(). slowNotice is kept here so that it carries over to each
// replacement client.
struct Shared {
  Scheduler* scheduler = nullptr;
  std::optional<std::string> path;
  std::shared_ptr<SolidEngine> current;
  std::function<void()> slowNotice;
};

// Built on first use, so it is ready even for code that runs during static initialisation.
Shared& shared() {
  static Shared s;
  return s;
}

}  // namespace

void configureSolidEngine(Scheduler& scheduler, std::optional<std::string> workerPath) {
  // A client runs its timers on its scheduler: another scheduler takes a fresh client.
  if (shared().current && shared().scheduler != &scheduler) shutdownSolidEngine();
  // Has to follow the shutdown above, which sets the scheduler to null. With the same scheduler a
  // running client is kept, and the new path applies only from the next client on.
  shared().scheduler = &scheduler;
  shared().path = std::move(workerPath);
}

// A configured path wins, then a worker beside the running program. The path is returned without
// proof that the file exists; start() reports a missing one.
std::string solidWorkerPath() {
  if (shared().path) return *shared().path;
  std::error_code ec;
  // On Linux this link names the running executable, so the result does not depend on the
  // directory the program was started from. If it cannot be read, the current directory is used.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path dir = ec ? std::filesystem::current_path() : self.parent_path();
  const std::filesystem::path beside = dir / "tessaro-solid-worker";
#ifdef TESSARO_SOLID_WORKER_BUILT
  // Programs run from the build tree find the worker where it was built.
  if (!std::filesystem::exists(beside, ec) &&
      std::filesystem::exists(TESSARO_SOLID_WORKER_BUILT, ec))
    return TESSARO_SOLID_WORKER_BUILT;
#endif
  return beside.string();
}

// Returns the live client, starting a worker if there is none. A pointer kept from an earlier call
// may refer to a client that has since died, so ask again for each operation.
std::shared_ptr<SolidEngine> solidEngine() {
  Shared& s = shared();
  if (!s.scheduler) throw std::logic_error("solid engine not configured");
  if (!s.current || s.current->dead()) {
    // A dead client may still be on the stack of the callback that asks for a new one.
    if (s.current) s.scheduler->post([old = std::move(s.current)] {});
    // If the worker cannot be started, the new client is returned dead and its requests are
    // rejected with the reason; the next call here tries again.
    s.current = std::make_shared<SolidEngine>(*s.scheduler, solidWorkerPath());
    s.current->setSlowNotice(s.slowNotice);
  }
  return s.current;
}

// Never creates a client just to cancel it.
void cancelEngine() {
  if (shared().current && shared().current->busy()) shared().current->cancel();
}

void setSlowNotice(std::function<void()> callback) {
  // Copied here first and moved only afterwards; the other way round would store an empty callback
  // for later clients.
  shared().slowNotice = callback;
  if (shared().current) shared().current->setSlowNotice(std::move(callback));
}

void shutdownSolidEngine() {
  // Dropping the pointer alone would not be enough: other holders could keep the client and its
  // worker alive, so it is ended explicitly.
  if (shared().current) shared().current->dispose();
  shared().current.reset();
  // The scheduler may go with its owner: solidEngine() needs configuring again.
  shared().scheduler = nullptr;
}

// Without a path argument any path configured earlier is cleared, and the worker is looked up
// again.
SolidEngineSession::SolidEngineSession(Scheduler& scheduler) {
  configureSolidEngine(scheduler);
}

SolidEngineSession::SolidEngineSession(Scheduler& scheduler, std::string workerPath) {
  configureSolidEngine(scheduler, std::move(workerPath));
}

// Shuts down the process-wide client whoever is using it, so the scheduler must outlive the
// session and sessions should not overlap.
SolidEngineSession::~SolidEngineSession() {
  shutdownSolidEngine();
}

}  // namespace tessaro
