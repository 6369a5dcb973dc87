// Colours, lineweights, units and the texts of numbers, lengths, angles, areas and scales.
#include <numbers>
#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/core/color.h"
#include "tessaro/core/lineweight.h"
#include "tessaro/core/tables.h"
#include "tessaro/core/units.h"

using namespace tessaro;

namespace {
// angleText takes radians, while the cases are easier to read in degrees.
double deg(double d) {
  return d * std::numbers::pi / 180;
}
}  // namespace

TEST(Palette, TellingRowsAndFixedEntries) {
  // From 10 on, each ten is a hue 15 degrees further round: 20 has green 255 × 15 / 60 = 63, cut
  // down to 0x3F. The last digit picks the shade, as 10 to 19 show for red.
  const std::pair<int, std::uint32_t> rows[] = {
      {0, 0x000000},   {1, 0xFF0000},   {7, 0xFFFFFF},   {8, 0x808080},   {9, 0xC0C0C0},
      {10, 0xFF0000},  {11, 0xFF7F7F},  {12, 0xCC0000},  {13, 0xCC6666},  {18, 0x4C0000},
      {19, 0x4C2626},  {20, 0xFF3F00},  {30, 0xFF7F00},  {50, 0xFFFF00},  {140, 0x00BFFF},
      {170, 0x0000FF}, {240, 0xFF003F}, {249, 0x4C262F}, {250, 0x333333}, {255, 0xFFFFFF},
  };
  for (auto [i, rgb] : rows) EXPECT_EQ(aciRgb(i), rgb) << "index " << i;
  // Indices outside the table give white instead of reading past its ends.
  EXPECT_EQ(aciRgb(256), 0xFFFFFFu);
  EXPECT_EQ(aciRgb(-1), 0xFFFFFFu);
}

TEST(Color, AciSevenFollowsTheBackgroundAndUnresolvedKindsDrawAsSeven) {
  // The flag says whether the background is dark: colour 7 is white on dark and black on light.
  EXPECT_EQ(colorToRgb(Color::aci(7), true), 0xFFFFFFu);
  EXPECT_EQ(colorToRgb(Color::aci(7), false), 0x000000u);
  EXPECT_EQ(colorToRgb(Color::byLayer(), false), 0x000000u);
  EXPECT_EQ(colorToRgb(Color::byBlock(), true), 0xFFFFFFu);
  EXPECT_EQ(colorToRgb(Color::aci(1), false), 0xFF0000u);
  EXPECT_EQ(colorToRgb(Color::rgb(0x123456), true), 0x123456u);
  EXPECT_EQ(colorText(Color::aci(7)), "Blanco");
}

TEST(Color, EqualityComparesOnlyTheRelevantValue) {
  EXPECT_EQ(Color::aci(3), Color::aci(3));
  EXPECT_NE(Color::aci(3), Color::aci(4));
  // Both draw as pure red, but an index and a true colour are different kinds and so not equal.
  EXPECT_NE(Color::aci(1), Color::rgb(0xFF0000));
  EXPECT_EQ(Color::byLayer(), Color());
  EXPECT_NE(Color::byLayer(), Color::byBlock());
  EXPECT_EQ(Color::rgb(1, 2, 3).v(), 0x010203u);
}

