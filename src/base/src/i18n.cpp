// The message and keyword catalogues, and the translation of texts into English.
#include "tessaro/base/i18n.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "i18n/message_pattern.h"

namespace tessaro {

namespace {

using i18n_detail::MessagePattern;

// Texts produced in English are remembered so that logging them does not look them up
// again; the memory is dropped when it grows past this size.
constexpr std::size_t kTranslatedLimit = 2000;

// The methods take no lock themselves: their callers already hold `mutex`. As std::mutex is not
// recursive and translate() calls itself, locking inside them would deadlock.
struct Catalogue {
  std::mutex mutex;
  std::string language = "es";
  std::unordered_map<std::string, std::string> messages;
  std::vector<MessagePattern> patterns;
  std::unordered_map<std::string, std::size_t> patternIndex;  // key -> index in patterns
  bool patternsSorted = true;
  std::unordered_map<std::string, KeywordTranslation> keywords;
  std::set<std::string> keywordConflicts;
  std::set<std::string> missing;
  std::unordered_set<std::string> translatedTexts;

  bool english() const { return language == "en"; }

  // Adding a key again replaces its message and, if it has placeholders, its pattern in the same
  // slot, so `patterns` keeps one entry per key. A key without placeholders needs only the exact
  // lookup in `messages`.
  void add(std::string_view spanish, std::string_view english) {
    std::string key(spanish);
    messages.insert_or_assign(key, std::string(english));
    if (i18n_detail::findPlaceholders(spanish).empty()) return;
    MessagePattern pattern(spanish, std::string(english));
    if (auto it = patternIndex.find(key); it != patternIndex.end()) {
      patterns[it->second] = std::move(pattern);
    } else {
      patternIndex.emplace(std::move(key), patterns.size());
      patterns.push_back(std::move(pattern));
    }
    // Sorting waits for the next pattern lookup, so a whole batch costs one sort.
    patternsSorted = false;
  }

  // The check comes before the insert, so the set can reach 2001 texts; the next call empties it
  // and starts again with one.
  void remember(const std::string& text) {
    if (translatedTexts.size() > kTranslatedLimit) translatedTexts.clear();
    translatedTexts.insert(text);
  }

  // Puts keys with more fixed text first, so the more specific of two matching keys wins:
  // "Deshecho: {a}" (10 fixed characters) is tried before "{a}" (0).
  void sortPatterns() {
    if (patternsSorted) return;
    std::stable_sort(
        patterns.begin(), patterns.end(),
        [](const MessagePattern& a, const MessagePattern& b) { return a.fixed() > b.fixed(); });
    // The entries have moved; with stale indices add() would overwrite another key's pattern.
    for (std::size_t i = 0; i < patterns.size(); ++i) patternIndex[patterns[i].key()] = i;
    patternsSorted = true;
  }

  std::string translate(std::string_view text, bool recordMisses);
};

// Built on first use, so batches registered during static initialisation of any translation
// unit find it, and never destroyed, so texts produced while other statics are destroyed
// still work.
Catalogue& catalogue() {
  static Catalogue* c = new Catalogue;
  return *c;
}

// Spanish lower-case letters: a-z and the accented vowels and eñe.
bool hasSpanishLowerCase(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= 'a' && c <= 'z') return true;
    // In UTF-8 the accented letters below are two bytes, the first 0xC3. The bound keeps a text
    // cut after that byte from being read past its end.
    if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < text.size()) {
      switch (static_cast<unsigned char>(text[i + 1])) {
        case 0xA1:  // á
        case 0xA9:  // é
        case 0xAD:  // í
        case 0xB3:  // ó
        case 0xBA:  // ú
        case 0xB1:  // ñ
          return true;
        default:
          break;
      }
    }
  }
  return false;
}

