// `--out` of the batch mode killed with SIGKILL at many points of its save: a child process
// runs the batch mode, which opens a drawing and saves it over an older file; after each kill
// the file is the older one or the new one in full, and the next run leaves nothing behind.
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
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "batch_run.h"

namespace tessaro {
namespace {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An output stream buffer that hands every character to a file descriptor at once.
class DescriptorBuf : public std::streambuf {
 public:
  explicit DescriptorBuf(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return ::write(fd_, &ch, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return ::write(fd_, s, static_cast<std::size_t>(n));
  }

 private:
  int fd_;
};

// The batch mode in a child process, its output lines on a pipe.
struct BatchChild {
  pid_t pid = -1;
  int out = -1;

  explicit BatchChild(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      DescriptorBuf buf(fds[1]);
      std::ostream lines(&buf);
      std::istringstream in;
      std::ostringstream err;
      ::_exit(batchMain(args, in, lines, err));
    }
    ::close(fds[1]);
    out = fds[0];
  }
  ~BatchChild() {
    if (out >= 0) ::close(out);
  }
  // Reads up to the end of the next output line; false at the end of the output.
  bool line() const {
    for (char c = 0;;) {
      if (::read(out, &c, 1) != 1) return false;
      if (c == '\n') return true;
    }
  }
  int wait() const {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }
};

TEST(BatchKill, AnOutKilledAnywhereLeavesTheOldFileOrTheNewOne) {
  const fs::path dir =
      fs::temp_directory_path() / ("tessaro-batch-kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path source = dir / "fuente.dxf", target = dir / "plano.dxf";
  // A drawing of 10,000 lines to open, and the older drawing its save replaces.
  {
    std::ofstream s(source, std::ios::binary);
    s << "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < 10000; ++i)
      s << "  0\nLINE\n  8\nMuros\n 10\n"
        << i << "\n 20\n0\n 11\n"
        << i << "\n 21\n"
        << i % 97 << "\n";
    s << "  0\nENDSEC\n  0\nEOF\n";
  }
  ASSERT_EQ(batch({"--batch", "--out", target.string()}, "LINEA 0,0 1,1 \n").status, 0);
  const std::string old = fileBytes(target);
  const std::vector<std::string> args = {"--batch", "--out", target.string(), source.string()};
  auto reset = [&] { std::ofstream(target, std::ios::binary) << old; };

  // How long the save takes, from the open report to the end: the middle one of three.
  std::string next;
  std::vector<std::chrono::steady_clock::duration> takes;
  for (int i = 0; i < 3; ++i) {
    reset();
    const BatchChild child(args);
    ASSERT_TRUE(child.line());  // "Abierto fuente.dxf ..."
    const auto t0 = std::chrono::steady_clock::now();
    while (child.line()) {
    }
    ASSERT_EQ(child.wait(), 0);
    takes.push_back(std::chrono::steady_clock::now() - t0);
    next = fileBytes(target);
  }
  std::sort(takes.begin(), takes.end());
  ASSERT_NE(next, old);

  constexpr int kKills = 20;
  int killedBeforeTheEnd = 0;
  std::size_t leftovers = 0;
  for (int k = 0; k < kKills; ++k) {
    reset();
    const BatchChild child(args);
    ASSERT_TRUE(child.line());
    // Up to a little past the end: the run also ends the process after its save.
    std::this_thread::sleep_for(takes[1] * k * 5 / (kKills * 4));
    ::kill(child.pid, SIGKILL);
    child.wait();
    const std::string now = fileBytes(target);
    ASSERT_TRUE(now == old || now == next) << "kill " << k << ": " << now.size() << " bytes";
    if (now == old) ++killedBeforeTheEnd;
    leftovers += static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {})) - 2;
    // The next run writes the file and removes what the killed one left.
    ASSERT_EQ(batch(args).status, 0);
    ASSERT_TRUE(fileBytes(target) == next) << "kill " << k;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    ASSERT_EQ(names, (std::set<std::string>{"fuente.dxf", "plano.dxf"})) << "kill " << k;
  }
  EXPECT_GE(killedBeforeTheEnd, kKills / 5);
  std::printf(
      "%d of %d runs killed before their save ended, %zu temporary files left and removed\n",
      killedBeforeTheEnd, kKills, leftovers);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tessaro
