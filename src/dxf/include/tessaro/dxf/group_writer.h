// Collects the text of a DXF file, one group pair at a time.
#pragma once

#include <array>
#include <concepts>
#include <cstring>
#include <string>
#include <string_view>

#include "tessaro/dxf/group.h"

namespace tessaro {

namespace group_detail {

// The code lines of codes 0..1099 with their line breaks, built at compile time.
inline constexpr int kCachedCodes = 1100;
struct CodeLine {
  char text[7] = {};
  unsigned char size = 0;
};
constexpr std::array<CodeLine, kCachedCodes> makeCodeLines() {
  std::array<CodeLine, kCachedCodes> out{};
  for (int c = 0; c < kCachedCodes; ++c) {
    char digits[4] = {};
    int n = 0;
    for (int v = c; n == 0 || v > 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    CodeLine& line = out[static_cast<size_t>(c)];
    int k = 0;
    for (int pad = n; pad < 3; ++pad) line.text[k++] = ' ';
    while (n > 0) line.text[k++] = digits[--n];
    line.text[k++] = '\r';
    line.text[k++] = '\n';
    line.size = static_cast<unsigned char>(k);
  }
  return out;
}
inline constexpr std::array<CodeLine, kCachedCodes> kCodeLines = makeCodeLines();

}  // namespace group_detail

// `w(code, value)` appends two lines, each ended by CR LF: the code right-aligned in three
// characters, then the value. Strings are written as they are. An integer is written as plain
// integer text unless the code is a floating-point code; floating-point codes and non-integer
// values use the real text of appendDxfReal.
class DxfWriter {
 public:
  void w(int code, std::string_view v) {
    code_(code);
    const size_t n = buf_.size();
    buf_.resize(n + v.size() + 2);
    char* p = buf_.data() + n;
    if (!v.empty()) std::memcpy(p, v.data(), v.size());
    p[v.size()] = '\r';
    p[v.size() + 1] = '\n';
  }
  void w(int code, const char* v) { w(code, std::string_view(v)); }
  void w(int code, const std::string& v) { w(code, std::string_view(v)); }
  void w(int code, double v);
  template <std::integral T>
  void w(int code, T v) {
    if (isDxfRealCode(code)) {
      w(code, static_cast<double>(v));
      return;
    }
    code_(code);
    appendDxfInt(buf_, static_cast<long long>(v));
    buf_ += "\r\n";
  }
  // Writes a pair whose value is already text (a stored pair of a preserved object).
  void w(const DxfPair& p) { w(p.code, std::string_view(p.rawValue())); }

  // Writes (c, x), (c + 10, y), (c + 20, z).
  void point(int code, double x, double y, double z) {
    w(code, x);
    w(code + 10, y);
    w(code + 20, z);
  }
  void point(int code, double x, double y) {
    w(code, x);
    w(code + 10, y);
  }

  // Appends the text of whole group lines written by another writer.
  void append(std::string_view lines) { buf_.append(lines); }

  // The text written so far: every line ended by CR LF.
  const std::string& text() const { return buf_; }
  std::string toString() const { return buf_; }
  std::string take() { return std::move(buf_); }
  void reserve(size_t n) { buf_.reserve(n); }
  size_t size() const { return buf_.size(); }
  // Drops everything written after the first `n` bytes; the buffer keeps its capacity.
  void truncate(size_t n) {
    if (n < buf_.size()) buf_.resize(n);
  }

 private:
  // The code line with its line break.
  void code_(int code) {
    if (code >= 0 && code < group_detail::kCachedCodes) {
      buf_.append(group_detail::kCodeLines[code].text, group_detail::kCodeLines[code].size);
      return;
    }
    appendDxfCode(buf_, code);
    buf_ += "\r\n";
  }

  std::string buf_;
};

}  // namespace tessaro
