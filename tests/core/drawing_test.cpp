// Transactions, undo and redo, groups, amend, marks, external changes, whole-drawing swaps,
// listeners, tables and draw order.
#include <gtest/gtest.h>

#include <stdexcept>

#include "snapshot.h"
#include "tessaro/core/drawing.h"
#include "tessaro/core/entity_ops.h"

using namespace tessaro;
using tessaro::testing::snapshot;

namespace {

// Runs one whole transaction per call, so each call leaves its own undo entry under the given
// label. The line goes from (x, 0) to (x + 1, 1), and the returned record already carries the
// handle the drawing gave it.
EntityPtr addLine(Drawing& doc, double x = 0, std::string_view label = "Línea") {
  return doc.transact(label, [&](Transaction& tx) { return tx.add(Line{{x, 0}, {x + 1, 1}}); });
}

// Logs the reason and change count of each event. The callback captures this, so a Recorder must
// stay where it was built and must not be copied. Declare it after its Drawing: locals are
// destroyed in reverse order, so stop() then runs while the drawing still exists.
struct Recorder {
  std::vector<DocReason> reasons;
  std::vector<std::size_t> sizes;
  std::function<void()> stop;
  explicit Recorder(Drawing& doc) {
    stop = doc.subscribe([this](const DocEvent& e) {
      reasons.push_back(e.reason);
      sizes.push_back(e.changes.size());
    });
  }
  ~Recorder() { stop(); }
};

}  // namespace

TEST(Drawing, NewDrawingContents) {
  Drawing doc;
  EXPECT_EQ(doc.entityCount(), 0u);
  ASSERT_TRUE(doc.layer("0"));
  EXPECT_EQ(doc.layer("0")->color, Color::aci(7));
  EXPECT_EQ(doc.linetypes().size(), 7u);
  // Style names are looked up without regard to case, so the lowercase spelling finds Standard
  // and, below, ISO-25.
  EXPECT_TRUE(doc.textStyle("standard"));
  EXPECT_TRUE(doc.dimStyle("iso-25"));
  // Handles are hexadecimal text. "100" is 256, and taking it advances the counter, hence 257 on
  // the next line. Handing out a handle does not mark the drawing as modified.
  EXPECT_EQ(doc.newHandle(), "100");
  EXPECT_EQ(doc.nextHandleValue(), 257u);
  EXPECT_FALSE(doc.modified());
}

TEST(Transaction, AddTakesCurrentPropertiesAndAHandle) {
  Drawing doc;
  doc.transact("Capa", [](Transaction& tx) {
    Layer l = newLayer("MUROS");
    tx.setLayer(l);
    tx.setHeader([](Header& h) {
      h.clayer = "MUROS";
      h.cecolor = Color::aci(3);
      h.celweight = 50;
    });
  });
  // The label is the only thing given here, so layer, colour and lineweight come from the header
  // values set just above.
  auto e = addLine(doc);
  EXPECT_EQ(e->handle, "100");
  EXPECT_EQ(e->layer, "MUROS");
  EXPECT_EQ(e->color, Color::aci(3));
  EXPECT_EQ(e->lineweight, 50);
  auto f = doc.transact("x", [](Transaction& tx) {
    // Given properties override the current ones field by field. The lineweight is left out, so it
    // still comes from the header as 50.
    return tx.add(Circle{{0, 0}, 2}, EntityProps{.layer = Name("0"), .color = Color::aci(1)});
  });
  EXPECT_EQ(f->layer, "0");
  EXPECT_EQ(f->color, Color::aci(1));
  EXPECT_EQ(f->lineweight, 50);
  // A whole record keeps its own properties.
  Entity copy = *f;
  auto g = doc.transact("x", [&](Transaction& tx) { return tx.add(copy); });
  EXPECT_EQ(g->color, Color::aci(1));
  // A copied record still holds the handle of its source. Adding it must replace that handle, or
  // two entities would answer to the same one.
  EXPECT_NE(g->handle, f->handle);
}

TEST(Transaction, NothingRecordedMeansNoEntryNoEventNoModified) {
  Drawing doc;
  Recorder rec(doc);
  // transact hands back whatever the callback returns, even when the callback recorded nothing.
  const int r = doc.transact("nada", [](Transaction&) { return 7; });
  EXPECT_EQ(r, 7);
  EXPECT_FALSE(doc.canUndo());
  EXPECT_TRUE(rec.reasons.empty());
  EXPECT_FALSE(doc.modified());
}

TEST(Transaction, AddThenRemoveLeavesOneChangeWithNeitherSide) {
  Drawing doc;
  Recorder rec(doc);
  // Three operations on one handle fold into a single change that keeps the state before the first
  // and the state after the last. The entity existed at neither end, so both sides are empty, yet
  // the change still makes an undo entry and an event with one change.
  doc.transact("x", [](Transaction& tx) {
    auto e = tx.add(Line{});
    Entity moved = *e;
    moved.edit<Line>().b = {5, 5};
    tx.put(moved);
    tx.remove(e->handle);
  });
  ASSERT_TRUE(doc.canUndo());
  const auto changes = doc.undoStack().back().changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FALSE(changes[0].hasBefore());
  EXPECT_FALSE(changes[0].hasAfter());
  EXPECT_EQ(rec.sizes, (std::vector<std::size_t>{1}));
}

