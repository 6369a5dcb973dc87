/*
 * Checks two kinds of upkeep on a drawing: layer filters with bulk switching of layers, and the
 * audit that finds and repairs invalid data. The layer tests share a fixture with three layers and
 * a small tree of filters kept as JSON in the header. The audit tests build damaged or unusual
 * drawings of their own, and compare a run that only reports with one that repairs.
 */
#include <gtest/gtest.h>

#include "tessaro/core/drawing.h"
#include "tessaro/upkeep/audit.h"
#include "tessaro/upkeep/layer_filters.h"

namespace tessaro {
namespace {

std::vector<std::string> names(const std::vector<LayerPtr>& layers) {
  std::vector<std::string> out;
  for (const LayerPtr& l : layers) out.push_back(l->name);
  return out;
}

// Layer 0 comes with the drawing, so there are three layers with the two added here. Only MUROS
// holds an object, and only TOPO-CURVAS is off.
class Layers : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.transact("capas", [&](Transaction& tx) {
      tx.setLayer(newLayer("MUROS"));
      Layer topo = newLayer("TOPO-CURVAS");
      topo.on = false;
      tx.setLayer(topo);
      tx.add(Line{{0, 0}, {1, 1}}, EntityProps{Name("MUROS")});
      tx.setHeader([](Header& h) {
        h.layerFilters = nlohmann::json::parse(R"([
          {"name": "Topo", "kind": "property", "rules": [{"name": "TOPO-*"}]},
          {"name": "Hijo", "kind": "property", "parent": "Topo", "rules": []},
          {"name": "Apagadas", "kind": "property", "parent": "Topo", "rules": [{"on": false}]},
          {"name": "Grupo", "kind": "group", "layers": ["muros"]},
          {"name": "Huérfano", "kind": "property", "parent": "Nadie"}
        ])");
      });
    });
  }
  Drawing doc;
};

TEST_F(Layers, Filters) {
  using nlohmann::json;
  // Used means that some object lies on the layer, so layer 0 is left out although it is the
  // current one.
  EXPECT_EQ(names(filteredLayers(doc, json("*USADAS"), false)), (std::vector<std::string>{"MUROS"}));
  EXPECT_EQ(names(filteredLayers(doc, json("*TODAS"), false)).size(), 3u);
  // "Hijo" has no rules of its own, so it lets through whatever its parent "Topo" does.
  EXPECT_EQ(names(filteredLayers(doc, json("Hijo"), false)), (std::vector<std::string>{"TOPO-CURVAS"}));
  // The group lists "muros" in lower case; layer names match whatever their case.
  EXPECT_EQ(names(filteredLayers(doc, json("Grupo"), false)), (std::vector<std::string>{"MUROS"}));
  // true inverts the filter and gives the layers that "Topo" leaves out.
  EXPECT_EQ(names(filteredLayers(doc, json("Topo"), true)), (std::vector<std::string>{"0", "MUROS"}));
  const auto tree = layerFilterTree(doc);
  // The tree is flattened with children right after their parent, so both children of "Topo" come
  // before "Grupo".
  ASSERT_EQ(tree.size(), 5u);
  EXPECT_EQ(tree[0].filter["name"], "Topo");
  EXPECT_EQ(tree[1].filter["name"], "Hijo");
  EXPECT_EQ(tree[1].depth, 1);
  EXPECT_EQ(tree[3].filter["name"], "Grupo");
  EXPECT_EQ(tree[4].filter["name"], "Huérfano");
  // Its parent "Nadie" does not exist, so the filter is shown at the top level and not lost.
  EXPECT_EQ(tree[4].depth, 0);
}

TEST_F(Layers, SaveRenamesChildrenAndDeleteTakesDescendants) {
  doc.transact("f", [&](Transaction& tx) {
    // The last argument is the old name. Saving under another one renames the filter, and its
    // children must then point to the new name.
    saveLayerFilter(tx, {{"name", "Topografía"}, {"kind", "property"}, {"rules", nlohmann::json::array()}}, "Topo");
  });
  EXPECT_EQ((*doc.header().layerFilters)[1]["parent"], "Topografía");
  const int removed = doc.transact("f", [&](Transaction& tx) { return deleteLayerFilter(tx, "topografía"); });
  // The filter goes with its children "Hijo" and "Apagadas"; "Grupo" and "Huérfano" remain.
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(doc.header().layerFilters->size(), 2u);
}

