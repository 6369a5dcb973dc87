/*
 * Splits DXF text into pairs of a group code line and a value line, groups the pairs into objects
 * and looks up values by code. DxfPairStream stays one pair ahead: advance() loads the current
 * pair, and nextObject() takes the pair it stands on as the object's type and collects pairs until
 * the next code 0. A DxfPairIndex can be set up over one object's pairs to speed up findPair, on
 * which pairNumber and pairString rest. That index is per-thread state, valid only while the
 * DxfPairIndex lives.
 */
#include <cmath>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "tessaro/base/i18n.h"
#include "tessaro/core/document_error.h"
#include "tessaro/dxf/codepage.h"
#include "tessaro/dxf/decode_pairs.h"

namespace tessaro {

TESSARO_TRANSLATIONS(dxfPairStream, {
    {"DXF no válido: se esperaba un código de grupo en la línea {n}.",
     "Invalid DXF: a group code was expected on line {n}."},
});

namespace {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Leading blanks are kept, since they can belong to a text value; trim() removes both sides.
inline std::string_view trimEnd(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && isSpace(s[e - 1])) --e;
  return s.substr(0, e);
}

inline std::string_view trim(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && isSpace(s[b])) ++b;
  return trimEnd(s.substr(b));
}

// A decimal integer filling the whole (trimmed) line.
inline bool parseCode(std::string_view s, int& code) {
  // The usual code line is a few digits, perhaps padded with blanks.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  // At most six digits are read here, so the sum cannot overflow an int. Signs, tabs and longer
  // numbers go to parseDxfInt below.
  if (i < s.size() && s.size() - i <= 6) {
    int v = 0;
    size_t j = i;
    for (; j < s.size(); ++j) {
      const unsigned d = static_cast<unsigned char>(s[j]) - '0';
      if (d > 9) break;
      v = v * 10 + static_cast<int>(d);
    }
    if (j == s.size() && j > i) {
      code = v;
      return true;
    }
  }
  const std::optional<long long> v = parseDxfInt(s);
  if (!v || *v < -2147483647 || *v > 2147483647) return false;
  code = static_cast<int>(*v);
  return true;
}

}  // namespace

DxfPair DxfPairRef::toPair() const {
  DxfPair p;
  p.code = code;
  p.value = std::string(value);
  // A pair read by the stream has a value that is raw without its trailing blanks, so equal sizes
  // mean equal texts and raw need not be stored twice.
  if (raw.size() != value.size()) p.raw = std::string(raw);
  return p;
}

// Loads the first pair at once, so peeking works straight after construction. A malformed first
// code line therefore throws from here.
DxfPairStream::DxfPairStream(std::string_view text) : text_(text) { advance(); }

// Returns a view of the next line without its LF or CRLF and moves past it. A last line without a
// line break still counts; at the end of the text it returns false and leaves line unchanged.
bool DxfPairStream::readLine(std::string_view& line) {
  if (pos_ >= text_.size()) return false;
  const char* start = text_.data() + pos_;
  const size_t left = text_.size() - pos_;
  const void* nl = std::memchr(start, '\n', left);
  size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : left;
  pos_ += nl ? len + 1 : len;
  if (len > 0 && start[len - 1] == '\r') --len;
  line = std::string_view(start, len);
  ++nextLine_;
  return true;
}

void DxfPairStream::advance() {
  if (done_) return;
  // Remembered before anything is read, so that errors and line_ refer to the code line and not to
  // the value line after it.
  const size_t codeLineNo = nextLine_;
  int code = 0;
  // The usual code line: blanks, a few digits, a line break.
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  const char* p = begin + pos_;
  while (p < end && *p == ' ') ++p;
  const char* digits = p;
  // The cap of seven digits keeps v within int. If an eighth follows, the line break test below
  // fails and the general path takes over; pos_ has not moved yet, so that path reads the same
  // line from its start.
  int v = 0;
  while (p < end && p - digits < 7 && static_cast<unsigned>(*p - '0') <= 9) v = v * 10 + (*p++ - '0');
  const char* after = p;
  if (after < end && *after == '\r') ++after;
  if (p > digits && after < end && *after == '\n') {
    code = v;
    pos_ = static_cast<size_t>(after + 1 - begin);
    ++nextLine_;
  } else {
    std::string_view codeLine;
    if (!readLine(codeLine)) {
      done_ = true;
      return;
    }
    // Tested before the code is parsed, so stray text on the last line ends the stream quietly
    // instead of throwing.
    if (pos_ >= text_.size()) {  // a last unpaired line is ignored
      done_ = true;
      return;
    }
    if (!parseCode(codeLine, code)) {
      // Set before the throw, so a later advance() returns at once and does not go on from the
      // middle of a pair.
      done_ = true;
      throw DocumentError(t("DXF no válido: se esperaba un código de grupo en la línea {n}.",
                            {{"n", Param(static_cast<unsigned long long>(codeLineNo))}}));
    }
  }
  std::string_view valueLine;
  if (!readLine(valueLine)) {  // a last unpaired line is ignored
    done_ = true;
    return;
  }
  line_ = codeLineNo;
  current_.code = code;
  current_.raw = valueLine;
  current_.value = trimEnd(valueLine);
}