TEST(Transaction, RefusalRevertsEverythingIncludingDrawKeys) {
  Drawing doc;
  auto first = addLine(doc);
  const auto before = snapshot(doc);
  // The top draw key is compared separately from the snapshot. The add below would raise it, and a
  // rollback that forgot it would leave a gap in the keys.
  const double keyTop = doc.keyTop();
  Recorder rec(doc);
  EXPECT_THROW(doc.transact("x",
                            [&](Transaction& tx) {
                              // An add, a replacement and a new layer all succeed before the
                              // refusal, so the rollback has several kinds of change to revert,
                              // not just the failing call.
                              tx.add(Line{});
                              Entity e = *first;
                              e.color = Color::aci(5);
                              tx.put(e);
                              tx.setLayer(newLayer("A"));
                              tx.setLayer(newLayer("B<"));  // refused
                            }),
               DocumentError);
  EXPECT_EQ(snapshot(doc), before);
  EXPECT_EQ(doc.keyTop(), keyTop);
  EXPECT_TRUE(rec.reasons.empty());
  // The single entry is the one from addLine. The failed transaction pushed nothing.
  EXPECT_EQ(doc.undoStack().size(), 1u);
  // Any other exception is rethrown unchanged, with the same rollback.
  EXPECT_THROW(doc.transact("x",
                            [&](Transaction& tx) {
                              // The removal has already taken effect when the exception is thrown,
                              // so finding the entity afterwards proves that it was put back.
                              tx.remove(first->handle);
                              throw std::logic_error("boom");
                            }),
               std::logic_error);
  EXPECT_TRUE(doc.entity(first->handle));
}

TEST(Undo, UndoRedoMoveEntriesAndReportInverseChanges) {
  Drawing doc;
  Recorder rec(doc);
  auto e = addLine(doc, 0, "Primera");
  addLine(doc, 1, "Segunda");
  EXPECT_EQ(doc.undo(), "Segunda");
  EXPECT_EQ(doc.entityCount(), 1u);
  EXPECT_EQ(doc.undo(), "Primera");
  // An empty stack gives nullopt instead of a label and sends no event. That is why the reasons at
  // the end hold two Undo values for three calls.
  EXPECT_EQ(doc.undo(), std::nullopt);
  EXPECT_EQ(doc.redo(), "Primera");
  EXPECT_EQ(doc.entity(e->handle), e);  // the record itself, not a copy
  EXPECT_TRUE(doc.canRedo());
  // A new edit discards what could be redone. "Segunda" was still waiting there and is lost.
  addLine(doc, 2);
  EXPECT_FALSE(doc.canRedo());
  EXPECT_EQ(rec.reasons,
            (std::vector<DocReason>{DocReason::Edit, DocReason::Edit, DocReason::Undo,
                                    DocReason::Undo, DocReason::Redo, DocReason::Edit}));
}

TEST(Undo, OnlyTheNewestTenThousandEntriesAreKept) {
  Drawing doc;
  for (int i = 0; i < 10001; ++i)
    doc.transact("x",
                 [&](Transaction& tx) { tx.setHeader([&](Header& h) { h.ltscale = i + 2; }); });
  // The loop makes 10001 entries that set ltscale to 2, 3 and so on up to 10002, one more than the
  // limit, so the oldest entry is dropped.
  EXPECT_EQ(doc.undoStack().size(), Drawing::kUndoLimit);
  int n = 0;
  while (doc.undo()) ++n;
  EXPECT_EQ(n, 10000);
  // Undoing all 10000 remaining entries ends at the value written by the dropped one, which is 2
  // and not the initial 1.
  EXPECT_EQ(doc.header().ltscale, 2);  // the first change can no longer be undone
}

TEST(Undo, RemovedEntityKeepsItsDrawKeyAndPutRestoresItsPlace) {
  Drawing doc;
  auto a = addLine(doc, 0);
  auto b = addLine(doc, 1);
  const double key = doc.drawKey(a->handle);
  // Removal leaves the draw key in place, so putting the same handle back later returns the entity
  // to its old depth instead of the top.
  doc.transact("x", [&](Transaction& tx) { tx.remove(a->handle); });
  EXPECT_EQ(doc.drawKey(a->handle), key);
  doc.transact("x", [&](Transaction& tx) { tx.put(a); });
  EXPECT_EQ(doc.drawKey(a->handle), key);
  // The two orders differ here. By draw key a comes before b, while entities() lists a last
  // because it was inserted again after b.
  EXPECT_EQ(doc.entitiesInDrawOrder().front(), a);
  // Re-added records come after the present ones in insertion order.
  EXPECT_EQ(doc.entities().back(), a);
  EXPECT_EQ(doc.entities().front(), b);
}

TEST(Amend, FoldsIntoTheTopEntryAndKeepsTheRedoStack) {
  Drawing doc;
  // With an empty stack it is a transaction of its own.
  doc.amend("Primera", [](Transaction& tx) { tx.add(Line{}); });
  EXPECT_EQ(doc.undoStack().size(), 1u);
  addLine(doc, 1, "Segunda");
  addLine(doc, 2, "Tercera");
  doc.undo();
  ASSERT_TRUE(doc.canRedo());
  // After the undo the stack holds "Primera" and "Segunda", with "Tercera" left to redo. The
  // circle joins "Segunda", which keeps its own label, so the depth stays 2. A plain transaction
  // would have added a third entry and cleared the redo stack.
  doc.amend("Ajuste", [](Transaction& tx) { tx.add(Circle{{0, 0}, 1}); });
  EXPECT_EQ(doc.undoStack().size(), 2u);
  EXPECT_EQ(doc.undoStack().back().label, "Segunda");
  EXPECT_TRUE(doc.canRedo());
  EXPECT_EQ(doc.entityCount(), 3u);
  doc.undo();  // takes the amended circle with it
  EXPECT_EQ(doc.entityCount(), 1u);
}

TEST(Amend, ListenerFoldsFollowUpEditsIntoTheSameStep) {
  Drawing doc;
  // Guards against re-entry. An Edit event raised by the listener's own amend would call it again,
  // and without the flag it would keep amending without end.
  bool busy = false;
  auto stop = doc.subscribe([&](const DocEvent& e) {
    if (busy || e.reason != DocReason::Edit) return;
    busy = true;
    // When the listener runs, the entry for the line is already on the stack, so the amend folds
    // into it. One undo then takes back both the line and the ltscale step from 1 to 2.
    doc.amend("seguimiento",
              [](Transaction& tx) { tx.setHeader([](Header& h) { h.ltscale += 1; }); });
    busy = false;
  });
  addLine(doc);
  EXPECT_EQ(doc.undoStack().size(), 1u);
  EXPECT_EQ(doc.header().ltscale, 2);
  doc.undo();
  EXPECT_EQ(doc.header().ltscale, 1);
  EXPECT_EQ(doc.entityCount(), 0u);
  stop();
}

