// The faceted ACIS form of a drawing's solids, made through the solid engine before a save so
// that other programs can read the saved solids.
//
//   DxfWriteOptions options;
//   options.solidAcis = facetedSolidAcis(doc);  // meshes every solid and region first
//   saveDxfFile(path, doc, DxfVersion::R2000, options);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tessaro/core/drawing.h"

namespace tessaro {

// The ACIS header's date of every faceted ACIS the program writes. A fixed date keeps a saved
// file a function of the drawing, so that saving it again writes the same bytes.
inline constexpr const char* kFacetedAcisDate = "Thu Jan 01 00:00:00 1970";

// Meshes every SOLID3D and REGION of the drawing (its entities and the blocks they and the
// block table reach) through the shared solid engine (solidEngine(), which must be
// configured), waiting for it, and returns the lookup DxfWriteOptions::solidAcis takes: the SAT
// lines of a solid's placed mesh, or nothing for a solid whose mesh is not closed or that the
// engine could not mesh (the writer then saves it without ACIS and says so). Without solids
// nothing is started.
std::function<std::optional<std::vector<std::string>>(const SolidBody&)> facetedSolidAcis(
    const Drawing& doc);

}  // namespace tessaro
