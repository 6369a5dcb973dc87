// Turning DXF text into the bytes of a file.
#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// Encodes UTF-8 DXF text as the bytes of a Windows-1252 file (the header declares
// "ANSI_1252"): every character below U+0080 or from U+00A0 to U+00FF becomes that single
// byte; every other character becomes the ASCII escape "\U+" and its code point in upper-case
// hexadecimal, four digits. A character above U+FFFF is written as the escapes of its two
// UTF-16 units, which readers decode four digits at a time. Bytes 128..159 never occur. A
// byte that is not part of valid UTF-8 is written as "\U+FFFD".
std::string encodeDxfText(std::string_view text);
// The same, reusing the buffer of `text` while no character needs more bytes than it takes
// in UTF-8 (ASCII and Latin-1 text: the usual case), so that a large file is not copied.
std::string encodeDxfText(std::string&& text);
inline std::string encodeDxfText(const char* text) {
  return encodeDxfText(std::string_view(text));
}

// Appends the encoding of `text` to `out`.
void appendEncodedDxfText(std::string& out, std::string_view text);

}  // namespace tessaro
