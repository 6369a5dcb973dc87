/*
 * Turns UTF-8 text into the byte form of a DXF string: ASCII and Latin-1 from A0 to FF go out as
 * single bytes, and other characters become \U+XXXX escapes. Both encoders alternate between
 * copying an ASCII run and decoding one character after it. The append form writes to the caller's
 * buffer. The rvalue form compacts the string in place while output cannot outgrow input, and
 * hands the rest to the append form at the first escape.
 */
#include "tessaro/dxf/encode.h"

#include <cstdint>
#include <cstring>

namespace tessaro {

namespace {

void appendEscape(std::string& out, uint32_t unit) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Exactly 7 characters without a terminator, so the append needs the explicit size. Only the low
  // 16 bits of unit are used.
  char buf[7] = {'\\',
                 'U',
                 '+',
                 kHex[(unit >> 12) & 15],
                 kHex[(unit >> 8) & 15],
                 kHex[(unit >> 4) & 15],
                 kHex[unit & 15]};
  out.append(buf, sizeof buf);
}

void appendCodePoint(std::string& out, uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    out += static_cast<char>(cp);
  } else if (cp > 0xFFFF) {
    // Four hex digits cannot hold this value, so it becomes a surrogate pair: 1F600 gives F600,
    // then D83D and DE00.
    cp -= 0x10000;
    appendEscape(out, 0xD800 + (cp >> 10));
    appendEscape(out, 0xDC00 + (cp & 0x3FF));
  } else {
    appendEscape(out, cp);
  }
}

// Decodes one UTF-8 sequence at s[i]; returns its length (0 when invalid).
size_t decodeUtf8(const unsigned char* s, size_t n, uint32_t& cp) {
  unsigned char c = s[0];
  size_t len;
  uint32_t min;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (len > n) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[k] & 0x3F);
  }
  // min rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// The end of the run of ASCII bytes from s[i].
size_t asciiRunEnd(const unsigned char* s, size_t i, size_t n) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  for (; i + 16 <= n; i += 16) {
    uint64_t a, b;
    std::memcpy(&a, s + i, 8);
    std::memcpy(&b, s + i + 8, 8);
    // A high bit somewhere in the 16 bytes ends the block loop; the byte loop then finds its exact
    // position.
    if ((a | b) & kHigh) break;
  }
  while (i < n && s[i] < 0x80) ++i;
  return i;
}

}  // namespace

void appendEncodedDxfText(std::string& out, std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Copy the ASCII run in one piece: DXF text is nearly all ASCII.
    const size_t j = asciiRunEnd(s, i, n);
    out.append(text.data() + i, j - i);
    i = j;
    if (i >= n) break;
    uint32_t cp = 0;
    size_t len = decodeUtf8(s + i, n - i, cp);
    if (len == 0) {
      appendEscape(out, 0xFFFD);
      // Only one byte is skipped, so a truncated E2 82 at the end gives two FFFD escapes.
      ++i;
    } else {
      appendCodePoint(out, cp);
      i += len;
    }
  }
}

std::string encodeDxfText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  appendEncodedDxfText(out, text);
  return out;
}

std::string encodeDxfText(std::string&& text) {
  auto* s = reinterpret_cast<unsigned char*>(text.data());
  const size_t n = text.size();
  size_t read = 0, written = 0;
  while (read < n) {
    const size_t j = asciiRunEnd(s, read, n);
    // written never passes read, so unread input stays intact; the ranges can overlap, hence
    // memmove.
    if (written != read) std::memmove(s + written, s + read, j - read);
    written += j - read;
    read = j;
    if (read >= n) break;
    uint32_t cp = 0;
    const size_t len = decodeUtf8(s + read, n - read, cp);
    if (len == 2 && cp >= 0xA0 && cp <= 0xFF) {  // Latin-1: one byte instead of two
      s[written++] = static_cast<unsigned char>(cp);
      read += 2;
      continue;
    }
    // An escape is longer than the character: the rest goes into a new buffer.
    std::string out;
    out.reserve(n + n / 16);
    out.append(text.data(), written);
    appendEncodedDxfText(out, std::string_view(text).substr(read));
    return out;
  }
  text.resize(written);
  return std::move(text);
}

}  // namespace tessaro
