// The command line panel forwards keys, edits and option buttons to the engine and redraws
// from its state.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "tessaro/app/ui/command_line_widget.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/testing/qt_app.h"

namespace tessaro::ui {
namespace {

// Runs three small commands, asking for a point, a line of text and a multi-line text, and
// operates the command line widget with simulated keys and clicks. Each command records the answer
// it received, so a test can follow a key press through the widget and the engine and back to the
// command. The two options exist to give the point request keywords, which the widget shows as
// buttons. The clock is stepped by hand, so scheduled work must be run before the outcome is
// checked.
enum class WidgetTestOption { Close, Undo };
TESSARO_KEYWORDS(WidgetTestOption, {
                                       {WidgetTestOption::Close, {"Cerrar", "C"}, {"Close", "C"}},
                                       {WidgetTestOption::Undo, {"deShacer", "S"}, {"Undo", "U"}},
                                   });

class CommandLineWidgetTest : public ::testing::Test {
 protected:
  CommandLineWidgetTest() {
    define("ASK", [this](CommandContext& ctx) -> Task<void> {
      PointOptions<WidgetTestOption> opts;
      opts.keywords = {WidgetTestOption::Close, WidgetTestOption::Undo};
      auto p = co_await ctx.getPoint("Precise punto", opts);
      // "enter" remains when the result carries neither a point nor a keyword, which is how an
      // empty line arrives.
      std::string answer = "enter";
      if (p.hasValue()) answer = "point";
      if (p.isKeyword()) answer = keywordName(p.keyword());
      answers.push_back(answer);
    });
    define("TXT", [this](CommandContext& ctx) -> Task<void> {
      // The preview callback gets the text while it is still being typed; the drafts are kept
      // apart from the final answer.
      TextOptions opts{.preview = [this](const std::string& d) { drafts.push_back(d); }};
      auto s = co_await ctx.getText("Texto", std::nullopt, opts);
      answers.push_back(s.value_or("<none>"));
    });
    define("MT", [this](CommandContext& ctx) -> Task<void> {
      auto s = co_await ctx.getMultilineText("Texto");
      answers.push_back(s.value_or("<none>"));
    });
  }
  void define(std::string name, std::function<Task<void>(CommandContext&)> body) {
    CommandDef def;
    def.name = name;
    def.label = name;
    def.run = std::move(body);
    engine.registerCommand(std::move(def));
  }
  // Stepping the clock here lets the engine do what it has scheduled, so the widget can be checked
  // right after the call.
  void run(const char* name) {
    engine.run(name);
    clock.runDue();
  }
  void typeIn(QWidget* w, const QString& text) { QTest::keyClicks(w, text); }
  void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w, key, mods);
    clock.runDue();
  }

  // Members are built in declaration order, so the comma expression creates the application before
  // widget, the last member, is constructed.
  bool qt_ = (testing::qtApp(), true);  // before any widget
  Drawing doc;
  ManualScheduler clock;
  CommandEngine engine{doc, clock};
  std::vector<std::string> answers;
  std::vector<std::string> drafts;
  CommandLineWidget widget{engine};
};

TEST_F(CommandLineWidgetTest, ShowsThePromptAndItsOptionsAsButtonsThatSubmitTheirName) {
  EXPECT_EQ(widget.promptLabel()->text(), "Comando:");
  run("ASK");
  EXPECT_EQ(widget.promptLabel()->text(), "Precise punto [Cerrar/deShacer]:");
  ASSERT_EQ(widget.optionButtons().size(), 2u);
  // The buttons follow the order of opts.keywords, so index 1 is Undo.
  auto* button = static_cast<QPushButton*>(widget.optionButtons()[1]);
  EXPECT_EQ(button->text(), "deShacer");
  button->click();
  clock.runDue();
  EXPECT_EQ(answers, std::vector<std::string>{"deShacer"});
  EXPECT_EQ(widget.promptLabel()->text(), "Comando:");
  EXPECT_TRUE(widget.optionButtons().empty());
}

TEST_F(CommandLineWidgetTest, EnterAndSpaceSubmitTheLineEscapeCancels) {
  run("ASK");
  typeIn(widget.input(), "1,2");
  press(widget.input(), Qt::Key_Return);
  EXPECT_EQ(widget.input()->text(), "");
  run("ASK");
  // The lower-case alias is enough to pick Close; the recorded answer is the keyword's full name,
  // "Cerrar".
  typeIn(widget.input(), "c");
  press(widget.input(), Qt::Key_Space);
  run("ASK");
  press(widget.input(), Qt::Key_Space);  // empty: Enter
  EXPECT_EQ(answers, (std::vector<std::string>{"point", "Cerrar", "enter"}));

  run("ASK");
  typeIn(widget.input(), "abc");
  press(widget.input(), Qt::Key_Escape);
  EXPECT_EQ(widget.input()->text(), "");
  EXPECT_FALSE(engine.busy());
  // Still three: a cancelled ASK does not get as far as its push_back.
  EXPECT_EQ(answers.size(), 3u);
}

TEST_F(CommandLineWidgetTest, TextRequestsTakeSpacesAndSendDrafts) {
  run("TXT");
  // In a text request the space is part of the answer, whereas in the point request above it
  // submits the line.
  typeIn(widget.input(), "a b");
  EXPECT_EQ(widget.input()->text(), "a b");
  EXPECT_EQ(drafts.back(), "a b");
  press(widget.input(), Qt::Key_Return);
  EXPECT_EQ(answers, std::vector<std::string>{"a b"});
}

TEST_F(CommandLineWidgetTest, MtextRequestsUseTheMultiLineEditorAcceptedWithCtrlEnter) {
  // isVisible is true only when the parents are shown as well, so without this call the checks on
  // the editor and the input would fail.
  widget.show();
  run("MT");
  EXPECT_TRUE(widget.editor()->isVisible());
  EXPECT_FALSE(widget.input()->isVisible());
  typeIn(widget.editor(), "uno");
  press(widget.editor(), Qt::Key_Return);  // a new line, not a submit
  typeIn(widget.editor(), "dos");
  EXPECT_TRUE(engine.busy());
  press(widget.editor(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(answers, std::vector<std::string>{"uno\ndos"});
  EXPECT_TRUE(widget.input()->isVisible());

  run("MT");
  typeIn(widget.editor(), "tres");
  press(widget.editor(), Qt::Key_Escape);
  EXPECT_FALSE(engine.busy());
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(CommandLineWidgetTest, F2ShowsTwoHundredLinesInsteadOfThree) {
  // 250 entries exceed both the collapsed limit of 3 and the expanded limit of 200, so each count
  // below shows that limit at work.
  for (int i = 1; i <= 250; ++i) engine.log("línea " + std::to_string(i));
  auto lines = [&] { return widget.historyView()->document()->blockCount(); };
  EXPECT_EQ(lines(), 3);
  EXPECT_TRUE(widget.historyView()->toPlainText().endsWith("línea 250"));
  const int collapsedHeight = widget.historyView()->height();
  press(widget.input(), Qt::Key_F2);
  EXPECT_EQ(lines(), 200);
  EXPECT_GT(widget.historyView()->height(), collapsedHeight);
  press(widget.input(), Qt::Key_F2);
  EXPECT_EQ(lines(), 3);
}

}  // namespace
}  // namespace tessaro::ui
