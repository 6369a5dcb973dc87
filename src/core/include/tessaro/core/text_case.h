// Case and collation of names (layers, styles, blocks): ICU upper-casing, case-insensitive
// comparison and Spanish collation order.
#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// The table key of a name: its upper-cased form.
std::string upperName(std::string_view name);
// Upper case without accents ("línea" → "LINEA").
std::string foldedUpper(std::string_view s);
// Equal but for case.
bool sameName(std::string_view a, std::string_view b);
// Spanish collation: negative, zero or positive.
int compareSpanish(std::string_view a, std::string_view b);
inline bool spanishLess(std::string_view a, std::string_view b) {
  return compareSpanish(a, b) < 0;
}

}  // namespace tessaro
