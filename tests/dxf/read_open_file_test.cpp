// Opening a file into the drawing: the audit's repairs are made before the drawing is shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "read_test_util.h"
#include "tessaro/dxf/reader.h"

namespace tessaro {
namespace {

using dxftest::file;

TEST(OpenDxfFile, RepairsWhatTheAuditFindsWithoutAnUndoStep) {
  // The process id keeps test processes running at the same time from writing to the same file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("tessaro-open-" + std::to_string(::getpid()) + ".dxf");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before openDxfFile reads it.
  std::ofstream(path, std::ios::binary) << file({{0, "LINE"},
                                                 {5, "100"},
                                                 {8, "FALTA"},
                                                 {6, "NOHAY"},
                                                 {10, "0"},
                                                 {20, "0"},
                                                 {11, "1"},
                                                 {21, "1"},
                                                 {0, "CIRCLE"},
                                                 {5, "101"},
                                                 {8, "0"},
                                                 {10, "0"},
                                                 {20, "0"},
                                                 {40, "0"}},
                                                {}, {}, {{9, "$CLAYER"}, {8, "NOEXISTE"}});
  Drawing doc;
  const std::vector<std::string> report = openDxfFile(doc, path.string());
  // Removed before the assertions, since a failed ASSERT returns at once and would leave the file
  // behind.
  std::filesystem::remove(path);
  // The report is the reader's: the repairs add no lines.
  ASSERT_EQ(report.size(), 1u);
  // With position 0, rfind can match only at the start, so this is a prefix test; it stops short
  // of the process id, which varies.
  EXPECT_EQ(report[0].rfind("Abierto tessaro-open-", 0), 0u) << report[0];
  // LINE and CIRCLE are both counted, although the circle is gone from the drawing afterwards.
  EXPECT_NE(report[0].find(": 2 objetos en "), std::string::npos) << report[0];

  // Only the line's code 8 names this layer; the repair adds it to the drawing.
  EXPECT_TRUE(doc.layer("FALTA"));
  EXPECT_FALSE(doc.entity(Handle("101")));  // a circle without radius
  ASSERT_TRUE(doc.entity(Handle("100")));
  EXPECT_EQ(doc.entity(Handle("100"))->linetype.str(), "ByLayer");  // not in the table
  // An unknown current layer falls back to 0 instead of being created, unlike the layer an entity
  // uses.
  EXPECT_EQ(doc.header().clayer, "0");
  // The repaired drawing is the starting state: undo cannot bring the circle back, and no unsaved
  // change is reported.
  EXPECT_FALSE(doc.canUndo());
  EXPECT_FALSE(doc.modified());
}

// Inserts of anonymous blocks (dynamic blocks of other programs) are nothing to repair.
TEST(OpenDxfFile, AnonymousBlocksAreNotMissing) {
  // The prefix differs from the other test's, as both see the same id when run in one process.
  const auto path = std::filesystem::temp_directory_path() /
                    ("tessaro-open-u-" + std::to_string(::getpid()) + ".dxf");
  std::ofstream(path, std::ios::binary)
      << file({{0, "INSERT"}, {5, "100"}, {2, "*U7"}, {10, "0"}, {20, "0"}}, {{0, "BLOCK"},
                                                                              {2, "*U7"},
                                                                              {70, "1"},
                                                                              {10, "0"},
                                                                              {20, "0"},
                                                                              {0, "LINE"},
                                                                              {8, "0"},
                                                                              {10, "0"},
                                                                              {20, "0"},
                                                                              {11, "1"},
                                                                              {21, "0"},
                                                                              {0, "ENDBLK"}});
  Drawing doc;
  const std::vector<std::string> report = openDxfFile(doc, path.string());
  std::filesystem::remove(path);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].rfind("Abierto ", 0), 0u) << report[0];
  ASSERT_TRUE(doc.entity(Handle("100")));
  EXPECT_EQ(doc.entity(Handle("100"))->get<Insert>().block->name, "*U7");
  // The definition is reached through the insert's own pointer and is absent from blocks(), so a
  // search of that list alone would take *U7 for missing.
  EXPECT_TRUE(doc.blocks().empty());
}

}  // namespace
}  // namespace tessaro
