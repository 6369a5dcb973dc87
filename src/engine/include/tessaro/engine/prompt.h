// How a request's prompt line is composed for display.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/base/i18n.h"

namespace tessaro {

struct ComposedPrompt {
  std::string line;               // "{prompt} [{opt1}/{opt2}] <{default}>:"
  std::vector<Keyword> keywords;  // the options as displayed
  std::optional<std::string> defaultText;
};

// Translates the prompt and the options for display. The default is the displayed name of the
// option `defaultKeyword` (an index into `keywords`) when given, else `defaultValue`
// translated; the bracket part appears only with options, the angle part only with a
// non-empty default.
ComposedPrompt composePrompt(std::string_view prompt, const std::vector<Keyword>& keywords,
                             const std::optional<std::string>& defaultValue,
                             std::optional<std::size_t> defaultKeyword = {});

}  // namespace tessaro
