#include "tessaro/dxf/group_writer.h"

#include <cmath>

namespace tessaro {

void DxfWriter::w(int code, double v) {
  appendDxfCode(buf_, code);
  buf_ += "\r\n";
  if (!isDxfRealCode(code) && std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e18)
    appendDxfInt(buf_, static_cast<long long>(v));
  else
    appendDxfReal(buf_, v);
  buf_ += "\r\n";
}

}  // namespace tessaro
