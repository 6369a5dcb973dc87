// Handle: the identifier of an entity record. Eight bytes. Ordinary handles (upper-case
// hexadecimal numbers, as allocated by the Drawing or read from files) are stored as the
// number; any other text (synthetic handles of derived records such as "1A:t", "1A:3:2",
// "1A~2", "1A:clip", "ref-X", or handles read in a non-canonical form) keeps its text in a
// shared immutable block. The empty handle "" marks ATTRIB records and library geometry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tessaro {

class Handle {
 public:
  Handle() = default;
  Handle(std::string_view text);
  Handle(const std::string& text) : Handle(std::string_view(text)) {}
  Handle(const char* text) : Handle(std::string_view(text)) {}
  static Handle fromNumber(std::uint64_t n);  // n < 2^63

  Handle(const Handle& o) : bits_(o.bits_) { retain(); }
  Handle(Handle&& o) noexcept : bits_(o.bits_) { o.bits_ = 0; }
  Handle& operator=(const Handle& o);
  Handle& operator=(Handle&& o) noexcept;
  ~Handle() { release(); }

  bool empty() const { return bits_ == 0; }
  // True for ordinary hexadecimal handles; number() is then their value.
  bool isNumber() const { return (bits_ & 1u) != 0; }
  std::uint64_t number() const { return bits_ >> 1; }
  std::optional<std::uint64_t> asNumber() const {
    return isNumber() ? std::optional<std::uint64_t>(number()) : std::nullopt;
  }

  std::string str() const;
  operator std::string() const { return str(); }

  // Synthetic handles of derived records.
  Handle sub(std::string_view suffix) const;  // "{h}:{suffix}"
  Handle sub(std::size_t n) const;            // "{h}:{n}"
  Handle piece(std::size_t n) const;          // "{h}~{n}"

  friend bool operator==(const Handle& a, const Handle& b) {
    return a.bits_ == b.bits_ || sameText(a, b);
  }
  friend bool operator==(const Handle& a, std::string_view b) { return a == Handle(b); }
  friend bool operator==(const Handle& a, const char* b) { return a == Handle(b); }
  // Orders numbers numerically before texts; texts by byte order.
  friend bool operator<(const Handle& a, const Handle& b);
  friend std::ostream& operator<<(std::ostream& os, const Handle& h) { return os << h.str(); }

  // Numbers keep runs of 16 neighbours together (neighbouring handles land in one cache
  // line of a hash index) and scatter the runs.
  std::size_t hash() const {
    if (bits_ == 0 || (bits_ & 1u)) {
      const std::uint64_t n = bits_ >> 1;
      return static_cast<std::size_t>((mix(n >> 4) << 4) | (n & 15u));
    }
    return textHash();
  }
  static std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
  }

 private:
  struct Text;
  static bool sameText(const Handle& a, const Handle& b);
  void retain() const;
  void release();
  std::size_t textHash() const;
  const Text* text() const { return reinterpret_cast<const Text*>(bits_); }
  // 0 = empty; low bit 1 = number << 1 | 1; otherwise a pointer to a Text block.
  std::uintptr_t bits_ = 0;
};

}  // namespace tessaro

template <>
struct std::hash<tessaro::Handle> {
  std::size_t operator()(const tessaro::Handle& h) const noexcept { return h.hash(); }
};
