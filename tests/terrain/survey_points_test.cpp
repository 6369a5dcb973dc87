/*
 * Checks how survey text becomes points, from the smallest step up: splitting a line into fields,
 * reading one number, guessing the column order of a text and reading the whole text in a given
 * order. The guess and the reading are separate calls, so the caller passes the order on.
 */
#include <gtest/gtest.h>

#include "tessaro/terrain/survey_points.h"

namespace tessaro::terrain {
namespace {

TEST(SurveyLine, SplitsByTheFirstSeparatorThatApplies) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  } cases[] = {
      {"1\t2,5; 3", {"1", "2,5; 3"}},    // a tab wins over everything
      {"1; 2,5 ;3", {"1", "2,5", "3"}},  // semicolons before commas
      {"7,450.5,4500.25,12.5,EJE", {"7", "450.5", "4500.25", "12.5", "EJE"}},
      {"450,5 4500,25  12,5", {"450,5", "4500,25", "12,5"}},  // decimal commas: blanks
      {"  1   2 3 ", {"1", "2", "3"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitSurveyLine(c.line), c.fields) << c.line;
}

// With a decimal comma the dots group thousands, so "1.234.567,89" is 1234567.89, and blanks
// inside a number are dropped. An exponent without digits, a leading letter, an empty text or a
// second comma gives no value.
TEST(SurveyNumber, ReadsPointsCommasAndThousands) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12.5", 12.5},        {"12,5", 12.5},     {"1.234.567,89", 1234567.89},
      {"-3e2", -300.0},      {" 4 5 ", 45.0},    {"1e", std::nullopt},
      {"P12", std::nullopt}, {"", std::nullopt}, {"1,2,3", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto v = parseSurveyNumber(c.text);
    // ASSERT ends the test on a mismatch, so below it a value in v means that c.value holds one
    // too.
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
    }
  }
}

TEST(SurveyFileTest, NumberedCommaFileBelowAHeader) {
  const std::string text =
      "Punto,X,Y,Z,Codigo\n"
      "1,450100.25,4480200.5,612.3,EJE\n"
      "2,450110.75,4480210.5,613.1,BORDE CALZADA\n";
  const ColumnOrder order = guessColumnOrder(text);
  EXPECT_EQ(order, ColumnOrder::PXYZC);
  const SurveyFile f = readSurveyPoints(text, ColumnOrder::PXYZC);
  ASSERT_EQ(f.points.size(), 2u);
  // The header has no numbers where the coordinates should be, so it counts as a skipped line.
  EXPECT_EQ(f.skipped, 1);
  EXPECT_EQ(f.points[1].number, "2");
  EXPECT_EQ(f.points[1].code, "BORDE CALZADA");
  EXPECT_DOUBLE_EQ(f.points[0].x, 450100.25);
  EXPECT_DOUBLE_EQ(f.points[0].z, 612.3);
}

// Four numbers in a line mean that the first is the point number, three that there is none. "A1
// 100 200 5 pk" shows that the number may hold letters, and the note above it does not disturb the
// guess.
TEST(SurveyFileTest, GuessesTheColumnOrder) {
  struct Case {
    const char* text;
    ColumnOrder order;
  } cases[] = {
      {"1,100.5,200.5,10\n2,101,201,11\n", ColumnOrder::PXYZC},
      {"100,5 200,5 10,25\n101,5 201,5 11\n", ColumnOrder::XYZC},
      // Northings more than three times the eastings: Y first.
      {"1;4480200;450100;612\n2;4480210;450110;613\n", ColumnOrder::PYXZC},
      {"4480200 450100 612\n4480210 450110 613\n", ColumnOrder::YXZC},
      {"# notes\nA1 100 200 5 pk\n", ColumnOrder::PXYZC},
  };
  for (const auto& c : cases) EXPECT_EQ(guessColumnOrder(c.text), c.order) << c.text;
}

TEST(SurveyFileTest, ThreeDecimalCommaValuesSplitOnBlanks) {
  const SurveyFile f = readSurveyPoints("450,5 4500,25 12,5\n", ColumnOrder::XYZC);
  ASSERT_EQ(f.points.size(), 1u);
  EXPECT_DOUBLE_EQ(f.points[0].x, 450.5);
  EXPECT_DOUBLE_EQ(f.points[0].y, 4500.25);
  EXPECT_DOUBLE_EQ(f.points[0].z, 12.5);
}

TEST(SurveyFileTest, SkipsCommentsBlankLinesAndLinesWithoutThreeNumbers) {
  const SurveyFile f = readSurveyPoints("# cabecera\n/ nota\n\n1 2 3\nx y z\n4 5\r\n6 7 8 code\n",
                                        ColumnOrder::YXZC);
  ASSERT_EQ(f.points.size(), 2u);
  // Both comments, the empty line, "x y z" and "4 5" count; the line break at the end of the text
  // does not add another.
  EXPECT_EQ(f.skipped, 5);
  EXPECT_DOUBLE_EQ(f.points[0].x, 2);  // Y first
  EXPECT_DOUBLE_EQ(f.points[0].y, 1);
  EXPECT_EQ(f.points[1].code, "code");
  EXPECT_FALSE(f.points[1].number);
}

}  // namespace
}  // namespace tessaro::terrain
