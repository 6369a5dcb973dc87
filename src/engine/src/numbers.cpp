/*
 * Reads typed numbers and writes numbers as short text, independent of the locale. parseNumber
 * walks the whole syntax by hand before converting, which keeps out words such as "inf" that
 * from_chars would take. formatNumber writes at most four decimals, so a value that goes through
 * both can lose its further digits.
 */
#include "tessaro/engine/numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "text.h"

namespace tessaro {

namespace {
bool digit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

std::optional<double> parseNumber(std::string_view text) {
  const std::string_view s = engine_detail::trim(text);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && digit(s[i])) ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && digit(s[i])) ++i, ++fracDigits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, while "." and "-" do not.
  if (intDigits + fracDigits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && digit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // from_chars reads the same syntax whatever the locale (a GUI may switch to one with a
  // decimal comma); it takes no '+'.
  std::string_view digits = s;
  if (digits.front() == '+') digits.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // Valid syntax can still be out of range: "1e400" ends here and gives none.
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

std::string formatNumber(double x) {
  if (!std::isfinite(x)) return x != x ? "NaN" : (x > 0 ? "Infinity" : "-Infinity");
  // Locale-independent, like parseNumber.
  char buf[400];
  // Whole values below 1e15 get no decimals; others get four and then lose the trailing zeros, so
  // 2.5 goes from "2.5000" to "2.5". Even the largest double, with 309 digits before the point,
  // fits the buffer.
  const bool integer = x == std::floor(x) && std::fabs(x) < 1e15;
  auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, integer ? 0 : 4);
  if (ec != std::errc()) return std::to_string(x);
  std::string s(buf, end);
  if (!integer && s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // Small negatives round to this: -0.00001 becomes "-0.0000", then "-0".
  if (s == "-0") s = "0";
  return s;
}

}  // namespace tessaro
