// Round steps for default intervals and grid spacings.
#pragma once

namespace tessaro::terrain {

// A step of 1, 2, 5 or 10 times a power of ten that divides `range` into about `steps`
// parts (1 when the range is not positive).
double niceStep(double range, double steps);

}  // namespace tessaro::terrain
