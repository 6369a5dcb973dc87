// Numbers typed at prompts and shown in command-line messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Exactly an optionally signed decimal number with an optional exponent ("-2.5", ".5e3",
// "+7."), surrounding blanks ignored; nothing for anything else or a value that overflows.
std::optional<double> parseNumber(std::string_view text);

// An integer as it is; otherwise four decimals without trailing zeros ("2.5", "0.3333").
std::string formatNumber(double x);

}  // namespace tessaro
