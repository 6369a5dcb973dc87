// Text encodings of GIS files.
#pragma once

#include <string>
#include <string_view>

namespace tessaro::gis {

bool isStrictUtf8(std::string_view bytes);
std::string windows1252ToUtf8(std::string_view bytes);

}  // namespace tessaro::gis