TEST(Groups, NestedGroupsMakeOneEntryWithTheOuterLabel) {
  Drawing doc;
  // Entries are held back until the outermost group ends. The inner label "Interno", the labels of
  // the single transactions and that of the amend are all dropped in favour of "Comando".
  doc.beginGroup("Comando");
  addLine(doc, 0, "a");
  doc.beginGroup("Interno");
  addLine(doc, 1, "b");
  doc.amend("c", [](Transaction& tx) { tx.add(Line{}); });
  doc.endGroup();
  // Closing the inner group publishes nothing, since the outer one is still open.
  EXPECT_FALSE(doc.canUndo());
  doc.endGroup();
  doc.endGroup();  // extra end: nothing
  ASSERT_EQ(doc.undoStack().size(), 1u);
  EXPECT_EQ(doc.undoStack().back().label, "Comando");
  EXPECT_EQ(doc.undo(), "Comando");
  EXPECT_EQ(doc.entityCount(), 0u);
  // An empty group leaves no entry and keeps the redo stack.
  doc.beginGroup("Vacío");
  doc.endGroup();
  // The redo entry is the "Comando" step undone above. It survives because a group without changes
  // counts as no edit.
  EXPECT_TRUE(doc.canRedo());
  EXPECT_FALSE(doc.canUndo());
}

TEST(UndoMarks, JoinFoldsEverythingSinceTheMark) {
  struct Case {
    const char* name;
    int before;     // entries before the mark
    int after;      // entries after the mark
    bool dropMark;  // the marked entry leaves the stack before joining
    bool joined;
    std::size_t depth;  // stack size after joining
  };
  const Case cases[] = {
      {"empty stack folds all", 0, 3, false, true, 1},
      {"nothing since the mark", 2, 0, false, false, 2},
      {"after two entries", 2, 3, false, true, 3},
      {"marked entry gone", 3, 2, true, true, 4},
  };
  for (const auto& c : cases) {
    Drawing doc;
    for (int i = 0; i < c.before; ++i) addLine(doc, i);
    // The mark is taken before the optional undo, so a case can make the entry that was on top at
    // this moment disappear from the stack.
    const UndoMark mark = doc.undoMark();
    if (c.dropMark) {
      doc.undo();
      addLine(doc, 50);  // replaces the marked top entry
    }
    // In the last case the stack is now 3 - 1 + 1 + 2 = 5 entries deep. Joining folds the two made
    // here and gives depth 4, so the entry that replaced the marked one is not drawn into the
    // fold.
    for (int i = 0; i < c.after; ++i) addLine(doc, 100 + i);
    const std::size_t entities = doc.entityCount();
    EXPECT_EQ(doc.joinUndoSince(mark, "asistente de IA"), c.joined) << c.name;
    EXPECT_EQ(doc.undoStack().size(), c.depth) << c.name;
    if (c.joined) {
      // The joined entry must undo as one step and take away exactly the entities added after the
      // mark, no more. With nothing to join, the stack is left alone and this check is skipped.
      EXPECT_EQ(doc.undo(), "asistente de IA") << c.name;
      EXPECT_EQ(doc.entityCount(), entities - static_cast<std::size_t>(c.after)) << c.name;
    }
  }
}

TEST(ApplyExternal, EmitsButRecordsNothing) {
  Drawing doc;
  Recorder rec(doc);
  // Changes brought in this way reach listeners as an ordinary Edit, but the user can't undo them
  // and they don't count as unsaved work.
  doc.applyExternal([](Transaction& tx) { tx.add(Line{}); });
  EXPECT_EQ(doc.entityCount(), 1u);
  EXPECT_FALSE(doc.canUndo());
  EXPECT_FALSE(doc.modified());
  EXPECT_EQ(rec.reasons, (std::vector<DocReason>{DocReason::Edit}));
  EXPECT_THROW(doc.applyExternal([](Transaction& tx) {
    tx.add(Line{});
    // Layer 0 can't be removed, so this throws after the line was added. The count stays 1 and no
    // second event goes out: external changes are all or nothing, like transactions.
    tx.removeLayer("0");
  }),
               DocumentError);
  EXPECT_EQ(doc.entityCount(), 1u);
  EXPECT_EQ(rec.reasons.size(), 1u);
}

TEST(Upkeep, RunsOnTransactionsAndItsFailureRevertsThem) {
  Drawing doc;
  int calls = 0;
  // The hook runs inside the transaction, after the callback and before the entry is closed. What
  // it writes joins the same entry, and an exception from it reverts the whole transaction.
  doc.setUpkeepHook([&](Transaction& tx, const std::vector<Change>& changes) {
    ++calls;
    if (changes.size() > 1) throw std::runtime_error("upkeep");
    tx.setHeader([](Header& h) { h.ltscale = 5; });
  });
  addLine(doc);
  EXPECT_EQ(doc.header().ltscale, 5);
  // One change for the line and one for the header written by the hook. The hook is not run again
  // for its own change.
  EXPECT_EQ(doc.undoStack().back().changeCount(), 2u);
  EXPECT_THROW(doc.transact("x",
                            [](Transaction& tx) {
                              tx.add(Line{});
                              tx.add(Line{});
                            }),
               std::runtime_error);
  EXPECT_EQ(doc.entityCount(), 1u);
  doc.applyExternal([](Transaction& tx) { tx.add(Line{}); });
  // The two calls come from addLine and from the transaction that failed. applyExternal does not
  // run the hook.
  EXPECT_EQ(calls, 2);
}

