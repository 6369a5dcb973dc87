/*
 * Converts numbers to and from the text of DXF groups. Reals are written without an exponent and
 * with a decimal point, whatever their size. The parsers trim blanks and return nullopt unless all
 * the remaining text is one number.
 */
#include "tessaro/dxf/group.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tessaro {

namespace {

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

void appendDxfReal(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "0.0";
    return;
  }
  // 1e308 written in full takes 309 digits; 16 fixed decimals of a tiny value take 18 more.
  std::array<char, 400> buf;
  char* const first = buf.data();
  char* const last = first + buf.size();
  if (v == std::trunc(v)) {
    if (v == 0) {
      out += "0.0";  // also -0.0, which reads back as 0
      return;
    }
    // The cast is defined only within the range of long long, about 9.22e18, so larger whole
    // values take the floating-point route.
    if (std::fabs(v) < 9.0e18) {
      char* end = std::to_chars(first, last, static_cast<long long>(v)).ptr;
      out.append(first, end);
    } else {
      char* end = std::to_chars(first, last, v, std::chars_format::fixed).ptr;
      out.append(first, end);
    }
    out += ".0";
    return;
  }
  // This is the shortest text that reads back as the same double; the fixed form below replaces it
  // when it has an exponent.
  char* end = std::to_chars(first, last, v).ptr;
  if (std::memchr(first, 'e', static_cast<size_t>(end - first)) == nullptr) {
    out.append(first, end);
    return;
  }
  // 1e-7 gives 0.0000001000000000 and is trimmed to 0.0000001; 1e-20 rounds to zeros, is trimmed
  // to "0." and gets one 0 back.
  end = std::to_chars(first, last, v, std::chars_format::fixed, 16).ptr;
  while (end[-1] == '0') --end;
  out.append(first, end);
  if (end[-1] == '.') out += '0';
}

std::string formatDxfReal(double v) {
  std::string s;
  appendDxfReal(s, v);
  return s;
}

void appendDxfInt(std::string& out, long long v) {
  char buf[24];
  char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  out.append(buf, end);
}

// Right-aligns the code in three columns: 5 gets two blanks, 62 gets one, 330 and 1071 get none.
void appendDxfCode(std::string& out, int code) {
  if (code >= 0 && code < 10) {
    out += "  ";
    out += static_cast<char>('0' + code);
    return;
  }
  if (code >= 10 && code < 100) {
    out += ' ';
    out += static_cast<char>('0' + code / 10);
    out += static_cast<char>('0' + code % 10);
    return;
  }
  char buf[16];
  char* end = std::to_chars(buf, buf + sizeof buf, code).ptr;
  size_t n = static_cast<size_t>(end - buf);
  if (n < 3) out.append(3 - n, ' ');
  out.append(buf, end);
}

std::optional<double> parseDxfReal(std::string_view text) {
  std::string_view s = trimBlanks(text);
  // from_chars does not accept a leading plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Text left over after the number fails the parse, so "12abc" gives nullopt and not 12.
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<long long> parseDxfInt(std::string_view text) {
  std::string_view s = trimBlanks(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  long long v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace tessaro
