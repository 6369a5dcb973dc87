// Saves killed with SIGKILL at many points: a child process writes the file (with the backup
// the window asks for), the test kills it after a delay that moves across the whole write,
// and then checks that the file is the old version or the new one in full, that the backup
// is whole, and that the next save leaves nothing behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "read_test_util.h"
#include "tessaro/dxf/file_writer.h"
#include "write_file_support.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

using dxftest::entryNames;

std::string contents(const fs::path& p) {
  return dxftest::readFile(p);
}

// A child that writes `bytes` over `target` and exits; it says "s" on a pipe when the save
// starts and "e" when it has ended, so that the parent can time its kill within the save.
struct Writer {
  pid_t pid = -1;
  int events = -1;  // read end of the pipe

  Writer(const fs::path& target, const std::string& bytes, const FileReplaceOptions& options) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      bool ok = ::write(fds[1], "s", 1) == 1;
      try {
        writeFileReplacing(target, bytes, options);
      } catch (...) {
        ok = false;
      }
      ok = ::write(fds[1], "e", 1) == 1 && ok;
      ::_exit(ok ? 0 : 2);
    }
    ::close(fds[1]);
    events = fds[0];
  }
  ~Writer() {
    if (events >= 0) ::close(events);
  }
  bool await(char event) const {
    char c = 0;
    return ::read(events, &c, 1) == 1 && c == event;
  }
  int wait() const {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }
};

class WriteKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tessaro-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Kills `kills` writes of `next` over a file holding `old` (whose backup holds `older`),
  // spread over the time an unkilled write takes.
  void sweep(const fs::path& backup, int kills) {
    const fs::path target = dir_ / "plano.dxf";
    const FileReplaceOptions options{.backup = backup};
    const std::string older(1 << 20, 'a'), old(3 << 19, 'b'), next(2 << 20, 'c');
    auto reset = [&] {
      writeFileReplacing(target, old);
      writeFileReplacing(backup, older);
    };
    // How long a save takes: the middle one of three.
    std::vector<std::chrono::steady_clock::duration> takes;
    for (int i = 0; i < 3; ++i) {
      reset();
      const Writer w(target, next, options);
      ASSERT_TRUE(w.await('s'));
      const auto t0 = std::chrono::steady_clock::now();
      ASSERT_TRUE(w.await('e'));
      takes.push_back(std::chrono::steady_clock::now() - t0);
      ASSERT_EQ(w.wait(), 0);
    }
    std::sort(takes.begin(), takes.end());
    const auto full = takes[1];
    int killedBeforeTheEnd = 0;
    std::size_t leftovers = 0;  // temporary files the killed saves left
    for (int k = 0; k < kills; ++k) {
      reset();
      const Writer w(target, next, options);
      ASSERT_TRUE(w.await('s'));
      std::this_thread::sleep_for(full * k / kills);
      ::kill(w.pid, SIGKILL);
      const int status = w.wait();
      const std::string now = contents(target), kept = contents(backup);
      ASSERT_TRUE(now == old || now == next) << "kill " << k << ": " << now.size() << " bytes";
      // The backup is the version before the save or the one the save replaced, in full.
      ASSERT_TRUE(kept == older || kept == old) << "kill " << k << ": " << kept.size() << " bytes";
      if (WIFSIGNALED(status) && now == old) ++killedBeforeTheEnd;
      leftovers += backup.parent_path() == dir_
                       ? entryNames(dir_).size() - 2
                       : entryNames(dir_).size() - 1 + entryNames(backup.parent_path()).size() - 1;
      // The next save removes what the killed one left.
      writeFileReplacing(target, next, options);
      ASSERT_TRUE(contents(target) == next) << "kill " << k;
      ASSERT_TRUE(contents(backup) == now) << "kill " << k;  // the version it replaced
      std::set<std::string> expected = {"plano.dxf"};
      if (backup.parent_path() == dir_) expected.insert(backup.filename().string());
      ASSERT_EQ(entryNames(dir_), expected) << "kill " << k;
      if (backup.parent_path() != dir_) {
        ASSERT_EQ(entryNames(backup.parent_path()),
                  std::set<std::string>{backup.filename().string()});
      }
    }
    // Timing decides where each kill lands; many of them must land inside the write.
    EXPECT_GE(killedBeforeTheEnd, kills / 5);
    std::printf("%d of %d saves killed before their end, %zu temporary files left and removed\n",
                killedBeforeTheEnd, kills, leftovers);
  }

  fs::path dir_;
};

TEST_F(WriteKillTest, ASaveKilledAnywhereLeavesTheOldFileOrTheNewOne) {
  sweep(dir_ / "plano.bak", 30);
}

TEST_F(WriteKillTest, ABackupCopyKilledAnywhereLeavesAWholeBackup) {
  // On another file system the backup is a copy, which takes time of its own.
  const auto other =
      dxftest::folderOnAnotherFileSystem(dir_, "tessaro-kill-" + std::to_string(::getpid()));
  if (!other) GTEST_SKIP() << "no second file system at /dev/shm";
  sweep(*other / "plano.bak", 20);
  fs::remove_all(*other);
}

}  // namespace
}  // namespace tessaro