TEST(Listeners, AThrowingListenerDoesNotStopTheOthers) {
  Drawing doc;
  std::vector<std::string> errors;
  // Receives the text of an exception thrown by a listener. The error is reported here instead of
  // reaching the code that made the edit, which is complete by then.
  doc.setInternalErrorHandler([&](const std::string& m) { errors.push_back(m); });
  std::vector<int> order;
  auto s1 = doc.subscribe([&](const DocEvent&) { order.push_back(1); });
  auto s2 = doc.subscribe([&](const DocEvent&) {
    order.push_back(2);
    throw std::runtime_error("vista rota");
  });
  auto s3 = doc.subscribe([&](const DocEvent&) { order.push_back(3); });
  addLine(doc);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(errors, (std::vector<std::string>{"vista rota"}));
  EXPECT_TRUE(doc.canUndo());  // the edit itself stands
  // Calling the function returned by subscribe ends that subscription, so the undo below reaches
  // listeners 1 and 3 only.
  s2();
  order.clear();
  doc.undo();
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  s1();
  s3();
}

TEST(Listeners, UnsubscribingDuringAnEventSkipsOnlyTheRemovedOne) {
  Drawing doc;
  std::vector<int> order;
  // Declared ahead of the first listener, which captures it by reference, and filled in
  // afterwards. It must be assigned before the first event, because calling an empty std::function
  // throws.
  std::function<void()> s2;
  auto s1 = doc.subscribe([&](const DocEvent&) {
    order.push_back(1);
    s2();
  });
  s2 = doc.subscribe([&](const DocEvent&) { order.push_back(2); });
  auto s3 = doc.subscribe([&](const DocEvent&) { order.push_back(3); });
  addLine(doc);
  // Listener 2 is removed while the event is being delivered and before its turn, so it is not
  // called. Listener 3 must still be reached although the list changed underneath the loop.
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  s1();
  s3();
}

TEST(Load, ReplacesTheDrawingAndStartsFromBuiltinLinetypes) {
  Drawing doc;
  Recorder rec(doc);
  addLine(doc);
  DrawingData first;
  first.linetypes.push_back(std::make_shared<const Linetype>(Linetype{"BORDE", "Borde", {1, -1}}));
  // Matches the built-in DASHED apart from case, so it replaces that linetype. Only BORDE is new,
  // which gives 7 + 1 = 8.
  first.linetypes.push_back(std::make_shared<const Linetype>(Linetype{"dashed", "Mío", {2, -2}}));
  doc.load(first);
  ASSERT_TRUE(doc.linetype("BORDE"));
  EXPECT_EQ(doc.linetype("DASHED")->description, "Mío");
  EXPECT_EQ(doc.linetypes().size(), 8u);

  DrawingData second;
  doc.load(second);
  EXPECT_FALSE(doc.linetype("BORDE"));  // no leak from the previous drawing
  EXPECT_EQ(doc.linetype("DASHED")->description, "Trazos __ __ __");
  EXPECT_EQ(doc.linetypes().size(), 7u);
  EXPECT_EQ(rec.reasons.back(), DocReason::Load);
  // A load reports no individual changes, so a listener has to rebuild from the whole drawing
  // instead of reading the list.
  EXPECT_EQ(rec.sizes.back(), 0u);
}

TEST(Load, HeaderFallbacksSeedAndOrder) {
  Drawing doc;
  for (int i = 0; i < 5; ++i) addLine(doc, i);
  // Five lines took handles 100 to 104, so the next value is 0x105. The data below brings 0x101,
  // which would hand out used handles again if it were accepted.
  const std::uint64_t seed = doc.nextHandleValue();
  DrawingData data;
  Header h;
  // Names a layer the data does not contain. Unknown layer and style names fall back to the
  // built-in ones, while plain values such as ltscale are kept.
  h.clayer = "FALTA";
  h.textstyle = "FALTA";
  h.dimstyle = "FALTA";
  h.ltscale = 3;
  data.header = h;
  data.handleSeed = 0x101;  // lower than ours: never lowers it
  Entity a(Line{});
  a.handle = "2A";
  Entity b(Circle{{0, 0}, 1});
  b.handle = "2B";
  // Listed with 2B first on purpose: draw keys follow the position in this list, so 2B gets 0 and
  // 2A gets 1 whatever their handles.
  data.entities = {std::make_shared<const Entity>(b), std::make_shared<const Entity>(a)};
  data.layers.push_back(std::make_shared<const Layer>(newLayer("Otra")));
  doc.load(data);
  EXPECT_EQ(doc.header().clayer, "0");
  EXPECT_EQ(doc.header().textstyle, "Standard");
  EXPECT_EQ(doc.header().dimstyle, "ISO-25");
  EXPECT_EQ(doc.header().ltscale, 3);
  EXPECT_EQ(doc.nextHandleValue(), seed);
  EXPECT_EQ(doc.drawKey("2B"), 0);
  EXPECT_EQ(doc.drawKey("2A"), 1);
  EXPECT_FALSE(doc.canUndo());
  EXPECT_FALSE(doc.modified());
  // The data lists only "Otra", so the load has to supply layer 0 itself.
  EXPECT_TRUE(doc.layer("0"));
  EXPECT_TRUE(doc.layer("OTRA"));
  // A seed above the drawing's own counter is taken over as it is.
  data.handleSeed = 0x5000;
  doc.load(data);
  EXPECT_EQ(doc.nextHandleValue(), 0x5000u);
}

