/*
 * Matches typed text to the options of a request and guards how those options are declared.
 * registerOption feeds the translations with each Spanish option and its English counterpart,
 * while the checks turn a wrong declaration into a std::logic_error. matchKeyword tries exact keys
 * and names first, and only then the start of a name with accents ignored.
 */
#include "tessaro/engine/keywords.h"

#include "tessaro/core/text_case.h"
#include "text.h"

namespace tessaro {

TESSARO_KEYWORDS(YesNo, {
                            {YesNo::Yes, {"Sí", "S"}, {"Yes", "Y"}},
                            {YesNo::No, {"No", "N"}, {"No", "N"}},
                        });

namespace keyword_detail {

void registerOption(const Keyword& spanish, const Keyword& english) {
  addKeywords({{spanish.name, KeywordTranslation{english.name, english.key}}});
}

// Compares each pair once without regard to case, key with key and name with name, but not a key
// with a name.
void checkDistinct(const std::vector<Keyword>& options) {
  for (std::size_t i = 0; i < options.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (upperName(options[i].key) == upperName(options[j].key) ||
          upperName(options[i].name) == upperName(options[j].name))
        throw std::logic_error("The options " + options[j].name + " and " + options[i].name +
                               " of one request share a name or a key.");
    }
  }
}

void undeclared(int id) {
  throw std::logic_error("Keyword option " + std::to_string(id) + " has no declaration.");
}

void declaredTwice(int id) {
  throw std::logic_error("Keyword option " + std::to_string(id) + " is declared twice.");
}

}  // namespace keyword_detail

using engine_detail::foldUpper;
using engine_detail::trim;

std::optional<std::size_t> matchKeyword(std::string_view text,
                                        const std::vector<Keyword>& keywords) {
  const std::string typed = upperName(trim(text));
  // An empty text starts every name, so a request with a single option would otherwise take it.
  if (typed.empty()) return std::nullopt;
  // Exact matches go first so that a key wins over shared beginnings: with Close (C) and Copy (O),
  // "c" gives Close.
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (upperName(keywords[i].key) == typed || upperName(keywords[i].name) == typed) return i;
  }
  const std::string folded = foldUpper(typed);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (!foldUpper(keywords[i].name).starts_with(folded)) continue;
    // A second name with the same start makes the text ambiguous: "co" fits both Close-like "Copy"
    // and "Color", so none is chosen.
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

}  // namespace tessaro
