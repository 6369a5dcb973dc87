// Drawing units, scale notation and the texts of numbers, lengths, angles and areas.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

struct Header;

// Display name of an `insunits` code: "Sin unidad", "Pulgadas", "Pies", "Milímetros",
// "Centímetros", "Metros"; other codes give "".
std::string unitName(int insunits);

// Millimetres per drawing unit (unknown or missing codes → 1).
double millimetresPerUnit(std::optional<int> insunits);
// Factor converting lengths in units `from` to units `to` (1 when either is 0 or absent).
double unitFactor(std::optional<int> from, std::optional<int> to);

// Exactly `decimals` decimals (clamped to 0–8); "-0.00" loses its sign.
std::string fixedText(double value, int decimals);
// Short format: integers as they are, others with at most 4 decimals, no trailing zeros.
std::string shortNumber(double value);
// At most `decimals` decimals, no trailing zeros.
std::string trimmedNumber(double value, int decimals);
// Spanish number format: at most `decimals` decimals, no trailing zeros, a decimal comma and
// no thousands grouping ("1234,5").
std::string spanishNumber(double value, int decimals = 2);

// Length with the header's `luprec` decimals.
std::string lengthText(double value, const Header& header);
// Angle (radians) in the header's `aunits`/`auprec`.
std::string angleText(double radians, const Header& header);
std::string angleText(double radians, int aunits, int auprec);
// Area with `luprec` decimals and the square-metre equivalent for mm, cm and m drawings.
std::string areaText(double value, const Header& header);
std::string areaText(double value, int luprec, std::optional<int> insunits);

// "1:50", "2:1", "1:2.5".
std::string scaleText(double s);
// "1:50" → 50, "2/1" → 0.5, "0,5" → 0.5; nothing when not a finite positive scale.
std::optional<double> parseScale(std::string_view text);
// 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 25, 50, 75, 100, 125, 200, 250, 500, 1000, 2000, 5000.
const std::vector<double>& standardScales();

}  // namespace tessaro
