/*
 * Expands text formulas containing %<name arguments>% placeholders. splitFieldFormula cuts a
 * formula into literal and placeholder pieces, and evaluateField joins them again, replacing each
 * placeholder with a value from the context. fieldHandles reuses the same split to list the
 * entities a formula refers to. A placeholder without a value prints as "####", while an unknown
 * name stays as written.
 */
#include "tessaro/geom/layout/fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "tessaro/geom/layout/fixed_decimals.h"

namespace tessaro::layout {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const std::size_t start = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i > start) out.emplace_back(s.substr(start, i - start));
  }
  return out;
}

std::string twoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Indexed by tm_mon, which counts from 0.
constexpr const char* kMonths[12] = {"enero",      "febrero", "marzo",     "abril",
                                     "mayo",       "junio",   "julio",     "agosto",
                                     "septiembre", "octubre", "noviembre", "diciembre"};

}  // namespace

// "Plano %<archivo sinExt>% v2" gives the literal "Plano ", a placeholder "archivo" with the
// argument "sinExt", and the literal " v2".
std::vector<FieldPiece> splitFieldFormula(std::string_view formula) {
  std::vector<FieldPiece> pieces;
  std::size_t pos = 0;
  std::string literal;
  while (pos < formula.size()) {
    const std::size_t open = formula.find("%<", pos);
    const std::size_t close =
        open == std::string_view::npos ? std::string_view::npos : formula.find(">%", open + 2);
    // An opening without its closing mark is ordinary text, so everything from pos onwards is kept
    // as typed.
    if (close == std::string_view::npos) {
      literal += formula.substr(pos);
      break;
    }
    literal += formula.substr(pos, open - pos);
    std::vector<std::string> parts = words(formula.substr(open + 2, close - open - 2));
    if (parts.empty()) {
      // A placeholder with only blanks inside has no name and joins the surrounding literal
      // unchanged.
      literal += formula.substr(open, close + 2 - open);
    } else {
      if (!literal.empty()) pieces.push_back({std::move(literal), std::nullopt, {}});
      // The string was possibly moved from just above, which leaves its content unspecified, so it
      // is cleared before reuse.
      literal.clear();
      std::string_view inner = formula.substr(open + 2, close - open - 2);
      // The arguments are also kept as one string, because splitting into words loses the spacing
      // that a date format needs. Only the outer blanks are trimmed.
      const std::size_t nameStart = inner.find(parts.front());
      std::string_view rest = inner.substr(nameStart + parts.front().size());
      while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
      while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
        rest.remove_suffix(1);
      // The name is lowercased for comparison; the arguments keep their case.
      FieldPlaceholder ph{
          lower(parts.front()), {parts.begin() + 1, parts.end()}, std::string(rest)};
      pieces.push_back({{}, std::move(ph), std::string(formula.substr(open, close + 2 - open))});
    }
    pos = close + 2;
  }
  if (!literal.empty()) pieces.push_back({std::move(literal), std::nullopt, {}});
  return pieces;
}

std::tm localNow() {
  const std::time_t t = std::time(nullptr);
  std::tm out{};
  // Fills the caller's own struct instead of the static buffer shared by localtime.
  localtime_r(&t, &out);
  return out;
}

// Longer tokens have to be tested before their prefixes, or "MMMM" would be read as "MM" twice. On
// the fifth of the month with tm_mon 2, "d 'de' MMMM" gives "5 de marzo".
std::string formatFieldDate(std::string_view format, const std::tm& time) {
  std::string out;
  std::size_t i = 0;
  const auto startsWith = [&](std::string_view token) {
    return format.substr(i, token.size()) == token;
  };
  while (i < format.size()) {
    if (format[i] == '\'') {
      const std::size_t end = format.find('\'', i + 1);
      // Quoted text is copied without its quotes; a quote that is never closed runs to the end of
      // the format.
      const std::size_t stop = end == std::string_view::npos ? format.size() : end;
      out += format.substr(i + 1, stop - i - 1);
      i = end == std::string_view::npos ? format.size() : end + 1;
    } else if (startsWith("yyyy")) {
      out += std::to_string(time.tm_year + 1900);
      i += 4;
    } else if (startsWith("yy")) {
      out += twoDigits((time.tm_year + 1900) % 100);
      i += 2;
    } else if (startsWith("MMMM")) {
      // The clamp keeps an out-of-range month from reading past the table.
      out += kMonths[std::clamp(time.tm_mon, 0, 11)];
      i += 4;
    } else if (startsWith("MM")) {
      out += twoDigits(time.tm_mon + 1);
      i += 2;
    } else if (startsWith("M")) {
      out += std::to_string(time.tm_mon + 1);
      i += 1;
    } else if (startsWith("dd")) {
      out += twoDigits(time.tm_mday);
      i += 2;
    } else if (startsWith("d")) {
      out += std::to_string(time.tm_mday);
      i += 1;
    } else if (startsWith("HH")) {
      out += twoDigits(time.tm_hour);
      i += 2;
    } else if (startsWith("mm")) {
      out += twoDigits(time.tm_min);
      i += 2;
    } else {
      out += format[i++];
    }
  }
  return out;
}

std::string fieldFileName(std::string_view mode, const FieldContext& context) {
  const std::string m = lower(mode);
  if (m == "completo") return context.filePath.empty() ? context.fileName : context.filePath;
  if (m == "sinext") {
    const std::size_t dot = context.fileName.rfind('.');
    // A dot in first place belongs to the name, so ".plano" is not cut down to nothing.
    return dot == std::string::npos || dot == 0 ? context.fileName
                                                : context.fileName.substr(0, dot);
  }
  return context.fileName;
}

std::string formatFieldNumber(double value, int decimals) {
  std::string out = fixedDecimals(value, decimals);
  std::replace(out.begin(), out.end(), '.', ',');
  return out;
}

// The built-in names are tested before the handlers, so a handler registered under one of them is
// never reached.
std::string evaluateField(std::string_view formula, const FieldContext& context) {
  std::string out;
  for (const FieldPiece& piece : splitFieldFormula(formula)) {
    if (!piece.placeholder) {
      out += piece.literal;
      continue;
    }
    const FieldPlaceholder& ph = *piece.placeholder;
    if (ph.name == "fecha") {
      out += formatFieldDate(ph.rest.empty() ? "dd/MM/yyyy" : ph.rest, context.now);
    } else if (ph.name == "archivo") {
      out += fieldFileName(ph.args.empty() ? "" : ph.args.front(), context);
    } else if (ph.name == "escala") {
      out += context.scaleText;
    } else if (ph.name == "prop") {
      std::optional<std::string> value;
      // The prop callback may be unset, which counts as having no value.
      if (context.prop) value = context.prop(ph);
      out += value.value_or("####");
    } else if (const auto h = context.handlers.find(ph.name); h != context.handlers.end()) {
      out += h->second(ph).value_or("####");
    } else {
      // Uses the saved source text, so an unknown placeholder survives with its original case and
      // spacing.
      out += piece.source;
    }
  }
  return out;
}

// Returns the first argument of each "prop" and "recinto" placeholder in order of appearance,
// repeats included. They are uppercased because arguments keep the case in which they were typed.
std::vector<std::string> fieldHandles(std::string_view formula) {
  std::vector<std::string> out;
  for (const FieldPiece& piece : splitFieldFormula(formula)) {
    if (!piece.placeholder || piece.placeholder->args.empty()) continue;
    if (piece.placeholder->name == "prop" || piece.placeholder->name == "recinto")
      out.push_back(upper(piece.placeholder->args.front()));
  }
  return out;
}

}  // namespace tessaro::layout
