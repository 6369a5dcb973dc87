// Grips of dynamic block inserts and what clicking them does.
#include "tessaro/pointer/param_grips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "tessaro/base/scheduler.h"
#include "tessaro/core/tables.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/pointer/controller.h"

namespace tessaro::pointer {
namespace {

using nlohmann::json;

// The handle is set before the entity becomes const and shared. Relations and visibility states
// refer to a block's entities by these handles.
EntityPtr local(Entity e, const char* handle) {
  e.handle = Handle(handle);
  return std::make_shared<const Entity>(std::move(e));
}

// A block with a line "1" (0,0)–(10,0) and a circle "2" at (20, 0), radius 2; parameters
// for the line's length (with allowed values), the circle's diameter, the distance between
// them and one whose relation names a missing object; two states and both flips.
Block dynamicBlock() {
  Block b;
  b.name = "MESA";
  b.entities = {local(Entity(Line{{0, 0}, {10, 0}}), "1"), local(Entity(Circle{{20, 0}, 2}), "2")};
  // The values agree with the geometry: length 10, diameter 2 · 2 = 4, and 20 from the line's
  // start to the circle's centre.
  b.relations = json::array({
      {{"id", "r1"}, {"kind", "length"}, {"line", {{"h", "1"}}}, {"value", 10}},
      {{"id", "r2"}, {"kind", "diameter"}, {"circle", {{"h", "2"}}}, {"value", 4}},
      {{"id", "r3"},
       {"kind", "distance"},
       {"a", {{"h", "1"}, {"p", "start"}}},
       {"b", {{"h", "2"}, {"p", "center"}}},
       {"value", 20}},
      {{"id", "r4"}, {"kind", "length"}, {"line", {{"h", "99"}}}, {"value", 1}},
  });
  // Each parameter gives its name, the relation it drives, its value and, if limited, the allowed
  // values. "roto" drives r4, whose line "99" isn't in the block, so it must get no grip.
  b.params = std::vector<BlockParam>{{"ancho", "r1", 10, std::vector<double>{5, 10, 15}},
                                     {"diametro", "r2", 4, std::nullopt},
                                     {"separacion", "r3", 20, std::nullopt},
                                     {"roto", "r4", 1, std::nullopt}};
  // Each state lists the handles it shows.
  b.visStates = std::vector<VisibilityState>{{"Con silla", {"1", "2"}}, {"Sin silla", {"1"}}};
  b.flip = BlockFlip{true, true};
  return b;
}

// Sets up a drawing with one insert of the block and an engine to run grip commands on it. The
// hook goes in first, then the block, then the insert, because the insert takes its block from the
// drawing by name. Tests reach the insert through its handle and judge a click by the entity, the
// history line and the undo stack.
class ParamGripsTest : public ::testing::Test {
 protected:
  ParamGripsTest() {
    // Stands in for the block evaluator: the line follows "ancho", the second state hides
    // the circle.
    doc.setDynamicHook([this](const BlockPtr& block, const std::map<std::string, double>& values,
                              const std::optional<std::string>& state) {
      ++evaluations;
      // Works on a copy, as the block passed in is shared and const; its entities are refilled one
      // by one below.
      auto out = std::make_shared<Block>(*block);
      out->entities.clear();
      for (const EntityPtr& e : block->entities) {
        // An unset state never equals the name, so without a state nothing is hidden.
        if (state == "Sin silla" && e->is<Circle>()) continue;
        Entity c = *e;
        // Only the end's x is set, which works because the line starts at 0 and lies along x:
        // "ancho" 15 gives (15, 0). Without the value the line keeps its length.
        if (auto it = values.find("ancho"); it != values.end() && c.is<Line>())
          c.edit<Line>().b.x = it->second;
        out->entities.push_back(std::make_shared<const Entity>(std::move(c)));
      }
      return BlockPtr(out);
    });
    doc.transact("bloque", [](Transaction& tx) { tx.setBlock(dynamicBlock()); });
    Insert ins;
    ins.block = doc.block("MESA");
    ins.p = {100, 50};
    // With the insertion point (100, 50), block point (x, y) lands at (100 + 2x, 50 + 2y).
    ins.sx = ins.sy = 2;
    handle = doc.transact("insertar", [&](Transaction& tx) { return tx.add(ins); })->handle;
  }
  // Looked up on each call, since an edit puts a new entity under the same handle and an older
  // pointer would show the state before it.
  EntityPtr insert() const { return doc.entity(handle); }
  std::string lastLine() const { return engine.history().empty() ? "" : engine.history().back(); }
  // Starts the same command as a click on the grip, without a pointer or a camera.
  void click(int index) { engine.run(paramGripCommand(handle, index)); }