// Tries remembered English texts first, then the exact message, then the patterns in order, where
// the first match wins. A text nothing recognises comes back unchanged.
std::string Catalogue::translate(std::string_view text, bool recordMisses) {
  if (!english() || text.empty()) return std::string(text);
  std::string key(text);
  if (translatedTexts.contains(key)) return key;
  if (auto it = messages.find(key); it != messages.end()) return it->second;
  // Has to happen before the loop: the recursive calls below then find the list sorted and leave
  // it in place, so `pattern` and the name views in `values` stay valid.
  sortPatterns();
  for (const auto& pattern : patterns) {
    auto captured = pattern.match(text);
    if (!captured) continue;
    std::unordered_map<std::string_view, std::string> values;
    // Captures are translated in turn, so a Spanish message inserted into another one also becomes
    // English. Their misses are not recorded, as a capture can be any inserted value. If a name
    // occurs twice in the key, its last capture is used.
    for (std::size_t i = 0; i < captured->size(); ++i)
      values.insert_or_assign(pattern.names()[i], translate((*captured)[i], false));
    return i18n_detail::fillPlaceholders(pattern.english(),
                                         [&](std::string_view name) -> const std::string* {
                                           auto it = values.find(name);
                                           return it == values.end() ? nullptr : &it->second;
                                         });
  }
  // Texts without lower-case letters, such as "12.5", are not reported as missing.
  if (recordMisses && hasSpanishLowerCase(text)) missing.insert(std::move(key));
  return std::string(text);
}

