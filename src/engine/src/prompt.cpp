/*
 * Composes the line that asks for input from the translated prompt, its options and its default. A
 * prompt "Continue" with options Yes and No and default No reads "Continue [Yes/No] <No>:" when
 * the translations leave those words alone.
 */
#include "tessaro/engine/prompt.h"

namespace tessaro {

ComposedPrompt composePrompt(std::string_view prompt, const std::vector<Keyword>& keywords,
                             const std::optional<std::string>& defaultValue,
                             std::optional<std::size_t> defaultKeyword) {
  ComposedPrompt out;
  out.line = translate(prompt);
  for (const auto& k : keywords) out.keywords.push_back(translateKeyword(k));
  // A valid option index wins over defaultValue; an index past the list falls back to it.
  if (defaultKeyword && *defaultKeyword < out.keywords.size()) {
    out.defaultText = out.keywords[*defaultKeyword].name;
  } else if (defaultValue) {
    out.defaultText = translate(*defaultValue);
  }
  if (!out.keywords.empty()) {
    out.line += " [";
    for (std::size_t i = 0; i < out.keywords.size(); ++i) {
      if (i) out.line += '/';
      out.line += out.keywords[i].name;
    }
    out.line += ']';
  }
  if (out.defaultText && !out.defaultText->empty()) {
    out.line += " <" + *out.defaultText + ">:";
  } else {
    out.line += ':';
  }
  return out;
}

}  // namespace tessaro
