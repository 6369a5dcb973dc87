// Seeded random transaction sequences: undoing everything gives back the start, redoing
// everything gives back the end, and every intermediate state is reached again.
#include <gtest/gtest.h>

#include <random>

#include "snapshot.h"
#include "tessaro/core/drawing.h"

using namespace tessaro;
using tessaro::testing::Snapshot;
using tessaro::testing::snapshot;

namespace {

// Makes random edits from one seeded generator. The choices go through pick(), so a seed that
// fails can be run again with the same sequence of edits. The test shares one editor between its
// own choices and the edits, so an extra draw anywhere changes everything after it.
class RandomEditor {
 public:
  explicit RandomEditor(unsigned seed) : rng_(seed) {}

  // Gives 0 to n - 1; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  Handle someHandle(const Drawing& doc) {
    auto all = doc.entities();
    // The empty check comes first, so the pick over the size below never gets 0. About one time in
    // eight the handle is a missing one even when there are records.
    if (all.empty() || pick(8) == 0) return Handle("FFFF");  // sometimes a missing one
    return all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))]->handle;
  }

  void step(Transaction& tx) {
    Drawing& doc = tx.doc();
    // Nine outcomes, two of which add a line, so additions outweigh removals and the drawing
    // seldom runs empty.
    switch (pick(9)) {
      case 0:
      case 1:
        tx.add(Line{{double(pick(100)), 0}, {0, double(pick(100))}});
        break;
      case 2:
        tx.add(Circle{{0, 0}, 1.0 + pick(10)}, EntityProps{.color = Color::aci(1 + pick(200))});
        break;
      case 3: {
        auto e = doc.entity(someHandle(doc));
        if (!e) break;
        // Works on a copy; the record in the drawing is shared with the snapshots and changes only
        // through put().
        Entity c = *e;
        c.color = Color::aci(1 + pick(255));
        if (c.is<Line>()) c.edit<Line>().b.x += 1;
        tx.put(c);
        break;
      }
      case 4:
        tx.remove(someHandle(doc));
        break;
      case 5: {
        // With six possible names, later steps often replace a layer instead of adding one.
        Layer l = newLayer("L" + std::to_string(pick(6)));
        l.color = Color::aci(1 + pick(9));
        tx.setLayer(l);
        break;
      }
      case 6:
        // Present entities always keep a key; only handles without a record lose theirs.
        if (auto h = someHandle(doc); doc.entity(h) || pick(2))
          tx.setDrawKey(h, pick(50) * 0.5);
        else
          tx.setDrawKey(h, std::nullopt);
        break;
      case 7:
        tx.setHeader([&](Header& h) { h.ltscale = 1 + pick(5); });
        break;
      case 8:
        if (auto e = doc.entity(someHandle(doc))) {
          // Change the same record twice in one transaction.
          Entity c = *e;
          c.ltscale = 2;
          tx.put(c);
          // A single undo must return to the record as it was before the first put, not to the
          // value 2.
          c.ltscale = 3;
          tx.put(c);
        }
        break;
    }
  }

 private:
  std::mt19937 rng_;
};

}  // namespace

TEST(RandomUndo, UndoAllRedoAllAndEveryStepBetween) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    Drawing doc;
    RandomEditor ed(seed);
    // Some content that is not undoable.
    doc.applyExternal([&](Transaction& tx) {
      for (int i = 0; i < 5; ++i) ed.step(tx);
    });
    // states[i] is the drawing with i undo entries applied; states[0] already includes the
    // external content.
    std::vector<Snapshot> states{snapshot(doc)};
    for (int t = 0; t < 40; ++t) {
      // 0 rejects, 1 amends if there is an entry to amend, 2 makes a group, and the rest are plain
      // transactions.
      const int kind = ed.pick(10);
      auto edits = [&](Transaction& tx) {
        const int n = 1 + ed.pick(4);
        for (int i = 0; i < n; ++i) ed.step(tx);
        // Thrown after the edits, so there is real work to roll back.
        if (kind == 0) throw DocumentError("rechazado");
      };
      const std::size_t depth = doc.undoStack().size();
      if (kind == 1 && depth > 0) {
        doc.amend("seguimiento", edits);
      } else if (kind == 2) {
        // Two transactions in a group must give one undo entry.
        doc.beginGroup("grupo");
        doc.transact("a", edits);
        doc.transact("b", edits);
        doc.endGroup();
      } else {
        try {
          doc.transact("paso", edits);
        } catch (const DocumentError&) {
          // A rejected transaction leaves the drawing and its records as they were.
          EXPECT_EQ(snapshot(doc), states.back()) << "seed " << seed << " step " << t;
          continue;
        }
      }
      if (doc.undoStack().size() == depth + 1)
        states.push_back(snapshot(doc));
      else
        states.back() = snapshot(doc);  // folded into the top entry, or nothing recorded
    }
    // The loop below pairs entries with states by index, so a mismatch has to stop here.
    ASSERT_EQ(doc.undoStack().size() + 1, states.size()) << "seed " << seed;
    const Snapshot end = snapshot(doc);
    for (std::size_t i = states.size() - 1; i > 0; --i) {
      ASSERT_TRUE(doc.undo()) << "seed " << seed;
      const Snapshot now = snapshot(doc);
      // Reports what differs first, because the assertion after it ends the test.
      if (!(now == states[i - 1])) {
        const Snapshot& want = states[i - 1];
        for (const auto& [h, v] : want.entities) {
          auto it = now.entities.find(h);
          if (it == now.entities.end())
            ADD_FAILURE() << "missing " << h;
          else if (it->second != v)
            ADD_FAILURE() << "differs " << h << " key " << it->second.second << " want " << v.second
                          << " same record " << (it->second.first == v.first);
        }
        for (const auto& [h, v] : now.entities)
          if (!want.entities.count(h)) ADD_FAILURE() << "extra " << h;
        if (now.layers != want.layers) ADD_FAILURE() << "layers";
        if (now.header != want.header) ADD_FAILURE() << "header";
      }
      ASSERT_EQ(now, states[i - 1]) << "seed " << seed << " undo to " << i - 1;
    }
    // The external content has no entry, so undo stops at states[0].
    EXPECT_FALSE(doc.undo());
    while (doc.redo()) {
    }
    EXPECT_EQ(snapshot(doc), end) << "seed " << seed;
  }
}
