/*
 * Runs writeFileReplacing on real folders and checks what is left on disk: the target's bytes and
 * permission bits, the links, the backup and the names beside them. Each test works in a folder of
 * its own that starts empty, so a forgotten temporary shows up as an extra entry. A target that
 * cannot be written throws DxfFileError, while a backup that cannot be made is only reported in
 * the returned FileReplaceResult.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tessaro/dxf/file_writer.h"
#include "write_file_support.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// Binary mode and the explicit string keep zero bytes, so contents compare byte for byte. A file
// that cannot be opened gives "", the same as an empty one.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class FileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test programs running at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("tessaro-dxfw-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // A test may take the write permission from dir_. Without giving it back first, remove_all
    // could not delete the entries for an ordinary user.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  size_t filesInDir() const {
    // Counts direct entries of every kind, names with a leading dot included; a subfolder counts
    // as one whatever it holds.
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }
  static std::set<std::string> names(const fs::path& folder) { return dxftest::entryNames(folder); }
  // Returns 0 when stat fails. Two names with the same inode on one file system are hard links to
  // one file.
  static ino_t inode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  fs::path dir_;
};

TEST_F(FileWriterTest, ReplacesAnExistingFileAndLeavesNoTemporary) {
  fs::path target = dir_ / "plano.dxf";
  writeFileReplacing(target, "old");
  ::chmod(target.c_str(), 0640);
  // The length is needed: 3 + 1 + 5 = 9 bytes, where a plain literal would end at the zero byte
  // after "new".
  writeFileReplacing(target, std::string("new\0bytes", 9));
  EXPECT_EQ(slurp(target), std::string("new\0bytes", 9));
  EXPECT_EQ(filesInDir(), 1u);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mode set on the old file must carry over to its replacement; the mask drops the file type
  // bits.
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
      // The message must hold the full path followed by ": ", with the reason after it.
      EXPECT_NE(std::string(e.what()).find(target.string() + ": "), std::string::npos);
    }
    return;
  }
  fs::path target = dir_ / "plano.dxf";
  writeFileReplacing(target, "old");
  // Without the write bit no entry can be created or renamed in the folder, while read and execute
  // still allow looking files up.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(writeFileReplacing(target, "new"), DxfFileError);
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(slurp(target), "old");
  EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(FileWriterTest, TargetThatIsAFolderFailsWithoutTouchingIt) {
  fs::path target = dir_ / "sub";
  // The inner folder makes the target non-empty, so the last checks would notice if it were
  // emptied or replaced.
  fs::create_directories(target / "inner");
  EXPECT_THROW(writeFileReplacing(target, "x"), DxfFileError);
  EXPECT_TRUE(fs::is_directory(target / "inner"));
  EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(FileWriterTest, SavingThroughALinkReplacesItsTargetAndKeepsTheLink) {
  fs::create_directories(dir_ / "proyecto");
  fs::create_directories(dir_ / "archivo");
  const fs::path real = dir_ / "archivo" / "plano.dxf";
  writeFileReplacing(real, "old");
  ::chmod(real.c_str(), 0600);
  // A chain: an absolute link to a relative one.
  fs::create_symlink("../archivo/plano.dxf", dir_ / "proyecto" / "enlace.dxf");
  // The save goes from plano.dxf to enlace.dxf to ../archivo/plano.dxf, and that last step counts
  // from the folder of the link, proyecto, not from the working directory.
  fs::create_symlink(dir_ / "proyecto" / "enlace.dxf", dir_ / "proyecto" / "plano.dxf");
  writeFileReplacing(dir_ / "proyecto" / "plano.dxf", "new");
  EXPECT_TRUE(fs::is_symlink(dir_ / "proyecto" / "plano.dxf"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "proyecto" / "enlace.dxf"));
  EXPECT_EQ(slurp(real), "new");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Both folders are listed, since a temporary could stay beside the link or beside the real file.
  EXPECT_EQ(names(dir_ / "archivo"), std::set<std::string>{"plano.dxf"});
  EXPECT_EQ(names(dir_ / "proyecto"), (std::set<std::string>{"enlace.dxf", "plano.dxf"}));

  // A link whose target does not exist yet creates it; a loop of links fails untouched.
  fs::create_symlink("nuevo.dxf", dir_ / "archivo" / "pendiente.dxf");
  writeFileReplacing(dir_ / "archivo" / "pendiente.dxf", "x");
  EXPECT_EQ(slurp(dir_ / "archivo" / "nuevo.dxf"), "x");
  EXPECT_TRUE(fs::is_symlink(dir_ / "archivo" / "pendiente.dxf"));
  fs::create_symlink("b.dxf", dir_ / "a.dxf");
  fs::create_symlink("a.dxf", dir_ / "b.dxf");
  // a.dxf leads to b.dxf and back, so there is no final target to write.
  EXPECT_THROW(writeFileReplacing(dir_ / "a.dxf", "x"), DxfFileError);
  EXPECT_TRUE(fs::is_symlink(dir_ / "a.dxf"));
}

TEST_F(FileWriterTest, StaleTemporariesOfTheSameFileGoAtTheNextWrite) {
  const fs::path target = dir_ / "plano.dxf";
  // The stream is a temporary object: the file is written and closed when the statement ends,
  // leaving no open descriptor behind.
  auto leave = [&](const std::string& name) { std::ofstream(dir_ / name) << "half a drawing"; };
  leave(".plano.dxf.tessaro-tmp-Ab12Cd");  // left by a killed save
  leave(".plano.dxf.tessaro-tmp-zz99ZZ");  // being written by a live one: locked
  const int live = ::open((dir_ / ".plano.dxf.tessaro-tmp-zz99ZZ").c_str(), O_RDONLY);
  // A flock belongs to the open file, not to the process, so this one also holds against another
  // open in the same process. That lets the test play a second, live writer.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  // Not ours, or not this file's.
  leave(".plano.dxf.Ab12Cd");
  // Four characters at the end, where the names that get removed have six.
  leave(".plano.dxf.tessaro-tmp-Ab12");
  leave(".otro.dxf.tessaro-tmp-Ab12Cd");
  leave(".plano.dxf.tessaro-tmp-Ab12C!");
  // "Folder" has six letters, so the name fits the pattern; being a folder is what keeps it.
  fs::create_directory(dir_ / ".plano.dxf.tessaro-tmp-Folder");
  writeFileReplacing(target, "new");
  ::close(live);
  EXPECT_EQ(names(dir_), (std::set<std::string>{
                             "plano.dxf", ".plano.dxf.tessaro-tmp-zz99ZZ", ".plano.dxf.Ab12Cd",
                             ".plano.dxf.tessaro-tmp-Ab12", ".otro.dxf.tessaro-tmp-Ab12Cd",
                             ".plano.dxf.tessaro-tmp-Ab12C!", ".plano.dxf.tessaro-tmp-Folder"}));
  // Once its writer is gone, the next write removes it too.
  writeFileReplacing(target, "newer");
  // Closing the descriptor released the lock, which was all that kept this file at the write
  // before.
  EXPECT_FALSE(fs::exists(dir_ / ".plano.dxf.tessaro-tmp-zz99ZZ"));
  EXPECT_EQ(slurp(target), "newer");
}

TEST_F(FileWriterTest, LongNamesStillGetTemporaries) {
  // 244 bytes: the temporary's name keeps only the start of it, cut between characters.
  std::string name = std::string(120, 'a');
  // 120 + 60 * 2 + 4 = 244 bytes fit the usual limit of 255 for a name, but a dot in front and
  // ".tessaro-tmp-" with six characters behind would make 264.
  for (int i = 0; i < 60; ++i) name += "\xC3\xB1";  // "ñ"
  name += ".dxf";
  writeFileReplacing(dir_ / name, "x");
  writeFileReplacing(dir_ / name, "y");
  EXPECT_EQ(slurp(dir_ / name), "y");
  EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(FileWriterTest, BackupIsAHardLinkToThePreviousVersion) {
  const fs::path target = dir_ / "plano.dxf", backup = dir_ / "plano.bak";
  FileReplaceResult r = writeFileReplacing(target, "v1", {.backup = backup});
  EXPECT_FALSE(r.backupMade);  // nothing to keep yet
  // The empty error tells "nothing to back up" from a backup that failed.
  EXPECT_EQ(r.backupError, "");
  // Taken before the second save, because afterwards the target is another file and only the
  // backup still leads to this inode.
  const ino_t v1 = inode(target);
  // A hard link cannot be made over an existing name, so an older backup in the way is a case of
  // its own.
  std::ofstream(backup) << "older";
  r = writeFileReplacing(target, "v2", {.backup = backup});
  EXPECT_TRUE(r.backupMade);
  EXPECT_EQ(slurp(backup), "v1");
  EXPECT_EQ(inode(backup), v1);  // no copy was made
  EXPECT_EQ(slurp(target), "v2");
  EXPECT_EQ(names(dir_), (std::set<std::string>{"plano.dxf", "plano.bak"}));
}

TEST_F(FileWriterTest, BackupThatCannotBeMadeIsReportedAndTheFileIsStillWritten) {
  const fs::path target = dir_ / "plano.dxf";
  writeFileReplacing(target, "v1");
  // A folder where the backup would go.
  fs::create_directories(dir_ / "plano.bak" / "dentro");
  const FileReplaceResult r = writeFileReplacing(target, "v2", {.backup = dir_ / "plano.bak"});
  EXPECT_FALSE(r.backupMade);
  // The error names the backup's path, not the target's.
  EXPECT_NE(r.backupError.find((dir_ / "plano.bak").string() + ": "), std::string::npos);
  EXPECT_EQ(slurp(target), "v2");
  EXPECT_TRUE(fs::is_directory(dir_ / "plano.bak" / "dentro"));
  EXPECT_EQ(names(dir_), (std::set<std::string>{"plano.dxf", "plano.bak"}));
}

TEST_F(FileWriterTest, BackupOnAnotherFileSystemIsACheckedCopy) {
  // A hard link cannot cross file systems: the backup is copied instead.
  const auto folder = dxftest::folderOnAnotherFileSystem(dir_, dir_.filename().string());
  if (!folder) GTEST_SKIP() << "no second file system at /dev/shm";
  const fs::path other = *folder;
  const fs::path target = dir_ / "plano.dxf", backup = other / "plano.bak";
  const std::string big(200000, 'x');
  writeFileReplacing(target, big);
  ::chmod(target.c_str(), 0640);
  FileReplaceResult r = writeFileReplacing(target, "v2", {.backup = backup});
  EXPECT_TRUE(r.backupMade) << r.backupError;
  EXPECT_EQ(slurp(backup), big);
  struct stat st {};
  ASSERT_EQ(::stat(backup.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A disk that fills up during the copy (a file size limit stands in for it): the older
  // backup stays whole, no half copy is left, and the file is written all the same.
  writeFileReplacing(target, big + "y");
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails with
  // an error that the writer can report.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // The version to back up has 200001 bytes, so its copy stops partway, while "v3" fits within the
  // same limit. Only the soft limit changes, so it can be raised again afterwards.
  small.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  r = writeFileReplacing(target, "v3", {.backup = backup});
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(r.backupMade);
  EXPECT_NE(r.backupError.find(backup.string() + ": "), std::string::npos) << r.backupError;
  // Still the backup of the save before, without the "y" of the version whose copy failed.
  EXPECT_EQ(slurp(backup), big);
  EXPECT_EQ(slurp(target), "v3");
  EXPECT_EQ(names(other), std::set<std::string>{"plano.bak"});
  // This folder lies outside dir_, so TearDown does not remove it.
  fs::remove_all(other);
}

}  // namespace
}  // namespace tessaro
