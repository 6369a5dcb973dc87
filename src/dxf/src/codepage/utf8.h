// Small UTF-8 helpers of the code-page decoding.
#pragma once

#include <string>
#include <string_view>

namespace tessaro {

void appendUtf8(std::string& out, char32_t cp);

// Appends UTF-16 code units; a high surrogate waits in `pending` for its low half.
void appendUtf16(std::string& out, std::u16string_view units, char16_t& pending);

}  // namespace tessaro