TEST(States, SaveAndRestoreSwapWholeDrawings) {
  Drawing doc;
  addLine(doc, 0);
  addLine(doc, 1);
  // Leaves one entry to undo and one to redo, so the saved state has to carry both stacks.
  doc.undo();
  const auto picture = snapshot(doc);
  DrawingState saved = doc.saveState();
  doc.restoreState(Drawing::emptyState());
  EXPECT_EQ(doc.entityCount(), 0u);
  EXPECT_FALSE(doc.canUndo());
  // Edits made after saving must not reach the saved state. If it shared mutable data with the
  // drawing, the snapshot comparison below would fail.
  addLine(doc, 5);
  doc.restoreState(saved);
  EXPECT_EQ(snapshot(doc), picture);
  EXPECT_TRUE(doc.canUndo());
  EXPECT_TRUE(doc.canRedo());
  EXPECT_TRUE(doc.modified());
  EXPECT_EQ(doc.redo(), "Línea");
  EXPECT_EQ(doc.entityCount(), 2u);

  // Refused while an open group holds changes; allowed with an empty one.
  doc.beginGroup("Comando");
  // An open group by itself is no obstacle. Once it holds a change, saving and restoring are both
  // refused, because that change is not yet in any undo entry.
  EXPECT_NO_THROW(doc.saveState());
  addLine(doc, 9);
  EXPECT_THROW(doc.saveState(), DocumentError);
  EXPECT_THROW(doc.restoreState(saved), DocumentError);
  doc.endGroup();
}

TEST(States, AssociatedDimensionsAreTracked) {
  Drawing doc;
  Dimension d;
  d.assoc = DimAssoc{SnapRef{"100", SnapKind::End}, std::nullopt, std::nullopt};
  auto e = doc.transact("x", [&](Transaction& tx) { return tx.add(d); });
  // The set of associated dimensions is keyed by handle and derived from the entities. It has to
  // follow adds, undo and restored states alike.
  EXPECT_EQ(doc.associated().count(e->handle), 1u);
  DrawingState s = doc.saveState();
  doc.undo();
  EXPECT_TRUE(doc.associated().empty());
  doc.restoreState(s);
  EXPECT_EQ(doc.associated().count(e->handle), 1u);
}

TEST(Layers, RefusalsAndRename) {
  Drawing doc;
  struct Case {
    const char* name;
    std::function<void(Transaction&)> op;
    const char* message;
  };
  const Case cases[] = {
      {"blank", [](Transaction& tx) { tx.setLayer(newLayer("  ")); },
       "El nombre de capa no puede estar vacío."},
      {"forbidden", [](Transaction& tx) { tx.setLayer(newLayer("a:b")); },
       "Nombre de capa no válido: a:b"},
      {"bar outside xref", [](Transaction& tx) { tx.setLayer(newLayer("x|y")); },
       "Nombre de capa no válido: x|y"},
      {"rename 0", [](Transaction& tx) { tx.renameLayer("0", "Z"); },
       "La capa 0 no se puede renombrar."},
      {"remove 0", [](Transaction& tx) { tx.removeLayer("0"); }, "La capa 0 no se puede eliminar."},
      {"style", [](Transaction& tx) { tx.setTextStyle(TextStyle{"a|b"}); },
       "Nombre de estilo no válido: a|b"},
      {"dimstyle",
       [](Transaction& tx) {
         DimStyle s;
         s.name = "";
         tx.setDimStyle(s);
       },
       "Nombre de estilo de cota no válido: "},
      {"remove Standard", [](Transaction& tx) { tx.removeTextStyle("STANDARD"); },
       "El estilo Standard no se puede eliminar."},
  };
  // All cases share one drawing. That works because a refused transaction leaves nothing behind,
  // so no case affects the next.
  for (const auto& c : cases) {
    try {
      doc.transact("x", c.op);
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const DocumentError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
  Layer xref = newLayer("plano|muros");
  // A bar in the name is accepted when the layer belongs to an external reference, unlike "x|y"
  // above, which has none.
  xref.xref = "plano";
  EXPECT_NO_THROW(doc.transact("x", [&](Transaction& tx) { tx.setLayer(xref); }));

  doc.transact("x", [](Transaction& tx) {
    tx.setLayer(newLayer("abc"));
    tx.setLayer(newLayer("otra"));
    tx.setHeader([](Header& h) {
      h.clayer = "abc";
      h.layerFilters =
          nlohmann::json::array({{{"name", "G"}, {"kind", "group"}, {"layers", {"ABC", "otra"}}}});
    });
    tx.add(Line{});
  });
  ASSERT_EQ(doc.entities().front()->layer, "abc");
  // "OTRA" is taken, since "otra" is the same name apart from case. The next rename is allowed
  // because the clash would be with the layer itself.
  EXPECT_THROW(doc.transact("x", [](Transaction& tx) { tx.renameLayer("abc", "OTRA"); }),
               DocumentError);
  doc.transact("x", [](Transaction& tx) { tx.renameLayer("abc", "ABC"); });  // case only
  EXPECT_EQ(doc.layer("abc")->name, "ABC");
  doc.transact("x", [](Transaction& tx) { tx.renameLayer("ABC", "Nueva"); });
  EXPECT_FALSE(doc.layer("ABC"));
  EXPECT_EQ(doc.entities().front()->layer, "Nueva");
  EXPECT_EQ(doc.header().clayer, "Nueva");
  EXPECT_EQ((*doc.header().layerFilters)[0]["layers"][0], "Nueva");
  // Usage is counted under uppercase names, so callers must fold the key before looking it up.
  EXPECT_EQ(doc.layerUsage().at("NUEVA"), 1u);

  try {
    // The layer is both current and in use, and the message shows that the current-layer check
    // comes first. With layer 0 made current, the same call reports the objects it contains.
    doc.transact("x", [](Transaction& tx) { tx.removeLayer("nueva"); });
    ADD_FAILURE();
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(), "No se puede eliminar la capa actual.");
  }
  doc.transact("x", [](Transaction& tx) { tx.setHeader([](Header& h) { h.clayer = "0"; }); });
  try {
    doc.transact("x", [](Transaction& tx) { tx.removeLayer("nueva"); });
    ADD_FAILURE();
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(), "La capa Nueva contiene objetos.");
  }
  // The first undo takes back the change of current layer and the second the rename to "Nueva".
  // The refused removals made no entries, so two steps are enough.
  doc.undo();
  doc.undo();  // back before the second rename
  EXPECT_EQ(doc.layer("abc")->name, "ABC");
  EXPECT_EQ(doc.entities().front()->layer, "ABC");
  EXPECT_EQ(doc.header().clayer, "ABC");
  doc.undo();
  EXPECT_EQ(doc.layer("abc")->name, "abc");
  EXPECT_EQ(doc.entities().front()->layer, "abc");
}

