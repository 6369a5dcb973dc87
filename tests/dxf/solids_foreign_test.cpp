// The solids of other programs through the open flow's conversion and back out through the
// save's faceted ACIS, with the real solid engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "read_test_util.h"
#include "tessaro/dxf/foreign_solids.h"
#include "tessaro/dxf/reader.h"
#include "tessaro/dxf/solid_acis.h"
#include "tessaro/dxf/writer.h"
#include "tessaro/solid-client/client.h"
#include "write_ezdxf_support.h"

namespace tessaro {
namespace {

const std::filesystem::path kSolidFiles = std::filesystem::path(TESSARO_FIXTURES_DIR) / "dxf";

class ForeignSolids : public ::testing::Test {
 protected:
  DxfReadResult read(const std::string& file) {
    return readDxfBytes(dxftest::readFile(kSolidFiles / file));
  }
  ForeignSolidsReport convert(DxfReadResult& r) {
    return convertForeignSolids(r, [this](const std::string& line) { log.push_back(line); });
  }
  static const Entity* byHandle(const std::vector<EntityPtr>& list, std::string_view h) {
    for (const EntityPtr& e : list)
      if (e->handle == h) return e.get();
    return nullptr;
  }
  static const Block* blockNamed(const DxfReadResult& r, const std::string& name) {
    for (const BlockPtr& b : r.blocks)
      if (b->name == name) return b.get();
    for (const EntityPtr& e : r.entities)
      if (const Insert* i = e->as<Insert>(); i && i->block && i->block->name == name)
        return i->block.get();
    return nullptr;
  }

  LoopScheduler clock;
  SolidEngineSession session{clock, TESSARO_SOLID_WORKER};
  std::vector<std::string> log;
};

// Binary ACIS of a recent file, a sphere in the drawing and one in a block: both become
// solids, placed where the file has them.
TEST_F(ForeignSolids, BinaryAcisInTheDrawingAndInABlockBecomesSolids) {
  DxfReadResult r = read("gdal/3d.dxf");
  ASSERT_EQ(r.acis.size(), 2u);
  const ForeignSolidsReport report = convert(r);
  EXPECT_EQ(report.converted, 2);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "Convirtiendo 2 sólidos 3D de otro programa…",
                     "2 sólidos 3D de otro programa convertidos en sólidos de Tessaro: se pueden "
                     "ver y editar."}));
  for (const std::string& w : r.warnings) EXPECT_EQ(w.find("sólido"), std::string::npos) << w;
  const Entity* sphere = byHandle(r.entities, "EEFB6");
  ASSERT_TRUE(sphere && sphere->is<Solid3D>());
  // Radius 0.7071 moved to (4, 1, 0) by the body's transform: the box starts at its origin.
  const Solid3D& s = sphere->get<Solid3D>();
  EXPECT_NEAR(s.m[12], 4 - 0.7071, 1e-3);
  EXPECT_NEAR(s.m[13], 1 - 0.7071, 1e-3);
  EXPECT_FALSE(s.wire->empty());
  const Block* inner = blockNamed(r, "innerblk");
  ASSERT_TRUE(inner);
  ASSERT_EQ(inner->entities.size(), 1u);
  EXPECT_TRUE(inner->entities[0]->is<Solid3D>());
  EXPECT_TRUE(r.acis.empty());
}

// Text ACIS of every age: version 106 (one header line) of an R14 file, 7.0 of a 2010 file
// with a solid in a block; one solid is spoken of in the singular.
TEST_F(ForeignSolids, TextAcisOfOldAndNewFilesConverts) {
  struct Case {
    const char* file;
    int solids;
    const char* first;
  };
  const Case cases[] = {
      {"libredwg/example_r14.dxf", 3, "Convirtiendo 3 sólidos 3D de otro programa…"},
      {"ezdxf/3dsolids.dxf", 5, "Convirtiendo 5 sólidos 3D de otro programa…"},
      {"ezdxf/torus_r2000.dxf", 1, "Convirtiendo un sólido 3D de otro programa…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    log.clear();
    DxfReadResult r = read(c.file);
    EXPECT_EQ(convert(r).converted, c.solids);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], c.first);
    if (c.solids == 1) {
      EXPECT_EQ(log[1],
                "Un sólido 3D de otro programa convertido en sólidos de Tessaro: se pueden ver y "
                "editar.");
    }
    const auto solids = std::count_if(r.entities.begin(), r.entities.end(), [](const EntityPtr& e) {
      return e->is<Solid3D>() || e->is<Region>();
    });
    EXPECT_EQ(solids + (c.solids == 5 ? 1 : 0), c.solids);  // 3dsolids.dxf: one in a block
  }
}

