/*
 * Checks a catalogue keyed by Spanish text that gives the English one: t() formats a template with
 * named values, translate() works back from a finished text to its template, and
 * translateKeyword() swaps command options. The language, the catalogue and the set of missing
 * texts belong to the process, not to a test. The fixture therefore returns to Spanish around each
 * test and clears the misses before it, but entries added by one test stay for the later ones. A
 * new pattern must not match texts that other tests here expect to be handled differently.
 */
#include "tessaro/base/i18n.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace tessaro {
namespace {

// Registered during static initialisation, like every module's batch.
TESSARO_TRANSLATIONS(i18nTest,
                     {
                         {"hace {a} min", "{a} min ago"},
                         {"Deshecho: {a}", "Undone: {a}"},
                         {"Línea", "Line"},
                         {"Círculo", "Circle"},
                         {"Copiados {n} objetos a {capa}", "Copied {n} objects to {capa}"},
                         {"Hecho", "Done"},
                         {"Done", "Terminado"},
                     });
// The comma operator turns the call into a bool, so the keywords are registered while this
// constant is initialised, before the tests run.
[[maybe_unused]] const bool i18nTestKeywords =
    (addKeywords({{"Sí", {"Yes", "Y"}}, {"Universal", {"World", "W"}}}), true);

class I18nTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLanguage("es");
    // Misses pile up for the whole process; without this, exact comparisons with missing() would
    // also see those of earlier tests.
    clearMissing();
  }
  // Many tests end in English, which other suites in the same binary would otherwise inherit.
  void TearDown() override { setLanguage("es"); }
};

TEST_F(I18nTest, FormatsInBothLanguages) {
  EXPECT_EQ(t("hace {a} min", {{"a", 5}}), "hace 5 min");
  setLanguage("en");
  EXPECT_EQ(language(), "en");
  EXPECT_EQ(t("hace {a} min", {{"a", 5}}), "5 min ago");
  EXPECT_EQ(t("Copiados {n} objetos a {capa}", {{"n", 3}, {"capa", "MUROS"}}),
            "Copied 3 objects to MUROS");
  EXPECT_TRUE(missing().empty());
}

TEST_F(I18nTest, PlaceholdersWithoutValueStayAndValuesAreNotRescanned) {
  // The value of a is itself "{b}". It goes in as plain text, and the b without a value stays as
  // written, so the two look alike in the result.
  EXPECT_EQ(t("{a} y {b} en {a}", {{"a", "{b}"}}), "{b} y {b} en {b}");
  // An empty name and a brace that is not closed are plain text, although "no" does have a value.
  EXPECT_EQ(t("llaves {} y {no cierra", {{"no", 1}}), "llaves {} y {no cierra");
  EXPECT_EQ(t("{á} sin nombre válido", {{"á", 1}}), "{á} sin nombre válido");
}

