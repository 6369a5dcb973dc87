// The character rule of ACIS text inside DXF files, as written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessaro/dxf/group_writer.h"

namespace tessaro::dxfenc {

// The inverse of the reading rule: a blank stays a blank, "@" and "_" swap, a character c from
// "A" to "^" becomes 159 - c (with a blank added after the image of "A", which is "^"), any
// other character is XORed with 95.
std::string encodeAcisLine(std::string_view line);

// Writes SAT lines: each line encoded and cut into pieces of 255 characters, the first under
// 1 and the rest under 3; an empty line gives one empty 1. Returns the characters written,
// each piece counted with 6 extra.
size_t writeAcisLines(DxfWriter& w, const std::vector<std::string>& lines);

}  // namespace tessaro::dxfenc
