// Messages and their English translation.
//
// Every text the user reads is written in Spanish where it is produced and goes through
// t() (format with placeholders) or translate() (an already finished text). English comes
// from catalogues that each module registers beside the texts it produces:
//
//   TESSARO_TRANSLATIONS(drawCommands, {
//       {"Precise primer punto", "Specify first point"},
//       {"hace {a} min", "{a} min ago"},
//   });
//
// Put the batch in the same .cpp as the code that uses the texts, so that the linker keeps
// it whenever the code is linked. Keyword options get their English from their declaration
// (TESSARO_KEYWORDS in tessaro/engine/keywords.h), which registers it here.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro {

// A keyword option: `name` is the word shown in brackets (mixed case marks the letters to
// type, e.g. "reNombrar"), `key` the short input that selects it (e.g. "N").
struct Keyword {
  std::string name;
  std::string key;
  bool operator==(const Keyword&) const = default;
};

Keyword kw(std::string name, std::string key);

// A placeholder value; numbers are shown in their shortest exact form.
class Param {
 public:
  Param(std::string v) : text_(std::move(v)) {}
  Param(std::string_view v) : text_(v) {}
  Param(const char* v) : text_(v) {}
  Param(int v);
  Param(long v);
  Param(long long v);
  Param(unsigned v);
  Param(unsigned long v);
  Param(unsigned long long v);
  Param(double v);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

using Params = std::vector<std::pair<std::string, Param>>;

// Formats a Spanish text: fills its {name} placeholders from `params`; in English looks the
// text up first.
std::string t(std::string_view text, const Params& params = {});

// Translates a finished text after the fact (history lines, prompts).
std::string translate(std::string_view text, bool recordMisses = true);

// Marks an English text as already translated.
std::string translated(std::string_view text);

Keyword translateKeyword(const Keyword& option);

struct KeywordTranslation {
  std::string name;
  std::string key;
};

void addTranslations(std::initializer_list<std::pair<std::string_view, std::string_view>> batch);
void addTranslations(const std::vector<std::pair<std::string, std::string>>& batch);
void addKeywords(std::initializer_list<std::pair<std::string_view, KeywordTranslation>> batch);

// Spanish option names registered with two different English names or keys, as
// "{Spanish}: {English} ({key}) / {English} ({key})". The catalogue holds one English form per
// Spanish name, so every declaration of a name must agree.
std::vector<std::string> keywordConflicts();

void setLanguage(std::string_view code);  // "es" (default) or "en"
const std::string& language();

// Texts with no English text found (and "[opción] {name}" for keyword options).
const std::set<std::string>& missing();

// Empties the missing set (completeness checks start from a clean slate).
void clearMissing();

// Completeness checks of the English catalogue, for a module's tests:
//
//   EXPECT_THAT(missingInEnglish([&] { runTheCommand(); }), ::testing::IsEmpty());
//
// Runs `exercise` with the interface in English and returns the texts it produced (and the
// keyword options it showed) that have no English entry; the language is restored after.
std::set<std::string> missingInEnglish(const std::function<void()>& exercise);
// Catalogue entries whose English text does not use the same placeholders as the Spanish
// key, as "{Spanish} -> {English}".
std::vector<std::string> placeholderMismatches();

namespace i18n_detail {
struct Registrar {
  Registrar(std::initializer_list<std::pair<std::string_view, std::string_view>> batch) {
    addTranslations(batch);
  }
};
}  // namespace i18n_detail

}  // namespace tessaro

#define TESSARO_TRANSLATIONS(id, ...)                                      \
  static const ::tessaro::i18n_detail::Registrar tessaroTranslations_##id( \
      std::initializer_list<std::pair<std::string_view, std::string_view>> __VA_ARGS__)
