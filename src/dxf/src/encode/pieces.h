// Long texts cut into the pieces that DXF lines can hold.
#pragma once

#include <string>
#include <string_view>

#include "tessaro/dxf/group_writer.h"

namespace tessaro::dxfenc {

// The byte offset after `count` characters of UTF-8 text starting at `from` (the end when the
// text is shorter). Pieces are counted in characters and never split a character.
size_t advanceChars(std::string_view s, size_t from, size_t count);
size_t charCount(std::string_view s);

// The first `size` characters under `firstCode`, every further piece under `restCode`; an
// empty text still writes one empty `firstCode`.
void writePieces(DxfWriter& w, std::string_view text, int firstCode, int restCode,
                 size_t size = 250);

// The MTEXT rule: every full piece of 250 characters except the last under 3, the last piece
// (from the largest multiple of 250 below the length) under 1.
void writeMTextPieces(DxfWriter& w, std::string_view text);

// One B-rep line of a program record: trailing blanks removed, pieces of at most 250
// characters, the first under 1 and the rest under 3; a cut moves back while the character
// before it or at it is a blank, so that no piece starts or ends with a blank that a reader
// could trim, unless that would leave a piece of one character.
void writeBrepLine(DxfWriter& w, std::string_view line);

// Replaces line breaks ("\r\n", "\n", "\r") by `with`.
std::string replaceLineBreaks(std::string_view s, std::string_view with);
// The same without a copy when the text has no line break (the usual case); `scratch` holds
// the replaced text otherwise.
std::string_view replaceLineBreaks(std::string_view s, std::string_view with, std::string& scratch);

// The naming rule of dimension styles and dimension block references: each of < > / \ " : ;
// ? * | , = ` becomes "-".
std::string cleanDxfName(std::string_view name);

// Upper-case hexadecimal handle text of a number.
std::string hexHandle(unsigned long long v);
// The number of a handle text; 0 when it is not hexadecimal.
unsigned long long handleValue(std::string_view h);

}  // namespace tessaro::dxfenc
