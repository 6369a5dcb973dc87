// Every drawing of the fixture corpus opens without a crash, and the entities we model agree
// in number with what ezdxf finds in the same file (tests/fixtures/dxf-read/ezdxf_counts.tsv),
// or the difference is one the reader explains.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "read_test_util.h"
#include "tessaro/core/document_error.h"
#include "tessaro/dxf/reader.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(TESSARO_FIXTURES_DIR) / "dxf";

// The entity type we give to an object of a DXF type (the POLYLINE family is compared as a
// whole, since one POLYLINE may become any of them).
std::string ourType(const std::string& dxf) {
  static const std::map<std::string, std::string> m = {
      {"LINE", "LINE"},         {"CIRCLE", "CIRCLE"},       {"ARC", "ARC"},
      {"POINT", "POINT"},       {"ELLIPSE", "ELLIPSE"},     {"TEXT", "TEXT"},
      {"MTEXT", "MTEXT"},       {"ATTDEF", "ATTDEF"},       {"DIMENSION", "DIMENSION"},
      {"LEADER", "LEADER"},     {"MULTILEADER", "MLEADER"}, {"INSERT", "INSERT"},
      {"HATCH", "HATCH"},       {"WIPEOUT", "HATCH"},       {"3DFACE", "FACE3D"},
      {"XLINE", "XLINE"},       {"RAY", "XLINE"},           {"IMAGE", "IMAGE"},
      {"VIEWPORT", "VIEWPORT"}, {"TOLERANCE", "TOLERANCE"}, {"SPLINE", "SPLINE"},
      {"LWPOLYLINE", "POLY"},   {"POLYLINE", "POLY"},
  };
  auto it = m.find(dxf);
  return it == m.end() ? "" : it->second;
}

std::string ourType(const Entity& e) {
  switch (e.type()) {
    case EntityType::LwPolyline:
    case EntityType::Polyline3D:
    case EntityType::Mesh:
      return "POLY";
    case EntityType::Raw: {
      const std::string& t = e.get<Raw>().dxfType;
      if (t == "POLYLINE") return "POLY";
      if (t == "SPLINE") return "SPLINE";
      return "";
    }
    default:
      return std::string(e.typeName());
  }
}

struct Expected {
  std::map<std::string, std::map<std::string, int>> counts;  // file → our type → count
  std::set<std::string> unreadable;
};

Expected loadTable() {
  Expected x;
  std::ifstream in(fs::path(TESSARO_SOURCE_DIR) / "tests/fixtures/dxf-read/ezdxf_counts.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string file, type;
    int n = 0;
    std::getline(s, file, '\t');
    std::getline(s, type, '\t');
    s >> n;
    if (type == "!") {
      x.unreadable.insert(file);
      continue;
    }
    const std::string ours = ourType(type);
    x.counts[file];  // files with only unmodelled types still count
    if (!ours.empty()) x.counts[file][ours] += n;
  }
  return x;
}

// Differences the reader explains (file, type) → why. Only these may differ.
const std::map<std::pair<std::string, std::string>, std::string>& explained() {
  static const std::map<std::pair<std::string, std::string>, std::string> m = {
      {{"librecad/dim_sample.dxf", "LEADER"}, "two LEADERs without any vertex are skipped"},
      {{"ezdxf/columns_R2007.dxf", "MTEXT"},
       "the columns of an R2007 MTEXT are separate MTEXT objects in the file; ezdxf folds "
       "them into their first column"},
  };
  return m;
}

TEST(ReadCorpus, EveryFileOpensAndCountsAgreeWithEzdxf) {
  const Expected expected = loadTable();
  ASSERT_FALSE(expected.counts.empty()) << "ezdxf_counts.tsv missing";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kCorpus)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".dxf") continue;
    ++files;
    const std::string rel = fs::relative(entry.path(), kCorpus).string();
    SCOPED_TRACE(rel);
    const std::string bytes = dxftest::readFile(entry.path());
    DxfReadResult r;
    try {
      r = readDxfBytes(bytes);
    } catch (const DocumentError& e) {
      // Only binary files and files whose pairs are malformed are refused.
      const std::string msg = e.what();
      EXPECT_TRUE(msg.rfind("Los DXF binarios", 0) == 0 || msg.rfind("DXF no válido", 0) == 0)
          << msg;
      continue;
    }
    auto it = expected.counts.find(rel);
    if (it == expected.counts.end()) continue;  // ezdxf does not read it
    std::map<std::string, int> ours;
    for (const EntityPtr& e : r.entities) {
      const std::string t = ourType(*e);
      if (!t.empty()) ++ours[t];
    }
    std::set<std::string> types;
    for (const auto& [t, n] : it->second) types.insert(t);
    for (const auto& [t, n] : ours) types.insert(t);
    // Inserts of blocks the file does not define are left out and counted in a warning.
    int missingInserts = 0;
    for (const std::string& w : r.warnings) {
      const size_t at = w.find(" inserciones de bloques que no existen");
      if (at != std::string::npos) missingInserts = std::stoi(w.substr(0, at));
    }
    for (const std::string& t : types) {
      const int want = it->second.count(t) ? it->second.at(t) : 0;
      const int got = ours.count(t) ? ours.at(t) : 0;
      if (want == got) continue;
      // Objects dropped by the reader are counted in the "se perderán" warning.
      int dropped = 0;
      for (const auto& [dxf, n] : r.unsupported) {
        if (ourType(dxf) == t) dropped += n;
      }
      if (t == "INSERT") dropped += missingInserts;
      if (want - got == dropped) continue;
      const auto why = explained().find({rel, t});
      EXPECT_NE(why, explained().end()) << t << ": ezdxf " << want << ", we " << got;
    }
  }
  EXPECT_GE(files, 100);
}

}  // namespace
}  // namespace tessaro