TEST_F(I18nTest, NumbersInShortestForm) {
  // Large and small values switch to exponent form between 1e20 and 1e21, and between 0.000001 and
  // 1.5e-7. Negative zero loses its sign.
  const std::pair<double, const char*> cases[] = {
      {100000, "100000"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1e21, "1e+21"},
      {1.5e-7, "1.5e-7"},
      {0.000001, "0.000001"},
      {123.456, "123.456"},
      {-0.0, "0"},
      {1.0 / 3, "0.3333333333333333"},
      {1e20, "100000000000000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(Param(value).text(), text) << text;
  EXPECT_EQ(Param(-7).text(), "-7");
  // This is 2^64 - 1. A double would round it to 18446744073709551616, so integers must not pass
  // through one.
  EXPECT_EQ(Param(18446744073709551615ull).text(), "18446744073709551615");
}

TEST_F(I18nTest, SpanishLeavesFinishedTextsAlone) {
  EXPECT_EQ(translate("Deshecho: Línea"), "Deshecho: Línea");
  EXPECT_EQ(translateKeyword(kw("Sí", "S")), kw("Sí", "S"));
  EXPECT_TRUE(missing().empty());
}

TEST_F(I18nTest, TranslatesFinishedTextsWithCapturedValuesTranslatedToo) {
  setLanguage("en");
  EXPECT_EQ(translate("Línea"), "Line");
  // The pattern "Deshecho: {a}" captures "Línea", which is looked up in turn and gives "Line".
  EXPECT_EQ(translate("Deshecho: Línea"), "Undone: Line");
  EXPECT_EQ(translate("hace 12 min"), "12 min ago");
  // A captured value without an entry stays as it is and is not reported.
  EXPECT_EQ(translate("Deshecho: cosa sin traducir"), "Undone: cosa sin traducir");
  EXPECT_TRUE(missing().empty());
  EXPECT_EQ(translate(""), "");
}

TEST_F(I18nTest, LongerFixedPartWinsAndEqualLengthsKeepRegistrationOrder) {
  // Registered shortest first, so only sorting can make the longer one win.
  addTranslations({
      {"{a}: {b}", "generic {a}={b}"},
      {"Capa {a}: {b}", "Layer {a} is {b}"},
      {"Capa actual: {a}", "Current layer: {a}"},
      {"Z{a}", "first"},
      {"{a}Z", "second"},
  });
  setLanguage("en");
  // Three patterns fit this text: "{a}: {b}", "Capa {a}: {b}" with a = "actual", and "Capa actual:
  // {a}". The last has the most fixed characters.
  EXPECT_EQ(translate("Capa actual: 0"), "Current layer: 0");
  EXPECT_EQ(translate("Capa X: congelada"), "Layer X is congelada");
  EXPECT_EQ(translate("otra: cosa"), "generic otra=cosa");
  // Both "Z{a}" and "{a}Z" fit with one fixed character each, so the one registered first decides.
  EXPECT_EQ(translate("ZabZ"), "first");
  // Patterns added after the list was sorted are sorted in again.
  addTranslations({{"Capa actual: {a} (bloqueada)", "Current layer: {a} (locked)"}});
  // "Capa actual: {a}" would fit too, with a = "0 (bloqueada)"; the new pattern wins by its longer
  // fixed part.
  EXPECT_EQ(translate("Capa actual: 0 (bloqueada)"), "Current layer: 0 (locked)");
}

TEST_F(I18nTest, CapturesAreLazyAndCrossLines) {
  addTranslations({{"{a} y {b}", "{b} and {a}"}, {"Nota:\n{a}", "Note:\n{a}"}});
  setLanguage("en");
  // a = "uno", b = "dos y tres"; b is itself translated by the same pattern.
  EXPECT_EQ(translate("uno y dos y tres"), "tres and dos and uno");
  // The capture runs over the line break to the end of the text, and stays in Spanish because it
  // has no entry of its own.
  EXPECT_EQ(translate("Nota:\nlínea uno\nlínea dos"), "Note:\nlínea uno\nlínea dos");
  EXPECT_EQ(translate("ñ y ñ"), "ñ and ñ");
}

TEST_F(I18nTest, ManyCapturesOnALongTextThatDoesNotMatch) {
  // Without remembering dead ends this takes time growing with the fourth power of the text.
  addTranslations({{"{a}, {b}, {c}, {d}: {e}.", "list"}});
  setLanguage("en");
  std::string text;
  for (int i = 0; i < 400; ++i) text += "x, ";
  text += "fin.";
  // The text has 400 commas to split at but no colon, so no split can succeed. Passing false keeps
  // this text out of the recorded misses.
  EXPECT_EQ(translate(text, false), text);
  EXPECT_EQ(translate("1, 2, 3, 4: 5."), "list");
}

TEST_F(I18nTest, MissesAreRecordedOnlyForSpanishLookingTexts) {
  setLanguage("en");
  // The miss is recorded as the template with its placeholder, not as the formatted text, so
  // different values give a single record.
  EXPECT_EQ(t("Texto sin entrada {a}", {{"a", 1}}), "Texto sin entrada 1");
  EXPECT_EQ(translate("Otra frase"), "Otra frase");
  EXPECT_EQ(translate("ÁREA 12,5"), "ÁREA 12,5");  // no lower-case letter
  EXPECT_EQ(translate("ÑÚ ó"), "ÑÚ ó");            // accented lower case counts
  EXPECT_EQ(translate("no se registra", false), "no se registra");
  EXPECT_EQ(translateKeyword(kw("reNombrar", "N")), kw("reNombrar", "N"));
  // "ÁREA 12,5" and the text passed with false are absent. Keyword names carry a prefix that tells
  // them from ordinary texts.
  const std::set<std::string> expected = {"Texto sin entrada {a}", "Otra frase", "ÑÚ ó",
                                          "[opción] reNombrar"};
  EXPECT_EQ(missing(), expected);
}

TEST_F(I18nTest, TextsAlreadyInEnglishAreNotTranslatedAgain) {
  setLanguage("en");
  // "Done" is also a Spanish key here: once t() produced it, logging it keeps it.
  EXPECT_EQ(t("Hecho"), "Done");
  EXPECT_EQ(translate("Done"), "Done");
  // translated() marks a text as already English, so translate() hands it back unchanged.
  EXPECT_EQ(translated("Line"), "Line");
  EXPECT_EQ(translate("Line"), "Line");
}

TEST_F(I18nTest, RememberedEnglishTextsAreForgottenPastTheLimit) {
  setLanguage("en");
  EXPECT_EQ(t("Hecho"), "Done");
  // Each text is different, so each one adds to the remembered set until it passes its limit.
  // "Done" is then taken for the Spanish key again.
  for (int i = 0; i < 2002; ++i) translated("texto " + std::to_string(i));
  EXPECT_EQ(translate("Done"), "Terminado");
}

TEST_F(I18nTest, KeywordOptionsInEnglish) {
  setLanguage("en");
  EXPECT_EQ(translateKeyword(kw("Sí", "S")), kw("Yes", "Y"));
  EXPECT_EQ(translateKeyword(kw("Universal", "U")), kw("World", "W"));
  EXPECT_TRUE(missing().empty());
}

TEST_F(I18nTest, KeywordNamesRegisteredWithAnotherEnglishFormAreConflicts) {
  const std::vector<std::string> before = keywordConflicts();
  addKeywords({{"Girar", {"Rotate", "R"}}, {"Girar", {"Rotate", "R"}}});  // the same: agrees
  addKeywords({{"Copiar", {"Copy", "C"}}, {"Copiar", {"Copy", "O"}}});
  std::vector<std::string> added;
  const std::vector<std::string> after = keywordConflicts();
  // set_difference needs both lists in sorted order, so this also relies on keywordConflicts()
  // returning them sorted.
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  EXPECT_EQ(added, (std::vector<std::string>{"Copiar: Copy (C) / Copy (O)"}));
  setLanguage("en");
  EXPECT_EQ(translateKeyword(kw("Copiar", "C")), kw("Copy", "O"));  // the later one is used
}

TEST_F(I18nTest, UnknownLanguageFallsBackToSpanish) {
  setLanguage("fr");
  EXPECT_EQ(language(), "es");
  EXPECT_EQ(t("Hecho"), "Hecho");
}

TEST_F(I18nTest, LaterEntriesReplaceEarlierOnes) {
  addTranslations(std::vector<std::pair<std::string, std::string>>{{"Radio {r}", "Radius {r}"},
                                                                   {"Radio {r}", "R = {r}"}});
  setLanguage("en");
  EXPECT_EQ(t("Radio {r}", {{"r", 2.5}}), "R = 2.5");
  // The replacement must reach the matching of finished texts as well as the direct lookup in t().
  EXPECT_EQ(translate("Radio 3"), "R = 3");
}

TEST_F(I18nTest, CompletenessCheckReportsOnlyWhatTheExerciseMissed) {
  setLanguage("en");
  translate("fallo anterior");  // already missing before the check: not reported
  setLanguage("es");
  // The callback runs in English although Spanish is set, and the language is put back afterwards.
  // Only misses that were not recorded before the call are returned.
  const auto missed = missingInEnglish([] {
    EXPECT_EQ(t("Hecho"), "Done");
    t("Texto nuevo sin traducir");
    translate("fallo anterior");
    translateKeyword(kw("Capas", "C"));
  });
  EXPECT_EQ(missed, (std::set<std::string>{"Texto nuevo sin traducir", "[opción] Capas"}));
  EXPECT_EQ(language(), "es");

  // An exception from the callback passes through, and the language must still be restored on that
  // way out.
  EXPECT_THROW(missingInEnglish([] { throw std::runtime_error("x"); }), std::runtime_error);
  EXPECT_EQ(language(), "es");
}

TEST_F(I18nTest, PlaceholderMismatchesAreListed) {
  // The catalogue belongs to the process, and other tests of this binary add entries to it
  // (some deliberately mismatched): only what this test adds is checked.
  const std::vector<std::string> before = placeholderMismatches();
  // The first entry renames its placeholder and the second drops it, so both are reported. The
  // last repeats {a} only in Spanish, which agrees because names are compared, not how often they
  // occur.
  addTranslations({{"Borrados {n} objetos", "Erased {count} objects"},
                   {"Capa {a} bloqueada", "Layer locked"},
                   {"Movidos {n} objetos a {capa}", "Moved {n} objects to {capa}"},
                   {"Capa {a} y capa {a}", "Layer {a}"}});
  std::vector<std::string> added;
  const std::vector<std::string> after = placeholderMismatches();
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  EXPECT_EQ(added, (std::vector<std::string>{"Borrados {n} objetos -> Erased {count} objects",
                                             "Capa {a} bloqueada -> Layer locked"}));
}

}  // namespace
}  // namespace tessaro
