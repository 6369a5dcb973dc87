/*
 * Encodes and decodes ACIS text with one character substitution that undoes itself for printable
 * ASCII, so both directions share it. They differ at 'A', which is written as '^' plus a blank.
 */
#include "tessaro/dxf/acis_cipher.h"

namespace tessaro {

namespace {

char acisCipherChar(unsigned char c) {
  if (c == ' ') return ' ';
  if (c == '@') return '_';
  if (c == '_') return '@';
  if (c >= 'A' && c <= '^') return static_cast<char>(159 - c);
  return static_cast<char>(c ^ 95);
}

}  // namespace

std::string decodeAcisText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    out += acisCipherChar(c);
    // The blank after '^' is the one encodeAcisText adds, so it is swallowed.
    if (c == '^' && i + 1 < s.size() && s[i + 1] == ' ') ++i;
  }
  return out;
}

std::string encodeAcisText(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 8);
  for (char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    out += acisCipherChar(c);
    if (c == 'A') out += ' ';
  }
  return out;
}

}  // namespace tessaro
