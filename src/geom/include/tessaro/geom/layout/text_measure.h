// Text measurement without a font, and the "%%" control codes of drawing texts.
//
// Every place that must size a text without loading a font (text boxes, dimension text
// fitting, tables, multileaders) uses the fixed character-width table below, so that the
// same text gets the same box everywhere.
#pragma once

#include <string>
#include <string_view>

namespace tessaro::layout {

// Replaces the "%%" control codes: %%c, %%d, %%p (any case) become "Ø", "°", "±"; %%% gives
// "%"; %%u and %%o are removed; "%%" followed by three digits gives the character with that
// decimal code. Any other "%%" stays as written.
std::string replacePercentCodes(std::string_view text);

// Width of one character as a fraction of the text height.
double charWidth(char32_t c);

// Width of a string of height `height` and width factor `widthFactor`, measured after its
// "%%" codes are replaced.
double textWidth(std::string_view text, double height, double widthFactor = 1.0);

// Decodes one UTF-8 character starting at `pos` and advances `pos`; a malformed byte is
// returned as itself.
char32_t nextCodePoint(std::string_view text, std::size_t& pos);

// Appends a code point as UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace tessaro::layout
