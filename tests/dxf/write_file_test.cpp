#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tessaro/dxf/file_writer.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class FileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tessaro-dxfw-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  size_t filesInDir() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }
  fs::path dir_;
};

TEST_F(FileWriterTest, ReplacesAnExistingFileAndLeavesNoTemporary) {
  fs::path target = dir_ / "plano.dxf";
  writeFileReplacing(target, "old");
  ::chmod(target.c_str(), 0640);
  writeFileReplacing(target, std::string("new\0bytes", 9));
  EXPECT_EQ(slurp(target), std::string("new\0bytes", 9));
  EXPECT_EQ(filesInDir(), 1u);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileWriterTest, FailureKeepsTheOldFileAndNamesTheReason) {
  if (::geteuid() == 0) {
    // root writes into read-only folders; a missing folder fails for everyone.
    fs::path target = dir_ / "no-such-folder" / "plano.dxf";
    try {
      writeFileReplacing(target, "x");
      FAIL() << "no error";
    } catch (const DxfFileError& e) {
      EXPECT_NE(std::string(e.what()).find(target.string() + ": "), std::string::npos);
    }
    return;
  }
  fs::path target = dir_ / "plano.dxf";
  writeFileReplacing(target, "old");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(writeFileReplacing(target, "new"), DxfFileError);
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(slurp(target), "old");
  EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(FileWriterTest, TargetThatIsAFolderFailsWithoutTouchingIt) {
  fs::path target = dir_ / "sub";
  fs::create_directories(target / "inner");
  EXPECT_THROW(writeFileReplacing(target, "x"), DxfFileError);
  EXPECT_TRUE(fs::is_directory(target / "inner"));
  EXPECT_EQ(filesInDir(), 1u);
}

}  // namespace
}  // namespace tessaro
