// The ACIS solids of real drawings through the engine and back: each converts to a valid
// engine solid (or is refused with a known message), and its faceted ACIS reads back as a
// solid of about the same volume.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "tessaro/solid-client/acis.h"
#include "tessaro/solid-client/client.h"

namespace tessaro {
namespace {

// The DXF character transformation of ACIS text, undone (a tiny stand-in for the reader).
std::string decodeAcisLine(const std::string& s) {
  // The mapping is decided one character at a time, and the order of the tests matters: blank, '@'
  // and '_' go first, then 'A' to '^' is mirrored by 159 - c ('A', 65, gives '^', 94, and the
  // reverse). The rest is XORed with 95, so 'o' (111) becomes '0' (48).
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ')
      out += ' ';
    else if (c == '@')
      out += '_';
    else if (c == '_')
      out += '@';
    else if (c >= 'A' && c <= '^') {
      out += char(159 - c);
      // An encoded 'A' is written as '^' plus a blank. The blank belongs to the escape, so it is
      // skipped; kept, it would split a token in two.
      if (c == '^' && i + 1 < s.size() && s[i + 1] == ' ') ++i;
    } else
      out += char(c ^ 95);
  }
  return out;
}

struct SolidEntity {
  std::string type;
  std::vector<std::string> sat;
};

// The SAT text after each AcDbModelerGeometry marker: code 1 lines, code 3 continuing.
std::vector<SolidEntity> solidsIn(const std::string& path) {
  // A file that cannot be opened yields no lines and so an empty result, which the caller's
  // ASSERT_FALSE(solids.empty()) turns into a failure.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  std::vector<SolidEntity> out;
  std::string type;
  // Lines go in pairs, a group code and then its value, hence the step of 2; an odd last line is
  // ignored.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const int code = std::atoi(lines[i].c_str());
    // The latest code 0 value names the entity, so it is remembered until the geometry marker
    // further down needs it.
    if (code == 0) type = lines[i + 1];
    if (code != 100 || lines[i + 1] != "AcDbModelerGeometry") continue;
    SolidEntity e{type, {}};
    for (std::size_t j = i + 2; j + 1 < lines.size(); j += 2) {
      const int c = std::atoi(lines[j].c_str());
      // The text ends at the next entity (0) or the next subclass marker (100).
      if (c == 0 || c == 100) break;
      if (c == 1) e.sat.push_back(decodeAcisLine(lines[j + 1]));
      // A continuation is glued to the line before it without a separator, since a token may be
      // cut in the middle.
      if (c == 3 && !e.sat.empty()) e.sat.back() += decodeAcisLine(lines[j + 1]);
    }
    if (!e.sat.empty()) out.push_back(std::move(e));
  }
  return out;
}

double at(const Point3& p, int i) {
  return i == 0 ? p.x : i == 1 ? p.y : p.z;
}

// The engine is built from the clock, so the clock has to be declared first.
class AcisRoundTrip : public ::testing::Test {
 protected:
  ManualScheduler clock;
  SolidEngine engine{clock, TESSARO_SOLID_WORKER};
};

