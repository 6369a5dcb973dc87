// ACIS data to engine shapes and back, for the DXF reader and writer.
#include "tessaro/solid-client/acis.h"
#include "tessaro/solid-client/client.h"

namespace tessaro {

// Converts solids between ACIS text and the engine's shape text. Import rewrites the ACIS lines as
// STEP here and lets the engine read that; export asks the engine for a mesh, and the reply's
// converter writes it as faceted ACIS.
Completion<std::vector<ImportedBody>> acisToBrep(SolidEngine& engine,
                                                 const std::vector<std::string>& lines,
                                                 const std::string& dxfType) {
  AcisStep step;
  try {
    step = acisToStep(parseSat(lines), dxfType);
  } catch (...) {
    // A parsing error comes back through the Completion, as engine errors do, so callers handle
    // one failure path.
    Completion<std::vector<ImportedBody>> failed;
    failed.reject(std::current_exception());
    return failed;
  }
  return engine.importStep(step.step);
}

Completion<std::vector<std::string>> brepToAcis(SolidEngine& engine, const std::string& brep,
                                                const FacetedAcisOptions& options,
                                                double relativeDeflection) {
  return engine.request<std::vector<std::string>>(
      SolidMethod::Faceted, Json::array({brep, relativeDeflection}),
      [options](const Json& j) { return facetedAcis(facetedFromJson(j), options); });
}

}  // namespace tessaro
