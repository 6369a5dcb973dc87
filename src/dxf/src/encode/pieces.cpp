/*
 * Cuts long UTF-8 text into DXF pieces and converts names, line breaks and handles to the form the
 * file needs. The piece writers walk a byte position through the text, measure in characters with
 * advanceChars, and send each piece straight to the DxfWriter. They differ in which group code
 * marks the first or the last piece.
 */
#include "encode/pieces.h"

#include <charconv>

namespace tessaro::dxfenc {

size_t advanceChars(std::string_view s, size_t from, size_t count) {
  size_t i = from;
  while (i < s.size() && count > 0) {
    // A byte whose top two bits are 10 continues a character, so "ñ" (C3 B1) is one step of two
    // bytes.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --count;
  }
  return i;
}

size_t charCount(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

void writePieces(DxfWriter& w, std::string_view text, int firstCode, int restCode, size_t size) {
  size_t pos = 0;
  int code = firstCode;
  do {
    size_t end = advanceChars(text, pos, size);
    w.w(code, text.substr(pos, end - pos));
    code = restCode;
    pos = end;
  } while (pos < text.size());
}

void writeMTextPieces(DxfWriter& w, std::string_view text) {
  size_t n = charCount(text);
  // 250 characters give 0 full pieces and 251 give 1. A text of exactly 500 goes out as 250 under
  // 3 and 250 under 1, with no empty piece at the end.
  size_t full = n == 0 ? 0 : (n - 1) / 250;  // pieces before the last
  size_t pos = 0;
  for (size_t k = 0; k < full; ++k) {
    size_t end = advanceChars(text, pos, 250);
    w.w(3, text.substr(pos, end - pos));
    pos = end;
  }
  w.w(1, text.substr(pos));
}

void writeBrepLine(DxfWriter& w, std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  size_t pos = 0;
  int code = 1;
  do {
    size_t end = advanceChars(line, pos, 250);
    if (end < line.size()) {
      size_t cut = end;
      size_t minCut = advanceChars(line, pos, 1);
      while (cut > minCut && (line[cut - 1] == ' ' || line[cut] == ' ')) --cut;
      if (cut > minCut) end = cut;
    }
    w.w(code, line.substr(pos, end - pos));
    code = 3;
    pos = end;
  } while (pos < line.size());
}

std::string replaceLineBreaks(std::string_view s, std::string_view with) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out += with;
    } else if (c == '\n') {
      out += with;
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view replaceLineBreaks(std::string_view s, std::string_view with,
                                   std::string& scratch) {
  // The result looks into s or into scratch, so it lasts only while that text is alive and
  // unchanged.
  if (s.find_first_of("\r\n") == std::string_view::npos) return s;
  scratch = replaceLineBreaks(s, with);
  return scratch;
}

std::string cleanDxfName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    switch (c) {
      case '<':
      case '>':
      case '/':
      case '\\':
      case '"':
      case ':':
      case ';':
      case '?':
      case '*':
      case '|':
      case ',':
      case '=':
      case '`':
        c = '-';
        break;
      default:
        break;
    }
  }
  return out;
}

std::string hexHandle(unsigned long long v) {
  // A 64-bit value has at most 16 hexadecimal digits, so the buffer cannot run out.
  char buf[20];
  char* end = std::to_chars(buf, buf + sizeof buf, v, 16).ptr;
  for (char* p = buf; p < end; ++p)
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  return std::string(buf, end);
}

unsigned long long handleValue(std::string_view h) {
  unsigned long long v = 0;
  auto [ptr, ec] = std::from_chars(h.data(), h.data() + h.size(), v, 16);
  // The whole text must be used up: "1G" gives 0, as do an empty text and a number too large for
  // the type.
  if (ec != std::errc() || ptr != h.data() + h.size()) return 0;
  return v;
}

}  // namespace tessaro::dxfenc
