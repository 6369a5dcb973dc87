// The writer gives the same bytes whatever number of threads writes the entities.
#include <gtest/gtest.h>

#include "tessaro/dxf/writer.h"
#include "write_sample_drawing.h"

namespace tessaro {
namespace {

// The sample drawing's entities (every type, with sub-objects: attributes, vertices, mesh
// chunks, solids, preserved children) repeated under fresh handles, so that the model space
// is long enough to be split among threads.
DrawingData repeatedSample(int copies) {
  DrawingData d = write_sample::sampleDrawing();
  const std::vector<EntityPtr> one = d.entities;
  std::uint64_t h = 0x1000;
  for (int c = 1; c < copies; ++c)
    for (const EntityPtr& e : one) {
      Entity copy = *e;
      copy.handle = Handle::fromNumber(h++);
      d.entities.push_back(std::make_shared<const Entity>(std::move(copy)));
    }
  d.handleSeed = h;
  return d;
}

struct Output {
  std::string text;
  std::vector<std::string> warnings;
  DxfR12Report r12;
  int acisCalls = 0;
};

Output writeWith(const DrawingData& d, DxfVersion version, unsigned threads) {
  Output out;
  DxfWriteOptions options;
  options.threads = threads;
  options.warnings = &out.warnings;
  options.r12 = &out.r12;
  // Not safe to call from two threads at once: the writer must not do that.
  options.solidAcis = [&out](const SolidBody&) -> std::optional<std::vector<std::string>> {
    ++out.acisCalls;
    return std::nullopt;
  };
  out.text = writeDxf(d, version, options);
  return out;
}

TEST(DxfWriterThreads, SameBytesOnOneThreadAndOnSeveral) {
  const DrawingData d = repeatedSample(40);
  ASSERT_GT(d.entities.size(), 1500u);
  for (DxfVersion version : {DxfVersion::R2000, DxfVersion::R12}) {
    SCOPED_TRACE(version == DxfVersion::R12 ? "R12" : "R2000");
    const Output one = writeWith(d, version, 1);
    for (unsigned threads : {2u, 5u}) {
      const Output many = writeWith(d, version, threads);
      EXPECT_TRUE(one.text == many.text) << threads << " threads";
      EXPECT_EQ(one.warnings, many.warnings);
      EXPECT_EQ(one.acisCalls, many.acisCalls);
      EXPECT_EQ(one.r12.xlines, many.r12.xlines);
      EXPECT_EQ(one.r12.ellipses, many.r12.ellipses);
      EXPECT_EQ(one.r12.unsupported, many.r12.unsupported);
      EXPECT_EQ(one.r12.solids, many.r12.solids);
    }
  }
}

}  // namespace
}  // namespace tessaro
