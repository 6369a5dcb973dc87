// Selection and entity requests against a small drawing: three lines, one on a locked layer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace tessaro {
namespace {

using ::testing::ElementsAre;
using testing::EngineTest;

enum class PickTestOption { Undo };
// Each option carries a Spanish name and key, then the English pair.
TESSARO_KEYWORDS(PickTestOption, {{PickTestOption::Undo, {"Deshacer", "H"}, {"Undo", "U"}}});

// GoogleTest builds a new fixture object for each test, so every test starts with unlocked lines
// a, b and d and with c on the locked layer. Each line is one unit long at y = 0, 1, 2 or 3, in
// order of insertion, which the tests of "last" and of result order rely on.
class SelectionTest : public EngineTest {
 protected:
  SelectionTest() {
    doc.transact("preparar", [&](Transaction& tx) {
      Layer locked = newLayer("CERRADA");
      locked.locked = true;
      tx.setLayer(locked);
      a = tx.add(Line{{0, 0}, {1, 0}})->handle;
      b = tx.add(Line{{0, 1}, {1, 1}})->handle;
      c = tx.add(Line{{0, 2}, {1, 2}}, {.layer = Name("CERRADA")})->handle;
      d = tx.add(Line{{0, 3}, {1, 3}})->handle;
    });
  }

  // Runs a command that asks for a selection and keeps the result.
  std::shared_ptr<std::optional<std::vector<Handle>>> select() {
    // The command usually stays suspended after run() returns, so the result lives in shared
    // storage held by both the command and the test. The outer optional stays empty until the
    // selection is finished, which lets a test tell "still asking" from "answered".
    auto out = std::make_shared<std::optional<std::vector<Handle>>>();
    // Each call defines SEL again with a fresh result, so a second select() in a test does not
    // write into the first one.
    define("SEL", [out](CommandContext& ctx) -> Task<void> { *out = co_await ctx.getSelection(); });
    engine.run("sel");
    return out;
  }

