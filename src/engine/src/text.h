// Text helpers of the engine: trimming and accent folding (ICU). Upper case is core's
// upperName().
#pragma once

#include <string>
#include <string_view>

namespace tessaro::engine_detail {

std::string_view trim(std::string_view s);
std::string trimRight(std::string_view s);
// Upper case without accents ("línea" → "LINEA").
std::string foldUpper(std::string_view s);
bool isBlank(std::string_view s);

}  // namespace tessaro::engine_detail
