/*
 * Trims and folds text, with blanks being the same six ASCII characters under every locale.
 */
#include "text.h"

#include "tessaro/core/text_case.h"

namespace tessaro::engine_detail {

namespace {
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

// The view points into the caller's characters and must not outlive them, whereas trimRight
// returns a copy.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string trimRight(std::string_view s) {
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool isBlank(std::string_view s) {
  return trim(s).empty();
}

std::string foldUpper(std::string_view s) {
  return foldedUpper(s);
}

}  // namespace tessaro::engine_detail