  // The drawing and the clock are declared before the engine, which is built on them and must be
  // destroyed first.
  Drawing doc;
  ManualScheduler clock;
  CommandEngine engine{doc, clock};
  Handle handle;
  int evaluations = 0;
};

TEST_F(ParamGripsTest, GripsPlacedByTheInsert) {
  using K = ParamGrip::Kind;
  const auto grips = paramGrips(doc, *insert());
  struct Want {
    K kind;
    const char* parameter;
    Point2 p;
  };
  // Block extents x 0 … 22, y −2 … 2, placed at (100, 50) at twice the size.
  const std::vector<Want> want = {
      {K::Visibility, "", {144, 54}},
      {K::FlipX, "", {122, 46}},
      {K::FlipY, "", {100, 50}},
      {K::Parameter, "ancho", {120, 50}},
      {K::Parameter, "diametro", {144, 50}},
      {K::Parameter, "separacion", {140, 50}},
  };
  // Visibility sits at the upper right corner of the extents, (22, 2) → (144, 54), flip X at the
  // middle of the bottom, (11, −2) → (122, 46), and flip Y at the middle of the left side, (0, 0)
  // → (100, 50). The parameters sit at the line's end, the circle's right quadrant and its centre.
  // "roto" has none, hence six.
  ASSERT_EQ(grips.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grips[i].kind, want[i].kind);
    EXPECT_EQ(grips[i].parameter, want[i].parameter);
    // Indices run on from kFirstParamGrip without gaps, so the other tests can name a grip by its
    // offset in this list.
    EXPECT_EQ(grips[i].grip.index, kFirstParamGrip + int(i));
    EXPECT_EQ(grips[i].grip.handle, handle);
    EXPECT_NEAR(grips[i].grip.p.x, want[i].p.x, 1e-9);
    EXPECT_NEAR(grips[i].grip.p.y, want[i].p.y, 1e-9);
  }
  // Values read back in block units.
  EXPECT_NEAR(*paramValueAt(grips[3], *insert(), {130, 57}), 15, 1e-9);
  // x 146 is block x (146 − 100) / 2 = 23, which is 3 from the centre at 20: diameter 6.
  EXPECT_NEAR(*paramValueAt(grips[4], *insert(), {146, 50}), 6, 1e-9);

