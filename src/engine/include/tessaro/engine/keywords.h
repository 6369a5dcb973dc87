// Matching typed text against the keyword options of a request.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "tessaro/base/i18n.h"

namespace tessaro {

// The index of the option that `text` chooses: an option whose key or whole name equals the
// trimmed text (case-insensitively), else the only option whose name begins with the text
// (accents and case ignored on both sides). Nothing for an empty text, or when no option or
// several begin with it.
std::optional<std::size_t> matchKeyword(std::string_view text,
                                        const std::vector<Keyword>& keywords);

}  // namespace tessaro
