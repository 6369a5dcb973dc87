/*
 * Checks how typed text leads to a command under the Spanish and English alias profiles, and which
 * label a command is shown with. The fixture registers a few commands, captures the alias sets of
 * both profiles from that registry, and the tests then apply a profile, with or without user
 * aliases, and resolve names against it. The profile tables, the standard command sets and the
 * language belong to the whole program and not to one registry. Aliases added by one test are
 * therefore still in the tables for the next, and the checks here allow for that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tessaro/app/alias_profiles.h"
#include "tessaro/app/alias_settings.h"
#include "tessaro/app/standard_commands.h"
#include "tessaro/base/i18n.h"

namespace tessaro {
namespace {

using Aliases = std::vector<std::string>;

// Only the name and the label are filled in, which is all that alias lookup and labels use here.
CommandDef command(std::string name, std::string label) {
  CommandDef def;
  def.name = std::move(name);
  def.label = std::move(label);
  return def;
}

// A few built-in commands, registered as at start-up.
std::vector<CommandDef> someCommands() {
  return {command("LINE", "LINEA"),     command("CIRCLE", "CIRCULO"),
          command("COPY", "COPIA"),     command("DIMPARAM", "COTAPARAM"),
          command("-ARRAY", "-MATRIZ"), command("BREAKATPOINT", "PARTEENPUNTO"),
          command("MTEXT", "TEXTOM"),   command("U", "DESHACER")};
}

// An unknown command gives an empty string, so the case tables below can expect "" without
// handling null.
std::string resolved(const CommandRegistry& engine, std::string_view text) {
  const CommandDefPtr def = engine.resolve(text);
  return def ? def->name : "";
}

// Both tables must list the same commands in the same order, whatever aliases each gives them, so
// that they can be compared index by index.
TEST(AliasProfilesTest, BothTablesHoldEveryBuiltInCommand) {
  const auto& es = ALIAS_PROFILES().es.entries();
  const auto& en = ALIAS_PROFILES().en.entries();
  // Extensions may have added commands after the built-in ones, which end with REDO.
  auto redo = std::find_if(es.begin(), es.end(), [](const auto& e) { return e.first == "REDO"; });
  ASSERT_NE(redo, es.end());
  // The position of REDO counts the built-in commands, 152, without being upset by entries that
  // were appended after it.
  EXPECT_EQ(redo - es.begin() + 1, 152);
  ASSERT_EQ(es.size(), en.size());
  std::set<std::string> names;
  for (std::size_t i = 0; i < es.size(); ++i) {
    EXPECT_EQ(es[i].first, en[i].first);
    names.insert(es[i].first);
  }
  // The set drops repeated names, so equal sizes mean no command is listed twice.
  EXPECT_EQ(names.size(), es.size());

  struct Sample {
    const char* command;
    Aliases es;
    Aliases en;
  };
  const Sample samples[] = {
      {"LINE", {"LINEA", "L"}, {"L"}},
      {"OFFSET", {"EQDIST", "DESFASE", "EQ", "O"}, {"O"}},
      {"-ARRAY", {"-MATRIZ", "-MAT", "-AR"}, {"-AR"}},
      {"BREAKATPOINT", {"PARTEENPUNTO"}, {}},
      {"ID", {}, {}},
      {"RELATION", {"RELACION", "REL", "RESTRICGEOM"}, {"GEOMCONSTRAINT", "GCON"}},
      {"MTEXT", {"TEXTOM", "TM", "T", "MT"}, {"T", "MT"}},
      {"HATCH", {"SOMBREADO", "SOMB", "SB", "BH"}, {"H", "BH"}},
      {"-DIMSTYLE", {"-ESTILOACO", "-EAC", "-DST"}, {"-D", "-DST"}},
      {"U", {"DESHACER", "H"}, {"UNDO"}},
      {"REDO", {"REHACER"}, {}},
  };
  for (const auto& s : samples) {
    EXPECT_EQ(ALIAS_PROFILES().es.aliasesOf(s.command), s.es) << s.command;
    EXPECT_EQ(ALIAS_PROFILES().en.aliasesOf(s.command), s.en) << s.command;
  }
  EXPECT_EQ(ALIAS_PROFILES().profile("en").aliasesOf("COPY"), (Aliases{"CO", "CP"}));
  // An unknown command gives an empty list, just as ID does, so an empty result does not tell
  // whether the command exists.
  EXPECT_EQ(ALIAS_PROFILES().profile("es").aliasesOf("NOEXISTE"), Aliases{});
}

// The commands must be registered before the capture, which reads the aliases from the engine. The
// capture leaves the engine on the English aliases, so a test that needs Spanish applies that
// profile first.
class AliasEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerCommands(engine, someCommands(), "es");
    base = captureAliasBaseSets(engine);
  }
  void TearDown() override { setLanguage("es"); }

  CommandRegistry engine;
  AliasBaseSets base;
};

TEST_F(AliasEngineTest, ProfilesDecideWhichAliasesStartACommand) {
  struct Case {
    const char* profile;
    const char* typed;
    const char* command;  // "" = unknown
  };
  // Case and a leading underscore make no difference, and a command's own name works in either
  // profile. CP shows why the profile matters: it starts DIMPARAM in Spanish and COPY in English.
  const Case cases[] = {
      {"es", "LINEA", "LINE"}, {"es", "l", "LINE"}, {"es", "_linea", "LINE"},
      {"es", "H", "U"},        {"es", "UNDO", ""},  {"es", "CP", "DIMPARAM"},
      {"en", "LINEA", ""},     {"en", "L", "LINE"}, {"en", "LINE", "LINE"},
      {"en", "H", ""},         {"en", "UNDO", "U"}, {"en", "CP", "COPY"},
  };
  for (const auto& c : cases) {
    // The same engine is used for all the cases, so going from "es" to "en" also shows that the
    // Spanish aliases are taken away.
    applyAliases(engine, base, c.profile, {});
    EXPECT_EQ(resolved(engine, c.typed), c.command) << c.profile << " " << c.typed;
  }
}

TEST_F(AliasEngineTest, CapturedSetsFollowTheTables) {
  // Registered with the Spanish profile; the capture leaves the engine on English.
  EXPECT_EQ(resolved(engine, "LINEA"), "");
  EXPECT_EQ(resolved(engine, "L"), "LINE");
  auto has = [](const std::vector<AliasEntry>& set, const char* alias, const char* command) {
    return std::find(set.begin(), set.end(), AliasEntry{alias, command}) != set.end();
  };
  // Each captured entry pairs an alias with its command, so the same alias, here CP, can lead to a
  // different command in each set.
  EXPECT_TRUE(has(base.es, "LINEA", "LINE"));
  EXPECT_TRUE(has(base.es, "CP", "DIMPARAM"));
  EXPECT_FALSE(has(base.en, "LINEA", "LINE"));
  EXPECT_TRUE(has(base.en, "CP", "COPY"));
}

// A user alias wins over the profile's own: L goes to CIRCLE, while LINE can still be reached by
// LINEA, which the user did not touch.
TEST_F(AliasEngineTest, UserAliasesTakeOver) {
  applyAliases(engine, base, "es", {{"L", "CIRCLE"}, {"LL", "LINE"}});
  EXPECT_EQ(resolved(engine, "L"), "CIRCLE");
  EXPECT_EQ(resolved(engine, "LL"), "LINE");
  EXPECT_EQ(resolved(engine, "LINEA"), "LINE");
  // Applying again without them gives the profile back.
  applyAliases(engine, base, "es", {});
  EXPECT_EQ(resolved(engine, "L"), "LINE");
  EXPECT_EQ(resolved(engine, "LL"), "");
}

TEST_F(AliasEngineTest, SwitchingKeepsAliasesThatWereRepointed) {
  applyAliases(engine, base, "es", {});
  // LINEA no longer leads where the Spanish profile put it, so the switch must treat it as the
  // user's and keep it. CIRCULO still does, so it goes.
  engine.alias("LINEA", "CIRCLE");
  switchAliasProfile(engine, "es", "en");
  EXPECT_EQ(resolved(engine, "LINEA"), "CIRCLE");
  EXPECT_EQ(resolved(engine, "CIRCULO"), "");
  EXPECT_EQ(resolved(engine, "C"), "CIRCLE");
  const auto before = engine.aliasEntries();
  // Switching to the profile already in use must change nothing, so the complete list of entries
  // is compared.
  switchAliasProfile(engine, "en", "en");
  EXPECT_EQ(engine.aliasEntries(), before);
}

// The label is the profile's name for the command followed by one short alias that really starts
// it. Without such an alias the name stands alone, and text that is no command comes back as
// typed.
TEST_F(AliasEngineTest, CommandLabels) {
  struct Case {
    const char* profile;
    const char* typed;
    const char* label;
  };
  const Case cases[] = {
      {"es", "LINE", "LINEA (L)"},
      {"en", "linea", "linea"},  // not a command in the English profile
      {"en", "LINE", "LINE (L)"},
      {"es", "COPY", "COPIA (CO)"},  // CP starts DIMPARAM in the Spanish profile
      {"es", "CP", "COTAPARAM (CP)"},
      {"en", "COPY", "COPY (CO)"},
      {"es", "-ARRAY", "-MATRIZ"},  // aliases starting with "-" are not shown
      {"es", "BREAKATPOINT", "PARTEENPUNTO"},
      {"en", "BREAKATPOINT", "BREAKATPOINT"},
      {"es", "MTEXT", "TEXTOM (TM)"},
      {"en", "U", "U"},  // UNDO is longer than three characters
      {"es", "NOEXISTE", "NOEXISTE"},
  };
  for (const auto& c : cases) {
    applyAliases(engine, base, c.profile, {});
    EXPECT_EQ(commandLabel(engine, c.typed, c.profile), c.label) << c.profile << " " << c.typed;
  }
  // An active alias outside the table is the fallback.
  applyAliases(engine, base, "en", {{"UU", "U"}});
  // UNDO is too long to be shown and the table has no other alias for U, so the user's UU is
  // taken.
  EXPECT_EQ(commandLabel(engine, "U", "en"), "U (UU)");
}

// The aliases added here stay in the shared tables after the test, which is why it uses command
// names of its own.
TEST_F(AliasEngineTest, ExtensionAliasesJoinBothProfiles) {
  addAliasProfiles(
      {{"es", {{"PRUEBAEXT", {"PEXT", "pext", "PX"}}}}, {"en", {{"PRUEBAEXT", {"TX"}}}}});
  // "pext" is the same alias as "PEXT" once upper-cased, so it is stored only once.
  EXPECT_EQ(ALIAS_PROFILES().es.aliasesOf("PRUEBAEXT"), (Aliases{"PEXT", "PX"}));
  EXPECT_EQ(ALIAS_PROFILES().en.aliasesOf("PRUEBAEXT"), (Aliases{"TX"}));
  // Adding again merges without duplicates; a profile left out still has the key.
  addAliasProfiles({{"es", {{"PRUEBAEXT", {"px", "PE2"}}, {"PRUEBAEXT2", {"PE3"}}}}});
  // "px" is already there as PX and is skipped; PE2 is added at the end, so the first aliases keep
  // their places.
  EXPECT_EQ(ALIAS_PROFILES().es.aliasesOf("PRUEBAEXT"), (Aliases{"PEXT", "PX", "PE2"}));
  EXPECT_EQ(ALIAS_PROFILES().en.aliasesOf("PRUEBAEXT2"), Aliases{});
  // PRUEBAEXT2 was given only for Spanish, yet the sizes must match: the English table gets an
  // entry with no aliases, which keeps the two in step.
  EXPECT_EQ(ALIAS_PROFILES().es.entries().size(), ALIAS_PROFILES().en.entries().size());

  // A command registered after start-up gets its profile aliases when they are applied.
  engine.registerCommand(command("PRUEBAEXT", "PRUEBA"));
  applyAliases(engine, base, "es", {});
  EXPECT_EQ(resolved(engine, "PX"), "PRUEBAEXT");
  applyAliases(engine, base, "en", {});
  EXPECT_EQ(resolved(engine, "PX"), "");
  EXPECT_EQ(resolved(engine, "TX"), "PRUEBAEXT");
}

// The call must add everything or nothing. In each case CX1 is acceptable by itself and comes
// before the conflict, so it would be left behind if aliases were stored as they were checked.
TEST_F(AliasEngineTest, ConflictingExtensionAliasFailsTheWholeCall) {
  struct Case {
    ExtraAliases extra;
    const char* message;
    const char* english;
  };
  // The three kinds of clash: with a built-in alias in the same profile, with one in the other
  // profile after the first was accepted, and between two commands of the same call.
  const Case cases[] = {
      {{{"es", {{"CONFLICTO", {"CX1", "linea"}}}}},
       "El alias LINEA ya es de LINE en el perfil es.",
       "The alias LINEA already belongs to LINE in the es profile."},
      {{{"es", {{"CONFLICTO", {"CX1"}}}}, {"en", {{"CONFLICTO", {"C"}}}}},
       "El alias C ya es de CIRCLE en el perfil en.",
       "The alias C already belongs to CIRCLE in the en profile."},
      {{{"es", {{"CONFLICTO", {"CX1"}}, {"CONFLICTO2", {"cx1"}}}}},
       "El alias CX1 ya es de CONFLICTO en el perfil es.",
       "The alias CX1 already belongs to CONFLICTO in the es profile."},
  };
  for (const auto& c : cases) {
    try {
      addAliasProfiles(c.extra);
      ADD_FAILURE() << "no conflict for " << c.message;
    } catch (const AliasConflictError& e) {
      EXPECT_STREQ(e.what(), c.message);
      setLanguage("en");
      // The exception carries the Spanish text and is translated only when shown. The language is
      // switched for this one check and then put back for the next case.
      EXPECT_EQ(translate(e.what()), c.english);
      setLanguage("es");
    }
    // CX1 has no owner, LINE keeps its aliases and CONFLICTO has none in English, so no part of
    // the failed call got through.
    EXPECT_EQ(ALIAS_PROFILES().es.ownerOf("CX1"), "");
    EXPECT_EQ(ALIAS_PROFILES().es.aliasesOf("LINE"), (Aliases{"LINEA", "L"}));
    EXPECT_EQ(ALIAS_PROFILES().en.aliasesOf("CONFLICTO"), Aliases{});
  }
}

// Sets are added once for the whole program, and each registry then takes its commands from them
// with the aliases of its own profile.
TEST(StandardCommandsTest, RegistersEverySetWithTheAnnotationFlag) {
  addStandardCommandSet([] {
    return std::vector<CommandDef>{command("LINE", "LINEA"), command("TEXT", "TEXTO")};
  });
  // The name is given in lower case on purpose: it must still be found as DIMLINEAR and get the
  // annotation flag.
  addStandardCommandSet([] { return std::vector<CommandDef>{command("dimlinear", "ACOLINEAL")}; });
  CommandRegistry engine;
  registerStandardCommands(engine, "es");
  ASSERT_NE(engine.command("TEXT"), nullptr);
  EXPECT_TRUE(engine.command("TEXT")->annotation);
  EXPECT_TRUE(engine.command("DIMLINEAR")->annotation);
  EXPECT_FALSE(engine.command("LINE")->annotation);
  // ACOTARLINEAL is not the label given above, so it can only have come from the Spanish alias
  // table.
  EXPECT_EQ(resolved(engine, "ACOTARLINEAL"), "DIMLINEAR");
  EXPECT_EQ(resolved(engine, "DT"), "TEXT");

  // A second registry filled from the same sets shows that the profile belongs to the registry:
  // TEXTO is unknown here, while DTEXT leads to TEXT.
  CommandRegistry english;
  registerStandardCommands(english, "en");
  EXPECT_EQ(resolved(english, "TEXTO"), "");
  EXPECT_EQ(resolved(english, "DTEXT"), "TEXT");
}

}  // namespace
}  // namespace tessaro