TEST_F(Layers, BulkSwitchSkipsTheCurrentLayerAndCountsChanges) {
  const int n = doc.transact("off", [&](Transaction& tx) {
    return switchLayers(tx, {"0", "muros", "TOPO-CURVAS"}, LayerSwitch::Off);
  });
  EXPECT_EQ(n, 1);  // 0 is current, TOPO-CURVAS was already off
  EXPECT_TRUE(doc.layer("0")->on);
  EXPECT_FALSE(doc.layer("MUROS")->on);
}

// Each object added here has a different fault or adds to the count of one, and the header names a
// current layer that does not exist.
TEST(Audit, ReportsAndRepairs) {
  Drawing doc;
  doc.transact("x", [&](Transaction& tx) {
    tx.add(Circle{{0, 0}, -1});
    tx.add(Circle{{0, 0}, 0});
    Line bad{{0, 0}, {std::nan(""), 1}};
    tx.add(bad);
    tx.add(Line{{0, 0}, {1, 1}}, EntityProps{Name("FALTA"), std::nullopt, Name("RARO")});
    Text text;
    text.height = 0;
    text.style = "NoExiste";
    tx.add(text);
    tx.setHeader([](Header& h) { h.clayer = "Perdida"; });
  });
  // false only reports: the messages say what would be done, and all five objects are still there
  // afterwards.
  AuditReport check = auditDrawing(doc, false);
  EXPECT_EQ(check.problems, (std::vector<std::string>{
                                "1 objetos con coordenadas o medidas no válidas: se eliminarán.",
                                "2 objetos con radio nulo o negativo: se eliminarán.",
                                "Capas que faltaban: FALTA.",
                                "2 objetos con estilo, tipo de línea, altura o escala que no valen.",
                                "La capa actual «Perdida» no existe.",
                            }));
  // The sum of the five messages: 1 + 2 + 1 + 2 + 1.
  EXPECT_EQ(check.count, 7);
  EXPECT_EQ(doc.entityCount(), 5u);
  AuditReport fixed = auditDrawing(doc, true);
  EXPECT_EQ(fixed.problems[0], "1 objetos con coordenadas o medidas no válidas: eliminados.");
  EXPECT_EQ(fixed.problems.back(), "La capa actual «Perdida» no existe: la actual es ahora 0.");
  // The line with the NaN coordinate and both circles are removed. The other line and the text can
  // be repaired, so they stay.
  EXPECT_EQ(doc.entityCount(), 2u);
  EXPECT_EQ(doc.header().clayer, "0");
  EXPECT_TRUE(doc.layer("FALTA"));
  // The whole repair is one undo step, and undoing it brings back all seven problems.
  EXPECT_EQ(*doc.undo(), "auditar");
  EXPECT_EQ(auditDrawing(doc, false).count, 7);
}

// An insert of an anonymous block (another program's dynamic block, "*U2") carries its block:
// the table never holds one, so it is not a missing block, and repairing does not fail on it.
TEST(Audit, AnonymousBlocksAreNotMissing) {
  Drawing doc;
  Block anon;
  anon.name = "*U2";
  anon.entities.push_back(std::make_shared<const Entity>(Line{{0, 0}, {1, 0}}));
  Insert ins;
  // The insert holds the block itself, so it can be drawn without an entry in the block table.
  ins.block = std::make_shared<const Block>(std::move(anon));
  doc.transact("x", [&](Transaction& tx) { tx.add(ins); });
  EXPECT_EQ(auditDrawing(doc, false).count, 0);
  EXPECT_NO_THROW(auditDrawing(doc, true));
}

}  // namespace
}  // namespace tessaro
