/*
 * Exercises the command table on its own, with no engine behind it: commands go in together with
 * their aliases, and a lookup gives back a definition or null. The definitions carry a null body,
 * because nothing here runs a command. Each test builds its own registry, so names and aliases
 * never leak from one case to the next.
 */
#include "tessaro/engine/command_registry.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

CommandDef def(std::string name, std::string label = "") {
  return CommandDef{std::move(name), std::move(label), nullptr};
}

TEST(CommandRegistry, ResolvesNamesAndAliasesWhateverTheirCaseAndPrefixes) {
  CommandRegistry r;
  r.registerCommand(def("line", "LINEA"), {"linea", "l"});
  // Lookups ignore blanks around the word and a leading "_", "." or both, so ".L" becomes the
  // alias L and ends at LINE.
  for (const char* typed : {"LINE", "line", "  _LINE ", ".L", "_.line", "linea", "Línea"}) {
    SCOPED_TRACE(typed);
    auto found = r.resolve(typed);
    if (std::string_view(typed) == "Línea") {
      EXPECT_EQ(found, nullptr);  // accents are not dropped from command names
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "LINE");
  }
  EXPECT_EQ(r.resolve(""), nullptr);
  EXPECT_EQ(r.resolve("_."), nullptr);
  EXPECT_EQ(r.resolve("foo"), nullptr);
}

TEST(CommandRegistry, NameWinsOverAnAliasOfTheSameWord) {
  CommandRegistry r;
  r.registerCommand(def("COPY"), {"CP"});
  r.registerCommand(def("CP"));
  EXPECT_EQ(r.resolve("cp")->name, "CP");
}

TEST(CommandRegistry, LaterAliasReplacesEarlierTargetAndUnregisterDropsAliases) {
  CommandRegistry r;
  r.registerCommand(def("COPY"), {"CP", "CO"});
  r.registerCommand(def("DIMPARAM"), {"cp"});
  EXPECT_EQ(r.resolve("CP")->name, "DIMPARAM");
  EXPECT_EQ(r.aliasTarget("cp"), "DIMPARAM");

  // CP was moved from COPY to DIMPARAM, so it goes away with DIMPARAM and does not fall back to
  // COPY. CO was never moved and still works.
  r.unregisterCommand("dimparam");
  EXPECT_EQ(r.resolve("CP"), nullptr);
  EXPECT_EQ(r.aliasTarget("CP"), std::nullopt);
  EXPECT_EQ(r.resolve("CO")->name, "COPY");
}

TEST(CommandRegistry, AliasAndUnaliasEditTheTableAndListingsAreSorted) {
  CommandRegistry r;
  r.registerCommand(def("MOVE"), {"M"});
  r.registerCommand(def("ERASE"), {"E", "BORRA"});
  r.alias("d", "move");
  r.unalias("e");
  EXPECT_EQ(r.aliasEntries(),
            (std::vector<AliasEntry>{{"BORRA", "ERASE"}, {"D", "MOVE"}, {"M", "MOVE"}}));
  // Names and aliases share this one list, while commandList() below holds just the two
  // definitions.
  EXPECT_EQ(r.commandNames(), (std::vector<std::string>{"BORRA", "D", "ERASE", "M", "MOVE"}));
  ASSERT_EQ(r.commandList().size(), 2u);
  EXPECT_EQ(r.commandList()[0]->name, "ERASE");
  EXPECT_EQ(r.command("erase")->name, "ERASE");
  EXPECT_EQ(r.command("E"), nullptr);  // command() takes names only
}

TEST(CommandRegistry, AnAliasOfAMissingCommandResolvesToNothing) {
  CommandRegistry r;
  r.alias("X", "EXPLODE");
  EXPECT_EQ(r.resolve("x"), nullptr);
  // An alias stores the target's name and looks it up at resolve time, so it may be created before
  // its command.
  r.registerCommand(def("explode"));
  EXPECT_EQ(r.resolve("x")->name, "EXPLODE");
}

}  // namespace
}  // namespace tessaro
