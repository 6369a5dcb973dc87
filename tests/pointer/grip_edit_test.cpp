// Grip editing: the mode cycle, base point, copy mode and one undo step per operation.
#include "tessaro/pointer/grip_edit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/base/scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"

namespace tessaro::pointer {
namespace {

// Rotating and scaling go through floating point, so results are compared by distance and not with
// ==.
bool near(Point2 a, Point2 b) {
  return std::hypot(a.x - b.x, a.y - b.y) < 1e-9;
}

class GripEditTest : public ::testing::Test {
 public:
  // The two lines meet at (10, 0), the end of the first and the start of the second, so one grip
  // position belongs to both.
  GripEditTest() {
    line = doc.transact("añadir",
                        [](Transaction& tx) {
                          return tx.add(Line{{0, 0}, {10, 0}});
                        })
               ->handle;
    other = doc.transact("añadir",
                         [](Transaction& tx) {
                           return tx.add(Line{{10, 0}, {10, 10}});
                         })
                ->handle;
  }
  // Starts grip editing on the line's end (10, 0) with both lines selected.
  void start(std::vector<Handle> selection = {}) {
    if (selection.empty()) selection = {line, other};
    engine.run(gripEditCommand({line, 2, {10, 0}}, selection));
  }
  void type(const std::string& text) { engine.input(InputEvent::typed(text)); }
  // Points go straight to the engine, so no snap or cursor rounding can change them.
  void click(Point2 p, bool ctrl = false) { engine.input(InputEvent::point(p, {}, ctrl)); }
  Line lineOf(const Handle& h) const { return doc.entity(h)->get<Line>(); }
  std::string lastLine() const { return engine.history().back(); }
  std::string prompt() const { return engine.pendingRequest()->prompt; }