// Shortest text that reads back as the same number, in the usual script notation: plain
// digits for exponents from -6 to 20, otherwise "1.5e+21" / "1e-7".
std::string shortestNumber(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  // Catches negative zero too, which would otherwise come out as "-0".
  if (v == 0) return "0";
  char buf[64];
  // Without a precision, to_chars writes the fewest digits that read back as `v`. 1234.5 gives
  // "1.2345e+03", which is split into digits "12345" and exponent 3.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, r.ptr - buf);
  const bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::string_view exp = sci.substr(e + 1);
  // from_chars accepts a minus sign but not a plus.
  if (exp.front() == '+') exp.remove_prefix(1);
  std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
  std::string out = negative ? "-" : "";
  const int n = static_cast<int>(digits.size());
  if (exponent >= 21 || exponent < -6) {
    out += digits.substr(0, 1);
    if (n > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
  } else if (exponent < 0) {
    // 0.05 has digits "5" and exponent -2, so one zero goes between the point and the digits.
    out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else if (exponent + 1 >= n) {
    // All digits lie before the point: 1500 has digits "15" and exponent 3, so 3 + 1 - 2 = 2 zeros
    // are added.
    out += digits + std::string(static_cast<std::size_t>(exponent + 1 - n), '0');
  } else {
    // The point falls inside the digits: "12345" with exponent 3 is cut after four digits, giving
    // "1234.5".
    out += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  }
  return out;
}

}  // namespace

Param::Param(int v) : text_(std::to_string(v)) {}
Param::Param(long v) : text_(std::to_string(v)) {}
Param::Param(long long v) : text_(std::to_string(v)) {}
Param::Param(unsigned v) : text_(std::to_string(v)) {}
Param::Param(unsigned long v) : text_(std::to_string(v)) {}
Param::Param(unsigned long long v) : text_(std::to_string(v)) {}
Param::Param(double v) : text_(shortestNumber(v)) {}

Keyword kw(std::string name, std::string key) {
  return {std::move(name), std::move(key)};
}

// Looks the text up with its placeholders still in it and fills them afterwards, so one catalogue
// entry serves all values.
std::string t(std::string_view text, const Params& params) {
  auto fill = [&](std::string_view source) {
    return i18n_detail::fillPlaceholders(source, [&](std::string_view name) -> const std::string* {
      // The first parameter of a given name wins; a placeholder without a parameter stays as
      // written.
      for (const auto& [k, v] : params)
        if (k == name) return &v.text();
      return nullptr;
    });
  };
  Catalogue& c = catalogue();
  std::lock_guard lock(c.mutex);
  if (!c.english()) return fill(text);
  std::string source(text);
  if (auto it = c.messages.find(source); it != c.messages.end()) {
    source = it->second;
  } else {
    c.missing.insert(source);
  }
  std::string out = fill(source);
  // Remembered even when no translation was found, so translate() returns the filled text as it is
  // instead of recording it as a second miss.
  c.remember(out);
  return out;
}

std::string translate(std::string_view text, bool recordMisses) {
  Catalogue& c = catalogue();
  std::lock_guard lock(c.mutex);
  return c.translate(text, recordMisses);
}

// Marks a text as already in its final language, so that translate() leaves it alone while English
// is active.
std::string translated(std::string_view text) {
  Catalogue& c = catalogue();
  std::lock_guard lock(c.mutex);
  std::string out(text);
  if (c.english()) c.remember(out);
  return out;
}

Keyword translateKeyword(const Keyword& option) {
  Catalogue& c = catalogue();
  std::lock_guard lock(c.mutex);
  if (!c.english()) return option;
  if (auto it = c.keywords.find(option.name); it != c.keywords.end())
    return {it->second.name, it->second.key};
  // The prefix keeps options apart from messages, as both share one set of misses.
  c.missing.insert("[opción] " + option.name);
  return option;
}

// One lock covers the batch, so no translation runs with half of it registered. When a key
// repeats, the later pair wins.
void addTranslations(std::initializer_list<std::pair<std::string_view, std::string_view>> batch) {
  Catalogue& c = catalogue();
  std::lock_guard lock(c.mutex);
  for (const auto& [es, en] : batch) c.add(es, en);
}

void addTranslations(const std::vector<std::pair<std::string, std::string>>& batch) {
  Catalogue& c = catalogue();
  std::lock_guard lock(c.mutex);
  for (const auto& [es, en] : batch) c.add(es, en);
}

void addKeywords(std::initializer_list<std::pair<std::string_view, KeywordTranslation>> batch) {
  Catalogue& c = catalogue();
  std::lock_guard lock(c.mutex);
  for (const auto& [es, en] : batch) {
    // try_emplace leaves an existing entry untouched, so the old translation can still be compared
    // with the new one. If name or key differs, both are noted as a conflict and the later one
    // takes effect.
    auto [it, added] = c.keywords.try_emplace(std::string(es), en);
    if (added || (it->second.name == en.name && it->second.key == en.key)) continue;
    c.keywordConflicts.insert(it->first + ": " + it->second.name + " (" + it->second.key + ") / " +
                              en.name + " (" + en.key + ")");
    it->second = en;
  }
}

std::vector<std::string> keywordConflicts() {
  Catalogue& c = catalogue();
  std::lock_guard lock(c.mutex);
  return {c.keywordConflicts.begin(), c.keywordConflicts.end()};
}

// Any code other than exactly "en" selects Spanish.
void setLanguage(std::string_view code) {
  Catalogue& c = catalogue();
  std::lock_guard lock(c.mutex);
  c.language = code == "en" ? "en" : "es";
}

const std::string& language() {
  return catalogue().language;
}

const std::set<std::string>& missing() {
  return catalogue().missing;
}

void clearMissing() {
  Catalogue& c = catalogue();
  std::lock_guard lock(c.mutex);
  c.missing.clear();
}

std::set<std::string> missingInEnglish(const std::function<void()>& exercise) {
  // Both values are copied because language() and missing() return references to the live
  // catalogue, which the run below changes.
  const std::string previous = language();
  const std::set<std::string> before = missing();
  // Puts the language back even when exercise() throws. It must be declared after `previous`, so
  // that it is destroyed before the string it refers to.
  struct Restore {
    const std::string& code;
    ~Restore() { setLanguage(code); }
  } restore{previous};
  setLanguage("en");
  exercise();
  std::set<std::string> added;
  // Keys that were already missing before the run are left out of the result.
  std::set_difference(missing().begin(), missing().end(), before.begin(), before.end(),
                      std::inserter(added, added.end()));
  return added;
}

// Compares the names as sets, so order and repetition do not matter: "{a} de {b}" agrees with "{b}
// {a}", while a dropped or renamed placeholder is listed.
std::vector<std::string> placeholderMismatches() {
  auto names = [](std::string_view text) {
    std::set<std::string_view> out;
    for (const auto& p : i18n_detail::findPlaceholders(text)) out.insert(p.name);
    return out;
  };
  Catalogue& c = catalogue();
  std::lock_guard lock(c.mutex);
  std::vector<std::string> out;
  for (const auto& [es, en] : c.messages)
    if (names(es) != names(en)) out.push_back(es + " -> " + en);
  // The map has no fixed order; sorting makes the list repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tessaro
