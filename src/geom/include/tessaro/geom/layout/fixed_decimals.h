// Numbers written with a fixed count of decimals, as dimensions and fields show them.
#pragma once

#include <string>

namespace tessaro::layout {

// `decimals` clamped to 0–8, rounded half away from zero (1234.5 → "1235"), a negative
// value that rounds to zero written without its sign; "." as the decimal point.
std::string fixedDecimals(double value, int decimals);

}  // namespace tessaro::layout
