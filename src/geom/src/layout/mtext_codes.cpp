/*
 * Reads formatted multi-line text into paragraphs of runs, and writes such runs back as text with
 * codes. The parser collects characters in a pending buffer and closes it into a run whenever the
 * format is about to change, so each run carries the format that was current when its characters
 * were read. The plain-text functions use the same parser and drop the formats. Codes the parser
 * does not interpret are kept raw in the format, which lets the writer put them out again.
 */
#include "tessaro/geom/layout/mtext_codes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "tessaro/geom/layout/text_measure.h"

namespace tessaro::layout {
namespace {

// Only s is lowered, so suffix must be given in lower case.
bool endsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
      return false;
  }
  return true;
}

// The whole string must be a number: "2.5" is accepted, while "2.5mm" and an empty string give
// nullopt.
std::optional<double> parseNumber(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // std::from_chars does not accept a leading plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Use an instance for a single run(), which moves the paragraphs out. text_ is a view, so the
// caller's text must outlive the parser. paragraphs_ starts with one empty paragraph and never
// shrinks while parsing, so flush() can rely on back(), and empty text still yields one paragraph.
class Parser {
 public:
  Parser(std::string_view text, const MTextFormat& base, bool percentCodes = true)
      : text_(text), current_(base), percentCodes_(percentCodes) {
    paragraphs_.emplace_back();
  }

  std::vector<MTextParagraph> run() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '{') {
        flush();
        saved_.push_back(current_);
        ++pos_;
      } else if (c == '}') {
        flush();
        // A closing brace without an opening one is dropped and leaves the format as it is.
        if (!saved_.empty()) {
          current_ = saved_.back();
          saved_.pop_back();
        }
        ++pos_;
      } else if (c == '\\') {
        code();
      } else {
        pending_ += c;
        ++pos_;
      }
    }
    flush();
    // The "%%" codes apply to whole runs, also when a brace split their characters.
    if (!percentCodes_) return std::move(paragraphs_);
    for (MTextParagraph& para : paragraphs_) {
      for (MTextRun& run : para) run.text = replacePercentCodes(run.text);
    }
    return std::move(paragraphs_);
  }

 private:
  // The argument of a code: everything up to the next ';' (or the end of the text).
  std::string_view argument() {
    const std::size_t end = text_.find(';', pos_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    std::string_view arg = text_.substr(pos_, stop - pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    return arg;
  }

  void code() {
    if (pos_ + 1 >= text_.size()) {  // a backslash at the end of the text
      pos_ = text_.size();
      return;
    }
    const char c = text_[pos_ + 1];
    const std::size_t codeStart = pos_;
    pos_ += 2;
    switch (c) {
      case 'P':
        // Flushing first keeps the pending text in the old paragraph. The current format carries
        // over into the new one.
        flush();
        paragraphs_.emplace_back();
        return;
      case '~':
        pending_ += "\u00A0";
        return;
      case '\\':
      case '{':
      case '}':
        pending_ += c;
        return;
      case 'L':
        setFormat([](MTextFormat& f) { f.underline = true; });
        return;
      case 'l':
        setFormat([](MTextFormat& f) { f.underline = false; });
        return;
      case 'O':
        setFormat([](MTextFormat& f) { f.overline = true; });
        return;
      case 'o':
        setFormat([](MTextFormat& f) { f.overline = false; });
        return;
      // These take no argument; going through the default branch would swallow the text up to the
      // next ';'.
      case 'K':
      case 'k':
        return;
      case 'f':
      case 'F':
        font(argument());
        return;
      case 'H':
        height(argument());
        return;
      case 'C':
        colour(argument());
        return;
      case 'S':
        stack(argument());
        return;
      default:
        break;
    }
    // Any other code is taken to have an argument and is kept whole, so "\\W0.8;" is appended to
    // raw. A code cut off by the end of the text gets its ';' added, or text written after it
    // would be read as part of the argument.
    argument();
    const std::string raw(text_.substr(codeStart, pos_ - codeStart));
    setFormat([&](MTextFormat& f) {
      f.raw += raw;
      if (raw.back() != ';') f.raw += ';';
    });
  }

  template <class F>
  void setFormat(F change) {
    // Working on a copy lets a code that changes nothing pass without splitting the run. The flush
    // must come before the assignment, so that the pending text keeps the old format.
    MTextFormat next = current_;
    change(next);
    if (next == current_) return;
    flush();
    current_ = std::move(next);
  }

  // For "Arial.ttf|b1|i0|c0" the family becomes Arial, bold is set, italic is cleared and c0 is
  // ignored. An empty family or a missing option leaves the current value alone.
  void font(std::string_view arg) {
    const std::size_t bar = arg.find('|');
    std::string family(arg.substr(0, bar));
    for (std::string_view ext : {".ttf", ".otf", ".shx"}) {
      if (endsWithNoCase(family, ext)) family.resize(family.size() - ext.size());
    }
    std::optional<bool> bold, italic;
    std::string_view options = bar == std::string_view::npos ? "" : arg.substr(bar + 1);
    while (!options.empty()) {
      const std::size_t next = options.find('|');
      const std::string_view opt = options.substr(0, next);
      if (opt.size() >= 2 && (opt[1] == '0' || opt[1] == '1')) {
        if (opt[0] == 'b') bold = opt[1] == '1';
        if (opt[0] == 'i') italic = opt[1] == '1';
      }
      options = next == std::string_view::npos ? "" : options.substr(next + 1);
    }
    setFormat([&](MTextFormat& f) {
      if (!family.empty()) f.family = family;
      if (bold) f.bold = *bold;
      if (italic) f.italic = *italic;
    });
  }

  // With a current height of 2.5, "2x" gives 5 while "2" sets the height to 2. Relative heights
  // therefore multiply when they follow each other.
  void height(std::string_view arg) {
    bool relative = false;
    if (!arg.empty() && (arg.back() == 'x' || arg.back() == 'X')) {
      relative = true;
      arg.remove_suffix(1);
    }
    const std::optional<double> value = parseNumber(arg);
    // Written as a negated comparison so that NaN is rejected too.
    if (!value || !(*value > 0)) return;
    setFormat([&](MTextFormat& f) { f.height = relative ? f.height * *value : *value; });
  }

  void colour(std::string_view arg) {
    const std::optional<double> value = parseNumber(arg);
    if (!value) return;
    const int index = static_cast<int>(*value);
    setFormat([&](MTextFormat& f) {
      // Both values clear the colour, and writeMText writes a cleared colour as 256.
      if (index == 0 || index == 256)
        f.aci.reset();
      else
        f.aci = index;
    });
  }

  // The fraction becomes ordinary text: "1#2" is shown as "1/2". Only the first separator is
  // replaced.
  void stack(std::string_view arg) {
    std::string shown(arg);
    const std::size_t sep = shown.find_first_of("^#");
    if (sep != std::string::npos) shown[sep] = '/';
    pending_ += shown;
  }

  void flush() {
    if (pending_.empty()) return;
    MTextParagraph& para = paragraphs_.back();
    std::string shown = std::move(pending_);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    pending_.clear();
    if (!para.empty() && para.back().format == current_) {
      para.back().text += shown;
    } else {
      para.push_back({std::move(shown), current_});
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  MTextFormat current_;
  bool percentCodes_;
  std::vector<MTextFormat> saved_;
  std::string pending_;
  std::vector<MTextParagraph> paragraphs_;
};

// Makes text survive a later parse unchanged. Two percent signs become four: the first is written
// as three, which stand for one literal sign, and the second follows as it is.
std::string escape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
      out += "%%%";  // a literal percent that would otherwise start a "%%" code
    } else if (text.compare(i, 2, "\u00A0") == 0) {
      out += "\\~";
      // The no-break space takes two bytes in UTF-8.
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

std::vector<std::string> plainParagraphs(std::string_view text, bool percentCodes) {
  std::vector<std::string> out;
  for (const MTextParagraph& para : Parser(text, MTextFormat{}, percentCodes).run()) {
    std::string plain;
    for (const MTextRun& run : para) plain += run.text;
    out.push_back(std::move(plain));
  }
  return out;
}

}  // namespace

std::vector<MTextParagraph> parseMText(std::string_view text, const MTextFormat& base) {
  return Parser(text, base).run();
}

std::vector<std::string> mtextPlainParagraphs(std::string_view text) {
  return plainParagraphs(text, true);
}

// Empty paragraphs add no space, so "A\\P\\PB" becomes "A B". The "%%" codes stay undecoded in the
// result.
std::string mtextAsTextLine(std::string_view text) {
  std::string line;
  for (const std::string& para : plainParagraphs(text, false)) {
    if (para.empty()) continue;
    if (!line.empty()) line += ' ';
    for (std::size_t i = 0; i < para.size(); ++i) {
      if (para.compare(i, 2, "\u00A0") == 0) {
        line += ' ';
        ++i;
      } else {
        line += para[i];
      }
    }
  }
  return line;
}

// Each run that differs from base gets its own braces, so its codes end with it and the next run
// starts from base again.
std::string writeMText(const std::vector<MTextParagraph>& paragraphs, const MTextFormat& base) {
  std::string out;
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    if (p > 0) out += "\\P";
    // Merge neighbours with equal format first.
    std::vector<MTextRun> runs;
    for (const MTextRun& run : paragraphs[p]) {
      if (run.text.empty()) continue;
      if (!runs.empty() && runs.back().format == run.format)
        runs.back().text += run.text;
      else
        runs.push_back(run);
    }
    for (const MTextRun& run : runs) {
      const MTextFormat& f = run.format;
      if (f == base) {
        out += escape(run.text);
        continue;
      }
      out += '{';
      if (f.family != base.family || f.bold != base.bold || f.italic != base.italic) {
        out += "\\f" + f.family + "|b" + (f.bold ? "1" : "0") + "|i" + (f.italic ? "1" : "0") + ";";
      }
      // Heights are written relative to base: 5 over a base of 2.5 gives "\\H2x;". With a base
      // height of 0 there is no ratio to write.
      if (f.height != base.height && base.height > 0)
        out += "\\H" + number(f.height / base.height) + "x;";
      if (f.aci != base.aci) out += "\\C" + std::to_string(f.aci.value_or(256)) + ";";
      if (f.underline != base.underline) out += f.underline ? "\\L" : "\\l";
      if (f.overline != base.overline) out += f.overline ? "\\O" : "\\o";
      if (f.raw != base.raw) out += f.raw;
      out += escape(run.text);
      out += '}';
    }
  }
  return out;
}

}  // namespace tessaro::layout