  Handle a, b, c, d;
};

// The true argument takes handles away. The clicks go a, then a b d, then b d, because c is
// dropped by the lock.
TEST_F(SelectionTest, PreSelectionIsTakenAtOnceAndEmptied) {
  engine.input(InputEvent::select({a, c}));  // idle clicks build the pre-selection
  engine.input(InputEvent::select({b, d}));
  engine.input(InputEvent::select({a}, true));
  EXPECT_THAT(engine.selection(), ElementsAre(b, d));  // the locked one never joins
  // No Enter is sent: a pre-selection answers the request during run(), and is then moved to the
  // previous selection.
  auto got = select();
  ASSERT_TRUE(got->has_value());
  EXPECT_THAT(**got, ElementsAre(b, d));
  EXPECT_EQ(lastLine(), "2 objetos designados.");
  EXPECT_TRUE(engine.selection().empty());
  EXPECT_THAT(engine.previousSelection(), ElementsAre(b, d));

  // Selected before its layer was locked: left out, and said so.
  engine.setSelection({c, b});
  // Here c is already in the selection, so the lock is checked again when the command takes it:
  // one object is used and one is reported.
  got = select();
  EXPECT_THAT(**got, ElementsAre(b));
  const auto& h = engine.history();
  EXPECT_EQ(h[h.size() - 2], "1 objeto designado.");
  EXPECT_EQ(h.back(), "1 objeto está en una capa bloqueada y no se usa.");
}

TEST_F(SelectionTest, MembersOfAnotherSpaceAreLeftOutAndCounted) {
  Handle paper;
  // The edit space decides where the new line goes, so it is switched only around this transaction
  // and put back before the selection starts.
  doc.setEditSpace("Presentación1");
  doc.transact("papel", [&](Transaction& tx) {
    paper = tx.add(Line{{0, 9}, {1, 9}})->handle;
    tx.setHeader([&](Header& hd) {
      hd.groups = nlohmann::json::array({{{"name", "G1"}, {"handles", {a.str(), paper.str()}}}});
    });
  });
  doc.setEditSpace(std::nullopt);
  auto got = select();
  // Clicking a widens to its group G1, which also holds the paper line. That line is dropped and
  // reported, so only a is counted.
  engine.input(InputEvent::select({a}));
  // This is a reference to the live history, so the checks after typing "t" see the newer lines.
  const auto& h = engine.history();
  EXPECT_EQ(h[h.size() - 2], "Se han encontrado 1, total 1");
  EXPECT_EQ(h.back(), "1 objeto es de otro espacio (el modelo o una presentación) y no se usa.");
  type("t");  // all of this space: the layout's line is not even counted
  EXPECT_EQ(h[h.size() - 2], "Total 3");
  EXPECT_EQ(h.back(), "1 objeto está en una capa bloqueada y no se usa.");
  enter();
  EXPECT_THAT(**got, ElementsAre(a, b, d));
}

TEST_F(SelectionTest, PickingAddsRemovesAndCountsUntilEnter) {
  auto got = select();
  EXPECT_EQ(prompt(), "Designe objetos [Todo/Previo/Último]:");
  EXPECT_EQ(engine.pendingRequest()->kind, RequestKind::Select);
  engine.input(InputEvent::select({a, c}));
  // The found count covers what was clicked, including the locked c, while the total covers what
  // was kept. The reason for the difference follows as a separate line, hence the look one line
  // back.
  EXPECT_EQ(engine.history()[engine.history().size() - 2], "Se han encontrado 2, total 1");
  EXPECT_EQ(lastLine(), "1 objeto está en una capa bloqueada y no se usa.");
  engine.input(InputEvent::select({b}));
  EXPECT_EQ(lastLine(), "Se han encontrado 1, total 2");
  EXPECT_THAT(engine.state().pendingSelection, ElementsAre(a, b));
  engine.input(InputEvent::select({a}, true));
  EXPECT_EQ(lastLine(), "Se han eliminado 1, total 1");
  // Unknown text is refused but the request stays open with b still selected, as the Enter below
  // shows.
  type("xyz");
  EXPECT_EQ(lastLine(), "Opción no válida. Designa objetos o pulsa Intro para terminar.");
  enter();
  ASSERT_TRUE(got->has_value());
  EXPECT_THAT(**got, ElementsAre(b));
  EXPECT_TRUE(engine.state().pendingSelection.empty());
}

TEST_F(SelectionTest, AllPreviousAndLastOptions) {
  auto got = select();
  type("t");
  EXPECT_EQ(engine.history()[engine.history().size() - 2], "Total 3");
  EXPECT_EQ(lastLine(), "1 objeto está en una capa bloqueada y no se usa.");
  enter();
  EXPECT_THAT(**got, ElementsAre(a, b, d));

  // The last qualifying entity in insertion order, then the previous selection again.
  doc.transact("bloquear", [&](Transaction& tx) { tx.remove(d); });
  got = select();
  // With d gone, c is the last line inserted, but it is locked, so the option falls back to b.
  type("ú");
  EXPECT_EQ(lastLine(), "Total 1");
  // The previous selection was a, b, d. The removed d is skipped and b is already in, so only a is
  // new and the result is ordered b, a.
  type("p");
  EXPECT_EQ(lastLine(), "Total 2");
  type("");
  EXPECT_THAT(**got, ElementsAre(b, a));
}

TEST_F(SelectionTest, PickingOneGroupMemberSelectsTheGroup) {
  doc.transact("grupo", [&](Transaction& tx) {
    tx.setHeader([&](Header& h) {
      h.groups = nlohmann::json::array(
          {{{"name", "G1"}, {"handles", {a.str(), d.str(), "FFFF"}}},
           {{"name", "G2"}, {"handles", {b.str(), d.str()}}, {"selectable", false}}});
    });
  });
  // The picked handle comes first, then the rest of its group. FFFF names no entity and is left
  // out, and G2 is not selectable, so d does not bring in b.
  EXPECT_THAT(engine.picked({d}), ElementsAre(d, a));
  EXPECT_THAT(engine.picked({b}), ElementsAre(b));
  engine.setGroupSelect(false);
  EXPECT_THAT(engine.picked({d}), ElementsAre(d));
  engine.setGroupSelect(true);

  auto got = select();
  // One handle was clicked and the group added another, hence found 1 but total 2.
  engine.input(InputEvent::select({a}));
  EXPECT_EQ(lastLine(), "Se han encontrado 1, total 2");
  enter();
  EXPECT_THAT(**got, ElementsAre(a, d));
}

TEST_F(SelectionTest, EntityRequestChecksWhatWasPicked) {
  auto out = std::make_shared<Answer<EntityPick, PickTestOption>>();
  EntityOptions<PickTestOption> opts;
  opts.keywords = {PickTestOption::Undo};
  // A returned text refuses the entity and is shown to the user; nullopt accepts it.
  opts.accept = [this](const Handle& h) -> std::optional<std::string> {
    if (h == b) return "No es una polilínea.";
    return std::nullopt;
  };
  define("PICK", [out, opts](CommandContext& ctx) -> Task<void> {
    *out = co_await ctx.getEntity("Designe objeto", opts);
  });
  engine.run("pick");
  EXPECT_EQ(engine.pendingRequest()->kind, RequestKind::Entity);
  struct Case {
    InputEvent event;
    const char* said;
  };
  const Case refused[] = {
      {InputEvent::pick(std::nullopt, {5, 5}), "No se ha encontrado ningún objeto."},
      {InputEvent::pick(Handle("FFFF"), {5, 5}), "No se ha encontrado ningún objeto."},
      {InputEvent::pick(c, {0, 2}), "El objeto está en una capa bloqueada."},
      {InputEvent::pick(b, {0, 1}), "No es una polilínea."},
      {InputEvent::typed("zz"), "Opción no válida. Designa un objeto."},
  };
  // No refusal may end the request, so the same command goes through the whole table. Line b
  // exists and is unlocked, so only the accept check can turn it down.
  for (const auto& r : refused) {
    engine.input(r.event);
    EXPECT_EQ(lastLine(), r.said);
    EXPECT_NE(engine.pendingRequest(), nullptr);
  }
  engine.input(InputEvent::select({a, b}));  // more than one handle: ignored
  EXPECT_NE(engine.pendingRequest(), nullptr);
  engine.input(InputEvent::pick(a, {0.5, 0}));
  ASSERT_TRUE(out->hasValue());
  EXPECT_EQ(out->value().handle, a);
  EXPECT_EQ(out->value().p, (Point3{0.5, 0, 0}));
}

TEST_F(SelectionTest, EntityRequestAcceptsASingleSelectAtTheLastPointAndLockedWhenAllowed) {
  engine.setLastPoint({7, 8, 0});
  auto out = std::make_shared<Answer<EntityPick>>();
  define("PICK", [out](CommandContext& ctx) -> Task<void> {
    *out = co_await ctx.getEntity("Designe objeto", {.allowLocked = true});
  });
  engine.run("pick");
  // A select event carries no point, so the answer takes the last point, (7, 8, 0).
  engine.input(InputEvent::select({c}));
  ASSERT_TRUE(out->hasValue());
  EXPECT_EQ(out->value().handle, c);
  EXPECT_EQ(out->value().p, (Point3{7, 8, 0}));

  // The second run writes to the same answer, so an empty reply must replace the earlier pick with
  // none.
  engine.run("pick");
  type("");
  EXPECT_TRUE(out->isNone());
}

TEST_F(SelectionTest, CanPickNeedsAnEditableEntity) {
  EXPECT_TRUE(engine.canPick(a));
  EXPECT_FALSE(engine.canPick(c));
  EXPECT_FALSE(engine.canPick(Handle("FFFF")));
}

}  // namespace
}  // namespace tessaro
