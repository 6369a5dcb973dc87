// Turning the bytes of a DXF file into UTF-8 text.
//
// Files of release 2007 (AC1021) and later are UTF-8. Older files use the code page named by
// $DWGCODEPAGE (ANSI_1252 when it is missing or unknown). Strings inside the file may also
// carry "\U+XXXX" escapes, which decodeUnicodeEscapes turns into characters.
#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// The whole file as UTF-8 text, without a leading byte order mark. Throws DocumentError for
// a binary DXF file. Invalid bytes become U+FFFD.
std::string decodeDxfBytes(std::string_view bytes);

// The ICU converter name for a $DWGCODEPAGE value such as "ANSI_1252" or "DOS850"; empty for
// names that mean Windows-1252 ("ANSI_1252", "ASCII", "UNDEFINED", unknown names).
std::string dxfCodePageConverter(std::string_view dwgCodePage);

// Decodes bytes of a single-byte or multi-byte code page (an ICU converter name, empty for
// Windows-1252) into UTF-8.
std::string decodeCodePage(std::string_view bytes, std::string_view converter);

// Checks UTF-8 and replaces every invalid sequence by U+FFFD.
std::string sanitizeUtf8(std::string&& text);

// Every "\U+" followed by four hexadecimal digits becomes that UTF-16 code unit (pairs of
// surrogates combine; a lone surrogate becomes U+FFFD).
std::string decodeUnicodeEscapes(std::string_view s);

}  // namespace tessaro
