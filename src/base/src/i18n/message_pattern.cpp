/*
 * Splits a catalogue key at its placeholders and recognises finished texts by finding the fixed
 * parts again in order. match() checks both ends of the text, then matchFrom() settles one capture
 * per level of recursion and backtracks when the rest does not fit. Positions are byte offsets;
 * only the fixed length used for ranking counts characters.
 */
#include "i18n/message_pattern.h"

namespace tessaro::i18n_detail {

namespace {
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
std::size_t countCharacters(std::string_view s) {
  std::size_t n = 0;
  for (char c : s)
    if (!isContinuationByte(c)) ++n;
  return n;
}
}  // namespace

// The names are views into `text`, which must outlive them. A brace that opens no valid name is
// stepped over by one byte, so "{{a}" still yields {a} at 1 to 4.
std::vector<PlaceholderSpan> findPlaceholders(std::string_view text) {
  std::vector<PlaceholderSpan> out;
  std::size_t i = 0;
  while ((i = text.find('{', i)) != std::string_view::npos) {
    std::size_t j = i + 1;
    while (j < text.size() && isNameChar(text[j])) ++j;
    if (j > i + 1 && j < text.size() && text[j] == '}') {
      out.push_back({i, j + 1, text.substr(i + 1, j - i - 1)});
      i = j + 1;
    } else {
      ++i;
    }
  }
  return out;
}

MessagePattern::MessagePattern(std::string_view key, std::string english)
    : key_(key), english_(std::move(english)) {
  std::size_t at = 0;
  for (const auto& p : findPlaceholders(key)) {
    parts_.emplace_back(key.substr(at, p.begin - at));
    names_.emplace_back(p.name);
    at = p.end;
  }
  // Added even when empty, so there is one part more than names: "{a} x {b}" gives "", " x " and
  // "".
  parts_.emplace_back(key.substr(at));
  for (const auto& part : parts_) fixed_ += countCharacters(part);
}

// Needs a key with at least one placeholder, as matching starts at fixed part 1.
std::optional<std::vector<std::string>> MessagePattern::match(std::string_view text) const {
  const std::string& head = parts_.front();
  const std::string& tail = parts_.back();
  // The length test keeps head and tail from overlapping: "ab{a}ba" must not match "aba".
  if (text.size() < head.size() + tail.size() || !text.starts_with(head) || !text.ends_with(tail))
    return std::nullopt;
  std::vector<std::string_view> captures;
  captures.reserve(names_.size());
  Failures failures;
  if (names_.size() >= 3) failures.resize(parts_.size());
  if (!matchFrom(text, 1, head.size(), captures, failures.empty() ? nullptr : &failures))
    return std::nullopt;
  return std::vector<std::string>(captures.begin(), captures.end());
}

// Capture number `part - 1` starts at `pos`; it is followed by fixed part `part`. Shorter
// captures are tried first, as a lazy quantifier would.
bool MessagePattern::matchFrom(std::string_view text, std::size_t part, std::size_t pos,
                               std::vector<std::string_view>& captures, Failures* failures) const {
  const std::string& next = parts_[part];
  if (part + 1 == parts_.size()) {
    // The last fixed part is anchored at the end.
    const std::size_t end = text.size() - next.size();
    if (end < pos) return false;
    captures.push_back(text.substr(pos, end - pos));
    return true;
  }
  if (failures) {
    auto& known = (*failures)[part];
    // One extra entry, since a capture may start at the very end of the text.
    if (known.empty()) known.resize(text.size() + 1);
    if (known[pos]) return false;
  }
  for (std::size_t end = pos; end <= text.size(); ++end) {
    if (next.empty()) {
      // An empty part fits anywhere except inside a character.
      if (end < text.size() && isContinuationByte(text[end])) continue;
    } else {
      end = text.find(next, end);
      if (end == std::string_view::npos) break;
    }
    captures.push_back(text.substr(pos, end - pos));
    if (matchFrom(text, part + 1, end + next.size(), captures, failures)) return true;
    captures.pop_back();
  }
  // The outcome depends only on part and position, so this failure holds for later attempts.
  if (failures) (*failures)[part][pos] = true;
  return false;
}

}  // namespace tessaro::i18n_detail
