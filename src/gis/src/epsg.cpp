/*
 * Classifies EPSG codes by fixed ranges and turns them into a text for the user. The ranges do not
 * overlap, so the order of the tests does not affect the result. The description tries the
 * geographic codes first, then the UTM zones, and falls back to the bare code for everything else.
 */
#include "tessaro/gis/epsg.h"

#include "tessaro/base/i18n.h"

namespace tessaro::gis {

TESSARO_TRANSLATIONS(gisEpsg,
                     {
                         {"longitud y latitud (WGS84)", "longitude and latitude (WGS84)"},
                         {"UTM huso {n} (EPSG:{code})", "UTM zone {n} (EPSG:{code})"},
                         {"UTM huso {n} sur (EPSG:{code})", "UTM zone {n} south (EPSG:{code})"},
                     });

std::optional<UtmZone> utmZoneOf(int c) {
  // The zone is the distance from the range's base: 25830 gives 30.
  if (c >= 25828 && c <= 25838) return UtmZone{c - 25800, false, Datum::Etrs89};
  if (c >= 32601 && c <= 32660) return UtmZone{c - 32600, false, Datum::Wgs84};
  if (c >= 32701 && c <= 32760) return UtmZone{c - 32700, true, Datum::Wgs84};
  // The northern codes run from zone 11 to 22 and the southern ones below from 17 to 25, so zones
  // 17 to 22 exist in both.
  if (c >= 31965 && c <= 31976) return UtmZone{c - 31965 + 11, false, Datum::Sirgas2000};
  if (c >= 31977 && c <= 31985) return UtmZone{c - 31977 + 17, true, Datum::Sirgas2000};
  if (c == 4083) return UtmZone{28, false, Datum::Regcan95};
  return std::nullopt;
}

bool isGeographic(int c) {
  return c == 4326 || c == 4258 || c == 4674 || c == 4081;
}

std::string describeSystem(int c) {
  if (isGeographic(c)) return t("longitud y latitud (WGS84)");
  if (auto z = utmZoneOf(c))
    return t(z->south ? "UTM huso {n} sur (EPSG:{code})" : "UTM huso {n} (EPSG:{code})",
             {{"n", z->zone}, {"code", c}});
  return "EPSG:" + std::to_string(c);
}

}  // namespace tessaro::gis
