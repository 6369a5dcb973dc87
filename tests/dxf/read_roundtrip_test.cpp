// Read → write → read gives the same drawing; write → read → write gives the same text.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tessaro/dxf/codepage.h"
#include "tessaro/dxf/encode.h"
#include "tessaro/dxf/reader.h"
#include "tessaro/dxf/writer.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

bool isHandleCode(std::string codeLine) {
  const int c = std::stoi(codeLine);
  return c == 5 || c == 105 || (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 ||
         c == 481 || c == 1005;
}

// Through the bytes of a saved file.
DxfReadResult reread(const std::string& text) { return readDxfBytes(encodeDxfText(text)); }

// Records compare by value; an insert's block by its name and contents.
bool sameEntity(const Entity& a, const Entity& b);

// Block contents get fresh handles on every save: they are compared without them.
bool sameBlock(const Block& a, const Block& b) {
  if (a.name != b.name || !(a.base == b.base) || a.entities.size() != b.entities.size()) return false;
  for (size_t i = 0; i < a.entities.size(); ++i) {
    Entity x = *a.entities[i];
    x.handle = b.entities[i]->handle;
    if (!sameEntity(x, *b.entities[i])) return false;
  }
  return true;
}

// A linear or aligned dimension line is any point of that line: the file stores the one at
// the second extension line.
bool sameDimensionLine(const Dimension& a, const Dimension& b) {
  const double angle = a.kind == DimensionKind::Linear ? a.rot : std::atan2(a.p2.y - a.p1.y, a.p2.x - a.p1.x);
  const double nx = -std::sin(angle), ny = std::cos(angle);
  const double da = (a.line.x - a.p1.x) * nx + (a.line.y - a.p1.y) * ny;
  const double db = (b.line.x - b.p1.x) * nx + (b.line.y - b.p1.y) * ny;
  return std::fabs(da - db) <= 1e-9 * (1 + std::fabs(da));
}

bool sameEntity(const Entity& a, const Entity& b) {
  if (a.is<Dimension>() && b.is<Dimension>()) {
    const Dimension& x = a.get<Dimension>();
    const Dimension& y = b.get<Dimension>();
    if ((x.kind == DimensionKind::Linear || x.kind == DimensionKind::Aligned) && !(x.line == y.line) &&
        sameDimensionLine(x, y)) {
      Entity c = a;
      c.edit<Dimension>().line = y.line;
      return c == b;
    }
  }
  if (a.is<Insert>() && b.is<Insert>()) {
    Entity x = a, y = b;
    const BlockPtr ba = a.get<Insert>().block, bb = b.get<Insert>().block;
    x.edit<Insert>().block = nullptr;
    y.edit<Insert>().block = nullptr;
    return x == y && ba && bb && sameBlock(*ba, *bb);
  }
  return a == b;
}

void expectSameDrawing(const DxfReadResult& a, const DxfReadResult& b) {
  // The same records under the same handles; model space in the same order (paper-space
  // entities are written after it).
  ASSERT_EQ(a.entities.size(), b.entities.size());
  std::map<Handle, EntityPtr> byHandle;
  for (const EntityPtr& e : b.entities) byHandle[e->handle] = e;
  std::vector<Handle> modelA, modelB;
  int shown = 0;
  for (const EntityPtr& e : a.entities) {
    if (!e->layout()) modelA.push_back(e->handle);
    auto it = byHandle.find(e->handle);
    if (it == byHandle.end()) {
      ADD_FAILURE() << "lost " << e->typeName() << " " << e->handle;
      continue;
    }
    if (!sameEntity(*e, *it->second) && shown++ < 5) {
      ADD_FAILURE() << "changed " << e->typeName() << " " << e->handle;
    }
  }
  for (const EntityPtr& e : b.entities) {
    if (!e->layout()) modelB.push_back(e->handle);
  }
  EXPECT_EQ(modelA, modelB);
  ASSERT_EQ(a.blocks.size(), b.blocks.size());
  for (size_t i = 0; i < a.blocks.size(); ++i) EXPECT_TRUE(sameBlock(*a.blocks[i], *b.blocks[i])) << a.blocks[i]->name;
  ASSERT_EQ(a.layers.size(), b.layers.size());
  for (size_t i = 0; i < a.layers.size(); ++i) EXPECT_EQ(*a.layers[i], *b.layers[i]);
  EXPECT_EQ(a.textStyles.size(), b.textStyles.size());
  EXPECT_EQ(a.header.insunits, b.header.insunits);
  EXPECT_EQ(a.header.layouts, b.header.layouts);
}

TEST(ReadRoundTrip, CorpusDrawingsSurviveWritingAndReading) {
  const fs::path corpus = fs::path(TESSARO_FIXTURES_DIR) / "dxf";
  // Drawings with dimensions, hatches, attributes, paper space, blocks and true colours.
  // (Meshes and entities in a tilted plane still drift by a unit in the last place through
  // their relative coordinates, so files with them are not in this list.)
  for (const char* name : {"qcad/flange.dxf", "ezdxf/hatches_1.dxf", "ezdxf/text.dxf",
                           "ezdxf/colors.dxf", "crkbd/crkbd.dxf",
                           "voron/Build_Plate_250mm.dxf"}) {
    SCOPED_TRACE(name);
    const DxfReadResult first = readDxfBytes(readFile(corpus / name));
    const std::string written = writeDxf(first.drawingData());
    const DxfReadResult second = reread(written);
    expectSameDrawing(first, second);
    const std::string again = writeDxf(second.drawingData());
    // The same text, but for the handles of tables and objects: the writer gives those
    // fresh numbers above the file's $HANDSEED on every save.
    const std::vector<std::string> x = lines(written), y = lines(again);
    ASSERT_EQ(x.size(), y.size());
    int shown = 0;
    for (size_t i = 1; i < x.size(); i += 2) {
      if (x[i] == y[i]) continue;
      const bool handle = isHandleCode(x[i - 1]) || (i >= 2 && x[i - 2] == "$HANDSEED");
      if (!handle && shown++ < 3) ADD_FAILURE() << "line " << i + 1 << ": " << x[i - 1] << " " << x[i] << " / " << y[i];
    }
  }
}

}  // namespace
}  // namespace tessaro