  Drawing doc;
  ManualScheduler clock;
  CommandEngine engine{doc, clock};
  Handle line, other;
};

TEST_F(GripEditTest, StretchMovesEveryGripAtThePlaceThenEnds) {
  start();
  EXPECT_EQ(lastLine(), "** ESTIRAR **");
  EXPECT_EQ(prompt().rfind("Precise punto de estiramiento o", 0), 0u);
  // Read once the command is running, so the single step counted below belongs to the stretch.
  const std::size_t undo0 = doc.undoStack().size();
  click({12, 3});
  EXPECT_FALSE(engine.state().command);
  EXPECT_EQ(lineOf(line).b, (Point2{12, 3}));
  EXPECT_EQ(lineOf(other).a, (Point2{12, 3}));
  EXPECT_EQ(doc.undoStack().size(), undo0 + 1);
}

TEST_F(GripEditTest, EnterCyclesTheModesEachTransformingTheSet) {
  struct Case {
    const char* name;
    int enters;
    const char* banner;
    const char* prompt;
    std::function<void(GripEditTest&)> answer;
    Line want;  // the first line afterwards
  };
  // Turning (0, 0) by 90° about (10, 0) gives (10, -10), scaling by 2 gives (-10, 0), and
  // mirroring across x = 10 gives (20, 0). The fifth Enter comes round to stretching again.
  const std::vector<Case> cases = {
      {"move", 1, "** DESPLAZAR **", "Precise punto de desplazamiento o",
       [](GripEditTest& t) {
         t.click({13, 4});
       },
       Line{{3, 4}, {13, 4}}},
      {"rotate about the grip", 2, "** GIRAR **", "Precise ángulo de rotación o",
       [](GripEditTest& t) { t.type("90"); }, Line{{10, -10}, {10, 0}}},
      {"scale about the grip", 3, "** ESCALA **", "Precise factor de escala o",
       [](GripEditTest& t) { t.type("2"); }, Line{{-10, 0}, {10, 0}}},
      {"mirror across the line from the grip", 4, "** SIMETRIA **", "Precise segundo punto o",
       [](GripEditTest& t) {
         t.click({10, 5});
       },
       Line{{20, 0}, {10, 0}}},
      {"back to stretching", 5, "** ESTIRAR **", "Precise punto de estiramiento o",
       [](GripEditTest& t) {
         t.click({10, -2});
       },
       Line{{0, 0}, {10, -2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Read before the command starts, so the later count also shows that starting and changing
    // modes add no undo steps.
    const std::size_t undo0 = doc.undoStack().size();
    start();
    for (int i = 0; i < c.enters; ++i) engine.input(InputEvent::enter());
    EXPECT_EQ(lastLine(), c.banner);
    EXPECT_EQ(prompt().rfind(c.prompt, 0), 0u) << prompt();
    c.answer(*this);
    EXPECT_FALSE(engine.state().command);
    EXPECT_TRUE(near(lineOf(line).a, c.want.a));
    EXPECT_TRUE(near(lineOf(line).b, c.want.b));
    EXPECT_EQ(doc.undoStack().size(), undo0 + 1);
    // Puts the lines back, so each case starts from the same geometry.
    doc.undo();
  }
}

TEST_F(GripEditTest, ScaleRefusesFactorsThatAreNotPositive) {
  start();
  engine.input(InputEvent::enter());
  engine.input(InputEvent::enter());
  engine.input(InputEvent::enter());
  type("-1");
  EXPECT_EQ(lastLine(), "El factor de escala debe ser positivo.");
  // The refused factor leaves the request open, so a valid one can follow. With 0.5 the far end
  // goes from 10 units off the grip to 5, at (5, 0).
  ASSERT_TRUE(engine.pendingRequest());
  type("0.5");
  EXPECT_FALSE(engine.state().command);
  EXPECT_TRUE(near(lineOf(line).a, {5, 0}));
}

TEST_F(GripEditTest, BasePointAndCopyMode) {
  start();
  engine.input(InputEvent::enter());  // move
  // Moves the base from the grip to the origin, so the clicks below are plain offsets of 20 and 40
  // upwards.
  type("B");
  EXPECT_EQ(prompt().rfind("Precise punto base", 0), 0u);
  click({0, 0});
  type("C");
  EXPECT_EQ(lastLine(), "** DESPLAZAR (múltiple) **");
  const std::size_t count0 = doc.entityCount(), undo0 = doc.undoStack().size();
  click({0, 20});
  click({0, 40});
  ASSERT_TRUE(engine.state().command);  // repeats in copy mode
  // Two clicks with two selected lines make four copies, and together they are one undo step.
  EXPECT_EQ(doc.entityCount(), count0 + 4);
  EXPECT_EQ(lineOf(line), (Line{{0, 0}, {10, 0}}));  // the originals stay
  engine.input(InputEvent::enter());                 // after a copy Enter ends
  EXPECT_FALSE(engine.state().command);
  EXPECT_EQ(doc.undoStack().size(), undo0 + 1);
}

TEST_F(GripEditTest, CtrlClickCopiesAndOnlyTheGripsEntityWhenNotSelected) {
  start({other});  // the line is not in the selection: it alone is edited
  const std::size_t count0 = doc.entityCount();
  // Ctrl turns copy mode on without the keyword, so the command goes on after the click.
  click({12, 3}, true);
  EXPECT_EQ(engine.history()[engine.history().size() - 1], "** Copia múltiple (Ctrl) **");
  ASSERT_TRUE(engine.state().command);
  // One copy and not two: the selected line is left out because the grip belongs to the other one.
  EXPECT_EQ(doc.entityCount(), count0 + 1);
  EXPECT_EQ(lineOf(line), (Line{{0, 0}, {10, 0}}));
  EXPECT_EQ(lineOf(other), (Line{{10, 0}, {10, 10}}));
  // After a copy the command waits for more points, and X ends it.
  type("X");
  EXPECT_FALSE(engine.state().command);
}

}  // namespace
}  // namespace tessaro::pointer
