/*
 * Picks a decoding for the raw bytes of a DXF file from two header variables and produces UTF-8.
 * decodeDxfBytes drives this: it refuses binary files, strips a byte order mark, reads the version
 * and code page as plain ASCII near the start, then hands the bytes to either sanitizeUtf8 or
 * decodeCodePage. The latter uses an ICU converter, with the built-in Windows-1252 table as
 * fallback whenever no converter is named or can be opened. decodeUnicodeEscapes is a separate,
 * later step for text that is already UTF-8; decodeDxfBytes does not call it.
 */
#include "tessaro/dxf/codepage.h"

#include <unicode/ucnv.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "tessaro/base/i18n.h"
#include "tessaro/core/document_error.h"
#include "codepage/utf8.h"

namespace tessaro {

TESSARO_TRANSLATIONS(dxfCodePage, {
    {"Los DXF binarios todavía no son compatibles. Guarda el archivo como DXF ASCII.",
     "Binary DXF files are not supported yet. Save the file as ASCII DXF."},
});

namespace {

// Windows-1252 bytes 0x80..0x9F; the other high bytes are Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Alternates between copying an ASCII run and translating the one high byte that ends it. Byte
// 0x80 takes entry 0 of the table (U+20AC), 0x81 has no character and gives U+FFFD, and 0xE9 is
// its own code point.
std::string decodeCp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    // Copy runs of ASCII at once.
    const char* run = p;
    while (end - run >= 8) {
      std::uint64_t word;
      std::memcpy(&word, run, 8);
      // A set top bit in any of the eight bytes means a non-ASCII byte; the byte loop below then
      // finds exactly where the run stops. memcpy keeps the read valid at unaligned addresses.
      if (word & 0x8080808080808080ull) break;
      run += 8;
    }
    while (run < end && static_cast<unsigned char>(*run) < 0x80) ++run;
    out.append(p, run);
    if (run == end) break;
    const auto b = static_cast<unsigned char>(*run);
    const char32_t cp = b < 0xA0 ? kCp1252High[b - 0x80] : b;
    appendUtf8(out, cp);
    p = run + 1;
  }
  return out;
}

// Only `s` is upper-cased, so `prefix` must be given in upper case.
bool startsWithCi(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips blanks and at most one line break; returns false when something else stands first.
size_t skipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
  return i;
}

// Looks in `head` for "$NAME", a line break, the code, a line break and returns the value
// line (trimmed).
std::string_view headerValue(std::string_view head, std::string_view name, std::string_view code) {
  size_t from = 0;
  while (true) {
    const size_t at = head.find(name, from);
    if (at == std::string_view::npos) return {};
    from = at + name.size();
    size_t i = skipBlanks(head, from);
    // The name must end its line, so a longer name that merely begins with it is passed over and
    // the search resumes after it.
    if (i >= head.size() || head[i] != '\n') continue;
    i = skipBlanks(head, i + 1);
    if (head.substr(i, code.size()) != code) continue;
    i = skipBlanks(head, i + code.size());
    // Requiring the line to end here keeps code "1" from matching "10".
    if (i >= head.size() || head[i] != '\n') continue;
    i = skipBlanks(head, i + 1);
    size_t e = i;
    while (e < head.size() && head[e] != '\n') ++e;
    while (e > i && isBlank(head[e - 1])) --e;
    return head.substr(i, e - i);
  }
}

// The release number of "AC1015" style versions, or -1.
int releaseNumber(std::string_view version) {
  // Text after the sixth character is ignored. The -1 for anything malformed compares below 1021,
  // which sends the file down the code page path.
  if (version.size() < 6 || version[0] != 'A' || version[1] != 'C') return -1;
  int n = 0;
  for (size_t i = 2; i < 6; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(version[i]))) return -1;
    n = n * 10 + (version[i] - '0');
  }
  return n;
}

}  // namespace

std::string dxfCodePageConverter(std::string_view page) {
  std::string up;
  for (char c : page) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Gives the rest of the name from `from` when it is all digits, else an empty string, which the
  // callers below turn into the Windows-1252 fallback.
  auto digits = [&](size_t from) {
    std::string d = up.substr(std::min(from, up.size()));
    for (char c : d) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::string();
    }
    return d;
  };
  if (up == "ANSI_1252" || up.empty() || up == "ASCII" || up == "UNDEFINED") return "";
  if (up == "UTF8" || up == "UTF-8") return "UTF-8";
  if (up == "MACINTOSH") return "macintosh";
  if (up == "BIG5" || up == "ANSI_950") return "windows-950";
  if (up == "GB2312" || up == "ANSI_936") return "windows-936";
  if (up == "KSC5601" || up == "ANSI_949") return "windows-949";
  // Must stand before the general "DOS" rule, which would turn DOS932 into "ibm-932".
  if (up == "DOS932" || up == "ANSI_932") return "windows-932";
  if (startsWithCi(up, "ANSI_")) {
    const std::string d = digits(5);
    if (d.empty()) return "";
    return "windows-" + d;
  }
  if (startsWithCi(up, "DOS")) {
    const std::string d = digits(3);
    if (d.empty()) return "";
    return "ibm-" + d;
  }
  if (startsWithCi(up, "ISO8859-")) {
    const std::string d = digits(8);
    if (d.empty()) return "";
    return "ISO-8859-" + d;
  }
  return "";
}

