/*
 * Matches names against wildcard patterns without regard to case, and against comma-separated
 * lists in which a leading "~" excludes. Text is decoded from UTF-8 to code points first, so "?"
 * takes one whole character rather than one byte. The name is folded once up front, while the
 * pattern stays raw and is folded element by element as it is compared.
 */
#include "tessaro/upkeep/wildcard.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string>
#include <vector>

namespace tessaro {

namespace {

std::u32string foldedCodePoints(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  int32_t i = 0;
  const int32_t n = static_cast<int32_t>(s.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(s.data(), i, n, c);
    // U8_NEXT gives a negative value for malformed bytes; the replacement character keeps them
    // matchable as one character.
    if (c < 0) c = 0xFFFD;
    out += static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
  }
  return out;
}

std::u32string rawCodePoints(std::string_view s) {
  std::u32string out;
  int32_t i = 0;
  const int32_t n = static_cast<int32_t>(s.size());
  while (i < n) {
    UChar32 c;
    U8_NEXT(s.data(), i, n, c);
    out += static_cast<char32_t>(c < 0 ? 0xFFFD : c);
  }
  return out;
}

char32_t fold(char32_t c) { return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)); }

// Matches pattern p[pi..] against name s[si..]. Patterns are short; "*" is handled by
// backtracking over a single pending star (classic linear-ish glob matching).
class Matcher {
 public:
  Matcher(const std::u32string& p, const std::u32string& s) : p_(p), s_(s) {}

  bool run() {
    size_t pi = 0, si = 0;
    size_t starP = std::u32string::npos, starS = 0;
    while (si < s_.size()) {
      size_t next = 0;
      if (pi < p_.size() && p_[pi] == U'*') {
        starP = ++pi;
        starS = si;
        continue;
      }
      if (pi < p_.size() && one(pi, s_[si], next)) {
        pi = next;
        ++si;
        continue;
      }
      if (starP != std::u32string::npos) {
        // Lets the star swallow one more character and retries behind it. "*ab" on "aab": "a"
        // matches, "b" fails on the second "a", so matching resumes at pi = 1, si = 1 and
        // succeeds.
        pi = starP;
        si = ++starS;
        continue;
      }
      return false;
    }
    while (pi < p_.size() && p_[pi] == U'*') ++pi;
    // The name is used up, so whatever is left of the pattern after trailing stars would need more
    // characters.
    return pi == p_.size();
  }

 private:
  // Does the pattern element at pi match character c? Sets `next` past the element.
  bool one(size_t pi, char32_t c, size_t& next) const {
    const char32_t e = p_[pi];
    next = pi + 1;
    switch (e) {
      case U'?':
        return true;
      case U'#':
        return u_isdigit(static_cast<UChar32>(c));
      case U'@':
        return u_isalpha(static_cast<UChar32>(c));
      case U'.':
        return !u_isalpha(static_cast<UChar32>(c)) && !u_isdigit(static_cast<UChar32>(c));
      case U'`':
        // The next element is taken literally, so "`*" matches a star; a backquote ending the
        // pattern stands for itself.
        if (pi + 1 < p_.size()) {
          next = pi + 2;
          return fold(p_[pi + 1]) == fold(c);
        }
        return fold(e) == fold(c);
      case U'[': {
        size_t close = pi + 1;
        bool negate = false;
        if (close < p_.size() && p_[close] == U'~') {
          negate = true;
          ++close;
        }
        const size_t setStart = close;
        // The first character of the set may be "]" itself.
        if (close < p_.size()) ++close;
        while (close < p_.size() && p_[close] != U']') ++close;
        // Without a closing bracket, as in "[abc" or "[]", only the "[" is consumed and the rest
        // is matched as ordinary elements.
        if (close >= p_.size() || setStart >= p_.size()) return fold(e) == fold(c);  // literal
        next = close + 1;
        bool in = false;
        const char32_t fc = fold(c);
        for (size_t k = setStart; k < close; ++k) {
          // A hyphen makes a range only with a character on both sides inside the set: "[a-c]" is
          // a range, "[a-]" means "a" or "-".
          if (k + 2 < close && p_[k + 1] == U'-') {
            if (fc >= fold(p_[k]) && fc <= fold(p_[k + 2])) in = true;
            k += 2;
          } else if (fold(p_[k]) == fc) {
            in = true;
          }
        }
        return in != negate;
      }
      default:
        return fold(e) == fold(c);
    }
  }

  // References only, so both strings must outlive the matcher.
  const std::u32string& p_;
  const std::u32string& s_;
};

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  const std::u32string p = rawCodePoints(pattern);
  const std::u32string s = foldedCodePoints(name);
  return Matcher(p, s).run();
}

bool wildcardListMatch(std::string_view list, std::string_view name) {
  bool anyInclude = false, included = false;
  size_t start = 0;
  // "<=" lets an empty list through once; the last item sets start to size + 1, which ends the
  // loop.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    const std::string_view item = trimBlanks(list.substr(start, comma - start));
    start = comma + 1;
    if (item.empty()) continue;
    if (item.front() == '~') {
      // An exclusion wins wherever it stands, which is why a matching include cannot return early:
      // "A*,~AB" rejects "ab".
      if (wildcardMatch(item.substr(1), name)) return false;
    } else {
      anyInclude = true;
      if (!included && wildcardMatch(item, name)) included = true;
    }
  }
  // A list of exclusions alone, or an empty one, accepts every name not excluded.
  return !anyInclude || included;
}

}  // namespace tessaro
