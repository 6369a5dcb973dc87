// The DXF reader: the bytes or text of an ASCII DXF file (any release) into a DxfReadResult,
// the plain record the Drawing is loaded from.
//
//   DxfReadResult r = readDxfBytes(bytes);   // throws DocumentError for binary DXF
//   doc.load(r.drawingData());
//   for (const std::string& w : r.warnings) log("Aviso: " + w);
//
// Reading never fails for content problems: what cannot be modelled is kept as a preserved
// (RAW) entity or dropped, and both are counted in the warnings.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaro/core/drawing.h"
#include "tessaro/core/entity.h"
#include "tessaro/core/tables.h"
#include "tessaro/dxf/group.h"

namespace tessaro {

// A 3DSOLID, REGION or BODY with ACIS data another program wrote, converted to STEP text:
// the open flow imports it through the solid engine before loading (convertForeignSolids; the
// entity itself stays a RAW record, kept as it was when the import fails).
struct DxfAcisSolid {
  std::string block;  // the block that holds it, "" for the drawing's entities
  Handle handle;
  std::string dxfType;
  std::vector<std::string> sat;  // decoded SAT lines (empty when the data is binary)
  std::string sab;               // binary ACIS from ACDSDATA (empty when none)
  std::string step;              // the STEP AP214 text
};

struct DxfReadResult {
  std::vector<EntityPtr> entities;  // model and paper space, in draw order
  std::vector<LayerPtr> layers;
  std::vector<LinetypePtr> linetypes;
  std::vector<TextStylePtr> textStyles;
  std::vector<DimStylePtr> dimStyles;
  std::vector<BlockPtr> blocks;  // named blocks; anonymous ones hang on their inserts
  Header header;
  std::uint64_t handleSeed = 256;
  std::string version;                  // $ACADVER, "" when absent
  std::map<std::string, int> unsupported;  // DXF type → objects dropped
  std::map<std::string, int> preserved;    // DXF type → objects kept as RAW
  std::vector<std::string> warnings;
  std::map<std::string, std::vector<DxfPair>> records;  // program records not consumed
  std::optional<nlohmann::json> modelViewports;         // two or more tiled viewports
  std::optional<int> acisSolids;                        // solids waiting for conversion
  std::vector<DxfAcisSolid> acis;                       // their ACIS data

  // The part handed to Drawing::load.
  DrawingData drawingData() const;
};

// Reads DXF text (see decodeDxfBytes); lines may end in LF, CR LF or, throughout the file, a
// lone CR. Throws DocumentError only for a malformed pair list ("DXF no válido: se esperaba un
// código de grupo en la línea {n}.") and for text that holds no DXF: "DXF no válido: el
// archivo está vacío." (nothing but blanks and NUL bytes) or "DXF no válido: el archivo no
// tiene ninguna sección (SECTION).".
DxfReadResult readDxf(std::string_view text);

// decodeDxfBytes followed by readDxf.
DxfReadResult readDxfBytes(std::string_view bytes);

// Opens a DXF file into the drawing (read, then load) and returns the lines to log:
// "Abierto {name} ({version}): {n} objetos en {ms} ms." and "Aviso: {warning}" per warning,
// or the single line "No se pudo abrir {name}: {message}" (the drawing is then untouched).
// {version} is the file's $ACADVER, "DXF" when it has none. `modelViewports`, when given,
// receives the file's tiled model viewports (DxfReadResult::modelViewports) for the view.
// `beforeLoad`, when given, runs on the read result before it is loaded: the open flow
// converts the solids of other programs there (convertForeignSolids).
using DxfReadStep = std::function<void(DxfReadResult&)>;
std::vector<std::string> openDxfFile(Drawing& doc, const std::string& path,
                                     std::optional<nlohmann::json>* modelViewports = nullptr,
                                     const DxfReadStep& beforeLoad = {});

// "{total} objetos todavía no compatibles ({list}) ..." lists: "{TYPE} ×{count}" joined by
// ", ", largest count first, then by type name.
std::string dxfCountList(const std::map<std::string, int>& counts);

}  // namespace tessaro
