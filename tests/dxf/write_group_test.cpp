/*
 * Pins down the text that DXF output is made of: reals as decimal text, group codes with their
 * values, and UTF-8 turned into Latin-1 bytes with escapes. Fixed tables give the exact text for
 * edge cases, and sweeps over many values then check a general rule. The number tests also read
 * text back through parseDxfReal and parseDxfInt, which give no value for text that is not a
 * number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tessaro/dxf/encode.h"
#include "tessaro/dxf/group.h"
#include "tessaro/dxf/group_writer.h"

namespace tessaro {
namespace {

TEST(DxfRealText, ShortestTextThatReadsBack) {
  struct Case {
    double v;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The text has a decimal point and no exponent, even for 1.5e20. Negative zero loses its sign,
  // and infinity, NaN and a value as small as 1e-20 become "0.0", while 1e-10 is still written
  // out.
  const Case cases[] = {
      {1, "1.0"},
      {0.1, "0.1"},
      {-3, "-3.0"},
      {420, "420.0"},
      {0, "0.0"},
      {-0.0, "0.0"},
      {1e-10, "0.0000000001"},
      {1e-20, "0.0"},
      {-2.5e-7, "-0.00000025"},
      {1.5e20, "150000000000000000000.0"},
      {123456.789, "123456.789"},
      {inf, "0.0"},
      {std::nan(""), "0.0"},
      {1.0 / 3.0, "0.3333333333333333"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDxfReal(c.v), c.text) << c.v;
}

TEST(DxfRealText, RoundTripsEveryDoubleOutsideTheExponentRange) {
  // Values written without an exponent read back exactly.
  const double values[] = {0.1,
                           1.0 / 7,
                           12345.678901234567,
                           -98765.4321e3,
                           0.000123456789,
                           3.141592653589793,
                           6.283185307179586,
                           1e15 + 0.5};
  // Compared with ==, not within a tolerance: the shortest text must still give the same double.
  for (double v : values) EXPECT_EQ(*parseDxfReal(formatDxfReal(v)), v) << v;
}

TEST(DxfWriter, CodesAndValues) {
  DxfWriter w;
  w.w(0, "SECTION");
  w.w(70, 1);
  // The code decides the form, not the C++ type: the integer 1 is "1" under 70 but "1.0" under 40.
  // Codes are padded to three places, and 1071 simply takes four.
  w.w(40, 1);
  w.w(10, 0.1);
  w.w(42, 1e-10);
  w.w(420, 13109770);
  w.w(1071, -3);
  w.w(1010, 2);
  w.w(70, 2.5);  // a non-integer value under an integer code keeps its fraction
  EXPECT_EQ(w.text(),
            "  0\r\nSECTION\r\n 70\r\n1\r\n 40\r\n1.0\r\n 10\r\n0.1\r\n 42\r\n0.0000000001\r\n"
            "420\r\n13109770\r\n1071\r\n-3\r\n1010\r\n2.0\r\n 70\r\n2.5\r\n");
}

// The writer formats most reals in its buffer directly; the text must be formatDxfReal's,
// also around the values whose shortest form switches to an exponent.
TEST(DxfWriter, RealsAsFormatDxfRealWritesThem) {
  const double values[] = {0.001,  0.0001,  0.00012, 0.0009999, 1.5e-3,     -0.0001,
                           -0.001, 1e-5,    2.5e-7,  0.25,      1e14 + 0.5, 1e15 - 1,
                           1e15,   123.456, -7.875,  1e16,      0.1 + 0.2};
  auto check = [](double v) {
    // A new writer for each value, so its text holds this one pair alone.
    DxfWriter w;
    w.w(40, v);
    EXPECT_EQ(w.text(), " 40\r\n" + formatDxfReal(v) + "\r\n") << v;
  };
  for (double v : values) check(v);
  // Values of every magnitude, with few and with many digits.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(1, 10);
  for (int e = -9; e <= 16; ++e)
    for (int i = 0; i < 200; ++i) {
      // Odd rounds keep all the digits and even rounds two decimals. The sign changes every two
      // rounds, so both kinds occur with both signs.
      const double m = i % 2 ? mantissa(random) : std::round(mantissa(random) * 100) / 100;
      check((i % 4 < 2 ? 1 : -1) * m * std::pow(10.0, e));
    }
}

TEST(DxfNumberParsing, AcceptsBlanksAndPlusRejectsGarbage) {
  EXPECT_EQ(parseDxfReal("  1.5 "), 1.5);
  EXPECT_EQ(parseDxfReal("+2"), 2.0);
  EXPECT_EQ(parseDxfReal("1e3"), 1000.0);
  EXPECT_FALSE(parseDxfReal("abc"));
  EXPECT_FALSE(parseDxfReal(""));
  // The whole text must be a number; a valid start is not enough.
  EXPECT_FALSE(parseDxfReal("1.5x"));
  EXPECT_FALSE(parseDxfReal("inf"));
  EXPECT_EQ(parseDxfInt(" 70 "), 70);
  EXPECT_EQ(parseDxfInt("-3"), -3);
  EXPECT_FALSE(parseDxfInt("1.5"));
}

TEST(EncodeDxfText, Latin1BytesAndEscapes) {
  struct Case {
    const char* utf8;
    std::string bytes;
  };
  // The literal with \xFF is split in two because a hex escape would take the "b" after it as one
  // more digit.
  const Case cases[] = {
      {"plain ASCII line", "plain ASCII line"},
      {"año útil", "a\xF1o \xFAtil"},
      {"\xCE\x94", "\\U+0394"},                  // Greek capital delta
      {"\xE2\x82\xAC", "\\U+20AC"},              // euro sign: not Latin-1
      {"\xC2\x85", "\\U+0085"},                  // C1 control: never a raw byte 128..159
      {"\xF0\x9F\x98\x80", "\\U+D83D\\U+DE00"},  // above U+FFFF: its two UTF-16 units
      {"a\xFF"
       "b",
       "a\\U+FFFDb"},  // invalid UTF-8 byte
      {"\xC2\xA0", "\xA0"},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeDxfText(c.utf8), c.bytes) << c.utf8;
}

TEST(EncodeDxfText, NoByteFrom128To159EverOccurs) {
  std::string all;
  // Stops at U+07FF, the last character of two UTF-8 bytes. For U+0085 the lines below give 0xC2
  // and 0x85.
  for (unsigned cp = 1; cp < 0x800; ++cp) {
    if (cp < 0x80) {
      all += static_cast<char>(cp);
    } else {
      all += static_cast<char>(0xC0 | (cp >> 6));
      all += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // The unsigned type matters: where char is signed, bytes from 128 up would be negative and the
  // range check would never match.
  for (unsigned char c : encodeDxfText(all)) EXPECT_FALSE(c >= 128 && c <= 159) << int(c);
}

}  // namespace
}  // namespace tessaro
