// Text helpers of the engine: trimming, upper-casing and accent folding (ICU).
#pragma once

#include <string>
#include <string_view>

namespace tessaro::engine_detail {

std::string_view trim(std::string_view s);
std::string trimRight(std::string_view s);
// Unicode upper case ("línea" → "LÍNEA").
std::string upper(std::string_view s);
// Upper case without accents ("línea" → "LINEA").
std::string foldUpper(std::string_view s);
bool isBlank(std::string_view s);

}  // namespace tessaro::engine_detail
