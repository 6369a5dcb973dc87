// The command line's submission rules, driven without a widget.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tessaro/engine/command_line.h"

namespace tessaro {
namespace {

using ::testing::ElementsAre;
using testing::EngineTest;
using Key = CommandLine::Key;

// Drives a CommandLine with edits and key presses against the fixture's engine and checks which
// input events come out. The fixture records those events in sent, and its asking method starts a
// command with one open request of a chosen kind, because the line treats Space, Enter and snap
// names differently by kind. A key call returns true when the line has used the key and false when
// it leaves it to the text editor. This enum supplies the one keyword offered at point prompts.
enum class LineTestOption { Close };
TESSARO_KEYWORDS(LineTestOption, {{LineTestOption::Close, {"Cerrar", "C"}, {"Close", "C"}}});

class CommandLineTest : public EngineTest {
 protected:
  CommandLineTest() {
    // Commands started with engine.run raise no input event, so after asking the list holds only
    // what the line itself sends.
    engine.onInput([this](const InputEvent& e, const InputRequest*) { sent.push_back(e); });
  }
  // A command that asks one request of the given kind, then ends.
  void asking(RequestKind kind) {
    // The kind is captured by value because the registered routine can outlive this call and its
    // parameter.
    define("ASK", [kind](CommandContext& ctx) -> Task<void> {
      if (kind == RequestKind::Text) {
        // Prefill puts the default "previo" into the line as soon as the request opens, which the
        // Space test checks.
        TextOptions opts{.preview = [](const std::string&) {}, .prefill = true};
        co_await ctx.getText("Texto", std::string("previo"), opts);
      } else if (kind == RequestKind::MText) {
        co_await ctx.getMultilineText("Texto");
      } else if (kind == RequestKind::Select) {
        co_await ctx.getSelection();
      } else if (kind == RequestKind::File) {
        const FileRequest anyFile;
        co_await ctx.getFile("Archivo", anyFile);
      } else {
        PointOptions<LineTestOption> opts{.keywords = {LineTestOption::Close}};
        co_await ctx.getPoint("Precise punto", opts);
      }
    });
    engine.run("ask");
  }
  std::vector<InputEvent> sent;
  CommandLine line{engine};
};

TEST_F(CommandLineTest, SubmitSendsTheTrimmedTextWithTheCursorOrEnterWhenEmpty) {
  line.cursor = [] { return std::optional<Point2>(Point2{4, 5}); };
  asking(RequestKind::Point);
  line.edit("  1,2  ");
  EXPECT_TRUE(line.key(Key::Enter));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, InputEvent::Kind::Text);
  EXPECT_EQ(sent[0].text, "1,2");
  EXPECT_EQ(sent[0].cursor, (Point2{4, 5}));
  EXPECT_EQ(line.text(), "");

