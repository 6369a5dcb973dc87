// Read → write → read gives the same drawing; write → read → write gives the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "read_test_util.h"
#include "tessaro/core/text_case.h"
#include "tessaro/dxf/codepage.h"
#include "tessaro/dxf/encode.h"
#include "tessaro/dxf/foreign_solids.h"
#include "tessaro/dxf/reader.h"
#include "tessaro/dxf/writer.h"
#include "tessaro/solid-client/client.h"
#include "write_pairs_support.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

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
  // A record read without a handle gets one on its first save.
  for (size_t i = 0; i < a.layers.size(); ++i) {
    Layer x = *a.layers[i];
    if (!x.handle) x.handle = b.layers[i]->handle;
    EXPECT_TRUE(x == *b.layers[i]) << "layer " << x.name;
  }
  // Every record read with a handle comes back with it (the writer may add records).
  auto sameHandles = [](const auto& x, const auto& y, const char* table) {
    for (const auto& r : x) {
      if (!r->handle) continue;
      bool found = false;
      for (const auto& o : y)
        if (upperName(o->name) == upperName(r->name)) found = o->handle == r->handle;
      EXPECT_TRUE(found) << table << " " << r->name << " lost its handle " << *r->handle;
    }
    for (const auto& r : x) {
      bool found = false;
      for (const auto& o : y) found = found || upperName(o->name) == upperName(r->name);
      EXPECT_TRUE(found) << table << " " << r->name << " lost";
    }
  };
  sameHandles(a.linetypes, b.linetypes, "linetype");
  sameHandles(a.textStyles, b.textStyles, "text style");
  sameHandles(a.dimStyles, b.dimStyles, "dimension style");
  sameHandles(a.blocks, b.blocks, "block");
  EXPECT_EQ(a.header.insunits, b.header.insunits);
  EXPECT_EQ(a.header.layouts, b.header.layouts);
}

// Files whose second save cannot equal the first, or whose drawing read back is not the one
// first read, and why. Their third save must still equal the second where `settles` says so.
constexpr const char* kArc =
    "arc angles the file holds beyond 360 degrees are brought into range, and some of those "
    "radians have no degree value that reads back to them";
constexpr const char* kAttrib =
    "attribute positions are held in the block frame and moved back into the world on saving; "
    "the two transforms round";
constexpr const char* kXline = "the direction of a ray or construction line is normalised";
constexpr const char* kOcs =
    "entities in a tilted plane are held in world terms and written in their plane";
constexpr const char* kWipeout = "wipeout frames go through image pixel units";
constexpr const char* kSeveral =
    "attribute positions, ray directions and wipeout frames round as said above";
constexpr const char* kDimStyle =
    "dimensions that name no dimension style of the file take the standard one; read back, "
    "they take the style record the save wrote for it, which carries that record's handle";
constexpr const char* kRead =
    "the first reading normalises values that the file holds in another form; the second "
    "save writes the same bytes, but the records differ from the first reading";
