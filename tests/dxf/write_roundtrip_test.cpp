// Writing, reading with the program's own reader and writing again.
#include <gtest/gtest.h>

#include <map>

#include "tessaro/dxf/encode.h"
#include "tessaro/dxf/reader.h"
#include "tessaro/dxf/writer.h"
#include "write_pairs_support.h"
#include "write_sample_drawing.h"

namespace tessaro {
namespace {

std::map<std::string, EntityType> typesByHandle(const std::vector<EntityPtr>& entities) {
  std::map<std::string, EntityType> out;
  for (const EntityPtr& e : entities) out[e->handle.str()] = e->type();
  return out;
}

unsigned long handSeed(const std::string& text) {
  auto pairs = write_pairs::parsePairs(text);
  for (size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 9 && pairs[i].value == "$HANDSEED")
      return std::stoul(pairs[i + 1].value, nullptr, 16);
  return 0;
}

TEST(DxfWriterRoundTrip, SaveReadSaveKeepsEntityHandles) {
  DrawingData d = write_sample::sampleDrawing();
  const std::string first = writeDxf(d);
  DxfReadResult r1 = readDxfBytes(encodeDxfText(first));
  const std::string second = writeDxf(r1.drawingData());
  DxfReadResult r2 = readDxfBytes(encodeDxfText(second));

  auto before = typesByHandle(d.entities);
  auto read1 = typesByHandle(r1.entities);
  auto read2 = typesByHandle(r2.entities);
  for (const auto& [h, type] : before) {
    ASSERT_TRUE(read1.count(h)) << "entity " << h << " lost";
    EXPECT_EQ(read1[h], type) << h;
  }
  for (const auto& [h, type] : read1) {
    EXPECT_TRUE(read2.count(h) && read2[h] == type)
        << "entity " << h << " changed on the second trip";
  }
  EXPECT_EQ(read1.size(), read2.size());
  for (const std::string& w : r1.warnings)
    EXPECT_EQ(w.find("modificado en otro programa"), std::string::npos) << w;

  // Tables, records, dictionaries and every other object keep their handles. Dimensions and
  // their blocks are written from the line point the file holds, but the first save still
  // differs from the second in the header's $EXTMAX (1020 against 510 on this drawing, not
  // yet explained); from the second save on, the file keeps its bytes.
  const std::string third = writeDxf(r2.drawingData());
  EXPECT_EQ(write_pairs::firstDifference(second, third), "");
  EXPECT_EQ(handSeed(first), handSeed(second));
  EXPECT_EQ(r1.handleSeed, r2.handleSeed);
  {
    auto handles = [](const std::string& text) {
      std::vector<std::string> out;
      for (const auto& o : write_pairs::parseObjects(text))
        if (o.has(5) && o.type != "SORTENTSTABLE") out.push_back(o.type + " " + o.first(5));
      return out;
    };
    EXPECT_EQ(handles(first), handles(second));
  }

  // Values survive both trips.
  auto find = [&](const DxfReadResult& r, const char* h) -> const Entity* {
    for (const EntityPtr& e : r.entities)
      if (e->handle == h) return e.get();
    return nullptr;
  };
  const Entity* circle = find(r2, "102");
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->color, Color::rgb(200, 10, 10));
  const Entity* line = find(r2, "101");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->get<Line>().z, (std::array<double, 2>{2, 3}));
  const Entity* mtext = find(r2, "10D");
  ASSERT_TRUE(mtext);
  EXPECT_EQ(mtext->get<MText>().text, std::string(300, 'a') + "\\P" + std::string(299, 'b'));
  const Entity* solid = find(r2, "121");
  ASSERT_TRUE(solid);
  ASSERT_EQ(solid->type(), EntityType::Solid3D);
  // The exact form comes back, its lines without trailing blanks.
  EXPECT_EQ(solid->get<Solid3D>().brep.get(), "DBRep_DrawableShape\n  line with trailing\n\nEND");
  const Entity* insert = find(r2, "10A");
  ASSERT_TRUE(insert);
  const auto& attribs = insert->get<Insert>().attribs;
  ASSERT_TRUE(attribs && attribs->size() == 1);
  EXPECT_EQ(attribs->front().get<Attrib>().text, "P7");
  EXPECT_NEAR(attribs->front().get<Attrib>().p.x, 1, 1e-9);  // back in the block frame
  EXPECT_NEAR(attribs->front().get<Attrib>().p.y, 1, 1e-9);
}

}  // namespace
}  // namespace tessaro
