/*
 * Reads survey points from plain text whose separator and column order vary. Each line is split by
 * the separator it appears to use, its fields are parsed with either a comma or a dot as decimal
 * mark, and the column order decides which fields become number, x, y, z and code. The order can
 * be guessed from the text beforehand, using the same splitting and parsing as the reader, so both
 * see the same columns.
 */
#include "tessaro/terrain/survey_points.h"

#include <cmath>
#include <cstdlib>

#include "tessaro/engine/numbers.h"

namespace tessaro::terrain {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// Empty fields are kept so that later columns hold their position: "a;;b" gives "a", "" and "b".
std::vector<std::string> splitBy(std::string_view line, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = line.find(sep, start);
    out.push_back(trimmed(line.substr(start, at == std::string_view::npos ? at : at - start)));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

// A digit, a comma, digits, blanks, then a number: "1,5 2,3".
bool looksLikeDecimalCommas(std::string_view s) {
  // In "1,5 2,3" the comma after 1 is followed by a digit, a blank and another digit, so it is a
  // decimal mark. In "1,2,3" a comma comes where the blank should be, and in "1, 2" no digit
  // follows the comma, so both count as separated by commas.
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (!isDigit(s[i]) || s[i + 1] != ',') continue;
    std::size_t j = i + 2;
    const std::size_t digits = j;
    while (j < s.size() && isDigit(s[j])) ++j;
    if (j == digits) continue;
    const std::size_t blanks = j;
    while (j < s.size() && isBlank(s[j])) ++j;
    if (j == blanks) continue;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && (isDigit(s[j]) || s[j] == '.')) return true;
  }
  return false;
}

// The text lines of a file; the empty piece after a final line break is not a line.
std::vector<std::string_view> textLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Files with CR LF line ends would otherwise leave the CR on the last field.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// A missing column counts as not a number, so callers can ask about any index without checking the
// length.
bool isNumber(const std::vector<std::string>& f, std::size_t i) {
  return i < f.size() && parseSurveyNumber(f[i]).has_value();
}

bool numbered(ColumnOrder o) {
  return o == ColumnOrder::PXYZC || o == ColumnOrder::PYXZC;
}
bool yFirst(ColumnOrder o) {
  return o == ColumnOrder::PYXZC || o == ColumnOrder::YXZC;
}

}  // namespace

std::string_view columnOrderName(ColumnOrder order) {
  switch (order) {
    case ColumnOrder::PXYZC:
      return "PXYZC";
    case ColumnOrder::PYXZC:
      return "PYXZC";
    case ColumnOrder::XYZC:
      return "XYZC";
    case ColumnOrder::YXZC:
      return "YXZC";
  }
  return "PXYZC";
}

std::optional<ColumnOrder> parseColumnOrder(std::string_view name) {
  for (ColumnOrder o : kColumnOrders)
    if (columnOrderName(o) == name) return o;
  return std::nullopt;
}

std::vector<std::string> splitSurveyLine(std::string_view line) {
  // Tab and semicolon come first because neither occurs inside a number, while a comma may be a
  // decimal mark. Lines with none of these are split at runs of blanks, which yield no empty
  // fields.
  if (line.find('\t') != std::string_view::npos) return splitBy(line, '\t');
  if (line.find(';') != std::string_view::npos) return splitBy(line, ';');
  if (line.find(',') != std::string_view::npos && !looksLikeDecimalCommas(line))
    return splitBy(line, ',');
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > start) out.emplace_back(line.substr(start, i - start));
  }
  return out;
}

