/*
 * Names, checks and rounds lineweights held as whole hundredths of a millimetre. The codes for by
 * layer, by block and default share the same integer, so they are tested before a value is read as
 * a width.
 */
#include "tessaro/core/lineweight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tessaro/base/i18n.h"
#include "tessaro/core/units.h"

namespace tessaro {

TESSARO_TRANSLATIONS(coreLineweights, {
                                          {"PorCapa", "ByLayer"},
                                          {"PorBloque", "ByBlock"},
                                          {"Por defecto", "Default"},
                                          {"{w} mm", "{w} mm"},
                                      });

std::string lineweightText(int lw) {
  if (lw == lineweight::kByLayer) return t("PorCapa");
  if (lw == lineweight::kByBlock) return t("PorBloque");
  if (lw == lineweight::kDefault) return t("Por defecto");
  // A stored 25 is passed on as 0.25.
  return t("{w} mm", {{"w", fixedText(lw / 100.0, 2)}});
}

bool isStandardLineweight(int lw) {
  return std::find(lineweight::kStandard.begin(), lineweight::kStandard.end(), lw) !=
         lineweight::kStandard.end();
}

bool isEntityLineweight(int lw) {
  return lw == lineweight::kByLayer || lw == lineweight::kByBlock || lw == lineweight::kDefault ||
         isStandardLineweight(lw);
}

// Unlike an entity, a layer cannot refer to a layer or block for its weight.
bool isLayerLineweight(int lw) {
  return lw == lineweight::kDefault || isStandardLineweight(lw);
}

// Picks the standard width nearest to mm: 0.26 is compared as 26. On a tie the entry listed
// earlier wins, because the comparison is strict.
int snapLineweightMm(double mm) {
  const double hundredths = mm * 100.0;
  int best = lineweight::kStandard.front();
  double bestD = std::fabs(hundredths - best);
  for (int w : lineweight::kStandard) {
    const double d = std::fabs(hundredths - w);
    if (d < bestD) bestD = d, best = w;
  }
  return best;
}

// Negative codes are drawn with the default width, while zero passes through as zero.
int drawnLineweight(int lw) {
  return lw < 0 ? lineweight::kDefaultWidth : lw;
}

}  // namespace tessaro
