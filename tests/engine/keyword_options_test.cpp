// Keyword options declared with typed ids: what requests show and answer, and the mistakes a
// declaration or a request can make.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_fixture.h"

namespace tessaro {
namespace {

using testing::EngineTest;

enum class RenameOption { Rename, List };
TESSARO_KEYWORDS(RenameOption, {
                                   {RenameOption::Rename, {"reNombrar", "N"}, {"Rename", "R"}},
                                   {RenameOption::List, {"?", "?"}, {"?", "?"}},
                               });

// Two options that clash in English only (Erase and Block both take B).
enum class ClashOption { Erase, Block, Undeclared };
TESSARO_KEYWORDS(ClashOption, {
                                  {ClashOption::Erase, {"Eliminar", "E"}, {"Erase", "B"}},
                                  {ClashOption::Block, {"Bloque", "B"}, {"Block", "B"}},
                              });

enum class NotDeclared { A };

// Answers are compared by id, and only with ids of the request's own enum.
template <class A, class Id>
concept ComparableWith = requires(const A& a, Id id) {
  a.is(id);
};
using RenameAnswer = Answer<Point2, RenameOption>;
static_assert(ComparableWith<RenameAnswer, RenameOption>);
static_assert(!ComparableWith<RenameAnswer, ClashOption>);
static_assert(!ComparableWith<RenameAnswer, const char*>);
static_assert(!ComparableWith<RenameAnswer, int>);
static_assert(KeywordId<RenameOption> && KeywordId<YesNo> && !KeywordId<NotDeclared>);

class KeywordOptionsTest : public EngineTest {
 protected:
  // Runs a command that asks for a text (or an option) and keeps the answer.
  std::shared_ptr<Answer<std::string, RenameOption>> askName(std::optional<std::string> def) {
    auto out = std::make_shared<Answer<std::string, RenameOption>>();
    define("NAME", [out, def](CommandContext& ctx) -> Task<void> {
      TextOptions<RenameOption> opts{.keywords = {RenameOption::Rename, RenameOption::List}};
      *out = co_await ctx.getText("Indique nombre de capa o", def, opts);
    });
    engine.run("name");
    return out;
  }
};

TEST_F(KeywordOptionsTest, TextRequestWithOptionsAnswersATextOrAnOption) {
  struct Case {
    const char* language;
    const char* typed;  // "" = Enter
    std::optional<std::string> defaultText;
    std::optional<RenameOption> option;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"es", "MUROS", {}, {}, "MUROS"},
      {"es", "  dos palabras ", {}, {}, "dos palabras"},
      {"es", "n", {}, RenameOption::Rename, {}},
      {"es", "reno", {}, RenameOption::Rename, {}},  // a prefix of the name
      {"es", "?", {}, RenameOption::List, {}},
      {"es", "", "0", {}, "0"},  // Enter gives the default text
      {"es", "", {}, {}, {}},    // or nothing
      {"en", "rename", {}, RenameOption::Rename, {}},
      {"en", "r", {}, RenameOption::Rename, {}},
      {"en", "reNombrar", {}, RenameOption::Rename, {}},  // the Spanish name still works
      {"en", "WALLS", {}, {}, "WALLS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " '" + c.typed + "'");
    setLanguage(c.language);
    auto out = askName(c.defaultText);
    EXPECT_EQ(engine.pendingRequest()->kind, RequestKind::Text);
    if (*c.typed)
      type(c.typed);
    else
      enter();
    ASSERT_EQ(engine.pendingRequest(), nullptr);
    EXPECT_EQ(out->isKeyword(), c.option.has_value());
    if (c.option) {
      EXPECT_EQ(out->keyword(), *c.option);
    }
    EXPECT_EQ(out->hasValue(), c.text.has_value());
    if (c.text) {
      EXPECT_EQ(out->value(), *c.text);
    }
  }
  setLanguage("es");
  askName({});
  EXPECT_EQ(prompt(), "Indique nombre de capa o [reNombrar/?]:");
}

TEST_F(KeywordOptionsTest, OptionNamesFollowTheInterfaceLanguage) {
  EXPECT_EQ(keywordName(RenameOption::Rename), "reNombrar");
  EXPECT_EQ(keywordName(YesNo::Yes), "Sí");
  setLanguage("en");
  EXPECT_EQ(keywordName(RenameOption::Rename), "Rename");
  EXPECT_EQ(keywordName(YesNo::Yes), "Yes");
  EXPECT_THAT(missingInEnglish([] { keywordName(YesNo::No); }), ::testing::IsEmpty());
}

// A request whose options clash, or name an option the declaration lacks, is a mistake in
// the command: it ends with an internal error instead of offering an ambiguous prompt.
TEST_F(KeywordOptionsTest, ClashingOrUndeclaredOptionsEndTheCommandWithAnInternalError) {
  const std::vector<std::vector<ClashOption>> mistakes = {
      {ClashOption::Erase, ClashOption::Block},  // both B in English
      {ClashOption::Block, ClashOption::Block},
      {ClashOption::Undeclared},
  };
  for (const auto& options : mistakes) {
    define("ASK", [options](CommandContext& ctx) -> Task<void> {
      co_await ctx.getKeyword("Indique una opción", options);
    });
    engine.run("ask");
    EXPECT_EQ(engine.pendingRequest(), nullptr);
    EXPECT_THAT(lastLine(), ::testing::StartsWith("Error interno: "));
  }
  define("ASK", [](CommandContext& ctx) -> Task<void> {
    PointOptions<ClashOption> opts{.keywords = {ClashOption::Erase}};
    co_await ctx.getPoint("Precise punto o", opts);
  });
  engine.run("ask");
  EXPECT_EQ(prompt(), "Precise punto o [Eliminar]:");  // either alone is fine
}

TEST(KeywordTable, AnIdDeclaredTwiceIsRefused) {
  enum class Twice { A };
  EXPECT_THROW((KeywordTable<Twice>{{Twice::A, {"Uno", "U"}, {"One", "O"}},
                                    {Twice::A, {"Otro", "O"}, {"Other", "T"}}}),
               std::logic_error);
}

}  // namespace
}  // namespace tessaro