TEST_F(AcisRoundTrip, SolidsOfOtherProgramsConvertAndComeBack) {
  const char* files[] = {"ezdxf/3dsolids.dxf", "ezdxf/torus_r2000.dxf",
                         "acadsharp/sample_AC1015_ascii.dxf", "libredwg/example_2000.dxf"};
  int converted = 0;
  for (const char* file : files) {
    const auto solids = solidsIn(std::string(TESSARO_FIXTURES_DIR) + "/dxf/" + file);
    ASSERT_FALSE(solids.empty()) << file;
    for (std::size_t k = 0; k < solids.size(); ++k) {
      const SolidEntity& s = solids[k];
      SCOPED_TRACE(std::string(file) + " #" + std::to_string(k) + " " + s.type);
      // Parsing is outside the try block: a refusal is accepted only from the conversion, while
      // text that cannot be parsed fails the test.
      const AcisData data = parseSat(s.sat);
      std::vector<ImportedBody> bodies;
      try {
        bodies = engine.get(acisToBrep(engine, s.sat, s.type));
      } catch (const AcisError& e) {
        // Only the kinds of data that are not converted yet may be refused.
        EXPECT_NE(std::string(e.what()).find("todavía no se convierten"), std::string::npos)
            << e.what();
        continue;
      }
      ASSERT_FALSE(bodies.empty());
      const ImportedBody& b = bodies.front();
      const bool region = s.type == "REGION";
      EXPECT_EQ(b.solid, !region);
      const ShapeCheck c = engine.get(engine.check(b.brep));
      EXPECT_TRUE(c.valid);
      // The ACIS points lie within the converted shape's box.
      const AcisFingerprint f = fingerprint(data);
      // The fingerprint is compared with the placed shape only when the data has no transform
      // record, since a transform moves the shape away from its written coordinates.
      const bool moved = std::any_of(data.records.begin(), data.records.end(),
                                     [](const AcisRecord& r) { return r.type == "transform"; });
      const SolidView v = engine.get(engine.view(b.brep));
      for (int i = 0; i < 3 && !moved && f.faces > 0; ++i) {
        // The tolerance grows with the coordinate: at 1000 it is about 0.001.
        const double tol = 1e-6 * (1 + std::abs(f.max[std::size_t(i)]));
        // The view's box is relative to the body's origin, so the origin is added back. The test
        // is containment, not equality, because a curved face may bulge beyond its points.
        EXPECT_GE(f.min[std::size_t(i)], at(b.origin, i) + at(v.boxMin, i) - tol);
        EXPECT_LE(f.max[std::size_t(i)], at(b.origin, i) + at(v.boxMax, i) + tol);
      }
      // Back to ACIS (faceted, placed where it was) and in again; a coarse mesh keeps the
      // curved solids small.
      Matrix4 m;
      // Elements 12 to 14 are the translation; it puts the mesh back at the body's origin.
      m[12] = b.origin.x, m[13] = b.origin.y, m[14] = b.origin.z;
      FacetedAcisOptions placed;
      placed.m = m;
      // A region's mesh has open edges, which are refused unless the sheet option is set.
      placed.sheet = region;
      const std::vector<std::string> sat = engine.get(brepToAcis(engine, b.brep, placed, 0.05));
      const AcisData back = parseSat(sat);
      const std::vector<ImportedBody> again =
          engine.get(engine.importStep(acisToStep(back, s.type).step));
      ASSERT_EQ(again.size(), 1u);
      const double size =
          std::max({v.boxMax.x - v.boxMin.x, v.boxMax.y - v.boxMin.y, v.boxMax.z - v.boxMin.z});
      // Faceting shifts the box a little, so the origin may differ by 5% of the longest side: 5
      // units for a solid 100 long.
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(at(again[0].origin, i), at(b.origin, i), 0.05 * size + 1e-6);
      if (!region) {
        const double volume = engine.get(engine.check(again[0].brep)).volume;
        EXPECT_NEAR(volume, c.volume, 0.05 * c.volume);
      } else {
        const MassProps a = engine.get(engine.massProps(b.brep)),
                        a2 = engine.get(engine.massProps(again[0].brep));
        EXPECT_NEAR(a2.amount, a.amount, 1e-6 * a.amount);
      }
      ++converted;
    }
  }
  // Refused solids skip the count, so this minimum keeps the test from passing when nearly
  // everything is refused.
  EXPECT_GE(converted, 8);
}

TEST_F(AcisRoundTrip, RefusedDataFailsTheRequestWithItsMessage) {
  std::string message;
  try {
    // A complete header followed by a lump, but no body to start from. Without an exception the
    // message stays empty and the comparison below fails.
    engine.get(acisToBrep(
        engine, {"700 0 1 0", "x", "1 1e-06 1e-10", "lump $-1 -1 $-1 $-1 $-1 $-1 #"}, "3DSOLID"));
  } catch (const AcisError& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "Los datos ACIS no contienen ningún cuerpo.");
  EXPECT_FALSE(engine.dead());
}

TEST_F(AcisRoundTrip, OpenMeshIsAMeshError) {
  // Three lines joined end to end make one triangular face, so each of its edges has a single face
  // and the mesh cannot be closed.
  const std::string face =
      engine.get(engine.region({CurveLine{{0, 0, 0}, {1, 0, 0}}, CurveLine{{1, 0, 0}, {1, 1, 0}},
                                CurveLine{{1, 1, 0}, {0, 0, 0}}},
                               {0, 0, 1}));
  EXPECT_THROW(engine.get(brepToAcis(engine, face)), AcisMeshError);
  FacetedAcisOptions sheet;
  sheet.sheet = true;
  EXPECT_FALSE(parseSat(engine.get(brepToAcis(engine, face, sheet))).records.empty());
}

}  // namespace
}  // namespace tessaro
