// Release 12 output of annotations drawn in a plane of their own.
#include <gtest/gtest.h>

#include <cmath>

#include "tessaro/dxf/writer.h"
#include "write_pairs_support.h"

namespace tessaro {
namespace {

using write_pairs::Object;
using write_pairs::section;

std::vector<Object> r12Entities(Entity e) {
  DrawingData d;
  d.layers = {std::make_shared<const Layer>(newLayer("0"))};
  d.textStyles = {standardTextStyle()};
  d.dimStyles = {iso25DimStyle()};
  e.handle = Handle::fromNumber(0x100);
  d.entities.push_back(std::make_shared<const Entity>(std::move(e)));
  d.handleSeed = 0x101;
  return section(writeDxf(d, DxfVersion::R12), "ENTITIES");
}

double value(const Object& o, int code) {
  return o.has(code) ? std::stod(o.first(code)) : 0.0;
}

Entity linearDimension() {
  Dimension dim;
  dim.kind = DimensionKind::Linear;
  dim.p1 = {0, 0};
  dim.p2 = {40, 0};
  dim.line = {20, 10};
  dim.style = iso25DimStyle();
  return Entity(dim);
}

Entity leader() {
  Leader l;
  l.vertices = {{0, 0}, {10, 10}, {20, 10}};
  l.style = iso25DimStyle();
  return Entity(l);
}

// A LINE stores world points: the lines of a dimension or leader drawn in a tilted or raised
// plane lie in that plane; arcs, solids and texts keep the plane's coordinates with its
// extrusion.
TEST(DxfWriterR12, LinesOfAnnotationsLieInTheirPlane) {
  struct Case {
    const char* name;
    Entity entity;
    Ocs ocs;
  };
  const Case cases[] = {
      {"dimension, plane x = 5", linearDimension(), Ocs{{1, 0, 0}, 5}},
      {"dimension, tilted plane", linearDimension(), Ocs{{0, -0.6, 0.8}, 2}},
      {"dimension, raised flat", linearDimension(), Ocs{{0, 0, 1}, 3}},
      {"leader, plane y = -4", leader(), Ocs{{0, 1, 0}, -4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entity e = c.entity;
    e.setOcs(c.ocs);
    const Point3 n = c.ocs.normal;
    size_t lines = 0;
    for (const Object& o : r12Entities(e)) {
      if (o.type != "LINE") {
        if (o.type == "TEXT" && n.z != 1) {
          EXPECT_NEAR(value(o, 230), n.z, 1e-12);
        }
        continue;
      }
      ++lines;
      for (int k : {0, 1}) {
        const double height =
            value(o, 10 + k) * n.x + value(o, 20 + k) * n.y + value(o, 30 + k) * n.z;
        EXPECT_NEAR(height, c.ocs.elevation, 1e-9) << "point " << k;
      }
    }
    EXPECT_GE(lines, 2u);
  }
}

}  // namespace
}  // namespace tessaro
