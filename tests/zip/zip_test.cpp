/*
 * Checks the ZIP reader against archives built in memory by `zipStore`, against junk bytes, and
 * against a deflated archive that Python's `zipfile` writes, so reader and writer cannot merely
 * agree with each other.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tessaro/zip/zip.h"

namespace tessaro::zip {
namespace {

TEST(ZipTest, Crc32OfAbc) {
  EXPECT_EQ(crc32("abc"), 0x352441C2u);
}

TEST(ZipTest, StoredEntriesReadBack) {
  // The explicit length keeps the three NUL bytes; a plain literal would end at the first.
  const std::string bytes = zipStore({{"a.txt", "hola"}, {"carpeta/b.bin", std::string(3, '\0')}});
  const auto entries = unzip(bytes);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("a.txt"), "hola");
  EXPECT_EQ(entries.at("carpeta/b.bin"), std::string(3, '\0'));
}

TEST(ZipTest, NotAZip) {
  // 21 bytes is one short of the smallest ZIP end record (22); 200 leaves room for one but holds
  // no signature.
  EXPECT_THROW(unzip(std::string(21, 'x')), ZipError);
  EXPECT_THROW(unzip(std::string(200, 'x')), ZipError);
}

// An archive written by the system's zip tool with DEFLATE entries.
TEST(ZipTest, ReadsDeflatedEntriesOfAnotherTool) {
  const auto dir = std::filesystem::temp_directory_path() / "tessaro_zip_test";
  std::filesystem::create_directories(dir);
  const std::string text(5000, 'z');
  // The temporary stream closes at the end of this statement, so the text is on disk before Python
  // reads it.
  std::ofstream(dir / "z.txt") << text;
  const auto archive = dir / "a.zip";
  std::filesystem::remove(archive);
  const std::string cmd = "cd " + dir.string() +
                          " && python3 -c \"import zipfile; "
                          "zipfile.ZipFile('a.zip', 'w', zipfile.ZIP_DEFLATED).write('z.txt')\"";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "python3 cannot write the archive";
  std::ifstream in(archive, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(unzip(bytes).at("z.txt"), text);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tessaro::zip
