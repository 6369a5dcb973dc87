// Survey points read from text files (CSV, TXT, XYZ, PTS, ASC): how a line splits into
// fields, how a field reads as a number, the column orders and the guess of the order a file
// uses.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::terrain {

// P point number, X easting, Y northing, Z elevation, C code (the rest of the line).
enum class ColumnOrder { PXYZC, PYXZC, XYZC, YXZC };
inline constexpr std::array<ColumnOrder, 4> kColumnOrders{ColumnOrder::PXYZC, ColumnOrder::PYXZC,
                                                          ColumnOrder::XYZC, ColumnOrder::YXZC};
// "PXYZC", "PYXZC", "XYZC", "YXZC".
std::string_view columnOrderName(ColumnOrder order);
std::optional<ColumnOrder> parseColumnOrder(std::string_view name);

// The fields of a line, trimmed: split by tabs when it has one; else by semicolons; else by
// commas, unless the commas look like decimal commas ("1,5 2,3"); else by runs of blanks.
std::vector<std::string> splitSurveyLine(std::string_view line);

// A field as a number: blanks removed; "1.234.567,89" (thousands dots and a decimal comma)
// reads as 1234567.89, any other comma as a decimal point. Nothing unless the result is a
// plain decimal number with an optional sign and exponent.
std::optional<double> parseSurveyNumber(std::string_view field);

// The order a file most likely uses, from its first 200 lines that hold numbers.
ColumnOrder guessColumnOrder(std::string_view text);

struct SurveyPoint {
  double x = 0;
  double y = 0;
  double z = 0;
  std::optional<std::string> number;  // P
  std::optional<std::string> code;    // C
};

struct SurveyFile {
  std::vector<SurveyPoint> points;
  int skipped = 0;  // blank lines, comments (# or /) and lines without three numbers
};

SurveyFile readSurveyPoints(std::string_view text, ColumnOrder order);

}  // namespace tessaro::terrain
