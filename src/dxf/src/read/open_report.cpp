#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tessaro/base/i18n.h"
#include "tessaro/dxf/reader.h"
#include "tessaro/upkeep/audit.h"

namespace tessaro {

TESSARO_TRANSLATIONS(dxfOpenReport, {
    {"Abierto {name} ({version}): {n} objetos en {ms} ms.", "Opened {name} ({version}): {n} objects in {ms} ms."},
    {"Aviso: {warning}", "Warning: {warning}"},
    {"No se pudo abrir {name}: {message}", "Could not open {name}: {message}"},
});

namespace {

DrawingData contentsOf(const Drawing& doc) {
  DrawingData d;
  d.entities = doc.entitiesInDrawOrder();
  d.layers = doc.layers();
  d.linetypes = doc.linetypes();
  d.blocks = doc.blocks();
  d.textStyles = doc.textStyles();
  d.dimStyles = doc.dimStyles();
  d.header = doc.header();
  d.handleSeed = doc.nextHandleValue();
  return d;
}

// An opened drawing is consistent: what the audit repairs (broken records, missing layers,
// blocks and current styles) is repaired before anyone sees the drawing. The repair runs on a
// scratch drawing, so the opened one starts with an empty undo history and unmodified.
// A repair that fails leaves the drawing as it was read: the file did open.
void repairOpened(Drawing& doc) {
  if (auditDrawing(doc, false).count == 0) return;
  Drawing scratch;
  scratch.load(contentsOf(doc));
  try {
    auditDrawing(scratch, true);
  } catch (const std::exception&) {
    return;
  }
  doc.load(contentsOf(scratch));
}

}  // namespace

std::vector<std::string> openDxfFile(Drawing& doc, const std::string& path,
                                     std::optional<nlohmann::json>* modelViewports,
                                     const DxfReadStep& beforeLoad) {
  const std::string name = std::filesystem::path(path).filename().string();
  const auto start = std::chrono::steady_clock::now();
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      const std::string message = path + ": " + std::strerror(errno);
      return {t("No se pudo abrir {name}: {message}", {{"name", name}, {"message", message}})};
    }
    std::ostringstream s;
    s << in.rdbuf();
    bytes = std::move(s).str();
  }
  DxfReadResult r;
  try {
    r = readDxfBytes(bytes);
    bytes.clear();
    if (beforeLoad) beforeLoad(r);
    doc.load(r.drawingData());
    repairOpened(doc);
  } catch (const std::exception& e) {
    return {t("No se pudo abrir {name}: {message}", {{"name", name}, {"message", e.what()}})};
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  if (modelViewports) *modelViewports = r.modelViewports;
  std::vector<std::string> lines;
  lines.push_back(t("Abierto {name} ({version}): {n} objetos en {ms} ms.",
                    {{"name", name},
                     {"version", r.version.empty() ? std::string("DXF") : r.version},
                     {"n", static_cast<unsigned long long>(r.entities.size())},
                     {"ms", static_cast<long long>(ms)}}));
  for (const std::string& w : r.warnings) lines.push_back(t("Aviso: {warning}", {{"warning", w}}));
  return lines;
}

}  // namespace tessaro
