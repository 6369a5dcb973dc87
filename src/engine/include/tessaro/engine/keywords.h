// Keyword options: the choices a request offers in brackets ("[Centro/Final]"). Each option is
// declared once, with a typed id, its Spanish name and key and its English name and key:
//
//   enum class ArcOption { Center, End };
//   TESSARO_KEYWORDS(ArcOption, {
//       {ArcOption::Center, {"Centro", "C"}, {"Center", "C"}},
//       {ArcOption::End, {"Final", "F"}, {"End", "E"}},
//   });
//
//   PointOptions<ArcOption> opts{.keywords = {ArcOption::Center, ArcOption::End}};
//   auto b = co_await ctx.getPoint("Precise segundo punto del arco o", opts);
//   if (b.is(ArcOption::End)) ...           // b.is(LineOption::Close) does not compile
//
// Rules:
// - One scoped enum per family of prompts (a command, or the commands that share a set of
//   options). TESSARO_KEYWORDS goes at namespace scope right after the enum, in the namespace
//   of the enum (its plain name, not a qualified one), in the .cpp that asks. An enum that a
//   header must show (a remembered choice in a public struct, options shared by several
//   files) is declared there together with `const KeywordTable<E>& keywordTable(E);`, and one
//   .cpp holds its TESSARO_KEYWORDS.
// - A name mixes case to mark the letters to type ("desHacer" with key "H"). The English
//   name and key are what the interface shows and accepts in English; the declaration
//   registers them in the keyword catalogue, so there is no other list to keep in step. A
//   Spanish name declared twice must have the same English name and key in both places
//   (keywordConflicts() lists those that do not).
// - Requests take the ids (`keywords` of the request options, or the list of getKeyword)
//   and answer with an id: compare with `is(id)` or switch over `keyword()`. Remembered
//   choices are kept as ids; keywordName(id) gives the displayed name for a message.
// - The options of one request differ in name and key, in both languages (checked when the
//   request opens: std::logic_error otherwise).
#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tessaro/base/i18n.h"

namespace tessaro {

// One option of a declaration: its id and its Spanish and English name and key.
template <class E>
struct KeywordOption {
  E id;
  Keyword spanish;
  Keyword english;
};

namespace keyword_detail {
void registerOption(const Keyword& spanish, const Keyword& english);
// Throws std::logic_error when two of the options share a name or a key.
void checkDistinct(const std::vector<Keyword>& options);
[[noreturn]] void undeclared(int id);
[[noreturn]] void declaredTwice(int id);
}  // namespace keyword_detail

// The declared options of one enum; built by TESSARO_KEYWORDS.
template <class E>
class KeywordTable {
  static_assert(std::is_enum_v<E>, "keyword ids are enum values");

 public:
  KeywordTable(std::initializer_list<KeywordOption<E>> options) : options_(options) {
    for (std::size_t i = 0; i < options_.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j)
        if (options_[j].id == options_[i].id) keyword_detail::declaredTwice(int(options_[i].id));
      keyword_detail::registerOption(options_[i].spanish, options_[i].english);
    }
  }
  KeywordTable(const KeywordTable&) = delete;
  KeywordTable& operator=(const KeywordTable&) = delete;

  // The option of `id`; std::logic_error when the declaration lacks it.
  const KeywordOption<E>& operator[](E id) const {
    for (const auto& o : options_)
      if (o.id == id) return o;
    keyword_detail::undeclared(int(id));
  }
  const std::vector<KeywordOption<E>>& options() const { return options_; }

 private:
  std::vector<KeywordOption<E>> options_;
};

// An enum with a TESSARO_KEYWORDS declaration.
template <class E>
concept KeywordId = std::is_enum_v<E> && requires(E id) {
  { keywordTable(id) } -> std::same_as<const KeywordTable<E>&>;
};

// The options of a request that offers none.
enum class NoKeyword {};
inline const KeywordTable<NoKeyword>& keywordTable(NoKeyword) {
  static const KeywordTable<NoKeyword> table{};
  return table;
}

// Yes or no, for questions ("¿Borrar la polilínea? [Sí/No] <No>:").
enum class YesNo { Yes, No };
const KeywordTable<YesNo>& keywordTable(YesNo);

// The Spanish name and key of each option, in order (what the engine composes and matches);
// std::logic_error for an id without declaration or options that share a name or a key.
template <KeywordId E>
std::vector<Keyword> keywordTexts(const std::vector<E>& ids) {
  std::vector<Keyword> spanish, english;
  for (E id : ids) {
    const KeywordOption<E>& o = keywordTable(id)[id];
    spanish.push_back(o.spanish);
    english.push_back(o.english);
  }
  keyword_detail::checkDistinct(spanish);
  keyword_detail::checkDistinct(english);
  return spanish;
}

// The displayed name of an option in the interface language, e.g. the current choice named
// in a message ("Superior", in English "Top").
template <KeywordId E>
std::string keywordName(E id) {
  return translateKeyword(keywordTable(id)[id].spanish).name;
}

// The index of the option that `text` chooses: an option whose key or whole name equals the
// trimmed text (case-insensitively), else the only option whose name begins with the text
// (accents and case ignored on both sides). Nothing for an empty text, or when no option or
// several begin with it.
std::optional<std::size_t> matchKeyword(std::string_view text,
                                        const std::vector<Keyword>& keywords);

}  // namespace tessaro

// Declares the options of the enum E (see the top of this file). Put it in the namespace of
// E, and name E without qualification.
#define TESSARO_KEYWORDS(E, ...)                                       \
  [[maybe_unused]] const ::tessaro::KeywordTable<E>& keywordTable(E) { \
    static const ::tessaro::KeywordTable<E> table(__VA_ARGS__);        \
    return table;                                                      \
  }                                                                    \
  [[maybe_unused]] static const ::tessaro::KeywordTable<E>& tessaroKeywords_##E = keywordTable(E{})