std::string decodeCodePage(std::string_view bytes, std::string_view converter) {
  if (converter.empty()) return decodeCp1252(bytes);
  if (converter == "UTF-8") return sanitizeUtf8(std::string(bytes));
  UErrorCode err = U_ZERO_ERROR;
  const std::string name(converter);
  std::unique_ptr<UConverter, void (*)(UConverter*)> cnv(ucnv_open(name.c_str(), &err),
                                                         ucnv_close);
  // A name ICU does not know, such as one built from an unusual number, still yields text instead
  // of an error.
  if (U_FAILURE(err) || !cnv) return decodeCp1252(bytes);
  // Decode to UTF-16 in chunks, then to UTF-8.
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  std::u16string buffer(64 * 1024, u'\0');
  const char* src = bytes.data();
  const char* srcEnd = src + bytes.size();
  // Carries a high surrogate from one chunk to the next when a pair is split at the end of the
  // buffer.
  char16_t pending = 0;
  while (true) {
    // ICU calls return at once when the error code already holds a failure, so the overflow of the
    // previous round must be cleared.
    err = U_ZERO_ERROR;
    UChar* target = reinterpret_cast<UChar*>(buffer.data());
    UChar* targetStart = target;
    ucnv_toUnicode(cnv.get(), &target, targetStart + buffer.size(), &src, srcEnd, nullptr, true,
                   &err);
    appendUtf16(out, std::u16string_view(reinterpret_cast<const char16_t*>(targetStart),
                                         static_cast<size_t>(target - targetStart)),
                pending);
    // Overflow only means the buffer is full: `src` has advanced past the bytes consumed, and the
    // next round goes on from there.
    if (err == U_BUFFER_OVERFLOW_ERROR) continue;
    break;
  }
  if (pending) appendUtf8(out, 0xFFFD);
  return out;
}

std::string decodeDxfBytes(std::string_view bytes) {
  if (bytes.size() >= 22 && bytes.substr(0, 18) == "AutoCAD Binary DXF") {
    throw DocumentError(
        t("Los DXF binarios todavía no son compatibles. Guarda el archivo como DXF ASCII."));
  }
  // A UTF-8 byte order mark goes before decoding, whatever the version says.
  if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) bytes.remove_prefix(3);
  // Both variables are looked up in the first 4096 bytes only; beyond that they count as absent.
  const std::string_view head = bytes.substr(0, 4096);
  const int release = releaseNumber(headerValue(head, "$ACADVER", "1"));
  std::string text;
  if (release >= 1021) {
    text = sanitizeUtf8(std::string(bytes));
  } else {
    text = decodeCodePage(bytes, dxfCodePageConverter(headerValue(head, "$DWGCODEPAGE", "3")));
  }
  // Decoding can leave a U+FEFF in front, for instance when the file starts with two marks.
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.erase(0, 3);
  return text;
}

std::string decodeUnicodeEscapes(std::string_view s) {
  if (s.find("\\U+") == std::string_view::npos) {
    return std::string(s);
  }
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size());
  char16_t pending = 0;
  size_t i = 0;
  while (i < s.size()) {
    // An escape takes seven characters: "\U+00E9" gives v = 233, "é". The "U" must be upper case.
    if (s[i] == '\\' && i + 7 <= s.size() && s[i + 1] == 'U' && s[i + 2] == '+') {
      int v = 0;
      bool ok = true;
      for (size_t k = 3; k < 7; ++k) {
        const int h = hex(s[i + k]);
        if (h < 0) {
          ok = false;
          break;
        }
        v = v * 16 + h;
      }
      if (ok) {
        const char16_t unit = static_cast<char16_t>(v);
        // A high surrogate waits in `pending` for the next escape: "\U+D83D\U+DE00" becomes the
        // single character U+1F600.
        appendUtf16(out, std::u16string_view(&unit, 1), pending);
        i += 7;
        continue;
      }
    }
    // Ordinary text after a high surrogate means its partner never came, so the replacement goes
    // out before that text.
    if (pending) {
      appendUtf8(out, 0xFFFD);
      pending = 0;
    }
    // A backslash that starts no complete escape is copied literally. Copying byte by byte keeps
    // multi-byte UTF-8 intact, as none of its bytes can equal a backslash.
    out += s[i];
    ++i;
  }
  if (pending) appendUtf8(out, 0xFFFD);
  return out;
}

}  // namespace tessaro
