// Parcels drawn by the user written as an INSPIRE cadastral-parcel GML (GML 3.2) for the
// cadastre's graphic validation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessaro/geodata/cadastre_gml.h"

namespace tessaro::geodata {

struct ParcelOut {
  CadastralPolygon polygon;           // metres, in the zone's coordinates
  std::optional<std::string> refcat;  // an existing parcel (namespace ES.SDGC.CP)
  std::string localId;                // the reference, or 1, 2, … for new ones
};

// The rings of closed polylines nested into parcels with holes: largest first, each ring's
// parent the nearest larger ring containing its first point; even depths are parcels.
std::vector<CadastralPolygon> nestRings(std::vector<Ring> rings);
// Any two non-adjacent segments of the ring cross properly.
bool selfCrossing(const Ring& ring);

// The checks before writing; throws DocumentError with the reason (no parcel, a bad or
// repeated local id, an outer ring of fewer than three vertices).
void checkParcels(const std::vector<ParcelOut>& parcels);
// The GML text; `today` as year-month-day.
std::string writeParcelGml(const std::vector<ParcelOut>& parcels, int epsg,
                           const std::string& today);

// A typed reference without blanks and hyphens, upper-cased, cut to its first 14
// characters; none when it is not 14 digits and capital letters, optionally followed by 4
// digits and 2 letters.
std::optional<std::string> normaliseRefcat(std::string_view typed);

}  // namespace tessaro::geodata
