/*
 * Estimates how wide a string is drawn from a small table of per-character widths, without any
 * font metrics. textWidth first turns the %% codes into the characters they show, then walks the
 * result one code point at a time and sums widths in units of the text height. Malformed UTF-8 is
 * read as single bytes, so the walk moves forward at each step and ends at the end of the string.
 */
#include "tessaro/geom/layout/text_measure.h"

#include <cctype>
#include <string_view>

namespace tessaro::layout {

// Needs pos < text.size(), since the first byte is read unchecked. The lead byte gives the number
// of continuation bytes and its payload bits; each continuation adds six more. For C3 A9, c starts
// as 3 and becomes (3 << 6) | 0x29 = 0xE9, and pos moves by 2.
char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(pos);
  std::size_t extra = 0;
  char32_t c = first;
  if (first >= 0xF0 && first < 0xF8) {
    extra = 3;
    c = first & 0x07;
  } else if (first >= 0xE0 && first < 0xF0) {
    extra = 2;
    c = first & 0x0F;
  } else if (first >= 0xC0 && first < 0xE0) {
    extra = 1;
    c = first & 0x1F;
  }
  // Covers plain ASCII, stray continuation bytes and a sequence cut off by the end of the text.
  // One byte is consumed, so the caller's loop cannot stall or read past the end.
  if (extra == 0 || pos + extra >= text.size()) {
    ++pos;
    return first;
  }
  for (std::size_t i = 1; i <= extra; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return first;
    }
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  pos += extra + 1;
  return c;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Codes are matched without regard to case, and an unknown code stays in the text as written.
std::string replacePercentCodes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // A code needs a character after the two percent signs, so a trailing "%%" is copied
    // literally.
    if (text[i] != '%' || i + 2 >= text.size() || text[i + 1] != '%') {
      out += text[i++];
      continue;
    }
    const char code = text[i + 2];
    switch (std::tolower(static_cast<unsigned char>(code))) {
      case 'c':
        out += "Ø";
        i += 3;
        continue;
      case 'd':
        out += "°";
        i += 3;
        continue;
      case 'p':
        out += "±";
        i += 3;
        continue;
      case '%':
        out += '%';
        i += 3;
        continue;
      // These two codes show no character of their own, so they vanish and add no width.
      case 'u':
      case 'o':
        i += 3;
        continue;
      default:
        break;
    }
    const auto isDigit = [&](std::size_t k) {
      return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]));
    };
    // Three decimal digits name a code point: "%%065" gives 65, which is "A". isDigit checks the
    // bounds, so a code cut short by the end of the text falls through to the literal copy.
    if (isDigit(i + 2) && isDigit(i + 3) && isDigit(i + 4)) {
      const int value = (text[i + 2] - '0') * 100 + (text[i + 3] - '0') * 10 + (text[i + 4] - '0');
      appendUtf8(out, static_cast<char32_t>(value));
      i += 5;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// Returns a fraction of the text height. A character that no rule names, such as "a", gets the
// final 0.68.
double charWidth(char32_t c) {
  // The first matching rule wins, so "j" is narrow.
  constexpr std::u32string_view kNarrow = U"iljI.,;:'|!";
  constexpr std::u32string_view kSlim = U"frt()[]{}";
  constexpr std::u32string_view kWide = U"mwMW@";
  constexpr std::u32string_view kAccentedCapitals = U"ÑÁÉÍÓÚÜØ";
  if (c == U' ' || c == U'\u00A0') return 0.35;
  if (kNarrow.find(c) != std::u32string_view::npos) return 0.3;
  if (kSlim.find(c) != std::u32string_view::npos) return 0.42;
  if (kWide.find(c) != std::u32string_view::npos) return 1.05;
  if ((c >= U'A' && c <= U'Z') || kAccentedCapitals.find(c) != std::u32string_view::npos)
    return 0.82;
  if (c >= U'0' && c <= U'9') return 0.72;
  return 0.68;
}

// The sum is scaled last: "A1" at height 2 and factor 1 gives (0.82 + 0.72) * 2 = 3.08.
double textWidth(std::string_view text, double height, double widthFactor) {
  const std::string plain = replacePercentCodes(text);
  double units = 0;
  std::size_t pos = 0;
  while (pos < plain.size()) units += charWidth(nextCodePoint(plain, pos));
  return units * height * widthFactor;
}

}  // namespace tessaro::layout
