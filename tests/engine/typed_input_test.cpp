// Text typed at prompts: numbers, coordinates, keyword options and the composed prompt line.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <optional>
#include <string>

#include "tessaro/base/i18n.h"
#include "tessaro/engine/coordinates.h"
#include "tessaro/engine/keywords.h"
#include "tessaro/engine/numbers.h"
#include "tessaro/engine/prompt.h"

namespace tessaro {
namespace {

TESSARO_TRANSLATIONS(typedInputTest, {
                                         {"Precise punto siguiente o", "Specify next point or"},
                                         {"Terminar", "Finish"},
                                     });
// The comma expression gives the bool its value after addKeywords has run, so the keywords are
// registered during static initialisation, before the tests start.
[[maybe_unused]] const bool typedInputTestKeywords =
    (addKeywords({{"Cerrar", {"Close", "C"}}, {"desHacer", {"Undo", "U"}}}), true);

TEST(ParseNumber, AcceptsExactlyASignedDecimalWithOptionalExponent) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // Outer spaces are allowed, but the rest must be one complete number. Hexadecimal, inf and nan,
  // which strtod would accept, are refused, and so is 1e999, which overflows a double.
  const Case cases[] = {
      {"12", 12},   {"  -2.5 ", -2.5}, {"+7.", 7},  {".5e3", 500}, {"1E-2", 0.01}, {"", {}},
      {" ", {}},    {".", {}},         {"1e", {}},  {"1e+", {}},   {"12abc", {}},  {"1,5", {}},
      {"0x10", {}}, {"inf", {}},       {"nan", {}}, {"--1", {}},   {"1 2", {}},    {"1e999", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseNumber(c.text), c.value);
  }
}

TEST(FormatNumber, IntegersAsTheyAreOthersWithAtMostFourDecimals) {
  struct Case {
    double x;
    const char* text;
  };
  // Trailing zeros are dropped after rounding, so 2.00004 gives "2". A value that rounds to zero
  // from below loses its sign: -0.00001 gives "0", not "-0".
  const Case cases[] = {{3, "3"},
                        {-12, "-12"},
                        {2.5, "2.5"},
                        {1.0 / 3, "0.3333"},
                        {2.00004, "2"},
                        {-0.00001, "0"},
                        {1234.56789, "1234.5679"},
                        {0.1 + 0.2, "0.3"}};
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.x), c.text) << c.x;
}

TEST(Numbers, DoNotDependOnTheLocale) {
  // The name is copied into a string because later setlocale calls may overwrite the buffer it
  // points to.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  bool comma = false;
  for (const char* name :
       {"es_ES.UTF-8", "es_ES.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
    // setlocale returns null and changes nothing when the locale is not installed, so the loop
    // stops at the first one that exists.
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = true;
      break;
    }
  }
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma installed";
  EXPECT_EQ(parseNumber("2.5"), 2.5);
  EXPECT_EQ(parseNumber("2,5"), std::nullopt);
  EXPECT_EQ(formatNumber(2.5), "2.5");
  // The locale belongs to the whole process. The checks above are EXPECT, which do not return
  // early, so this line is reached even when one fails.
  std::setlocale(LC_NUMERIC, before.c_str());
}

void expectNear(const std::optional<Point3>& got, Point3 want) {
  // ASSERT leaves this helper when there is no value, so the lines below never dereference an
  // empty optional.
  ASSERT_TRUE(got.has_value());
  EXPECT_NEAR(got->x, want.x, 1e-9);
  EXPECT_NEAR(got->y, want.y, 1e-9);
  EXPECT_NEAR(got->z, want.z, 1e-9);
}

