// ACIS text inside DXF files, as written (the character rule is in tessaro/dxf/acis_cipher.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessaro/dxf/group_writer.h"

namespace tessaro::dxfenc {

// Writes SAT lines: each line encoded and cut into pieces of 255 characters, the first under
// 1 and the rest under 3; an empty line gives one empty 1. Returns the characters written,
// each piece counted with 6 extra.
size_t writeAcisLines(DxfWriter& w, const std::vector<std::string>& lines);

}  // namespace tessaro::dxfenc
