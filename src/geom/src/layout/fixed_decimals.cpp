#include "tessaro/geom/layout/fixed_decimals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessaro::layout {

std::string fixedDecimals(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 8);
  const double f = std::pow(10.0, decimals);
  const double scaled = value * f;
  // printf alone rounds halves to even; the nudge covers binary values just below a half.
  if (std::isfinite(scaled) && std::fabs(scaled) < 1e15)
    value =
        std::round(scaled + std::copysign(1e-11 * std::max(1.0, std::fabs(scaled)), scaled)) / f;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  if (!s.empty() && s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos)
    s.erase(0, 1);
  return s;
}

}  // namespace tessaro::layout
