// The character rule of ACIS (SAT) text inside DXF files, read and written.
//
// A blank stays a blank, "@" and "_" swap, a character c from "A" to "^" becomes 159 - c, and
// any other character is XORed with 95; the rule is its own inverse. The stored form carries a
// blank after "^" (the image of "A"), which reading drops. Reading keeps bytes above ASCII as
// they are; writing applies the XOR to them too (the SAT text the program writes is ASCII).
#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// The SAT text of a stored value (a group 1 or 3 of the modeler geometry).
std::string decodeAcisText(std::string_view stored);

// The stored form of a SAT line.
std::string encodeAcisText(std::string_view sat);

}  // namespace tessaro