std::optional<double> parseSurveyNumber(std::string_view field) {
  std::string s;
  // Blanks may group digits, so "1 234,5" reads as 1234.5.
  for (char c : field)
    if (!isBlank(c)) s.push_back(c);
  if (s.empty()) return std::nullopt;
  const std::size_t comma = s.rfind(',');
  const std::size_t dot = s.find('.');
  // Dots count as grouping just when a single comma follows the first of them. Then "1.234,5"
  // becomes "1234.5"; in other cases each comma is turned into a dot.
  if (comma != std::string::npos && dot != std::string::npos && dot < comma &&
      s.find(',') == comma) {
    // 1.234.567,89: the dots group thousands.
    std::string plain;
    for (char c : s)
      if (c != '.') plain.push_back(c == ',' ? '.' : c);
    s = plain;
  } else {
    for (char& c : s)
      if (c == ',') c = '.';
  }
  return parseNumber(s);
}

// Votes over at most 200 lines that hold a number. A line may vote both for a leading point number
// and for starting with coordinates.
ColumnOrder guessColumnOrder(std::string_view text) {
  int withNumber = 0, without = 0, yNumbered = 0, yPlain = 0, seen = 0;
  for (std::string_view line : textLines(text)) {
    if (seen >= 200) break;
    const std::vector<std::string> f = splitSurveyLine(line);
    bool holds = false;
    for (std::size_t i = 0; i < f.size() && !holds; ++i) holds = isNumber(f, i);
    if (!holds) continue;
    ++seen;
    if (isNumber(f, 1) && isNumber(f, 2) && isNumber(f, 3)) {
      ++withNumber;
      // The first coordinate is taken as y when it is over three times the second: "1 4470000
      // 440000 650" votes for y first, as 4470000 > 1320000.
      if (std::fabs(*parseSurveyNumber(f[1])) > 3 * std::fabs(*parseSurveyNumber(f[2])))
        ++yNumbered;
    }
    if (isNumber(f, 0) && isNumber(f, 1) && isNumber(f, 2)) {
      ++without;
      if (std::fabs(*parseSurveyNumber(f[0])) > 3 * std::fabs(*parseSurveyNumber(f[1]))) ++yPlain;
    }
  }
  // A numeric point number makes fields 0 to 2 numbers as well, so "1 20 30 5" votes for both
  // layouts, and the tie must go to the numbered one. y comes first only if more than half of the
  // votes say so.
  if (withNumber >= without && withNumber > 0)
    return 2 * yNumbered > withNumber ? ColumnOrder::PYXZC : ColumnOrder::PXYZC;
  if (without == 0) return ColumnOrder::PXYZC;
  return 2 * yPlain > without ? ColumnOrder::YXZC : ColumnOrder::XYZC;
}

SurveyFile readSurveyPoints(std::string_view text, ColumnOrder order) {
  SurveyFile file;
  // Index of the first coordinate; a numbered order has the point number before it.
  const std::size_t first = numbered(order) ? 1 : 0;
  for (std::string_view line : textLines(text)) {
    const std::string t = trimmed(line);
    if (t.empty() || t.front() == '#' || t.front() == '/') {
      ++file.skipped;
      continue;
    }
    const std::vector<std::string> f = splitSurveyLine(t);
    // Headings and incomplete lines fail here and are counted as skipped, which also makes the
    // dereferences below valid.
    if (!isNumber(f, first) || !isNumber(f, first + 1) || !isNumber(f, first + 2)) {
      ++file.skipped;
      continue;
    }
    SurveyPoint p;
    const double a = *parseSurveyNumber(f[first]);
    const double b = *parseSurveyNumber(f[first + 1]);
    // a and b are in file order, and the column order says which of them is x.
    p.x = yFirst(order) ? b : a;
    p.y = yFirst(order) ? a : b;
    p.z = *parseSurveyNumber(f[first + 2]);
    if (numbered(order) && !f[0].empty()) p.number = f[0];
    std::string code;
    // Everything after z forms the code, joined by single spaces, so a code of several words
    // survives splitting at blanks.
    for (std::size_t i = first + 3; i < f.size(); ++i) {
      if (f[i].empty()) continue;
      if (!code.empty()) code += ' ';
      code += f[i];
    }
    if (!code.empty()) p.code = code;
    file.points.push_back(std::move(p));
  }
  return file;
}

}  // namespace tessaro::terrain
