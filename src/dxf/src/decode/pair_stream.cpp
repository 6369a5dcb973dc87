#include <cmath>
#include <cstring>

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
  if (raw.size() != value.size()) p.raw = std::string(raw);
  return p;
}

DxfPairStream::DxfPairStream(std::string_view text) : text_(text) { advance(); }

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
  std::string_view codeLine, valueLine;
  const size_t codeLineNo = nextLine_;
  if (!readLine(codeLine)) {
    done_ = true;
    return;
  }
  if (!readLine(valueLine)) {  // a last unpaired line is ignored
    done_ = true;
    return;
  }
  int code = 0;
  if (!parseCode(codeLine, code)) {
    done_ = true;
    throw DocumentError(t("DXF no válido: se esperaba un código de grupo en la línea {n}.",
                          {{"n", Param(static_cast<unsigned long long>(codeLineNo))}}));
  }
  line_ = codeLineNo;
  current_.code = code;
  current_.raw = valueLine;
  current_.value = trimEnd(valueLine);
}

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

const DxfPairRef* findPair(DxfPairs pairs, int code) {
  for (const DxfPairRef& p : pairs) {
    if (p.code == code) return &p;
  }
  return nullptr;
}

double valueNumber(std::string_view s, double def) { return parseDxfReal(s).value_or(def); }

double pairNumber(DxfPairs pairs, int code, double def) {
  const DxfPairRef* p = findPair(pairs, code);
  return p ? valueNumber(p->value, def) : def;
}

std::string valueString(std::string_view value) { return decodeUnicodeEscapes(trim(value)); }

std::string pairString(DxfPairs pairs, int code, std::string_view def) {
  const DxfPairRef* p = findPair(pairs, code);
  return p ? valueString(p->value) : std::string(def);
}

DxfPairs afterMarker(DxfPairs pairs, std::string_view marker) {
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code == 100 && trim(pairs[i].value) == marker) return pairs.subspan(i + 1);
  }
  return {};
}

}  // namespace tessaro