TEST(Layers, OrderingAndEffectiveProperties) {
  Drawing doc;
  doc.transact("x", [](Transaction& tx) {
    for (const char* n : {"b", "Á", "a", "Z"}) tx.setLayer(newLayer(n));
    Layer l = newLayer("Rojas");
    l.color = Color::aci(1);
    l.linetype = "DASHED";
    l.lineweight = 50;
    l.frozen = true;
    tx.setLayer(l);
  });
  std::vector<std::string> names;
  for (const auto& l : doc.layers()) names.push_back(l->name);
  // Case is ignored and an accented letter sorts beside its base letter. Comparing bytes would put
  // "Z" before "a" and "Á" at the very end.
  EXPECT_EQ(names, (std::vector<std::string>{"0", "a", "Á", "b", "Rojas", "Z"}));

  // This entity is never added. The effective properties are worked out from its fields and the
  // drawing's tables, so they can be asked for loose records too.
  Entity e(Line{});
  e.layer = "ROJAS";
  EXPECT_EQ(doc.effectiveColor(e), Color::aci(1));
  EXPECT_EQ(doc.effectiveLinetype(e)->name, "DASHED");
  EXPECT_EQ(doc.effectiveLineweight(e), 50);
  EXPECT_FALSE(doc.isVisible(e));
  // An unknown layer is not an error. Colour 7, Continuous and 25 stand in for its values, and the
  // entity stays visible.
  e.layer = "missing";
  EXPECT_EQ(doc.effectiveColor(e), Color::aci(7));
  EXPECT_EQ(doc.effectiveLinetype(e)->name, "Continuous");
  EXPECT_EQ(doc.effectiveLineweight(e), 25);
  EXPECT_TRUE(doc.isVisible(e));
  e.color = Color::byBlock();
  e.linetype = "BYBLOCK";
  e.lineweight = -2;
  EXPECT_EQ(doc.effectiveColor(e), Color::aci(7));
  EXPECT_EQ(doc.effectiveLinetype(e)->name, "Continuous");
  EXPECT_EQ(doc.effectiveLineweight(e), 25);
  e.linetype = "NOEXISTE";
  EXPECT_EQ(doc.effectiveLinetype(e)->name, "Continuous");

  // Resolution follows later table changes, and their undo.
  Entity red(Line{});
  red.layer = "Rojas";
  EXPECT_EQ(doc.effectiveColor(red), Color::aci(1));
  doc.transact("x", [](Transaction& tx) {
    // Records in the tables are const and shared, so a layer is changed by copying it, editing the
    // copy and setting it again.
    Layer l = *tx.doc().layer("ROJAS");
    l.color = Color::aci(5);
    l.linetype = "HIDDEN";
    l.frozen = false;
    tx.setLayer(l);
  });
  EXPECT_EQ(doc.effectiveColor(red), Color::aci(5));
  EXPECT_EQ(doc.effectiveLinetype(red)->name, "HIDDEN");
  EXPECT_TRUE(doc.isVisible(red));
  doc.undo();
  EXPECT_EQ(doc.effectiveColor(red), Color::aci(1));
  EXPECT_EQ(doc.effectiveLinetype(red)->name, "DASHED");
  // The layer used DASHED. With that linetype gone, resolution falls back to Continuous instead of
  // failing.
  doc.transact("x", [](Transaction& tx) { tx.removeLinetype("dashed"); });
  EXPECT_EQ(doc.effectiveLinetype(red)->name, "Continuous");

  const bool modified = doc.modified();
  const std::size_t entries = doc.undoStack().size();
  // Limits what is shown to the listed layers, ignoring case, until nullopt lifts it. This and the
  // edit space are view settings: they must neither mark the drawing as modified nor create undo
  // entries, as the last two checks confirm.
  doc.setLayerWalk(std::vector<std::string>{"a"});
  e.layer = "A";
  EXPECT_TRUE(doc.isVisible(e));
  e.layer = "b";
  EXPECT_FALSE(doc.isVisible(e));
  EXPECT_FALSE(doc.isEditable(e));
  doc.setLayerWalk(std::nullopt);
  EXPECT_TRUE(doc.isEditable(e));
  doc.setEditSpace("Presentación1");
  EXPECT_FALSE(doc.isEditable(e));
  EXPECT_EQ(doc.modified(), modified);
  EXPECT_EQ(doc.undoStack().size(), entries);
}

TEST(Blocks, SelfContainmentCascadeAndRemoval) {
  Drawing doc;
  Block inner{"INTERIOR"};
  inner.entities = {makeEntity(Circle{{0, 0}, 1})};
  doc.transact("x", [&](Transaction& tx) { tx.setBlock(inner); });
  Insert ins;
  // An insert points at the block record itself, so the block has to be in the drawing before it
  // can be looked up here. The same holds for EXTERIOR below.
  ins.block = doc.block("interior");
  Block outer{"Exterior"};
  outer.entities = {makeEntity(ins)};
  doc.transact("x", [&](Transaction& tx) { tx.setBlock(outer); });
  Insert top;
  top.block = doc.block("EXTERIOR");
  auto placed = doc.transact("x", [&](Transaction& tx) { return tx.add(top); });
  // Only EXTERIOR is placed directly. INTERIOR counts as used because EXTERIOR inserts it.
  EXPECT_EQ(doc.blocksInUse(), (std::set<std::string>{"EXTERIOR", "INTERIOR"}));

  // INTERIOR inserting EXTERIOR would contain itself.
  Block loop = *doc.block("INTERIOR");
  Insert back;
  back.block = doc.block("EXTERIOR");
  loop.entities.push_back(makeEntity(back));
  try {
    doc.transact("x", [&](Transaction& tx) { tx.setBlock(loop); });
    ADD_FAILURE();
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(), "El bloque INTERIOR no puede contenerse a sí mismo.");
  }

  // Redefining INTERIOR rewrites EXTERIOR and the drawing's insert of it.
  Block redefined = inner;
  redefined.entities = {makeEntity(Circle{{0, 0}, 5})};
  doc.transact("x", [&](Transaction& tx) { tx.setBlock(redefined); });
  // The entity is fetched again because the redefinition replaced its record, while placed still
  // points at the old one with the old geometry.
  auto shown = doc.entity(placed->handle)->get<Insert>().block;
  const auto& nested = shown->entities.front()->get<Insert>().block;
  EXPECT_EQ(nested->entities.front()->get<Circle>().r, 5);
  // Compares pointers: the placed insert and the block table must end up sharing one and the same
  // EXTERIOR record.
  EXPECT_EQ(doc.block("EXTERIOR"), shown);

  try {
    // INTERIOR is inserted only through EXTERIOR, and that nested use is enough to refuse its
    // removal.
    doc.transact("x", [&](Transaction& tx) { tx.removeBlock("interior"); });
    ADD_FAILURE();
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(), "El bloque INTERIOR está insertado en el dibujo.");
  }
  EXPECT_THROW(doc.transact("x", [&](Transaction& tx) { tx.setBlock(Block{"a*b"}); }),
               DocumentError);
}

