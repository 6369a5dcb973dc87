/*
 * Turns code points and UTF-16 units into UTF-8, and repairs byte text that is meant to be UTF-8
 * already. Both paths write through appendUtf8 and answer malformed input with U+FFFD rather than
 * an error. The UTF-16 path can be fed in chunks because its one piece of state, a waiting high
 * surrogate, belongs to the caller.
 */
#include "codepage/utf8.h"

#include "tessaro/dxf/codepage.h"

namespace tessaro {

// Does not check `cp`. U+20AC takes the third branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// After the last chunk, a non-zero `pending` is an unpaired high surrogate that has not been
// written.
void appendUtf16(std::string& out, std::u16string_view units, char16_t& pending) {
  for (char16_t u : units) {
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (pending) appendUtf8(out, 0xFFFD);
      pending = u;
      continue;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
      if (pending) {
        // D83D then DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        appendUtf8(out, 0x10000 + ((static_cast<char32_t>(pending) - 0xD800) << 10) + (u - 0xDC00));
        pending = 0;
      } else {
        appendUtf8(out, 0xFFFD);
      }
      continue;
    }
    if (pending) {
      appendUtf8(out, 0xFFFD);
      pending = 0;
    }
    appendUtf8(out, u);
  }
}

namespace {

// Length of the valid UTF-8 sequence at p (1..4), or 0 when it is invalid.
size_t validSequence(const unsigned char* p, const unsigned char* end) {
  const unsigned char b = p[0];
  auto cont = [&](size_t k) { return p + k < end && (p[k] & 0xC0) == 0x80; };
  if (b < 0x80) return 1;
  // C0 and C1 could only start overlong forms of ASCII, so they are refused.
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (b == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (b == 0xED && p[1] >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    // Below 90 the form is overlong; F4 90 would pass U+10FFFF.
    if (b == 0xF0 && p[1] < 0x90) return 0;
    if (b == 0xF4 && p[1] >= 0x90) return 0;
    return 4;
  }
  return 0;
}

}  // namespace

std::string sanitizeUtf8(std::string&& text) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  const auto* p = begin;
  // Fast scan: most files are valid.
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const size_t n = validSequence(p, end);
    if (n == 0) break;
    p += n;
  }
  if (p == end) return std::move(text);
  std::string out(text.data(), static_cast<size_t>(p - begin));
  while (p < end) {
    const size_t n = validSequence(p, end);
    if (n == 0) {
      appendUtf8(out, 0xFFFD);
      // Moving on by one byte retries at the next: E2 82 41 gives two U+FFFD and then A.
      ++p;
    } else {
      out.append(reinterpret_cast<const char*>(p), n);
      p += n;
    }
  }
  return out;
}

}  // namespace tessaro