  asking(RequestKind::Point);
  // Blanks trim to nothing, and an empty submission is sent as Enter rather than as empty text.
  // Space submits at a point prompt just as Enter does.
  line.edit("   ");
  line.key(Key::Space);
  EXPECT_EQ(sent.back().kind, InputEvent::Kind::Enter);
}

TEST_F(CommandLineTest, SnapAbbreviationsGoToThePointerAtGeometricPromptsOnly) {
  std::vector<std::string> snaps;
  line.snapOverride = [&](std::string_view t) {
    // Returning true means the pointer has taken the text as a snap, so the line sends no event
    // and the point request stays open.
    if (t != "FIN" && t != "fin") return false;
    snaps.emplace_back(t);
    return true;
  };
  asking(RequestKind::Point);
  line.edit("fin");
  line.submit();
  EXPECT_THAT(snaps, ElementsAre("fin"));
  EXPECT_TRUE(sent.empty());
  EXPECT_NE(engine.pendingRequest(), nullptr);

  escape();
  asking(RequestKind::Text);
  line.edit("fin");
  line.key(Key::Enter);
  // At a text prompt the hook is not consulted: the count stays at one and "fin" is sent as the
  // answer.
  EXPECT_EQ(snaps.size(), 1u);
  EXPECT_EQ(sent.back().text, "fin");
}

TEST_F(CommandLineTest, SpaceIsTypedIntoTextAnswersAndSubmitsElsewhere) {
  asking(RequestKind::Text);
  EXPECT_EQ(line.text(), "previo");  // prefilled with the default
  EXPECT_FALSE(line.key(Key::Space));
  // Editing under a text request sends the unfinished text as a Draft event; the answer proper
  // goes out only with Enter.
  line.edit("dos palabras");
  EXPECT_EQ(sent.back().kind, InputEvent::Kind::Draft);
  EXPECT_EQ(sent.back().text, "dos palabras");
  line.key(Key::Enter);
  EXPECT_EQ(sent.back().text, "dos palabras");
  EXPECT_FALSE(engine.busy());

  asking(RequestKind::Point);
  // "C" is the short form of the Close keyword, so submitting it with Space answers the point
  // request and ends the command.
  line.edit("C");
  EXPECT_TRUE(line.key(Key::Space));
  EXPECT_FALSE(engine.busy());

  asking(RequestKind::File);  // file names may hold spaces
  EXPECT_FALSE(line.key(Key::Space));
}

TEST_F(CommandLineTest, MultilineEditorTakesEnterAndAcceptsWithCtrlEnter) {
  asking(RequestKind::MText);
  EXPECT_TRUE(line.multiline());
  line.edit("uno");
  EXPECT_FALSE(line.key(Key::Enter));
  EXPECT_FALSE(line.key(Key::Space));
  line.edit("uno\n  dos");
  EXPECT_TRUE(line.key(Key::CtrlEnter));
  // The text arrives whole, with its line break and the two blanks that open the second line.
  EXPECT_EQ(sent.back().text, "uno\n  dos");
  EXPECT_FALSE(engine.busy());
}

TEST_F(CommandLineTest, EscapeEndsAWindowFirstThenCancels) {
  bool window = true;
  int ended = 0;
  line.windowInProgress = [&] { return window; };
  line.endWindow = [&] {
    // Clearing the flag is what lets the second Escape through: while a window is in progress,
    // Escape clears the text and ends the window but leaves the command running.
    window = false;
    ++ended;
  };
  asking(RequestKind::Select);
  line.edit("abc");
  line.key(Key::Escape);
  EXPECT_EQ(line.text(), "");
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(engine.busy());
  line.key(Key::Escape);
  EXPECT_FALSE(engine.busy());
  EXPECT_EQ(sent.back().kind, InputEvent::Kind::Cancel);
}

TEST_F(CommandLineTest, DeleteOnAnEmptyLineErasesThePreSelection) {
  int erased = 0;
  define("ERASE", [&](CommandContext& ctx) -> Task<void> {
    // The selection made beforehand answers this request at once, so the command ends without
    // another key and erased becomes 1.
    auto handles = co_await ctx.getSelection();
    erased += int(handles.size());
  });
  EXPECT_FALSE(line.key(Key::Delete));  // nothing selected
  auto h = doc.transact("x", [](Transaction& tx) { return tx.add(Line{{0, 0}, {1, 1}})->handle; });
  engine.setSelection({h});
  line.edit("x");
  EXPECT_FALSE(line.key(Key::Delete));  // the line has text: an ordinary delete
  line.edit("");
  EXPECT_TRUE(line.key(Key::Delete));
  EXPECT_EQ(erased, 1);
}

TEST_F(CommandLineTest, OptionButtonsSubmitTheirNameAndF2ExpandsTheHistory) {
  asking(RequestKind::Point);
  EXPECT_EQ(line.prompt(), "Precise punto [Cerrar]:");
  ASSERT_EQ(line.options().size(), 1u);
  // A button sends the option's full name in the current language, as if it had been typed.
  line.choose(line.options()[0]);
  EXPECT_EQ(sent.back().text, "Cerrar");
  EXPECT_FALSE(engine.busy());

  for (int i = 0; i < 300; ++i) engine.log("l" + std::to_string(i));
  // Collapsed, the line shows the last three entries. F2 widens that to 200, and 300 logged lines
  // less 200 makes l100 the first one shown.
  EXPECT_THAT(line.visibleHistory(), ElementsAre("l297", "l298", "l299"));
  line.key(Key::F2);
  EXPECT_EQ(line.visibleHistory().size(), 200u);
  EXPECT_EQ(line.visibleHistory().front(), "l100");
}

}  // namespace
}  // namespace tessaro
