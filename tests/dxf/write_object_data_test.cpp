// Attribute data of objects (from GIS files) and the drawing's coordinate system travel in
// the program's TSRO_SIG record.
#include <gtest/gtest.h>

#include "tessaro/dxf/encode.h"
#include "tessaro/dxf/reader.h"
#include "tessaro/dxf/writer.h"

namespace tessaro {
namespace {

TEST(DxfObjectData, AttributesAndSystemSurviveASaveInTheirOrder) {
  DrawingData d;
  Entity line(Line{{0, 0}, {10, 0}});
  line.handle = Handle("101");
  // The names are not in alphabetical order, so a save that sorted them would show. The values
  // cover a text, a number, a boolean and an empty one.
  line.setObjectData(ObjectData{{"ZETA", std::string("Camino de la Fuente")},
                                {"ANCHO", 4.5},
                                {"ASFALTO", true},
                                {"NOTA", std::monostate{}}});
  Entity plain(Line{{0, 5}, {10, 5}});
  plain.handle = Handle("102");
  d.entities = {std::make_shared<const Entity>(line), std::make_shared<const Entity>(plain)};
  Header h;
  h.epsg = 25830;
  d.header = h;

  // The whole way of a file without a disk: drawing to text, text to bytes, bytes back to
  // entities.
  const DxfReadResult r = readDxfBytes(encodeDxfText(writeDxf(d)));
  ASSERT_EQ(r.entities.size(), 2u);
  EXPECT_EQ(r.header.epsg, 25830);
  ASSERT_TRUE(r.entities[0]->objectData());
  EXPECT_EQ(*r.entities[0]->objectData(), *line.objectData());
  // The second line had no attributes and must not pick up those of the first.
  EXPECT_FALSE(r.entities[1]->objectData());
  EXPECT_TRUE(r.warnings.empty());
}

}  // namespace
}  // namespace tessaro
