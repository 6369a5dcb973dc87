// Every text the drawing model shows has its English entry.
#include <gtest/gtest.h>

#include "tessaro/base/i18n.h"
#include "tessaro/core/color.h"
#include "tessaro/core/drawing.h"
#include "tessaro/core/entity_ops.h"
#include "tessaro/core/linetype.h"
#include "tessaro/core/lineweight.h"
#include "tessaro/core/properties.h"
#include "tessaro/core/units.h"

using namespace tessaro;

namespace {

// Runs the tests with English texts and an empty record of missing ones. The tests call functions
// that build visible texts, mostly drop the results, and then expect missing() to be empty: the
// calls matter for what they leave in that record.
class English : public ::testing::Test {
 protected:
  void SetUp() override {
    setLanguage("en");
    // The record outlives a test, so a text missed by an earlier one would otherwise fail this
    // one.
    clearMissing();
  }
  // Tests elsewhere compare Spanish texts such as "Rojo", so the language has to go back.
  void TearDown() override { setLanguage("es"); }
};

}  // namespace

TEST_F(English, RecordAndValueTexts) {
  for (int i = 1; i <= 10; ++i) colorText(Color::aci(i));
  colorText(Color::byLayer());
  colorText(Color::byBlock());
  colorPrompt("Color");
  colorRefusedMessage();
  for (int lw : {-1, -2, -3, 25}) lineweightText(lw);
  for (int u : {0, 1, 2, 4, 5, 6}) unitName(u);
  for (const auto& lt : builtinLinetypes()) translate(lt->description);
  for (const char* n : {"ByLayer", "ByBlock", "Continuous"}) linetypeDisplayName(n);
  for (int i = 0; i < kEntityTypeCount; ++i) entityDisplayName(static_cast<EntityType>(i));
  for (int k = 0; k < 8; ++k) dimensionKindDisplayName(static_cast<DimensionKind>(k));
  for (int h = 0; h <= 5; ++h)
    for (int v = 0; v <= 3; ++v) justificationName(h, v);
  for (int a = 1; a <= 9; ++a) attachmentName(a);
  for (int i = 0; i < kEntityTypeCount; ++i)
    for (const auto& d : entityProperties(static_cast<EntityType>(i))) translate(d.label);
  // Read before and after setAnno, because an untagged and a tagged record give different texts.
  Entity text(Text{});
  propertyValue(text, "anno");
  text.setAnno(2);
  propertyValue(text, "anno");
  propertyValue(Entity(Hatch{}), "pattern");
  propertyText(true);
  propertyText(false);
  // Shows that English is really in force; an empty record alone would not prove it.
  EXPECT_EQ(colorText(Color::aci(1)), "Red");
  // The streamed part is evaluated on failure, so begin() is not dereferenced on an empty set.
  EXPECT_TRUE(missing().empty()) << *missing().begin();
}

TEST_F(English, RefusalMessages) {
  Drawing doc;
  doc.transact("x", [](Transaction& tx) {
    tx.setLayer(newLayer("A"));
    tx.setHeader([](Header& h) { h.clayer = "A"; });
    Insert ins;
    Block b{"B"};
    tx.setBlock(b);
    // Read back after setBlock, so the insert refers to the block held by the drawing.
    ins.block = tx.doc().block("B");
    tx.add(ins);
  });
  Block self{"B"};
  Insert again;
  again.block = doc.block("B");
  // A block "B" that contains an insert of "B" must be refused as a cycle.
  self.entities = {makeEntity(again)};
  const std::function<void(Transaction&)> refusals[] = {
      [](Transaction& tx) { tx.setLayer(newLayer("")); },
      [](Transaction& tx) { tx.setLayer(newLayer("a*")); },
      [](Transaction& tx) { tx.renameLayer("0", "x"); },
      [](Transaction& tx) { tx.renameLayer("A", "0"); },
      [](Transaction& tx) { tx.removeLayer("0"); },
      [](Transaction& tx) { tx.removeLayer("A"); },
      [](Transaction& tx) {
        // With "A" no longer current, the refusal has to come from the line it holds.
        tx.setHeader([](Header& h) { h.clayer = "0"; });
        tx.removeLayer("A");
      },
      [](Transaction& tx) { tx.setTextStyle(TextStyle{"?"}); },
      [](Transaction& tx) { tx.removeTextStyle("Standard"); },
      [](Transaction& tx) { tx.setDimStyle(DimStyle{"?"}); },
      [](Transaction& tx) { tx.setBlock(Block{"?"}); },
      [&](Transaction& tx) { tx.setBlock(self); },
      [](Transaction& tx) { tx.removeBlock("B"); },
  };
  doc.transact("x", [](Transaction& tx) { tx.add(Entity(Line{})); });  // "A" now holds a line
  for (const auto& r : refusals) EXPECT_THROW(doc.transact("x", r), DocumentError);
  doc.beginGroup("g");
  doc.transact("x", [](Transaction& tx) { tx.add(Line{}); });
  // Saving is refused while the group is open.
  EXPECT_THROW(doc.saveState(), DocumentError);
  doc.endGroup();
  EXPECT_TRUE(missing().empty()) << *missing().begin();
}
