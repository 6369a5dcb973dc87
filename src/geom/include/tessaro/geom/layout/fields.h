// Field placeholders in texts: "%<name arguments>%" computed from the drawing and the
// session. The placeholders that need the drawing's entities ("prop", and handlers such as
// the rooms' "recinto") are answered through callbacks, so this stays a pure text function.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::layout {

// One placeholder as written: its name (lower-cased) and its blank-separated arguments.
struct FieldPlaceholder {
  std::string name;
  std::vector<std::string> args;
  std::string rest;  // everything after the name, trimmed (the "fecha" format)
};

// A formula split into literal text and placeholders, in order.
struct FieldPiece {
  std::string literal;  // used when `placeholder` is absent
  std::optional<FieldPlaceholder> placeholder;
  std::string source;  // the placeholder as written
};
std::vector<FieldPiece> splitFieldFormula(std::string_view formula);

struct FieldContext {
  std::string fileName = "Dibujo1.dxf";
  std::string filePath;           // full path; empty = unknown (the name is used)
  std::tm now{};                  // local date and time
  std::string scaleText = "1:1";  // the drawing scale as a ratio
  // Answers `%<prop handle property unit decimals>%`; absent = "####".
  std::function<std::optional<std::string>(const FieldPlaceholder&)> prop;
  // Further placeholder names (lower case) with their handlers; absent = left as written.
  std::map<std::string, std::function<std::optional<std::string>(const FieldPlaceholder&)>>
      handlers;
};

// The local time now, for FieldContext::now.
std::tm localNow();

// Evaluates a formula. Never fails: a missing entity or property gives "####", an unknown
// placeholder stays as written.
std::string evaluateField(std::string_view formula, const FieldContext& context);

// "fecha" formatting: tokens yyyy, yy, MMMM (Spanish month name in lower case), MM, M, dd,
// d, HH, mm; text in single quotes is copied literally.
std::string formatFieldDate(std::string_view format, const std::tm& time);

// "archivo" value by mode: "completo" the full path, "sinext" the name without extension,
// anything else the name.
std::string fieldFileName(std::string_view mode, const FieldContext& context);

// A number with `decimals` digits (clamped 0 to 8) and a comma as decimal separator.
std::string formatFieldNumber(double value, int decimals);

// Handles named by the placeholders of a formula ("prop" and "recinto" arguments), upper
// case, for following edits of those entities.
std::vector<std::string> fieldHandles(std::string_view formula);

}  // namespace tessaro::layout
