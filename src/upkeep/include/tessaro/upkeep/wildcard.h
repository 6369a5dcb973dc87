// Wildcard lists for layer names and linetypes.
//
// A list is comma-separated patterns (blanks trimmed). Patterns beginning "~" exclude. A
// pattern matches the whole name, case-insensitively: "*" any run, "?" any one character,
// "#" a digit, "@" a letter, "." a character that is neither letter nor digit, "[...]" a
// character set and "[~...]" its complement (an unclosed "[" is literal), "`" makes the next
// character literal; everything else is literal.
#pragma once

#include <string_view>

namespace tessaro {

bool wildcardMatch(std::string_view pattern, std::string_view name);

// An empty list matches everything; a name matching an exclusion fails; otherwise the name
// must match one of the other patterns (or there are none).
bool wildcardListMatch(std::string_view list, std::string_view name);

}  // namespace tessaro
