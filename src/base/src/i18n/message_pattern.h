// A catalogue key with placeholders, used to recognise finished texts built from it.
//
// "Deshecho: {a}" becomes the fixed parts "Deshecho: " and "" with one capture between
// them. Matching behaves like the anchored regular expression with lazy captures
// (each `{name}` read as `(.*?)`, dot matching new lines), but runs directly on the UTF-8
// bytes: the fixed parts are compared as they stand and captures never split a character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::i18n_detail {

// The placeholder names of `text` in order of appearance ({name} with name made of ASCII
// letters, digits and '_').
struct PlaceholderSpan {
  std::size_t begin;  // position of '{'
  std::size_t end;    // position after '}'
  std::string_view name;
};
std::vector<PlaceholderSpan> findPlaceholders(std::string_view text);

// Replaces every {name} of `text` for which `lookup(name)` gives a value; the others stay
// as written. Inserted values are not scanned again.
template <typename Lookup>
std::string fillPlaceholders(std::string_view text, Lookup&& lookup) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const auto& p : findPlaceholders(text)) {
    if (const std::string* value = lookup(p.name)) {
      out.append(text.substr(at, p.begin - at));
      out.append(*value);
      at = p.end;
    }
  }
  out.append(text.substr(at));
  return out;
}

class MessagePattern {
 public:
  MessagePattern(std::string_view key, std::string english);

  // Length of the key without its placeholders, in characters.
  std::size_t fixed() const { return fixed_; }
  const std::string& key() const { return key_; }
  const std::string& english() const { return english_; }
  const std::vector<std::string>& names() const { return names_; }

  // The captured values, one per name, when `text` matches as a whole.
  std::optional<std::vector<std::string>> match(std::string_view text) const;

 private:
  // Positions known not to lead to a match, per fixed part (kept for three captures or
  // more, where retrying them would cost time growing with a power of the text length).
  using Failures = std::vector<std::vector<bool>>;
  bool matchFrom(std::string_view text, std::size_t part, std::size_t pos,
                 std::vector<std::string_view>& captures, Failures* failures) const;

  std::vector<std::string> parts_;  // names_.size() + 1 fixed parts
  std::vector<std::string> names_;
  std::string key_;
  std::string english_;
  std::size_t fixed_ = 0;
};

}  // namespace tessaro::i18n_detail
