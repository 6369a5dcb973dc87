// The relations record keeps only relations whose entities are written.
#include <gtest/gtest.h>

#include "tessaro/dxf/writer.h"
#include "write_pairs_support.h"

namespace tessaro {
namespace {

using write_pairs::Object;
using write_pairs::section;

// The JSON of the TSRO_RELACIONES record, or null when the file has none.
nlohmann::json writtenRelations(const nlohmann::json& relations) {
  DrawingData d;
  d.layers = {std::make_shared<const Layer>(newLayer("0"))};
  // Only handles 100 and 101 exist in this drawing, so a relation that names another handle points
  // at an entity that is not written.
  Entity line(Line{{0, 0}, {10, 0}, std::nullopt});
  line.handle = Handle("100");
  Entity dim(Dimension{});
  dim.handle = Handle("101");
  d.entities = {std::make_shared<const Entity>(line), std::make_shared<const Entity>(dim)};
  // The seed lies just above the last handle used, 101, so handles given out from it cannot repeat
  // one of the two entities.
  d.handleSeed = 0x102;
  Header h;
  h.relations = relations;
  d.header = h;
  const std::vector<Object> objects = section(writeDxf(d), "OBJECTS");
  // The root dictionary names the record and its handle.
  std::string handle;
  // The first object of the section is taken as the root dictionary. Its entries are pairs in
  // sequence, a name under code 3 and then the handle, hence the look at i + 1.
  const auto& root = objects.front().pairs;
  for (size_t i = 0; i + 1 < root.size(); ++i)
    if (root[i].code == 3 && root[i].value == "TSRO_RELACIONES") handle = root[i + 1].value;
  if (handle.empty()) return nullptr;
  for (const Object& o : objects)
    if (o.type == "XRECORD" && o.first(5) == handle) {
      // The JSON text may be split: the piece under code 1 comes first and the code 3 pieces
      // follow in file order. Parsing needs all of them joined.
      std::string text = o.first(1);
      for (const std::string& piece : o.all(3)) text += piece;
      return nlohmann::json::parse(text);
    }
  return nullptr;
}

TEST(DxfWriterRecords, RelationsOfErasedEntitiesAreLeftOut) {
  const nlohmann::json horizontal = {
      {"id", "R1"}, {"kind", "horizontal"}, {"line", {{"h", "100"}}}};
  const nlohmann::json toErased = {{"id", "R2"},
                                   {"kind", "coincident"},
                                   {"a", {{"h", "100"}, {"p", "start"}}},
                                   {"b", {{"h", "2A0"}, {"p", "end"}}}};
  // Here only the dimension, 2A1, is absent. The relation still has its line, so it stays and
  // loses just its "dim" key, while R4 keeps "dim" because 101 is written.
  const nlohmann::json length = {
      {"id", "R3"}, {"kind", "length"}, {"line", {{"h", "100"}}}, {"value", 10}, {"dim", "2A1"}};
  const nlohmann::json driven = {
      {"id", "R4"}, {"kind", "length"}, {"line", {{"h", "100"}}}, {"value", 10}, {"dim", "101"}};

  nlohmann::json lengthWithoutDim = length;
  lengthWithoutDim.erase("dim");
  EXPECT_EQ(writtenRelations(nlohmann::json::array({horizontal, toErased, length, driven})),
            nlohmann::json::array({horizontal, lengthWithoutDim, driven}));
  // Nothing left to keep: no record at all.
  EXPECT_TRUE(writtenRelations(nlohmann::json::array({toErased})).is_null());
}

}  // namespace
}  // namespace tessaro