  // An insert of an ordinary block has none.
  Block plain;
  plain.name = "P";
  plain.entities = {local(Entity(Line{{0, 0}, {1, 0}}), "1")};
  Insert ins;
  ins.block = std::make_shared<const Block>(plain);
  EXPECT_TRUE(paramGrips(doc, Entity(ins)).empty());
  EXPECT_TRUE(paramGrips(doc, Entity(Line{{0, 0}, {1, 0}})).empty());
}

TEST_F(ParamGripsTest, VisibilityAndFlipGripsActAtOnce) {
  ASSERT_EQ(insert()->get<Insert>().visState, "Con silla");
  // The fixture's own transactions may already be on the stack, so the checks count from here.
  const std::size_t undo0 = doc.undoStack().size();
  click(kFirstParamGrip);
  EXPECT_FALSE(engine.state().command);
  EXPECT_EQ(insert()->get<Insert>().visState, "Sin silla");
  EXPECT_EQ(insert()->get<Insert>().block->entities.size(), 1u);  // evaluated for the state
  EXPECT_EQ(lastLine(), "MESA: estado Sin silla.");
  EXPECT_EQ(doc.undoStack().size(), undo0 + 1);
  // After the last state the grip goes round to the first again.
  click(kFirstParamGrip);
  EXPECT_EQ(insert()->get<Insert>().visState, "Con silla");

  click(kFirstParamGrip + 1);
  // A flip negates the scale and keeps its size: 2 becomes -2.
  EXPECT_EQ(insert()->get<Insert>().sx, -2);
  EXPECT_EQ(lastLine(), "MESA: volteado en horizontal.");
  click(kFirstParamGrip + 2);
  EXPECT_EQ(insert()->get<Insert>().sy, -2);
  EXPECT_EQ(lastLine(), "MESA: volteado en vertical.");
  // Two state changes and two flips, each an undo step of its own.
  EXPECT_EQ(doc.undoStack().size(), undo0 + 4);
}

TEST_F(ParamGripsTest, ParameterGripSetsTheValueAtThePickedPoint) {
  const std::size_t undo0 = doc.undoStack().size();
  click(kFirstParamGrip + 3);
  const InputRequest* r = engine.pendingRequest();
  ASSERT_TRUE(r);
  // rfind at position 0 tests for a prefix, so the rest of the prompt may vary.
  EXPECT_EQ(r->prompt.rfind("Precise el nuevo ancho", 0), 0u) << r->prompt;
  ASSERT_TRUE(r->preview);
  EXPECT_EQ(r->preview(Point3{126, 50, 0}).geometry.size(), 1u);
  // 13 block units snap to the allowed 15.
  engine.input(InputEvent::point({126, 50}));
  EXPECT_FALSE(engine.state().command);
  // (126 − 100) / 2 = 13 lies 2 from 15 and 3 from 10, so 15 is stored.
  const Insert& ins = insert()->get<Insert>();
  ASSERT_TRUE(ins.dyn);
  EXPECT_EQ(ins.dyn->at("ancho"), 15);
  // The stored value isn't enough: the insert's block must have been evaluated again with it.
  EXPECT_EQ(ins.block->entities[0]->get<Line>().b.x, 15);
  EXPECT_EQ(lastLine(), "ancho = 15.");
  EXPECT_EQ(doc.undoStack().size(), undo0 + 1);

  // A diameter of zero (the centre) is refused: nothing changes.
  click(kFirstParamGrip + 4);
  engine.input(InputEvent::point({140, 50}));
  EXPECT_FALSE(engine.state().command);
  // The values still hold "ancho" from the first pick, so only the refused one may be missing.
  EXPECT_FALSE(insert()->get<Insert>().dyn->contains("diametro"));
  EXPECT_EQ(doc.undoStack().size(), undo0 + 1);
}

TEST_F(ParamGripsTest, ControllerShowsThemInTheirColoursAndClicksRunThem) {
  render::Camera camera;
  camera.cx = 120;
  camera.cy = 50;
  camera.scale = 10;
  camera.resize(800, 600);
  PointerController pointer(engine, doc, clock, std::make_shared<DrawingCandidates>(doc));
  pointer.setCamera(camera);
  // Grips belong to selected entities, so the selection has to be set before the overlay is read.
  engine.setSelection({handle});
  const Overlay o = pointer.overlay();
  const auto count = [&](Rgba c) {
    return std::count_if(o.grips.begin(), o.grips.end(),
                         [&](const OverlaySquare& s) { return s.rgba == c; });
  };
  // Exact colours tell the kinds apart. The three counts add up to seven squares: the six grips
  // listed above and the insert's own.
  EXPECT_EQ(count({0, 188, 212, 255}), 3);   // parameters
  EXPECT_EQ(count({171, 71, 188, 255}), 3);  // visibility and flips
  EXPECT_EQ(count({60, 120, 255, 255}), 1);  // the insertion point
  const Point2 s = camera.worldToScreen({120, 50});
  // Two pixels off the "ancho" grip still counts as on it. The move sets the hovered grip, and the
  // press at the same place starts its command, which then waits for a point.
  pointer.move(s.x + 2, s.y + 2);
  ASSERT_TRUE(pointer.state().hoverGrip);
  EXPECT_EQ(pointer.state().hoverGrip->index, kFirstParamGrip + 3);
  pointer.press(Button::Left, s.x + 2, s.y + 2);
  EXPECT_EQ(engine.state().command, "BLOCKPARAMGRIP");
}

}  // namespace
}  // namespace tessaro::pointer
