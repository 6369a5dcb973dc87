/*
 * Rounds range / steps to 1, 2, 5 or 10 times a power of ten: 100 / 8 = 12.5 becomes 10.
 */
#include "tessaro/terrain/nice_step.h"

#include <cmath>

namespace tessaro::terrain {

double niceStep(double range, double steps) {
  // Written as negations so that NaN is caught too.
  if (!(range > 0) || !(steps > 0)) return 1;
  const double n = range / steps;
  const double r = std::pow(10.0, std::floor(std::log10(n)));
  const double q = n / r;
  if (q < 1.5) return r;
  if (q < 3.5) return 2 * r;
  if (q < 7.5) return 5 * r;
  return 10 * r;
}

}  // namespace tessaro::terrain
