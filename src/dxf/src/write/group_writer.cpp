#include "tessaro/dxf/group_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace tessaro {

void DxfWriter::w(int code, double v) {
  code_(code);
  // Most values are short: write them straight into the buffer.
  if (std::isfinite(v) && std::fabs(v) < 1e15) {
    const size_t n = buf_.size();
    buf_.resize(n + 48);
    char* first = buf_.data() + n;
    char* last = first + 48;
    char* end;
    if (v == std::trunc(v)) {
      end = std::to_chars(first, last, static_cast<long long>(v)).ptr;
      if (isDxfRealCode(code)) {
        *end++ = '.';
        *end++ = '0';
      }
      if (v == 0 && isDxfRealCode(code)) {  // "-0" reads back as 0: write "0.0"
        first[0] = '0', first[1] = '.', first[2] = '0';
        end = first + 3;
      }
    } else {
      end = std::to_chars(first, last, v).ptr;
      // The shortest text of a value from 0.001 up (below 1e15) is never in exponent form:
      // the fixed form is as short or shorter.
      if (std::fabs(v) < 1e-3 &&
          std::memchr(first, 'e', static_cast<size_t>(end - first)) != nullptr) {
        buf_.resize(n);
        appendDxfReal(buf_, v);
        buf_ += "\r\n";
        return;
      }
    }
    *end++ = '\r';
    *end++ = '\n';
    buf_.resize(static_cast<size_t>(end - buf_.data()));
    return;
  }
  if (!isDxfRealCode(code) && std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e18)
    appendDxfInt(buf_, static_cast<long long>(v));
  else
    appendDxfReal(buf_, v);
  buf_ += "\r\n";
}

}  // namespace tessaro
