// Files written by the writer, read back by an independent reader (ezdxf): the audit finds no
// error, and the entities come back with their values.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "tessaro/dxf/encode.h"
#include "tessaro/dxf/writer.h"
#include "write_ezdxf_support.h"
#include "write_sample_drawing.h"

namespace tessaro {
namespace {

using nlohmann::json;
using testing_ezdxf::readWithEzdxf;

// Entries without a handle share the empty key, and a later entry replaces an earlier one with the
// same handle.
std::map<std::string, json> byHandle(const json& list) {
  std::map<std::string, json> out;
  for (const json& e : list) out[e.value("handle", "")] = e;
  return out;
}

// The key has to be present: indexing a const json object does not add missing keys. A value that
// is not a number throws.
double num(const json& e, const char* key) {
  return e["attribs"][key].get<double>();
}

// The ASSERT leaves only this helper, so the calling test goes on with its next check.
void expectPoint(const json& p, double x, double y, double z, const char* what) {
  ASSERT_TRUE(p.is_array()) << what;
  EXPECT_NEAR(p[0].get<double>(), x, 1e-9) << what;
  EXPECT_NEAR(p[1].get<double>(), y, 1e-9) << what;
  EXPECT_NEAR(p[2].get<double>(), z, 1e-9) << what;
}

class EzdxfReadsWriterOutput : public ::testing::Test {
 protected:
  // Skipping here keeps the test body from running at all.
  void SetUp() override { TESSARO_REQUIRE_EZDXF(); }
};

TEST_F(EzdxfReadsWriterOutput, Release2000WithEveryEntityType) {
  DrawingData d = write_sample::sampleDrawing();
  std::vector<std::string> warnings;
  DxfWriteOptions opt;
  opt.warnings = &warnings;
  std::string text = writeDxf(d, DxfVersion::R2000, opt);
  // The writer returns text, and encodeDxfText turns it into the bytes of a file, so the encoding
  // step is tested along with the writer.
  json r = readWithEzdxf(encodeDxfText(text), "r2000-all");
  ASSERT_TRUE(r.contains("entities"));
  EXPECT_EQ(r["version"], "AC1015");
  EXPECT_TRUE(r["audit_errors"].empty()) << r["audit_errors"].dump(1);
  // Fixes count as failures too: the reader must not have had to repair anything silently.
  EXPECT_TRUE(r["audit_fixes"].empty()) << r["audit_fixes"].dump(1);

  auto ents = byHandle(r["entities"]);
  // Expected type by handle. 125 and 126 are missing here because they lie in paper space and are
  // checked further down.
  std::map<std::string, std::string> types = {
      {"100", "LINE"},       {"101", "LINE"},      {"102", "CIRCLE"},    {"103", "ARC"},
      {"104", "LWPOLYLINE"}, {"105", "POINT"},     {"106", "XLINE"},     {"107", "RAY"},
      {"108", "ELLIPSE"},    {"109", "ELLIPSE"},   {"10A", "INSERT"},    {"10B", "TEXT"},
      {"10C", "TEXT"},       {"10D", "MTEXT"},     {"10E", "ATTDEF"},    {"10F", "DIMENSION"},
      {"110", "DIMENSION"},  {"111", "DIMENSION"}, {"112", "DIMENSION"}, {"113", "DIMENSION"},
      {"114", "DIMENSION"},  {"115", "LEADER"},    {"116", "HATCH"},     {"117", "HATCH"},
      {"118", "HATCH"},      {"119", "WIPEOUT"},   {"11A", "SPLINE"},    {"11B", "MULTILEADER"},
      {"11C", "TOLERANCE"},  {"11D", "IMAGE"},     {"11E", "IMAGE"},     {"11F", "POLYLINE"},
      {"120", "3DFACE"},     {"121", "3DSOLID"},   {"122", "POLYLINE"},  {"124", "TRACE"},
      {"127", "INSERT"},
  };
  for (const auto& [h, type] : types) {
    // Has to come before ents[h], which would insert an empty entry for a missing handle and hide
    // the real cause.
    ASSERT_TRUE(ents.count(h)) << "entity " << h << " (" << type << ") not read back";
    EXPECT_EQ(ents[h]["type"], type) << h;
    EXPECT_FALSE(ents[h].contains("extra_error")) << h << ": " << ents[h]["extra_error"];
  }
  EXPECT_EQ(ents.count("123"), 0u) << "section planes go to a program record";

  // Values.
  expectPoint(ents["100"]["attribs"]["end"], 100, 50, 0, "line end");
  expectPoint(ents["101"]["attribs"]["start"], 0, 0, 2, "line start z");
  EXPECT_EQ(ents["102"]["attribs"]["color"], 1);
  EXPECT_EQ(ents["102"]["attribs"]["true_color"], 13109770);
  // The drawing holds radians and the file degrees: 0.5 becomes about 28.65.
  EXPECT_NEAR(num(ents["103"], "start_angle"), 0.5 * 180 / M_PI, 1e-9);
  EXPECT_NEAR(num(ents["103"], "end_angle"), 2.0 * 180 / M_PI, 1e-9);
  EXPECT_EQ(ents["104"]["points"].size(), 3u);
  // The third number of a point is read as its bulge.
  EXPECT_NEAR(ents["104"]["points"][1][2].get<double>(), 0.5, 1e-12);
  // Bit 1 of the flags marks a closed polyline; other bits may be set as well.
  EXPECT_EQ(ents["104"]["attribs"]["flags"].get<int>() & 1, 1);
  EXPECT_NEAR(num(ents["104"], "const_width"), 0.5, 1e-12);
  expectPoint(ents["105"]["attribs"]["location"], 3, 4, 1.5, "point");
  expectPoint(ents["106"]["attribs"]["unit_vector"], 0.6, 0.8, 0, "xline direction");
  EXPECT_NEAR(num(ents["108"], "end_param"), 2 * M_PI, 1e-12);
  EXPECT_NEAR(num(ents["109"], "ratio"), 0.25, 1e-12);
  EXPECT_EQ(ents["10A"]["attribs"]["name"], "PUERTA");
  ASSERT_EQ(ents["10A"]["attribs_list"].size(), 1u);
  EXPECT_EQ(ents["10A"]["attribs_list"][0]["tag"], "NUMERO");
  EXPECT_EQ(ents["10A"]["attribs_list"][0]["text"], "P7");
  EXPECT_EQ(ents["10B"]["attribs"]["text"], "Hola año");
  EXPECT_EQ(ents["10C"]["attribs"]["halign"], 1);
  EXPECT_EQ(ents["10C"]["attribs"]["valign"], 2);
  // At 300 + 2 + 299 = 601 characters the text is written in several pieces, so this also proves
  // that they join again without loss.
  EXPECT_EQ(ents["10D"]["text"], std::string(300, 'a') + "\\P" + std::string(299, 'b'));
  EXPECT_EQ(ents["10E"]["attribs"]["tag"], "SUELTO");
  EXPECT_EQ(ents["10E"]["attribs"]["prompt"], "Valor");
  // Each dimension must name a block of its drawn parts, and that block has to exist in the file.
  // The name starts with "*D", as is usual for these unnamed blocks.
  for (const char* dim : {"10F", "110", "111", "112", "113", "114"}) {
    std::string block = ents[dim]["block"].get<std::string>();
    EXPECT_EQ(block.rfind("*D", 0), 0u) << dim;
    ASSERT_TRUE(r["blocks"].contains(block)) << dim << " block " << block;
    EXPECT_GE(r["blocks"][block].size(), 2u) << dim << ": its drawn parts";
  }
  EXPECT_NEAR(num(ents["10F"], "actual_measurement"), 40, 1e-9);
  EXPECT_NEAR(num(ents["110"], "actual_measurement"), 50, 1e-9);
  EXPECT_EQ(ents["115"]["vertices"].size(), 3u);
  EXPECT_EQ(ents["116"]["attribs"]["solid_fill"], 1);
  EXPECT_EQ(ents["117"]["attribs"]["pattern_name"], "ANSI31");
  EXPECT_EQ(ents["117"]["pattern_lines"], 1);
  EXPECT_TRUE(ents["118"]["has_gradient"].get<bool>());
  EXPECT_EQ(ents["119"]["boundary"].size(), 5u);
  EXPECT_EQ(ents["11A"]["control_points"].size(), 4u);
  EXPECT_EQ(ents["11A"]["weights"].size(), 4u);
  EXPECT_EQ(ents["11A"]["fit_points"].size(), 2u);
  EXPECT_EQ(ents["11B"]["mtext"], "Nota");
  EXPECT_EQ(ents["11F"]["vertices"].size(), 3u);
  // The value has one bit per edge; 2 hides the second edge only.
  EXPECT_EQ(ents["120"]["attribs"]["invisible"], 2);
  EXPECT_EQ(ents["122"]["vertices"].size(), 6u);  // 4 vertices and 2 faces
  EXPECT_EQ(ents["124"]["layer"], "MUROS");
  // A table is an insert of its drawn block.
  std::string tableBlock = ents["127"]["attribs"]["name"].get<std::string>();
  EXPECT_EQ(tableBlock, "*T1");
  ASSERT_TRUE(r["blocks"].contains(tableBlock));
  int lines = 0, texts = 0;
  for (const json& p : r["blocks"][tableBlock]) {
    // A comparison adds 1 when true, so these count the lines and texts of the block.
    lines += p["type"] == "LINE";
    texts += p["type"] == "MTEXT";
  }
  EXPECT_GE(lines, 5);
  // The table has four cells but one is empty, and an empty cell draws no text.
  EXPECT_EQ(texts, 3);

  // Paper space.
  ASSERT_TRUE(r["paper"].contains("Plano 1"));
  auto paper = byHandle(r["paper"]["Plano 1"]);
  ASSERT_TRUE(paper.count("125"));
  EXPECT_EQ(paper["125"]["type"], "VIEWPORT");
  EXPECT_NEAR(num(paper["125"], "view_height"), 160, 1e-9);
  EXPECT_TRUE(paper.count("126"));

  EXPECT_TRUE(r["blocks"].contains("PUERTA"));
  EXPECT_EQ(r["blocks"]["PUERTA"].size(), 2u);
  // A 3D solid without its ACIS form is reported.
  ASSERT_EQ(warnings.size(), 1u);
  // Only part of the message is compared, so its other wording may change.
  EXPECT_NE(warnings[0].find("sin su versión ACIS"), std::string::npos);
}

TEST_F(EzdxfReadsWriterOutput, Release12) {
  DrawingData d = write_sample::sampleDrawing();
  DxfR12Report report;
  DxfWriteOptions opt;
  // The writer fills this local through the pointer while writeDxf runs, so it must outlive the
  // call.
  opt.r12 = &report;
  std::string text = writeDxf(d, DxfVersion::R12, opt);
  json r = readWithEzdxf(encodeDxfText(text), "r12-all");
  ASSERT_TRUE(r.contains("entities"));
  EXPECT_EQ(r["version"], "AC1009");
  EXPECT_TRUE(r["audit_errors"].empty()) << r["audit_errors"].dump(1);
  std::map<std::string, int> counts;
  for (const json& e : r["entities"]) counts[e["type"].get<std::string>()]++;
  // None of these types exists in R12. Indexing a type that never occurred adds a zero, so the sum
  // is zero only if every one is absent.
  EXPECT_EQ(counts["RAY"] + counts["XLINE"] + counts["3DSOLID"] + counts["SPLINE"] +
                counts["ELLIPSE"] + counts["LWPOLYLINE"] + counts["MTEXT"] + counts["HATCH"],
            0);
  EXPECT_GE(counts["POLYLINE"], 5);  // polyline, two ellipses, spline, 3D polyline, mesh
  EXPECT_EQ(counts["TRACE"], 1);
  EXPECT_EQ(counts["INSERT"], 1);
  // The construction line and the ray are counted together here.
  EXPECT_EQ(report.xlines, 2);
  EXPECT_EQ(report.ellipses, 2);
  EXPECT_EQ(report.solids, 1);
  EXPECT_EQ(report.unsupported, 0);
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

// A plain TEST without the fixture, so the requirement stands in the body. It goes through a
// document, a transaction and a real file instead of calling writeDxf directly.
TEST(EzdxfReadsSavedFile, DrawingSavedThroughTheFileWriter) {
  TESSARO_REQUIRE_EZDXF();
  Drawing doc;
  doc.transact("Línea", [](Transaction& tx) {
    Layer l = newLayer("CAPA ñ");
    // The name has a blank and a letter outside ASCII, and both must survive in the layer table
    // and in the line that refers to it.
    l.color = Color::rgb(0x123456);
    tx.setLayer(l);
    tx.add(Line{{0, 0}, {10, 5}, std::nullopt}, {.layer = Name("CAPA ñ")});
    Text t;
    t.p = {1, 1};
    t.text = "Δ área";
    tx.add(t);
  });
  auto path = testing_ezdxf::tempDir() / "saved.dxf";
  saveDxfFile(path, doc);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed before the first check, so a failing one does not leave the file behind.
  std::filesystem::remove(path);
  // "Δ" has no Latin-1 code and becomes an escape of plain characters, while "á" fits and is the
  // single byte E1. The text must not contain UTF-8 sequences.
  EXPECT_NE(bytes.find("\\U+0394 \xE1rea"), std::string::npos);  // escape and Latin-1 byte
  nlohmann::json r = testing_ezdxf::readWithEzdxf(bytes, "saved");
  ASSERT_TRUE(r.contains("entities"));
  EXPECT_TRUE(r["audit_errors"].empty()) << r["audit_errors"].dump(1);
  ASSERT_EQ(r["entities"].size(), 2u);
  // The first entity of a new document gets handle 100, and the file keeps the order in which the
  // two were added.
  EXPECT_EQ(r["entities"][0]["handle"], "100");
  EXPECT_EQ(r["entities"][0]["layer"], "CAPA ñ");
  // ezdxf leaves "\U+" escapes of release 2000 files as they are; the Latin-1 byte is read.
  std::string text = r["entities"][1]["attribs"]["text"];
  EXPECT_TRUE(text == "Δ área" || text == "\\U+0394 área") << text;
}

}  // namespace
}  // namespace tessaro