TEST(Blocks, DynamicInsertTakesTheFirstVisibilityState) {
  Drawing doc;
  Block b{"PUERTA"};
  b.visStates = std::vector<VisibilityState>{{"Abierta", {}}, {"Cerrada", {}}};
  doc.transact("x", [&](Transaction& tx) { tx.setBlock(b); });
  std::vector<std::string> states;
  // Logs the state it is asked for and returns the block unchanged. The logged "Abierta" shows
  // that the default is filled in before the hook is called, as "-" would mean no state had been
  // chosen.
  doc.setDynamicHook([&](const BlockPtr& block, const std::map<std::string, double>&,
                         const std::optional<std::string>& state) {
    states.push_back(state.value_or("-"));
    return block;
  });
  Insert ins;
  ins.block = doc.block("PUERTA");
  auto e = doc.transact("x", [&](Transaction& tx) { return tx.add(ins); });
  EXPECT_EQ(e->get<Insert>().visState, "Abierta");
  EXPECT_EQ(states, (std::vector<std::string>{"Abierta"}));
  // A whole record whose fields are shared with another one (a copy of a copy).
  const Entity original(ins);
  const Entity copy = original;
  auto f = doc.transact("x", [&](Transaction& tx) { return tx.add(copy); });
  EXPECT_EQ(f->get<Insert>().visState, "Abierta");
  // Choosing the state must give the added record its own fields. Writing through the shared ones
  // would have changed the original as well.
  EXPECT_FALSE(original.get<Insert>().visState);
}

TEST(DimStyles, ChangingAStyleRewritesItsDimensionsAndLeaders) {
  Drawing doc;
  Dimension d;
  d.style = doc.currentDimStyle();
  Leader l;
  l.style = doc.currentDimStyle();
  auto de = doc.transact("x", [&](Transaction& tx) { return tx.add(d); });
  auto le = doc.transact("x", [&](Transaction& tx) { return tx.add(l); });
  Block b{"CON_COTA"};
  Entity inBlock(d);
  // Entities inside a block are not added through a transaction of their own, so this one gets its
  // handle by hand.
  inBlock.handle = "1";
  b.entities = {std::make_shared<const Entity>(inBlock)};
  doc.transact("x", [&](Transaction& tx) { tx.setBlock(b); });
  DimStyle s = *doc.dimStyle("ISO-25");
  // A different spelling of the existing name, to show that the style is replaced and not added
  // beside it. Dimensions and leaders point at a style record, so each holder has to be rewritten,
  // including those inside blocks.
  s.name = "iso-25";
  s.dimtxt = 5;
  doc.transact("x", [&](Transaction& tx) { tx.setDimStyle(s); });
  EXPECT_EQ(doc.entity(de->handle)->get<Dimension>().style->dimtxt, 5);
  EXPECT_EQ(doc.entity(le->handle)->get<Leader>().style->dimtxt, 5);
  EXPECT_EQ(doc.block("CON_COTA")->entities.front()->get<Dimension>().style->dimtxt, 5);
  EXPECT_EQ(doc.currentDimStyle()->dimtxt, 5);
}

TEST(DrawOrder, FrontBackAboveUnderAndRenumbering) {
  Drawing doc;
  std::vector<Handle> h;
  for (int i = 0; i < 5; ++i) h.push_back(addLine(doc, i)->handle);  // keys 0..4
  auto order = [&] {
    std::vector<std::string> v;
    for (const auto& e : doc.entitiesInDrawOrder()) v.push_back(e->handle.str());
    return v;
  };
  auto move = [&](std::vector<Handle> m, DrawOrderMove where, std::vector<Handle> ref = {}) {
    return doc.transact("Orden", [&](Transaction& tx) { return tx.moveDrawOrder(m, where, ref); });
  };
  EXPECT_EQ(move({h[0]}, DrawOrderMove::Front), 1);
  EXPECT_EQ(order(), (std::vector<std::string>{"101", "102", "103", "104", "100"}));
  // The list names 104 before 103, but they arrive at the back as 103, 104: moved entities keep
  // their present order among themselves.
  EXPECT_EQ(move({h[4], h[3]}, DrawOrderMove::Back), 2);
  EXPECT_EQ(order(), (std::vector<std::string>{"103", "104", "101", "102", "100"}));
  EXPECT_EQ(move({h[0]}, DrawOrderMove::Under, {h[1]}), 1);
  EXPECT_EQ(order(), (std::vector<std::string>{"103", "104", "100", "101", "102"}));
  EXPECT_EQ(move({h[3]}, DrawOrderMove::Above, {h[1]}), 1);
  EXPECT_EQ(order(), (std::vector<std::string>{"104", "100", "101", "103", "102"}));
  // Above and Under need a reference. Without one nothing moves and the count is 0, as with an
  // empty list of entities.
  EXPECT_EQ(move({h[3]}, DrawOrderMove::Above, {}), 0);
  EXPECT_EQ(move({}, DrawOrderMove::Front), 0);
  // Squeezing the same gap again and again ends in a renumbering that keeps the order.
  for (int i = 0; i < 60; ++i) move({i % 2 ? h[3] : h[2]}, DrawOrderMove::Under, {h[1]});
  // The loop pulled 102 and 103 under 101 in turn, leaving 101 on top. Sixty moves exceed the 52
  // fraction bits of a double, so repeated midpoints next to the same key would run out of
  // distinct values.
  EXPECT_EQ(order().back(), "101");
  EXPECT_EQ(order().front(), "104");
  // Undoing every move gives back the order of creation.
  while (doc.undoStack().back().label == "Orden") doc.undo();
  // The loop above stops at the entries made by addLine, whose label differs, so back() is never
  // called on an empty stack. The renumbering has to be undone along with the moves.
  EXPECT_EQ(order(), (std::vector<std::string>{"100", "101", "102", "103", "104"}));
  // Ascending keys; handles without a key last, in their input order.
  EXPECT_EQ(doc.sortByDrawOrder({"999", h[4], "998", h[1]}),
            (std::vector<Handle>{h[1], h[4], "999", "998"}));
}

