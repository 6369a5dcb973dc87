/*
 * Runs a script on a drawing without a window and turns the outcome into an exit status. Arguments
 * are parsed into options, then one run sets up a clock, a drawing and an engine, loads the
 * optional drawing and drives the script by pumping the clock. Saving and the snapshot come after
 * the script, even when it stopped early. Log lines and warnings go to the output stream, and
 * failures of the run itself to the error stream.
 */
#include "tessaro/app/batch.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tessaro/app/alias_settings.h"
#include "tessaro/app/standard_commands.h"
#include "tessaro/base/i18n.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/dxf/codepage.h"
#include "tessaro/dxf/file_writer.h"
#include "tessaro/dxf/foreign_solids.h"
#include "tessaro/dxf/reader.h"
#include "tessaro/dxf/solid_acis.h"
#include "tessaro/dxf/writer.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/scripting/script_runner.h"
#include "tessaro/solid-client/client.h"
#include "tessaro/upkeep/associativity.h"

namespace tessaro {

TESSARO_TRANSLATIONS(batchMode, {
    {"No se pudo leer {name}: {message}", "Could not read {name}: {message}"},
    {"Script detenido: {reason}", "Script stopped: {reason}"},
    {"No se pudo guardar {name}: {message}", "Could not save {name}: {message}"},
    {"Aviso: {warning}", "Warning: {warning}"},
    {"No se pudo guardar la imagen {name}: {message}", "Could not save the picture {name}: {message}"},
    {"esta versión no sabe hacer imágenes", "this build cannot make pictures"},
});

namespace {

// Scripts are UTF-8, or Windows-1252 when they are not valid UTF-8.
std::string decodeScript(const std::string& bytes) {
  // Sanitizing leaves valid UTF-8 unchanged, so any difference means another encoding. A lone byte
  // F1, which is ñ in Windows-1252, is such a case.
  if (sanitizeUtf8(std::string(bytes)) == bytes) return bytes;
  return decodeCodePage(bytes, "");
}

// Writes each picture into the drawing's folder under its name, never over an existing file.
void writePicturesBeside(const std::string& drawing, const std::map<std::string, std::string>& pictures) {
  const std::filesystem::path folder = std::filesystem::path(drawing).parent_path();
  for (const auto& [name, bytes] : pictures) {
    // Only the last part of the name is used, so "maps/a.png" lands in the folder as "a.png".
    const std::filesystem::path target = folder / std::filesystem::path(name).filename();
    std::error_code ec;
    if (std::filesystem::exists(target, ec)) continue;
    std::ofstream file(target, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
  }
}

// Empty until setSnapshotWriter is called; runBatch tests for that before using it.
SnapshotWriter& snapshotWriter() {
  static SnapshotWriter writer;
  return writer;
}

}  // namespace

void setSnapshotWriter(SnapshotWriter writer) { snapshotWriter() = std::move(writer); }

std::string productVersion() { return "Tessaro 0.1.0"; }

std::string batchUsage() {
  return "Uso: tessaro --batch [--script ARCHIVO] [--lang es|en] [--profile es|en]\n"
         "                     [--out ARCHIVO.dxf [--r12]] [--snapshot ARCHIVO.png]\n"
         "                     [DIBUJO]\n"
         "     tessaro --version\n";
}

// Fills options only when everything is valid; otherwise error holds the reason. A version request
// returns without options and without an error.
BatchArgs parseBatchArgs(const std::vector<std::string>& args) {
  BatchArgs r;
  BatchOptions o;
  bool batch = false;
  // Leaves r.version as it is, so a version request seen before the mistake still counts.
  auto fail = [&](std::string message) {
    r.error = std::move(message);
    r.options.reset();
    return r;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument and moves i past it, so the loop does not read it again as an
    // option or a drawing. Returns false at the end of the list.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    if (a == "--version") {
      r.version = true;
    } else if (a == "--batch") {
      batch = true;
    } else if (a == "--script") {
      std::string v;
      if (!value(v)) return fail("--script necesita un archivo");
      o.script = v;
    } else if (a == "--out") {
      std::string v;
      if (!value(v)) return fail("--out necesita un archivo");
      o.out = v;
    } else if (a == "--snapshot") {
      std::string v;
      if (!value(v)) return fail("--snapshot necesita un archivo");
      o.snapshot = v;
    } else if (a == "--r12") {
      o.r12 = true;
    } else if (a == "--lang" || a == "--profile") {
      std::string v;
      if (!value(v) || (v != "es" && v != "en")) return fail(a + " admite es o en");
      (a == "--lang" ? o.language : o.profile) = v;
    } else if (a.starts_with("--")) {
      return fail("opción desconocida: " + a);
    } else {
      if (o.drawing) return fail("solo se admite un dibujo");
      o.drawing = a;
    }
  }
  if (r.version) return r;
  if (!batch) return fail("falta --batch");
  // Checked after the loop, so --r12 may come before or after --out.
  if (o.r12 && !o.out) return fail("--r12 necesita --out");
  r.options = o;
  return r;
}

// Returns 0 on success and 1 when the script or drawing cannot be read, a file cannot be written,
// or the script stopped.
int runBatch(const BatchOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  setLanguage(options.language);

  std::string bytes;
  if (options.script) {
    std::ifstream file(*options.script, std::ios::binary);
    if (!file) {
      err << t("No se pudo leer {name}: {message}",
               {{"name", *options.script}, {"message", std::strerror(errno)}})
          << '\n';
      return 1;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), {});
  } else {
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }

  // The clock and drawing are declared before the engine that refers to them, so they outlive it.
  LoopScheduler clock;
  Drawing doc;
  installAssociativityUpkeep(doc);
  CommandEngine engine(doc, clock);
  // Registered in Spanish whatever the options say, because captureAliasBaseSets starts from that
  // profile. The applyAliases call below then selects the requested one.
  registerStandardCommands(engine, "es");
  const AliasBaseSets base = captureAliasBaseSets(engine);
  applyAliases(engine, base, options.profile, {});

  auto unsubscribe = engine.onLog([&out](const std::string& line) { out << line << '\n'; });
  // Pictures commands bring (map backgrounds) are written beside the --out drawing.
  std::map<std::string, std::string> pictures;
  // Pictures are only collected here, since they are written after a successful save. A later
  // picture with the same name replaces the earlier one.
  engine.attachImage = [&pictures](const std::string& name, const std::string& bytes) {
    pictures[name] = bytes;
  };

  // The solid engine runs on this run's clock (the open flow converts other programs' solids).
  const SolidEngineSession solids(clock);

  if (options.drawing) {
    const std::vector<std::string> report = openDxfFile(
        doc, *options.drawing, nullptr,
        foreignSolidConversion([&engine](const std::string& line) { engine.log(line); }));
    for (const auto& line : report) engine.log(line);
    // A file that cannot be read is reported by one line, and the drawing stays untouched.
    if (report.size() == 1 && report.front().starts_with("No se pudo abrir ")) {
      unsubscribe();
      return 1;
    }
  }

  Task<ScriptResult> script = runScript(engine, decodeScript(bytes));
  // Runs due work until the condition holds. The condition is tested again after runDue so that a
  // finished task does not wait one more sleep. The wait is in milliseconds: 2.5 sleeps 2.5 ms,
  // and a negative value becomes a 1 ms pause.
  auto pump = [&](const std::function<bool()>& finished) {
    while (!finished()) {
      const double wait = clock.runDue();
      if (finished()) break;
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(wait < 0 ? 1 : wait));
    }
  };
  script.start();
  pump([&] { return script.done(); });
  ScriptResult result = script.result();

  // A command left waiting for input at the end of the script is cancelled; what it had
  // committed stays.
  if (engine.busy()) {
    engine.cancel();
    // Cancelling may need further turns of the clock before the engine is idle, and saving must
    // not start until then.
    pump([&] { return !engine.busy(); });
  }
  unsubscribe();

  int status = 0;
  if (options.out) {
    std::vector<std::string> warnings;
    DxfR12Report r12;
    // The R12 report is passed only for an R12 export, and its messages are printed only in that
    // case.
    DxfWriteOptions write{.warnings = &warnings, .r12 = options.r12 ? &r12 : nullptr};
    if (!options.r12) write.solidAcis = facetedSolidAcis(doc);  // other programs see the solids
    try {
      // Saving comes first: if it throws, no pictures are written and the status becomes 1, but
      // the snapshot below is still attempted.
      saveDxfFile(*options.out, doc, options.r12 ? DxfVersion::R12 : DxfVersion::R2000, write);
      writePicturesBeside(*options.out, pictures);
      for (const auto& w : warnings) out << t("Aviso: {warning}", {{"warning", translate(w)}}) << '\n';
      if (options.r12)
        for (const auto& line : r12ExportMessages(*options.out, r12)) out << translate(line) << '\n';
    } catch (const std::exception& e) {
      err << t("No se pudo guardar {name}: {message}", {{"name", *options.out}, {"message", e.what()}})
          << '\n';
      status = 1;
    }
  }
  if (options.snapshot) {
    std::string error;
    const SnapshotWriter& writer = snapshotWriter();
    if (!writer) error = t("esta versión no sabe hacer imágenes");
    // Without a writer the first test short-circuits, so the empty function is not called and the
    // message set above is reported.
    if (!writer || !writer(doc, *options.snapshot, kSnapshotWidth, &error)) {
      err << t("No se pudo guardar la imagen {name}: {message}",
               {{"name", *options.snapshot}, {"message", error}})
          << '\n';
      status = 1;
    }
  }
  out.flush();
  // Checked last, so the work done before the stop has already been saved.
  if (result.stopped) {
    err << t("Script detenido: {reason}", {{"reason", translate(result.why)}}) << '\n';
    return 1;
  }
  return status;
}

// The version is tested before the error, so "--version --bogus" prints the version and returns 0.
// Bad arguments return 2, which sets them apart from a failed run.
int batchMain(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err) {
  BatchArgs parsed = parseBatchArgs(args);
  if (parsed.version) {
    out << productVersion() << '\n';
    return 0;
  }
  if (!parsed.options) {
    err << "tessaro: " << parsed.error << '\n' << batchUsage();
    return 2;
  }
  return runBatch(*parsed.options, in, out, err);
}

}  // namespace tessaro
