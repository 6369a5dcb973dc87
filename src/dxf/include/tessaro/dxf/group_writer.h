// Collects the text of a DXF file, one group pair at a time.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "tessaro/dxf/group.h"

namespace tessaro {

// `w(code, value)` appends two lines, each ended by CR LF: the code right-aligned in three
// characters, then the value. Strings are written as they are. An integer is written as plain
// integer text unless the code is a floating-point code; floating-point codes and non-integer
// values use the real text of appendDxfReal.
class DxfWriter {
 public:
  void w(int code, std::string_view v) {
    appendDxfCode(buf_, code);
    buf_ += "\r\n";
    buf_.append(v);
    buf_ += "\r\n";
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
    appendDxfCode(buf_, code);
    buf_ += "\r\n";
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

  // The text written so far: every line ended by CR LF.
  const std::string& text() const { return buf_; }
  std::string toString() const { return buf_; }
  std::string take() { return std::move(buf_); }
  void reserve(size_t n) { buf_.reserve(n); }
  size_t size() const { return buf_.size(); }

 private:
  std::string buf_;
};

}  // namespace tessaro