TEST(AnnotationScale, NewAnnotationsAndRescaling) {
  Drawing doc;
  doc.transact("x", [](Transaction& tx) {
    tx.setHeader([](Header& h) {
      h.cannoscale = 50;
      h.annoNew = true;
    });
  });
  Text t;
  t.height = 2;
  // annoNew alone is not enough: the drawing's annotation switch is still off, so the text stays
  // plain with height 2.
  auto plain = doc.transact("x", [&](Transaction& tx) { return tx.add(t); });
  EXPECT_FALSE(plain->anno());
  doc.setAnnoActive(true);
  auto made = doc.transact("x", [&](Transaction& tx) { return tx.add(t); });
  doc.setAnnoActive(false);
  EXPECT_EQ(made->anno(), 50);
  // The paper height of 2 is multiplied by the scale of 50.
  EXPECT_EQ(made->get<Text>().height, 100);
  // A record that already is annotative is rescaled to the current scale.
  Entity tagged = tagAnnotative(Entity(t), true, 10);
  auto rescaled = doc.transact("x", [&](Transaction& tx) { return tx.add(tagged); });
  EXPECT_EQ(rescaled->anno(), 50);
  EXPECT_EQ(rescaled->get<Text>().height, 10);
  EXPECT_TRUE(doc.usesAnnotationScaling());

  // Returns the number of entities rescaled: made and rescaled. Going from 50 to 100 doubles the
  // first from 100 to 200, and plain is left alone.
  const int n = doc.transact("Escala", [](Transaction& tx) { return tx.setAnnotationScale(100); });
  EXPECT_EQ(n, 2);
  EXPECT_EQ(doc.entity(made->handle)->get<Text>().height, 200);
  EXPECT_EQ(doc.entity(plain->handle)->get<Text>().height, 2);
  EXPECT_EQ(doc.header().cannoscale, 100);
  doc.undo();
  EXPECT_EQ(doc.entity(made->handle)->get<Text>().height, 100);

  // In paper space the layout is set and no annotation rule applies.
  doc.setEditSpace("Hoja");
  auto paper = doc.transact("x", [&](Transaction& tx) { return tx.add(tagged); });
  EXPECT_EQ(paper->layout(), Name("Hoja"));
  // The record keeps its scale of 10 although the current one is 50.
  EXPECT_EQ(paper->anno(), 10);
}

TEST(HeightHook, AppliedToAddsAndPuts) {
  Drawing doc;
  int calls = 0;
  doc.setHeightHook([&](const EntityPtr& after, const EntityPtr& before) {
    ++calls;
    Entity e = *after;
    // The earlier record is null for an add, so z is set then and left as it is on a put. The
    // record returned here is the one the drawing stores.
    if (auto* l = e.as<Line>(); l && !before) e.edit<Line>().z = std::array<double, 2>{3, 3};
    return std::make_shared<const Entity>(std::move(e));
  });
  auto e = addLine(doc);
  EXPECT_EQ(e->get<Line>().z, (std::array<double, 2>{3, 3}));
  doc.transact("x", [&](Transaction& tx) { tx.put(*e); });
  EXPECT_EQ(calls, 2);
}

TEST(Load, StaleSeedOrMissingHandlesNeverReuseAHandle) {
  Drawing doc;
  DrawingData data;
  Entity a(Line{});
  a.handle = "100";
  Entity b(Line{});
  b.handle = "101";
  // The circle has no handle and comes first. Numbering it straight from the seed would give it
  // "100", which the next line already uses, so the handles present are taken into account before
  // one is assigned.
  data.entities = {makeEntity(Circle{}),  // no handle
                   std::make_shared<const Entity>(a), std::make_shared<const Entity>(b)};
  data.handleSeed = 0x100;  // the file's seed lags behind its own handles
  doc.load(data);
  ASSERT_EQ(doc.entityCount(), 3u);
  EXPECT_EQ(doc.entity("102")->type(), EntityType::Circle);  // the record without a handle
  // The counter has moved past both the loaded handles and the one given to the circle, so the
  // next is 103.
  auto added = doc.transact("x", [](Transaction& tx) { return tx.add(Point{}); });
  EXPECT_EQ(added->handle, "103");
  EXPECT_EQ(doc.entity("100")->type(), EntityType::Line);
  // put of a record without a handle adds it under a new one.
  auto put = doc.transact("x", [](Transaction& tx) { return tx.put(Entity(Point{})); });
  EXPECT_EQ(put->handle, "104");
  EXPECT_EQ(doc.entityCount(), 5u);
}
