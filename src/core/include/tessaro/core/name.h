// Name: an interned, immutable UTF-8 string (layer, linetype and style names in records).
// Eight bytes, compared by identity; the text lives as long as the program. Names are few
// per drawing, so interning keeps every record that repeats one of them small.
#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace tessaro {

class Name {
 public:
  Name();  // ""
  Name(std::string_view text);
  Name(const std::string& text) : Name(std::string_view(text)) {}
  Name(const char* text) : Name(std::string_view(text)) {}

  const std::string& str() const { return *text_; }
  const char* c_str() const { return text_->c_str(); }
  operator const std::string&() const { return *text_; }
  operator std::string_view() const { return *text_; }
  bool empty() const { return text_->empty(); }
  std::size_t size() const { return text_->size(); }

  friend bool operator==(Name a, Name b) { return a.text_ == b.text_; }
  friend bool operator==(Name a, std::string_view b) { return *a.text_ == b; }
  friend bool operator==(Name a, const std::string& b) { return *a.text_ == b; }
  friend bool operator==(Name a, const char* b) { return *a.text_ == b; }
  friend std::strong_ordering operator<=>(Name a, Name b) { return *a.text_ <=> *b.text_; }
  friend std::ostream& operator<<(std::ostream& os, Name n) { return os << *n.text_; }

  std::size_t hash() const { return std::hash<const void*>{}(text_); }

 private:
  const std::string* text_;
};

}  // namespace tessaro

template <>
struct std::hash<tessaro::Name> {
  std::size_t operator()(tessaro::Name n) const noexcept { return n.hash(); }
};
