#include "tessaro/engine/keywords.h"

#include "tessaro/core/text_case.h"
#include "text.h"

namespace tessaro {

using engine_detail::foldUpper;
using engine_detail::trim;

std::optional<std::size_t> matchKeyword(std::string_view text,
                                        const std::vector<Keyword>& keywords) {
  const std::string typed = upperName(trim(text));
  if (typed.empty()) return std::nullopt;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (upperName(keywords[i].key) == typed || upperName(keywords[i].name) == typed) return i;
  }
  const std::string folded = foldUpper(typed);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (!foldUpper(keywords[i].name).starts_with(folded)) continue;
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

}  // namespace tessaro
