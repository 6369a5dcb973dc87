// The 3D solids of other programs in a file being opened, turned into the program's own
// solids through the solid engine.
//
//   DxfReadResult r = readDxfBytes(bytes);
//   convertForeignSolids(r, log);      // before loading: the result's entities change
//   doc.load(r.drawingData());
// or, opening a file:
//   openDxfFile(doc, path, nullptr, foreignSolidConversion(log));
#pragma once

#include <functional>
#include <string>

#include "tessaro/dxf/reader.h"

namespace tessaro {

// What became of the solids the read prepared for conversion (DxfReadResult::acis).
struct ForeignSolidsReport {
  int converted = 0;  // now SOLID3D or REGION records (one per body of each)
  int kept = 0;       // not converted, kept as preserved entities and written back as read
  int lost = 0;       // not converted and with nothing to keep: removed
};

// Imports each prepared solid through the shared solid engine (solidEngine(), which must be
// configured), in the drawing and in every block. The bodies that are solids (any body of a
// REGION) replace the entity, the first keeping its handle and properties, the others taking
// new handles from r.handleSeed; each gets the wire view the 2D view draws. A solid that fails
// stays as the file had it when it has its pairs, and is removed otherwise.
// `log` receives "Convirtiendo un sólido 3D de otro programa…" (or "Convirtiendo {n} …")
// before and "… en sólidos de Tessaro: se pueden ver y editar." after; the solids that could
// not be converted add their warnings to r.warnings. Nothing happens when there are none.
ForeignSolidsReport convertForeignSolids(DxfReadResult& r,
                                         const std::function<void(const std::string&)>& log);

// The open flow's step between reading and loading (openDxfFile's `beforeLoad`):
// convertForeignSolids, logging through `log`.
DxfReadStep foreignSolidConversion(std::function<void(const std::string&)> log);

}  // namespace tessaro