struct Unstable {
  const char* file;
  const char* why;
  bool bytes;    // the second save differs from the first (else only the records do)
  bool settles;  // the third save equals the second
};
const Unstable kUnstable[] = {
    {"acadsharp/sample_AC1009_ascii.dxf", kDimStyle, false, true},
    {"libredwg/example_r12.dxf", kDimStyle, false, true},
    {"libredwg/r10_entities.dxf", kDimStyle, false, true},
    {"libredwg/r2.6_entities.dxf", kDimStyle, false, true},
    {"acadsharp/sample_AC1015_ascii.dxf", kRead, false, true},
    {"acadsharp/sample_AC1018_ascii.dxf", kRead, false, true},
    {"acadsharp/sample_AC1024_ascii.dxf", kRead, false, true},
    {"acadsharp/sample_AC1032_ascii.dxf", kRead, false, true},
    {"ezdxf/duplicate_handles.dxf", kRead, false, true},
    {"ezdxf/images.dxf", kRead, false, true},
    {"ezdxf/multi_insert_with_attribs.dxf", kAttrib, true, false},
    {"ezdxf/uncommon.dxf", kXline, true, true},
    {"gdal/additional-entities.dxf", kRead, false, true},
    {"gdal/leader-mleader.dxf", kRead, false, true},
    {"gdal/ocs2wcs2.dxf", kOcs, true, false},
    {"gdal/wipeout.dxf", kWipeout, true, true},
    {"libredwg/2000_entities-2d.dxf", kAttrib, true, true},
    {"libredwg/example_2000.dxf", kWipeout, true, true},
    {"libredwg/example_2010.dxf", kWipeout, true, true},
    {"libredwg/example_r13.dxf", kSeveral, true, false},
    {"libredwg/example_r14.dxf", kSeveral, true, false},
    {"mlightcad/sheet_0.dxf", kArc, true, true},
    {"netdxf/sample.dxf", kRead, false, true},
    {"qcad/EllipseArcCPPATest10_000.dxf", kRead, false, true},
    {"voron/250_Deck_Panel.dxf", kRead, false, true},
};

const Unstable* unstable(const std::string& name) {
  for (const Unstable& u : kUnstable)
    if (name == u.file) return &u;
  return nullptr;
}

// The binary files and those broken on purpose.
bool skipped(const std::string& name) {
  static const std::set<std::string> kSkipped = {
      "ezdxf/bin_dxf_r12.dxf",
      "netdxf/sample_binary.dxf",
      "ezdxf/layout_broken_links.dxf",
      "ezdxf/r12_blocks_with_no_names.dxf",
      "ezdxf/recover01.dxf",
      "ezdxf/recover02.dxf",
      "gdal/clusterfuzz-dxf_fuzzer-5400376672124928.dxf"};
  return kSkipped.count(name) > 0;
}

std::vector<std::string> corpusFiles() {
  const fs::path corpus = fs::path(TESSARO_FIXTURES_DIR) / "dxf";
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(corpus)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".dxf" && ext != ".DXF")) continue;
    const std::string name = fs::relative(e.path(), corpus).generic_string();
    if (!skipped(name)) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class CorpusRoundTrip : public ::testing::TestWithParam<std::string> {};

// Read, write, read back, write again: the two files are the same and the drawing read back
// is the one first read.
TEST_P(CorpusRoundTrip, SecondSaveKeepsTheBytes) {
  const std::string name = GetParam();
  DxfReadResult first;
  try {
    first = readDxfBytes(dxftest::readFile(fs::path(TESSARO_FIXTURES_DIR) / "dxf" / name));
  } catch (const std::exception& e) {
    GTEST_SKIP() << "does not open: " << e.what();
  }
  if (!first.acis.empty()) {
    // As the open flow does: other programs' solids become this program's before loading.
    LoopScheduler clock;
    const SolidEngineSession engine(clock, TESSARO_SOLID_WORKER);
    convertForeignSolids(first, [](const std::string&) {});
  }
  const std::string w1 = writeDxf(first.drawingData());
  const DxfReadResult second = reread(w1);
  const std::string w2 = writeDxf(second.drawingData());
  if (const Unstable* u = unstable(name)) {
    if (u->bytes)
      EXPECT_NE(write_pairs::firstDifference(w1, w2), "") << "now stable: " << u->why;
    else
      EXPECT_EQ(write_pairs::firstDifference(w1, w2), "");
    if (u->settles) {
      const std::string w3 = writeDxf(reread(w2).drawingData());
      EXPECT_EQ(write_pairs::firstDifference(w2, w3), "") << u->why;
    }
    return;
  }
  EXPECT_EQ(write_pairs::firstDifference(w1, w2), "");
  expectSameDrawing(first, second);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CorpusRoundTrip, ::testing::ValuesIn(corpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
}  // namespace tessaro
