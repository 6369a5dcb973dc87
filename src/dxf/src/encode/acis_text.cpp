/*
 * Writes ACIS text lines as encoded DXF pairs, cutting after encoding.
 */
#include "encode/acis_text.h"

#include "tessaro/dxf/acis_cipher.h"

namespace tessaro::dxfenc {

size_t writeAcisLines(DxfWriter& w, const std::vector<std::string>& lines) {
  size_t written = 0;
  for (const std::string& line : lines) {
    std::string enc = encodeAcisText(line);
    size_t pos = 0;
    int code = 1;
    // 600 encoded characters go out as 255, 255 and 90; testing last lets an empty line through
    // once.
    do {
      std::string_view piece = std::string_view(enc).substr(pos, 255);
      w.w(code, piece);
      written += piece.size() + 6;
      code = 3;
      pos += 255;
    } while (pos < enc.size());
  }
  return written;
}

}  // namespace tessaro::dxfenc
