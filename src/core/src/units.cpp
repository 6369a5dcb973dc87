/*
 * Formats lengths, angles, areas and scales as text, reads scales back and converts between
 * drawing units. The number formats rest on fixedText, which does the rounding; trimmedNumber,
 * spanishNumber and shortNumber shorten or adapt its result. The overloads that take a header just
 * pick the precision and unit fields from it.
 */
#include "tessaro/core/units.h"

#include <numbers>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "tessaro/base/i18n.h"
#include "tessaro/core/tables.h"
#include "text_util.h"

namespace tessaro {

TESSARO_TRANSLATIONS(coreUnits, {
                                    {"Sin unidad", "Unitless"},
                                    {"Pulgadas", "Inches"},
                                    {"Pies", "Feet"},
                                    {"Milímetros", "Millimeters"},
                                    {"Centímetros", "Centimeters"},
                                    {"Metros", "Meters"},
                                });

namespace {


// Valid indices are 0 to 8; callers clamp their decimals before using it.
const double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// Digits of a non-negative integer with a decimal point `decimals` places from the right.
std::string placePoint(std::uint64_t n, int decimals) {
  std::string digits = std::to_string(n);
  if (decimals <= 0) return digits;
  const auto d = static_cast<std::size_t>(decimals);
  // Pads so that a digit stands before the point: 5 with three decimals becomes "0005", then
  // "0.005".
  if (digits.size() <= d) digits.insert(0, d - digits.size() + 1, '0');
  digits.insert(digits.size() - d, 1, '.');
  return digits;
}

bool allZeroDigits(const std::string& s) {
  for (char c : s)
    if (c != '0' && c != '.' && c != '-') return false;
  return true;
}

std::optional<double> parseNumber(std::string_view s) {
  s = text_util::trim(s);
  if (s.empty()) return std::nullopt;
  // std::from_chars doesn't accept a leading plus sign.
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number, so "10m" is refused.
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string unitName(int insunits) {
  switch (insunits) {
    case 0:
      return t("Sin unidad");
    case 1:
      return t("Pulgadas");
    case 2:
      return t("Pies");
    case 4:
      return t("Milímetros");
    case 5:
      return t("Centímetros");
    case 6:
      return t("Metros");
    default:
      return {};
  }
}

double millimetresPerUnit(std::optional<int> insunits) {
  if (!insunits) return 1;
  switch (*insunits) {
    case 1:
      return 25.4;
    case 2:
      return 304.8;
    case 4:
      return 1;
    case 5:
      return 10;
    case 6:
      return 1000;
    case 7:
      return 1000000;
    case 8:
      return 0.0000254;
    case 9:
      return 0.0254;
    case 10:
      return 914.4;
    case 14:
      return 100;
    case 15:
      return 10000;
    default:
      return 1;
  }
}

// A missing or unitless side means no conversion. Inches to centimetres gives 25.4 / 10 = 2.54.
double unitFactor(std::optional<int> from, std::optional<int> to) {
  if (!from || !to || *from == 0 || *to == 0) return 1;
  return millimetresPerUnit(from) / millimetresPerUnit(to);
}

std::string fixedText(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 8) decimals = 8;
  if (!std::isfinite(value)) return value != value ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
  const bool negative = std::signbit(value);
  const double a = std::fabs(value);
  std::string s;
  // Exact halves round away from zero, as decimal round-half-up does.
  const double p10 = kPow10[decimals];
  const double scaled = a * p10;
  // A zero fma result proves that the product wasn't rounded, so the half is real: 0.125 at two
  // decimals scales to exactly 12.5 and gives "0.13". Beyond the limit doubles have no fractional
  // part.
  if (scaled < 4503599627370496.0 && std::fma(a, p10, -scaled) == 0 &&
      scaled - std::floor(scaled) == 0.5) {
    s = placePoint(static_cast<std::uint64_t>(std::floor(scaled)) + 1, decimals);
  } else {
    // The largest double has 309 integer digits, which fits with the point and eight decimals.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals);
    s.assign(buf, r.ptr);
  }
  // Keeps -0.001 at two decimals from printing as "-0.00".
  if (negative && !allZeroDigits(s)) s.insert(0, 1, '-');
  return s;
}

std::string trimmedNumber(double value, int decimals) {
  std::string s = fixedText(value, decimals);
  // Zeros are cut just after a decimal point: "2.50" becomes "2.5", while "100" stays.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string spanishNumber(double value, int decimals) {
  std::string s = trimmedNumber(value, decimals);
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

std::string shortNumber(double value) {
  // The bound keeps the cast to long long in range and the integer exact.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15) {
    if (value == 0) return "0";
    return std::to_string(static_cast<long long>(value));
  }
  return trimmedNumber(value, 4);
}

std::string lengthText(double value, const Header& header) {
  return fixedText(value, header.luprec);
}

std::string angleText(double radians, const Header& header) {
  return angleText(radians, header.aunits, header.auprec);
}

std::string angleText(double radians, int aunits, int auprec) {
  double deg = std::fmod(radians * 180.0 / std::numbers::pi, 360.0);
  if (deg < 0) deg += 360.0;
  // Adding 360 to a tiny negative angle can round to exactly 360.
  if (deg >= 360.0) deg = 0;
  if (aunits != 1) return fixedText(deg, auprec) + "°";
  auto two = [](long long v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
  };
  if (auprec <= 0) {
    // 359.7 rounds to 360 and shows as 0°.
    long long d = std::llround(deg) % 360;
    return std::to_string(d) + "°";
  }
  if (auprec <= 2) {
    // Rounding the total before splitting it carries correctly: 29.9999° is 1800 minutes, hence
    // 30°00' and not 29°60'.
    const long long total = std::llround(deg * 60.0);
    const long long d = (total / 60) % 360, m = total % 60;
    return std::to_string(d) + "°" + two(m) + "'";
  }
  int dec = auprec - 4;
  if (dec < 0) dec = 0;
  if (dec > 8) dec = 8;
  const long long unit = static_cast<long long>(kPow10[dec]);
  // Counts in the smallest unit shown. For 12.5125° and auprec 5, dec is 1 and the total 450450
  // tenths of a second: 12°, 30' and 450 tenths, printed as 45.0".
  const long long total = std::llround(deg * 3600.0 * static_cast<double>(unit));
  const long long d = (total / (3600 * unit)) % 360;
  const long long rem = total % (3600 * unit);
  const long long m = rem / (60 * unit);
  const long long sUnits = rem % (60 * unit);
  std::string secs = placePoint(static_cast<std::uint64_t>(sUnits), dec);
  const std::size_t intDigits = secs.find('.') == std::string::npos ? secs.size() : secs.find('.');
  // Pads whole seconds to two digits: "5.0" becomes "05.0".
  if (intDigits < 2) secs.insert(0, 2 - intDigits, '0');
  return std::to_string(d) + "°" + two(m) + "'" + secs + "\"";
}

std::string areaText(double value, const Header& header) {
  return areaText(value, header.luprec, header.insunits);
}

std::string areaText(double value, int luprec, std::optional<int> insunits) {
  std::string s = fixedText(value, luprec);
  // Millimetre and centimetre drawings add the area in square metres: 2500000 mm² is followed by
  // "(2.5000 m²)".
  if (insunits == 4)
    s += " (" + fixedText(value * 1e-6, 4) + " m²)";
  else if (insunits == 5)
    s += " (" + fixedText(value * 1e-4, 4) + " m²)";
  else if (insunits == 6)
    s += " m²";
  return s;
}

std::string scaleText(double s) {
  auto number = [](double n) {
    // Absorbs division noise: 0.3333333333 inverts to slightly over 3 and still prints "3:1".
    const double r6 = std::round(n * 1e6) / 1e6;
    if (r6 == std::floor(r6)) return shortNumber(r6);
    return trimmedNumber(n, 4);
  };
  if (s >= 1) return "1:" + number(s);
  return number(1 / s) + ":1";
}

// Reads what scaleText writes: "1:50" gives 50, "2:1" gives 0.5, and a bare "50" gives 50.
std::optional<double> parseScale(std::string_view text) {
  std::string s(text_util::trim(text));
  if (auto comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  std::optional<double> result;
  const std::size_t sep = s.find_first_of(":/");
  if (sep != std::string::npos) {
    auto a = parseNumber(std::string_view(s).substr(0, sep));
    auto b = parseNumber(std::string_view(s).substr(sep + 1));
    if (!a || !b) return std::nullopt;
    result = *b / *a;
  } else {
    result = parseNumber(s);
  }
  // Also rejects "0:5", where the division gives infinity.
  if (!result || !std::isfinite(*result) || !(*result > 0)) return std::nullopt;
  return result;
}

// Same convention as parseScale, so 0.1 stands for 10:1 and 50 for 1:50.
const std::vector<double>& standardScales() {
  static const std::vector<double> list = {0.1, 0.2, 0.5, 1,   2,   5,   10,   20,   25,  50,
                                           75,  100, 125, 200, 250, 500, 1000, 2000, 5000};
  return list;
}

}  // namespace tessaro