// Expects the stream to stand on a code 0 pair, whose value becomes the type. From 0/line, 8/A,
// 10/5, 0/EOF it yields type LINE with two pairs and stops on 0/EOF. A finished stream gives an
// empty type and no pairs.
void DxfPairStream::nextObject(DxfObject& out) {
  out.pairs.clear();
  out.type.clear();
  if (done_) return;
  out.line = line_;
  const std::string_view type = trim(current_.value);
  out.type.resize(type.size());
  for (size_t i = 0; i < type.size(); ++i) {
    const char c = type[i];
    out.type[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  advance();
  while (!done_ && current_.code != 0) {
    out.pairs.push_back(current_);
    advance();
  }
}

namespace {

constexpr int kIndexedCodes = 1072;

// First position of each code from 0 to 1071 in one pair list. An entry counts only if its stamp
// equals the current generation, so a new list is started by raising the generation and the arrays
// need no clearing.
struct PairIndex {
  const DxfPairRef* data = nullptr;
  size_t size = 0;
  std::uint32_t generation = 0;
  std::uint32_t stamp[kIndexedCodes] = {};
  std::uint16_t first[kIndexedCodes] = {};
};

// One index per thread: a second DxfPairIndex on the same thread replaces the first, and
// destroying either one switches the index off.
thread_local PairIndex index;

}  // namespace

DxfPairIndex::DxfPairIndex(DxfPairs pairs) {
  // Positions are stored in 16 bits, so longer lists are not indexed and findPair scans them.
  if (pairs.size() >= 65535) return;
  PairIndex& x = index;
  if (++x.generation == 0) {  // wrapped: forget every old stamp
    std::fill(std::begin(x.stamp), std::end(x.stamp), 0u);
    x.generation = 1;
  }
  for (size_t i = 0; i < pairs.size(); ++i) {
    const int c = pairs[i].code;
    // Only the first occurrence is recorded, which keeps indexed lookups equal to the linear scan.
    if (c >= 0 && c < kIndexedCodes && x.stamp[c] != x.generation) {
      x.stamp[c] = x.generation;
      x.first[c] = static_cast<std::uint16_t>(i);
    }
  }
  x.data = pairs.data();
  x.size = pairs.size();
}

// The index recognises a list by address and length alone. It must be forgotten before the pairs
// go away or change, or another list in the same memory would get stale positions.
DxfPairIndex::~DxfPairIndex() {
  index.data = nullptr;
  index.size = 0;
}

const DxfPairRef* findPair(DxfPairs pairs, int code) {
  const PairIndex& x = index;
  // The test of x.data keeps an empty list with a null pointer from matching the cleared index.
  if (pairs.data() == x.data && pairs.size() == x.size && x.data && code >= 0 && code < kIndexedCodes) {
    return x.stamp[code] == x.generation ? &pairs[x.first[code]] : nullptr;
  }
  for (const DxfPairRef& p : pairs) {
    if (p.code == code) return &p;
  }
  return nullptr;
}

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Plain decimals ("-12.375", "0.5", "3") with at most 15 significant digits: the integer of
// the digits and one exact division give the correctly rounded double. Anything else is left
// to the general parser.
inline bool fastReal(std::string_view s, double& out) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::uint64_t mantissa = 0;
  int digits = 0, fraction = 0;
  bool seenDot = false, any = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      any = true;
      // Leading zeros do not use up significant digits but still count as decimals: "0.05" gives
      // mantissa 5 and fraction 2, hence 5 / 100.
      if (mantissa == 0 && c == '0') {
        if (seenDot) ++fraction;
        continue;
      }
      if (++digits > 15) return false;
      mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      if (seenDot) ++fraction;
    } else if (c == '.' && !seenDot) {
      seenDot = true;
    } else {
      break;
    }
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  // 1e22 is the largest power of ten a double holds exactly, so more decimals would make the
  // division inexact.
  if (i != s.size() || !any || fraction > 22) return false;
  double v = static_cast<double>(mantissa) / kPow10[fraction];
  out = negative ? -v : v;
  return true;
}

}  // namespace

double valueNumber(std::string_view s, double def) {
  double v;
  if (s.size() <= 17 && fastReal(s, v)) return v;
  // Longer texts: blanks and a leading "+" aside, the whole text must be the number.
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  // std::from_chars does not accept a leading plus sign.
  if (b < e && s[b] == '+') ++b;
  const auto r = std::from_chars(s.data() + b, s.data() + e, v);
  // Trailing text, overflow and the words "inf" and "nan", which from_chars does parse, all give
  // def.
  if (r.ec != std::errc() || r.ptr != s.data() + e || !std::isfinite(v)) return def;
  return v;
}

// def stands in both for a missing code and for a value that is not a number.
double pairNumber(DxfPairs pairs, int code, double def) {
  const DxfPairRef* p = findPair(pairs, code);
  return p ? valueNumber(p->value, def) : def;
}

std::string valueString(std::string_view value) { return decodeUnicodeEscapes(trim(value)); }

std::string pairString(DxfPairs pairs, int code, std::string_view def) {
  const DxfPairRef* p = findPair(pairs, code);
  return p ? valueString(p->value) : std::string(def);
}

// Returns everything behind the first matching subclass marker, later subclasses included. Without
// the marker the result is empty, so lookups in it fall back to their defaults.
DxfPairs afterMarker(DxfPairs pairs, std::string_view marker) {
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code == 100 && trim(pairs[i].value) == marker) return pairs.subspan(i + 1);
  }
  return {};
}

}  // namespace tessaro