TEST(Color, TextsAndParsing) {
  EXPECT_EQ(colorText(Color::aci(1)), "Rojo");
  EXPECT_EQ(colorText(Color::aci(9)), "Gris claro");
  EXPECT_EQ(colorText(Color::aci(30)), "Color 30");
  EXPECT_EQ(colorText(Color::byLayer()), "PorCapa");
  EXPECT_EQ(colorText(Color::byBlock()), "PorBloque");
  EXPECT_EQ(colorText(Color::rgb(12, 34, 56)), "12,34,56");
  // By-layer has no number to offer, so the default text falls back to 7.
  EXPECT_EQ(colorDefaultText(Color::byLayer()), "7");
  EXPECT_EQ(colorDefaultText(Color::rgb(1, 2, 3)), "1,2,3");

  struct Case {
    const char* text;
    std::optional<Color> want;
  };
  // An index runs from 1 to 255 with at most three digits, while a component may be 0. Commas and
  // semicolons both separate, and blanks around numbers are ignored. Colour names are not read
  // back.
  const Case cases[] = {
      {"1", Color::aci(1)},
      {" 255 ", Color::aci(255)},
      {"0", std::nullopt},
      {"256", std::nullopt},
      {"0007", std::nullopt},
      {"255,0,128", Color::rgb(255, 0, 128)},
      {"1 ; 2 ; 3", Color::rgb(1, 2, 3)},
      {"1,2", std::nullopt},
      {"1,2,3,4", std::nullopt},
      {"1,2,256", std::nullopt},
      {"1,,3", std::nullopt},
      {"rojo", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseColor(c.text), c.want) << c.text;
}

TEST(Lineweight, TextsSnappingAndDrawnWidth) {
  EXPECT_EQ(lineweightText(-1), "PorCapa");
  EXPECT_EQ(lineweightText(-2), "PorBloque");
  EXPECT_EQ(lineweightText(-3), "Por defecto");
  EXPECT_EQ(lineweightText(25), "0.25 mm");
  EXPECT_EQ(lineweightText(211), "2.11 mm");
  // 0.27 is 2 hundredths from 25 and 3 from 30; 0.28 is the other way round. Anything above the
  // largest weight takes 211.
  EXPECT_EQ(snapLineweightMm(0.27), 25);
  EXPECT_EQ(snapLineweightMm(0.28), 30);
  EXPECT_EQ(snapLineweightMm(5), 211);
  // Weights that stand for another value are drawn as 25 when nothing has resolved them.
  EXPECT_EQ(drawnLineweight(-3), 25);
  EXPECT_EQ(drawnLineweight(-2), 25);
  EXPECT_TRUE(isEntityLineweight(-2));
  // By-block makes sense on an entity but not on a layer; 26 is not one of the standard steps.
  EXPECT_FALSE(isLayerLineweight(-2));
  EXPECT_FALSE(isEntityLineweight(26));
}

TEST(Units, FactorsBetweenUnits) {
  // The first code is the source and the second the target: one metre is 1000 millimetres.
  EXPECT_DOUBLE_EQ(unitFactor(6, 4), 1000);
  EXPECT_DOUBLE_EQ(unitFactor(1, 4), 25.4);
  EXPECT_DOUBLE_EQ(unitFactor(4, 2), 1 / 304.8);
  // Without a unit on one side there is nothing to convert, so the factor is 1.
  EXPECT_DOUBLE_EQ(unitFactor(0, 6), 1);
  EXPECT_DOUBLE_EQ(unitFactor(std::nullopt, 6), 1);
  EXPECT_DOUBLE_EQ(unitFactor(99, 6), 1.0 / 1000);  // unknown code counts as 1 mm
  EXPECT_EQ(unitName(4), "Milímetros");
}

TEST(NumberText, FixedDecimals) {
  struct Case {
    double v;
    int p;
    const char* want;
  };
  // Halves round away from zero, a result of zero loses its minus sign, and the precision is held
  // between 0 and 8: 12 gives eight decimals and -1 gives none.
  const Case cases[] = {
      {1.23456, 2, "1.23"},  {-0.001, 2, "0.00"}, {-0.0, 0, "0"},
      {2.5, 0, "3"},         {0.125, 2, "0.13"},  {-2.5, 0, "-3"},
      {1, 12, "1.00000000"}, {1.5, -1, "2"},      {1234567.891, 1, "1234567.9"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixedText(c.v, c.p), c.want) << c.v << " " << c.p;
  // At most four decimals, with trailing zeros removed.
  EXPECT_EQ(shortNumber(3), "3");
  EXPECT_EQ(shortNumber(2.50001), "2.5");
  EXPECT_EQ(shortNumber(-0.00001), "0");
  EXPECT_EQ(shortNumber(1.23456), "1.2346");
}

TEST(AngleText, DecimalAndSexagesimalForms) {
  struct Case {
    double degrees;
    int aunits, auprec;
    const char* want;
  };
  // Angles are brought into one turn, and again after rounding: 359.8 rounds to 360 and shows as
  // 0. In the sexagesimal form precision 0 stops at degrees, 1 and 2 at minutes, 3 and 4 at
  // seconds, and 6 adds two decimals. So 10.504 is 10° and 30.24', and 0.24 × 60 = 14.40 seconds.
  const Case cases[] = {
      {45, 0, 0, "45°"},
      {45.5, 0, 2, "45.50°"},
      {-90, 0, 0, "270°"},
      {720, 0, 1, "0.0°"},
      {45.5, 1, 0, "46°"},
      {359.8, 1, 0, "0°"},
      {45.5, 1, 2, "45°30'"},
      {10.25, 1, 1, "10°15'"},
      {10.5042, 1, 4, "10°30'15\""},
      {10.504, 1, 6, "10°30'14.40\""},
      {0.001, 1, 3, "0°00'04\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(angleText(deg(c.degrees), c.aunits, c.auprec), c.want)
        << c.degrees << " aunits " << c.aunits << " auprec " << c.auprec;
}

TEST(AreaText, SquareMetresForMetricDrawings) {
  // The arguments are area, decimals and unit code. Square millimetres are divided by 1,000,000
  // and square centimetres by 10,000; metres need no second figure, and inches get none.
  EXPECT_EQ(areaText(1500000, 0, 4), "1500000 (1.5000 m²)");
  EXPECT_EQ(areaText(25000, 2, 5), "25000.00 (2.5000 m²)");
  EXPECT_EQ(areaText(12.5, 1, 6), "12.5 m²");
  EXPECT_EQ(areaText(12.5, 1, 1), "12.5");
  Header h;
  // This form takes decimals and unit from the header, whose default unit gives the millimetre
  // result.
  h.luprec = 0;
  EXPECT_EQ(areaText(1500000, h), "1500000 (1.5000 m²)");
  EXPECT_EQ(lengthText(1.0 / 3, Header{}), "0.3333");
}

TEST(ScaleText, WritingAndParsing) {
  // The value is the N of 1:N, so below 1 the text is turned round: 0.5 becomes 2:1.
  EXPECT_EQ(scaleText(0.5), "2:1");
  EXPECT_EQ(scaleText(1.0 / 3), "3:1");
  EXPECT_EQ(scaleText(2.5), "1:2.5");
  EXPECT_EQ(scaleText(50), "1:50");
  EXPECT_EQ(scaleText(1), "1:1");
  EXPECT_EQ(scaleText(1.0 / 7), "7:1");
  // 1 / 0.3 is not whole, so it is cut to four decimals.
  EXPECT_EQ(scaleText(0.3), "3.3333:1");

  struct Case {
    const char* text;
    std::optional<double> want;
  };
  // The result is the right number divided by the left, so "1,5:1" is 1 / 1.5 with a decimal
  // comma. A bare number is N itself, and zero, negative or incomplete scales are refused.
  const Case cases[] = {
      {"1:50", 50},          {"2/1", 0.5},        {"0,5", 0.5},         {" 100 ", 100},
      {"1:0", std::nullopt}, {"0", std::nullopt}, {"-2", std::nullopt}, {"abc", std::nullopt},
      {"1:", std::nullopt},  {"", std::nullopt},  {"1,5:1", 1 / 1.5},
  };
  for (const auto& c : cases) {
    auto got = parseScale(c.text);
    // Stops on a mismatch, so both optionals hold a value when they are dereferenced below.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.want) << c.text;
    }
  }
}
