// ZOOM against a stand-in view that records the camera operations it is asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessaro/base/i18n.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/commands/view_commands.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"

namespace tessaro {
namespace {

class FakeView : public ViewCamera {
 public:
  void zoomExtents() override { calls.push_back("extents"); }
  void zoomWindow(Point2 a, Point2 b) override {
    calls.push_back("window");
    corners = {a, b};
  }
  bool zoomPrevious() override {
    calls.push_back("previous");
    return hasPrevious;
  }
  void zoomBy(double f) override {
    calls.push_back("by");
    factor = f;
  }
  Bounds extents() const override { return ext; }
  Bounds visibleBBox() const override { return visible; }

  std::vector<std::string> calls;
  std::pair<Point2, Point2> corners;
  double factor = 0;
  bool hasPrevious = true;
  // The two boxes have different centres, (50, 25) here and (0, 0) for the visible one, so a test
  // can tell which of them a zoom is centred on.
  Bounds ext{0, 0, 100, 50};
  Bounds visible{-10, -10, 10, 10};
};

class ZoomTest : public ::testing::Test {
 protected:
  ZoomTest() {
    // The view is asked for through the lambda when a command needs it, so a test can still clear
    // withView after this constructor has run.
    for (auto& def : viewCommands([this] { return withView ? &view : nullptr; }))
      engine.registerCommand(def, {"Z"});
  }
  // The language is global state. Without this the English test would change the prompts and
  // replies of the tests after it.
  ~ZoomTest() override { setLanguage("es"); }

  // Starts the command by its alias and feeds the answers one by one. The scheduler runs after the
  // start and after each answer, so that the work due is done before the next one arrives.
  void run(const std::vector<std::string>& answers) {
    engine.run("z");
    clock.runDue();
    for (const auto& a : answers) {
      if (a.empty())
        engine.input(InputEvent::enter());
      else
        engine.input(InputEvent::typed(a));
      clock.runDue();
    }
  }
  std::string lastLine() const { return engine.history().empty() ? "" : engine.history().back(); }

