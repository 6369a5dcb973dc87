/*
 * Packs a handle into one word: zero is the empty handle, an odd value is a number, and an even
 * one points to shared, reference-counted text. The constructor chooses the number form just for
 * canonical hexadecimal, so str() returns the same text the handle was made from. retain and
 * release touch the count for the text form alone, and derived handles are built by extending
 * str().
 */
#include "tessaro/core/handle.h"

#include <atomic>
#include <charconv>
#include <cstring>

namespace tessaro {

// The alignment of this type keeps bit 0 of its address clear, which is what tells a pointer from
// a number. The count starts at 1 for the handle that creates it.
struct Handle::Text {
  mutable std::atomic<std::uint32_t> refs{1};
  std::string text;
};

namespace {

constexpr std::uint64_t kMaxNumber = (std::uint64_t(1) << 63) - 1;

// Canonical upper-case hexadecimal without leading zeros ("0" alone is canonical).
std::optional<std::uint64_t> canonicalHex(std::string_view s) {
  // Sixteen digits fill 64 bits exactly, so the shifts below lose nothing; the top bit is checked
  // at the end.
  if (s.empty() || s.size() > 16) return std::nullopt;
  // "0A" stays text, because as a number it would read back as "A".
  if (s.size() > 1 && s[0] == '0') return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    v = (v << 4) | static_cast<std::uint64_t>(d);
  }
  if (v > kMaxNumber) return std::nullopt;
  return v;
}

// std::to_chars writes lower-case digits, while canonicalHex accepts upper case.
void appendHex(std::string& out, std::uint64_t v) {
  char buf[17];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  for (char* p = buf; p != r.ptr; ++p)
    if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
  out.append(buf, r.ptr);
}

}  // namespace

Handle::Handle(std::string_view text) {
  if (text.empty()) return;
  if (auto n = canonicalHex(text)) {
    // "2A" is 42 and is stored as 85: shifted left by one, with bit 0 set.
    bits_ = (*n << 1) | 1u;
    return;
  }
  auto* t = new Text();
  t->text.assign(text);
  bits_ = reinterpret_cast<std::uintptr_t>(t);
}

Handle Handle::fromNumber(std::uint64_t n) {
  Handle h;
  h.bits_ = static_cast<std::uintptr_t>(((n & kMaxNumber) << 1) | 1u);
  return h;
}

Handle& Handle::operator=(const Handle& o) {
  if (this != &o) {
    o.retain();
    release();
    bits_ = o.bits_;
  }
  return *this;
}

Handle& Handle::operator=(Handle&& o) noexcept {
  if (this != &o) {
    release();
    bits_ = o.bits_;
    o.bits_ = 0;
  }
  return *this;
}

void Handle::retain() const {
  // Relaxed order is enough, since the handle being copied already keeps the text alive.
  if (bits_ != 0 && !(bits_ & 1u)) text()->refs.fetch_add(1, std::memory_order_relaxed);
}

void Handle::release() {
  if (bits_ != 0 && !(bits_ & 1u)) {
    // The last owner must see the other threads' work on the text finished before deleting it,
    // hence acquire-release.
    if (text()->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete text();
  }
  bits_ = 0;
}

std::string Handle::str() const {
  if (bits_ == 0) return {};
  if (isNumber()) {
    std::string s;
    appendHex(s, number());
    return s;
  }
  return text()->text;
}

// The colon is no hexadecimal digit, so the result is a text handle and cannot equal a numeric
// one.
Handle Handle::sub(std::string_view suffix) const {
  std::string s = str();
  s += ':';
  s.append(suffix);
  return Handle(s);
}

Handle Handle::sub(std::size_t n) const {
  std::string s = str();
  s += ':';
  s += std::to_string(n);
  return Handle(s);
}

Handle Handle::piece(std::size_t n) const {
  std::string s = str();
  s += '~';
  s += std::to_string(n);
  return Handle(s);
}

bool Handle::sameText(const Handle& a, const Handle& b) {
  if (a.bits_ == 0 || b.bits_ == 0 || a.isNumber() || b.isNumber()) return false;
  return a.text()->text == b.text()->text;
}

// Numbers come first and by value, so FF sorts before 100; the others follow in text order.
bool operator<(const Handle& a, const Handle& b) {
  if (a.isNumber() && b.isNumber()) return a.number() < b.number();
  if (a.isNumber() != b.isNumber()) return a.isNumber();
  return a.str() < b.str();
}

std::size_t Handle::textHash() const {
  return std::hash<std::string>{}(text()->text);
}

}  // namespace tessaro