// A solid the engine cannot import stays as the file had it when its pairs were kept, and is
// removed (and said to be lost) when there was nothing to keep.
TEST_F(ForeignSolids, SolidsThatFailAreKeptOrSaidToBeLost) {
  DxfReadResult r;
  for (const char* h : {"2A", "2B"}) {
    Entity e;
    e.handle = Handle(h);
    Raw raw;
    raw.dxfType = "3DSOLID";
    if (std::string_view(h) == "2A") raw.pairs = RawPairs{{100, "AcDbEntity"}, {8, "0"}};
    e.set(std::move(raw));
    r.entities.push_back(std::make_shared<const Entity>(std::move(e)));
    r.acis.push_back({"", Handle(h), "3DSOLID", {}, {}, "ISO-10303-21; not really"});
  }
  const ForeignSolidsReport report = convert(r);
  EXPECT_EQ(report.kept, 1);
  EXPECT_EQ(report.lost, 1);
  ASSERT_EQ(r.entities.size(), 1u);
  EXPECT_EQ(r.entities[0]->handle, "2A");
  EXPECT_TRUE(r.entities[0]->is<Raw>());
  EXPECT_EQ(log, std::vector<std::string>{"Convirtiendo 2 sólidos 3D de otro programa…"});
  EXPECT_EQ(r.warnings,
            (std::vector<std::string>{
                "1 sólidos 3D de otro programa no se han podido convertir: no se muestran, pero "
                "se conservan intactos al guardar.",
                "1 sólidos 3D de otro programa no se han podido convertir: no se muestran y se "
                "perderán al guardar."}));
}

// Each solid body of the data becomes an entity: the first keeps the handle, the others
// take new ones.
TEST_F(ForeignSolids, EveryBodyOfTheDataBecomesAnEntity) {
  const std::shared_ptr<SolidEngine> engine = solidEngine();
  const std::string box =
      engine->get(engine->primitive({{"type", "box"}, {"dx", 1}, {"dy", 1}, {"dz", 1}}));
  Matrix4 apart;
  apart[12] = 5;
  const std::string step =
      engine->get(engine->exportStep({{box, Matrix4::identity()}, {box, apart}}));
  DxfReadResult r;
  r.handleSeed = 0x300;
  Entity e;
  e.handle = Handle("2A");
  e.layer = Name("Piezas");
  e.set(Raw{"3DSOLID", RawPairs{{100, "AcDbEntity"}}, std::nullopt});
  r.entities.push_back(std::make_shared<const Entity>(std::move(e)));
  r.acis.push_back({"", Handle("2A"), "3DSOLID", {}, {}, step});
  EXPECT_EQ(convert(r).converted, 1);
  ASSERT_EQ(r.entities.size(), 2u);
  EXPECT_EQ(r.entities[0]->handle, "2A");
  EXPECT_EQ(r.entities[1]->handle, Handle::fromNumber(0x300));
  EXPECT_EQ(r.handleSeed, 0x301u);
  for (const EntityPtr& p : r.entities) {
    EXPECT_TRUE(p->is<Solid3D>());
    EXPECT_EQ(p->layer, Name("Piezas"));
  }
}

// Saved solids carry the faceted ACIS other programs read: the program's own reader finds it
// matching its exact record, ezdxf reads each as a body, and a second save is the same file.
TEST_F(ForeignSolids, SavedSolidsCarryFacetedAcis) {
  DxfReadResult r = read("gdal/3d.dxf");
  convert(r);
  Drawing doc;
  doc.load(r.drawingData());
  std::vector<std::string> warnings;
  DxfWriteOptions options{.warnings = &warnings};
  EXPECT_NE(writeDxf(doc, DxfVersion::R2000, options).find("AcDbModelerGeometry"),
            std::string::npos);
  ASSERT_EQ(warnings.size(), 1u);  // without the engine's meshes: no ACIS, and it says so
  EXPECT_NE(warnings[0].find("sin su versión ACIS"), std::string::npos);
  warnings.clear();
  options.solidAcis = facetedSolidAcis(doc);
  const std::string text = writeDxf(doc, DxfVersion::R2000, options);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(writeDxf(doc, DxfVersion::R2000, options), text);
  const DxfReadResult back = readDxf(text);
  EXPECT_TRUE(back.acis.empty());  // both are this program's own solids again
  const Entity* sphere = byHandle(back.entities, "EEFB6");
  ASSERT_TRUE(sphere);
  EXPECT_TRUE(sphere->is<Solid3D>());
  ASSERT_TRUE(blockNamed(back, "innerblk"));
  EXPECT_TRUE(blockNamed(back, "innerblk")->entities.at(0)->is<Solid3D>());

  TESSARO_REQUIRE_EZDXF();
  const nlohmann::json seen = testing_ezdxf::readWithEzdxf(text, "foreign-solids");
  int solids = 0;
  for (const auto& e : seen["entities"])
    if (e["type"] == "3DSOLID") {
      ++solids;
      EXPECT_EQ(e["acis_bodies"], 1) << e.dump();
    }
  for (const auto& [name, list] : seen["blocks"].items())
    for (const auto& e : list)
      if (e["type"] == "3DSOLID") {
        ++solids;
        EXPECT_EQ(e["acis_bodies"], 1) << e.dump();
      }
  EXPECT_EQ(solids, 2);
}

}  // namespace
}  // namespace tessaro
