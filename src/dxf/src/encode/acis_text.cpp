#include "encode/acis_text.h"

namespace tessaro::dxfenc {

std::string encodeAcisLine(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 8);
  for (char ch : line) {
    auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out += ' ';
    } else if (c == '@') {
      out += '_';
    } else if (c == '_') {
      out += '@';
    } else if (c >= 'A' && c <= '^') {
      out += static_cast<char>(159 - c);
      if (c == 'A') out += ' ';
    } else {
      out += static_cast<char>(c ^ 95);
    }
  }
  return out;
}

size_t writeAcisLines(DxfWriter& w, const std::vector<std::string>& lines) {
  size_t written = 0;
  for (const std::string& line : lines) {
    std::string enc = encodeAcisLine(line);
    size_t pos = 0;
    int code = 1;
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
