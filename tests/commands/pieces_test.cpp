// The replace-with-pieces rule: handles, properties, heights and draw order of the pieces.
#include "tessaro/commands/pieces.h"

#include <gtest/gtest.h>

#include "draw_fixture.h"

namespace tessaro {
namespace {

using testing::DrawTest;

// Checks what is left in the drawing when one entity is replaced by several others or by none. The
// tests have no real editing command for this, so replaceBy() registers a small one that passes
// the pieces to a PieceWriter inside one transaction. The writer decides handles, properties,
// height and draw keys, and the tests read these back from the document.
class PiecesTest : public DrawTest {
 protected:
  // Runs a command that replaces `source` by `pieces` in one transaction.
  void replaceBy(const Handle& source, std::vector<Entity> pieces) {
    // The lambda holds its own copies of the handle and the pieces. Registering PIECES again has
    // to replace the earlier definition, since the second test calls replaceBy() twice with
    // different sources.
    CommandDef def{"PIECES", "PIEZAS", [source, pieces](CommandContext& ctx) -> Task<void> {
                     ctx.doc().transact("piezas", [&](UcsTransaction& tx) {
                       PieceWriter writer(ctx, tx);
                       writer.replace(*ctx.doc().entity(source), pieces);
                       writer.finish();
                     });
                     co_return;
                   }};
    engine.registerCommand(def);
    // The command asks for nothing, so it has finished when run() returns and the caller can look
    // at the document at once.
    engine.run("PIECES");
  }
  std::vector<Handle> drawOrder() const {
    std::vector<Handle> out;
    for (const auto& e : doc.entitiesInDrawOrder()) out.push_back(e->handle);
    return out;
  }
};

// The pieces are built with default properties, so the layer, colour and other values checked here
// can only come from the source.
TEST_F(PiecesTest, FirstPieceKeepsTheHandleOthersFollowItInTheDrawOrder) {
  const Handle below = add(Line{{0, -1}, {1, -1}});
  Entity source(LwPolyline{{{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}, false, 0});
  source.layer = Name("MUROS");
  source.color = Color::aci(3);
  source.linetype = Name("DASHED");
  source.ltscale = 2;
  source.lineweight = 50;
  source.setOcs(Ocs{{0, 0, 1}, 7});
  const Handle poly =
      doc.transact("preparar", [&](Transaction& tx) { return tx.add(source); })->handle;
  const Handle above = add(Line{{0, 9}, {1, 9}});

  replaceBy(poly, {Entity(Line{{0, 0}, {5, 0}}), Entity(Line{{5, 0}, {5, 5}}),
                   Entity(Circle{{1, 1}, 1})});
  // The two lines around it plus three pieces; the polyline survives only as a handle, now
  // carrying the first piece.
  ASSERT_EQ(doc.entityCount(), 5u);
  const auto order = drawOrder();
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order[0], below);
  EXPECT_EQ(order[1], poly);
  EXPECT_EQ(order[4], above);
  const auto first = doc.entity(poly);
  ASSERT_TRUE(first->is<Line>());
  for (const Handle& h : {order[1], order[2], order[3]}) {
    const auto e = doc.entity(h);
    EXPECT_EQ(e->layer, Name("MUROS"));
    EXPECT_EQ(e->color, Color::aci(3));
    EXPECT_EQ(e->linetype, Name("DASHED"));
    EXPECT_EQ(e->ltscale, 2);
    EXPECT_EQ(e->lineweight, 50);
  }
  // Pieces of a flat entity stay at its height.
  EXPECT_EQ(first->get<Line>().z, (std::array<double, 2>{7, 7}));
  // order[3] is the circle, which carries its height as the elevation of its OCS, while a line
  // holds a z for each end.
  EXPECT_EQ(doc.entity(order[3])->ocs()->elevation, 7);
  EXPECT_EQ(doc.undoStack().size(), 4u);  // three preparations, one step for the command
}

TEST_F(PiecesTest, NoPiecesRemovesAndANarrowGapRenumbers) {
  const Handle a = add(Line{{0, 0}, {1, 0}});
  const Handle b = add(Line{{0, 1}, {1, 1}});
  const Handle c = add(Line{{0, 2}, {1, 2}});
  replaceBy(b, {});
  EXPECT_FALSE(doc.entity(b));

  // Keys 0 and 1e-9 apart: no room for a piece between them.
  doc.transact("apretar", [&](Transaction& tx) { tx.setDrawKey(c, doc.drawKey(a) + 1e-9); });
  replaceBy(a, {Entity(Line{{0, 0}, {0.5, 0}}), Entity(Line{{0.5, 0}, {1, 0}})});
  const auto order = drawOrder();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], a);
  EXPECT_EQ(order[2], c);
  // The keys of the whole drawing are spread out to 0, 1 and 2. The entity c is renumbered as
  // well, from 1e-9 to 2, so a key read before such a replacement may no longer hold.
  EXPECT_EQ(doc.drawKey(order[0]), 0);
  EXPECT_EQ(doc.drawKey(order[1]), 1);
  EXPECT_EQ(doc.drawKey(order[2]), 2);
}

}  // namespace
}  // namespace tessaro