  bool withView = true;
  FakeView view;
  Drawing doc;
  ManualScheduler clock;
  // Built from doc and clock, so it must stay below them: members are constructed in this order
  // and destroyed in reverse.
  CommandEngine engine{doc, clock};
};

TEST_F(ZoomTest, OptionsReachTheirCameraOperation) {
  struct Case {
    std::vector<std::string> answers;
    std::string call;
  };
  // A factor with x goes to the camera as a relative zoom. A plain number is worked out as a
  // window, so s with 3 ends in zoomWindow and not in zoomBy.
  const std::vector<Case> cases = {
      {{""}, "extents"},
      {{"e"}, "extents"},
      {{"ext"}, "extents"},
      {{"p"}, "previous"},
      {{"v", "0,0", "4,2"}, "window"},
      {{"1,1", "5,3"}, "window"},
      {{"s", "2x"}, "by"},
      {{"s", "3"}, "window"},
  };
  for (const auto& c : cases) {
    // The view is shared by all the cases; the calls of the previous one would spoil the
    // comparison.
    view.calls.clear();
    run(c.answers);
    EXPECT_EQ(view.calls, std::vector<std::string>{c.call}) << c.answers[0];
    EXPECT_FALSE(engine.busy()) << c.answers[0];
  }
}

TEST_F(ZoomTest, PromptShowsTheOptionsAndTheEnterDefault) {
  engine.run("ZOOM");
  clock.runDue();
  ASSERT_NE(engine.pendingRequest(), nullptr);
  EXPECT_EQ(engine.pendingRequest()->prompt,
            "Precise una esquina de la ventana o [Extensión/Previo/Ventana/eScala] <Extensión>:");
  engine.cancel();
  clock.runDue();
}

TEST_F(ZoomTest, EnglishKeywordsAreAccepted) {
  setLanguage("en");
  run({"w", "0,0", "4,2"});
  EXPECT_EQ(view.calls, std::vector<std::string>{"window"});
  run({"s", "0.5x"});
  EXPECT_DOUBLE_EQ(view.factor, 0.5);
}

// The second corner is typed absolute: with dynamic input a bare "x,y" is relative to the first.
TEST_F(ZoomTest, WindowCornersAreWorldPointsInEitherOrder) {
  run({"4,6", "#1,2"});
  // The corners reach the camera in the order typed, not sorted into minimum and maximum, so
  // zoomWindow has to cope with either.
  EXPECT_EQ(view.corners.first, (Point2{4, 6}));
  EXPECT_EQ(view.corners.second, (Point2{1, 2}));
}

TEST_F(ZoomTest, AWindowWithoutAreaIsRefusedAndTheCameraStays) {
  // Both corners have X = 1, so the window has no width.
  run({"1,1", "#1,5"});
  EXPECT_TRUE(view.calls.empty());
  EXPECT_EQ(lastLine(), "La ventana no tiene área: sus esquinas comparten una X o una Y.");
}

TEST_F(ZoomTest, PreviousWithoutHistorySaysSo) {
  // The camera is still asked; the message comes from the false that it returns.
  view.hasPrevious = false;
  run({"p"});
  EXPECT_EQ(lastLine(), "No hay vista anterior.");
}

TEST_F(ZoomTest, AbsoluteFactorKeepsTheCentreAndScalesTheExtentsSize) {
  // The width is 100 x 1.1 / 2 = 55 and the height 50 x 1.1 / 2 = 27.5, half of each to either
  // side. The centre comes from the visible box, not from the extents.
  run({"s", "2"});
  // Extents 100 x 50 with a 5 % margin on each side, halved, about the centre (0, 0).
  EXPECT_DOUBLE_EQ(view.corners.first.x, -27.5);
  EXPECT_DOUBLE_EQ(view.corners.first.y, -13.75);
  EXPECT_DOUBLE_EQ(view.corners.second.x, 27.5);
  EXPECT_DOUBLE_EQ(view.corners.second.y, 13.75);
}

TEST_F(ZoomTest, AnInvalidFactorAsksAgain) {
  // Both answers are refused by the same request, which stays open and then accepts 4X with a
  // capital letter.
  run({"s", "-2", "abc"});
  EXPECT_EQ(lastLine(), "Se requiere un número positivo, o un número seguido de X.");
  EXPECT_TRUE(engine.busy());
  engine.input(InputEvent::typed("4X"));
  clock.runDue();
  EXPECT_DOUBLE_EQ(view.factor, 4);
  EXPECT_FALSE(engine.busy());
}

TEST_F(ZoomTest, WithoutAViewTheCommandSaysSoAndEnds) {
  withView = false;
  run({});
  EXPECT_EQ(lastLine(), "ZOOM necesita una ventana de dibujo.");
  EXPECT_FALSE(engine.busy());
}

TEST(ZoomFactor, ParsesBothForms) {
  struct Case {
    std::string text;
    std::optional<double> value;
    bool relative;
  };
  // Blanks around the text and a capital X are accepted. Zero, negative values, a lone x, trailing
  // characters and numbers too large for a double give no value.
  const std::vector<Case> cases = {
      {"2", 2, false},    {"0.5x", 0.5, true}, {" 3X ", 3, true},  {"0", {}, false},
      {"-1x", {}, false}, {"x", {}, false},    {"2xx", {}, false}, {"1e999", {}, false},
  };
  for (const auto& c : cases) {
    auto f = parseZoomFactor(c.text);
    // Stops the test on a mismatch, because the lines below read both optionals. The relative flag
    // of a refused text is not compared.
    ASSERT_EQ(f.has_value(), c.value.has_value()) << c.text;
    if (!f) continue;
    EXPECT_DOUBLE_EQ(f->value, *c.value) << c.text;
    EXPECT_EQ(f->relative, c.relative) << c.text;
  }
}

}  // namespace
}  // namespace tessaro
