// Placeholder implementation: Spanish only. The catalogue and English lookup replace it.
#include "tessaro/base/i18n.h"

#include <charconv>

namespace tessaro {

namespace {
std::string shortest(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string& lang() {
  static std::string l = "es";
  return l;
}
}  // namespace

Param::Param(int v) : text_(std::to_string(v)) {}
Param::Param(long v) : text_(std::to_string(v)) {}
Param::Param(long long v) : text_(std::to_string(v)) {}
Param::Param(unsigned v) : text_(std::to_string(v)) {}
Param::Param(unsigned long v) : text_(std::to_string(v)) {}
Param::Param(unsigned long long v) : text_(std::to_string(v)) {}
Param::Param(double v) : text_(shortest(v)) {}

Keyword kw(std::string name, std::string key) { return {std::move(name), std::move(key)}; }

std::string t(std::string_view text, const Params& params) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '{') {
      auto close = text.find('}', i + 1);
      if (close != std::string_view::npos) {
        auto name = text.substr(i + 1, close - i - 1);
        const Param* value = nullptr;
        for (auto& [k, v] : params)
          if (k == name) value = &v;
        if (value) {
          out += value->text();
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

std::string translate(std::string_view text, bool) { return std::string(text); }
std::string translated(std::string_view text) { return std::string(text); }
Keyword translateKeyword(const Keyword& option) { return option; }
void addTranslations(std::initializer_list<std::pair<std::string_view, std::string_view>>) {}
void addTranslations(const std::vector<std::pair<std::string, std::string>>&) {}
void addKeywords(std::initializer_list<std::pair<std::string_view, KeywordTranslation>>) {}
void setLanguage(std::string_view code) { lang() = std::string(code); }
const std::string& language() { return lang(); }
const std::set<std::string>& missing() {
  static std::set<std::string> m;
  return m;
}

}  // namespace tessaro
