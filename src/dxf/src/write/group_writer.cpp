#include "tessaro/dxf/group_writer.h"

#include <cmath>
#include <cstring>
#include <string>

namespace tessaro {

void DxfWriter::w(int code, double v) {
  code_(code);
  if (!isDxfRealCode(code) && std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e18)
    appendDxfInt(buf_, static_cast<long long>(v));
  else
    appendDxfReal(buf_, v);
  buf_ += "\r\n";
}

}  // namespace tessaro
