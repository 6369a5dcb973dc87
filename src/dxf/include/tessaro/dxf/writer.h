// Writing a drawing as an ASCII DXF file: release 2000 (everything the program models) or
// release 12 (simple geometry for machines that read nothing else).
//
//   std::string text = writeDxf(doc);                 // release 2000
//   saveDxfFile("plano.dxf", doc);                     // encoded, written safely
//   DxfR12Report r12;
//   saveDxfFile("plano-R12.dxf", doc, DxfVersion::R12, {.r12 = &r12});
//   for (auto& line : r12ExportMessages("plano-R12.dxf", r12)) log(line);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/dxf/file_writer.h"
#include "tessaro/dxf/group.h"

namespace tessaro {

enum class DxfVersion { R2000, R12 };

// A tiled model viewport of the view ("*ACTIVE" VPORT record).
struct DxfModelViewport {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  double cx = 0, cy = 0, height = 1, aspect = 1;
};

// An extra program record of the root dictionary (block-library files use one).
struct DxfProgramRecord {
  std::string name;
  std::vector<DxfPair> pairs;
};

// What a release 12 export dropped or changed.
struct DxfR12Report {
  int xlines = 0;       // construction lines and rays: omitted
  int ellipses = 0;     // written as polylines
  int unsupported = 0;  // preserved objects without a release 12 form: omitted
  int solids = 0;       // 3D solids and regions: omitted
};

struct DxfWriteOptions {
  // The SAT lines of the faceted ACIS form of a solid, or nothing when it has none. Solids
  // without one are written with their exact form only (and a warning).
  std::function<std::optional<std::vector<std::string>>(const SolidBody&)> solidAcis;
  // Receives the writer's warnings (Spanish sentences; callers log them as "Aviso: {text}").
  std::vector<std::string>* warnings = nullptr;
  // The tiled model viewports of the view, written when there are two or more.
  std::vector<DxfModelViewport> modelViewports;
  // Extra program records to store in the root dictionary.
  std::vector<DxfProgramRecord> records;
  // Release 12: receives what the export left out.
  DxfR12Report* r12 = nullptr;
  // Threads that write the entities and compute the extents: 0 for as many as the machine
  // has (at most 8). The bytes are the same for every count.
  unsigned threads = 0;
};

// The DXF text of a drawing, lines ended by CR LF. Never throws for drawing content.
std::string writeDxf(const Drawing& doc, DxfVersion version = DxfVersion::R2000,
                     const DxfWriteOptions& options = {});
std::string writeDxf(const DrawingData& data, DxfVersion version = DxfVersion::R2000,
                     const DxfWriteOptions& options = {});

// The threads writeDxf uses when DxfWriteOptions::threads is 0.
unsigned defaultDxfWriterThreads();

// Writes the drawing as a DXF file: the text goes through encodeDxfText and is written by
// writeFileReplacing (a temporary file beside `path` or beside the file a link at `path`
// names, then a rename), so a failed write leaves an existing file untouched; `file` may ask
// for a backup of the version replaced. Throws DxfFileError "{path}: {reason}".
FileReplaceResult saveDxfFile(const std::filesystem::path& path, const Drawing& doc,
                              DxfVersion version = DxfVersion::R2000,
                              const DxfWriteOptions& options = {},
                              const FileReplaceOptions& file = {});

// The lines a release 12 export reports: "Exportado {name} (DXF R12 para CNC/láser)." and an
// "Aviso: ..." per kind of omission.
std::vector<std::string> r12ExportMessages(std::string_view fileName, const DxfR12Report& r);

// The file name of a release 12 export: the name without ".dxf" plus "-R12.dxf".
std::string r12FileName(std::string_view fileName);

}  // namespace tessaro