TEST(ParsePoint3, AbsoluteRelativePolarCylindricalAndSphericalForms) {
  const Point3 last{10, 20, 5};
  struct Case {
    const char* text;
    Point3 want;
  };
  const double r2 = std::sqrt(2.0);
  // A "<" introduces an angle in degrees, first in the XY plane and then up from it, and "@" adds
  // the result to the last point. For "@10<0,4" that is 10 along X and 4 up from (10, 20, 5),
  // giving (20, 20, 9). Without "@" a missing height is 0.
  const Case cases[] = {
      {"1,2,3", {1, 2, 3}},
      {"1,2", {1, 2, 0}},
      {" 1 , 2 ", {1, 2, 0}},
      {"#1,2", {1, 2, 0}},
      {"@1,2,3", {11, 22, 8}},
      {"@1,2", {11, 22, 5}},  // keeps the last point's height
      {"10<90", {0, 10, 0}},
      {"@10<180", {0, 20, 5}},
      {"10<45,4", {10 / r2, 10 / r2, 4}},
      {"@10<0,4", {20, 20, 9}},
      {"10<0<90", {0, 0, 10}},
      {"@2<90<0", {10, 22, 5}},
      {"-1.5e1,0", {-15, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    expectNear(parsePoint3(c.text, last), c.want);
  }
}

TEST(ParsePoint3, RelativeInputWithoutALastPointStartsAtTheOrigin) {
  expectNear(parsePoint3("@3,4"), {3, 4, 0});
  expectNear(parsePoint3("@5<90"), {0, 5, 0});
}

TEST(ParsePoint3, DirectDistanceGoesFromTheReferenceTowardsTheCursor) {
  // The arguments after the text are the last point, the base and the cursor. Direction is
  // measured in XY and height comes from the reference: 250 from (10, 0, 2) towards (40, 0, 0)
  // gives (260, 0, 2).
  const Point3 last{10, 0, 2};
  // Towards a cursor to the right of the last point.
  expectNear(parsePoint3("250", last, std::nullopt, Point3{40, 0, 0}), {260, 0, 2});
  // The base of the request wins over the last point.
  expectNear(parsePoint3("5", last, Point3{0, 0, 1}, Point3{0, 9, 0}), {0, 5, 1});
  // No cursor, no reference, or the cursor on the reference: nothing.
  EXPECT_EQ(parsePoint3("5", last), std::nullopt);
  EXPECT_EQ(parsePoint3("5", std::nullopt, std::nullopt, Point3{1, 1, 0}), std::nullopt);
  // The cursor differs from the reference only in height, which leaves no direction in XY.
  EXPECT_EQ(parsePoint3("5", last, std::nullopt, Point3{10, 0, 7}), std::nullopt);
}

TEST(ParsePoint3, RejectsAnythingElse) {
  // A lone "1" is a valid distance but has no cursor to aim at here, so it is refused like the
  // malformed texts.
  for (const char* text : {"", "@", "#", "1", "1,", ",1", "1,2,3,4", "a,b", "1<", "<1", "1<2<3<4",
                           "1<2,3,4", "1;2", "@@1,2"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parsePoint3(text, Point3{1, 1, 1}), std::nullopt);
  }
}

TEST(ParsePoint, IsTheSameIn2D) {
  // Three units at 90 degrees from (1, 1) end at (1, 4).
  auto p = parsePoint("@3<90", Point2{1, 1});
  ASSERT_TRUE(p);
  EXPECT_NEAR(p->x, 1, 1e-12);
  EXPECT_NEAR(p->y, 4, 1e-12);
}

TEST(MatchKeyword, KeyOrWholeNameFirstThenAUniquePrefixIgnoringAccents) {
  // The key D also begins Deshacer, and CE also begins Cerrar, so the table can tell a key match
  // from a prefix match.
  const std::vector<Keyword> options{kw("Deshacer", "H"), kw("Diámetro", "D"), kw("Cerrar", "C"),
                                     kw("Centro", "CE")};
  struct Case {
    const char* text;
    std::optional<std::size_t> index;
  };
  // An exact key or name is tried before prefixes: "c" is the key of Cerrar although Centro starts
  // with it too, while "cen" is no key and fits Centro alone. Blank text matches nothing, even
  // though it would be a prefix of every name.
  const Case cases[] = {
      {"D", 1},         // the key of Diámetro, though Deshacer also begins with D
      {"h", 0},         // key, any case
      {"de", 0},        // only Deshacer begins with DE
      {"dia", 1},       // accents ignored on the option
      {"DIÁ", 1},       // and on the text
      {" cerrar ", 2},  // whole name
      {"ce", 3},        // key of Centro wins over the prefix of Cerrar
      {"c", 2},        {"cen", 3},  {"x", {}},  // no option
      {"", {}},        {"   ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(matchKeyword(c.text, options), c.index);
  }
  // A prefix shared by two names matches neither.
  EXPECT_EQ(matchKeyword("ce", {kw("Cerrar", "X"), kw("Centro", "Y")}), std::nullopt);
  // The accent is ignored in the typed text, so "á" is a prefix of Arco although the key is R.
  EXPECT_EQ(matchKeyword("á", {kw("Arco", "R"), kw("Línea", "L")}), 0u);
}

class PromptTest : public ::testing::Test {
 protected:
  // The language outlives a single test, so it is set back to Spanish in the destructor, which
  // runs even after a failed assertion.
  ~PromptTest() override { setLanguage("es"); }
};

TEST_F(PromptTest, ComposesOptionsAndDefault) {
  const std::vector<Keyword> options{kw("Cerrar", "C"), kw("desHacer", "H")};
  EXPECT_EQ(composePrompt("Precise punto siguiente o", options, std::string("Terminar")).line,
            "Precise punto siguiente o [Cerrar/desHacer] <Terminar>:");
  EXPECT_EQ(composePrompt("Precise punto siguiente o", options, std::nullopt).line,
            "Precise punto siguiente o [Cerrar/desHacer]:");
  EXPECT_EQ(composePrompt("Precise radio", {}, std::string("2.5")).line, "Precise radio <2.5>:");
  // An empty default is treated as no default, so no "<>" appears.
  EXPECT_EQ(composePrompt("Precise radio", {}, std::string("")).line, "Precise radio:");
}

TEST_F(PromptTest, InEnglishTranslatesPromptOptionsAndAKeywordDefault) {
  setLanguage("en");
  const std::vector<Keyword> options{kw("Cerrar", "C"), kw("desHacer", "H")};
  // The last argument is the index of the default option, so 1 shows desHacer under its translated
  // name.
  auto named = composePrompt("Precise punto siguiente o", options, std::nullopt, 1);
  EXPECT_EQ(named.line, "Specify next point or [Close/Undo] <Undo>:");
  // The returned keywords carry the English keys as well: H becomes U, so typed replies must be
  // matched against this list and not the one passed in.
  EXPECT_EQ(named.keywords, (std::vector<Keyword>{kw("Close", "C"), kw("Undo", "U")}));
  EXPECT_EQ(composePrompt("Precise punto siguiente o", options, std::string("Terminar")).line,
            "Specify next point or [Close/Undo] <Finish>:");
}

}  // namespace
}  // namespace tessaro
