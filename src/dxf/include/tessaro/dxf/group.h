// Group pairs and the number texts of DXF files.
//
// A DXF file is a list of group pairs: an integer group code on one line and its value on the
// next. These helpers are shared by the reader and the writer; they know nothing of entities.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// One group pair. `value` is the value line with trailing white space removed; `raw` is the
// untouched line, present only when trimming changed it (ACIS text and XRECORD strings keep
// their trailing blanks through it).
struct DxfPair {
  int code = 0;
  std::string value;
  std::optional<std::string> raw;

  // The untrimmed text when there is one, else `value`.
  const std::string& rawValue() const { return raw ? *raw : value; }
  bool operator==(const DxfPair&) const = default;
};

// Group codes whose values are floating-point numbers: 10..59, 110..149, 210..239, 1010..1059.
constexpr bool isDxfRealCode(int code) {
  return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) ||
         (code >= 210 && code <= 239) || (code >= 1010 && code <= 1059);
}

// Appends the real text of `v`: "0.0" for a non-finite value; an integral value as the
// integer followed by ".0"; otherwise the shortest decimal text that reads back to the same
// double, or, when that text would need an exponent, 16 fixed decimals without trailing zeros
// (1e-10 gives "0.0000000001", 1e-20 gives "0.0").
void appendDxfReal(std::string& out, double v);
std::string formatDxfReal(double v);

// Appends a plain integer text ("70", "-3").
void appendDxfInt(std::string& out, long long v);

// Appends the code line: the code right-aligned in three characters ("  0", " 10", "100";
// codes of four digits take four).
void appendDxfCode(std::string& out, int code);

// Reads a number the way a DXF value is read: leading and trailing blanks ignored, a leading
// "+" accepted; nullopt when the text is not a finite number.
std::optional<double> parseDxfReal(std::string_view text);

// Reads a decimal integer (blanks ignored, a leading "+" accepted); nullopt when the text is
// not one.
std::optional<long long> parseDxfInt(std::string_view text);

}  // namespace tessaro
