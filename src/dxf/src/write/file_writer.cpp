#include "tessaro/dxf/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tessaro {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, int err) {
  throw DxfFileError(path.string() + ": " + std::strerror(err));
}

class TempFile {
 public:
  explicit TempFile(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string leaf = ".";
    leaf += target.filename().string();
    leaf += ".XXXXXX";
    name_ = (folder / leaf).string();
    fd_ = ::mkstemp(name_.data());
    if (fd_ < 0) fail(target, errno);
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(name_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }
  void markRenamed() { renamed_ = true; }

 private:
  std::string name_;
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace

void writeFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
  TempFile tmp(path);
  struct stat old {};
  mode_t mode = 0666;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (::fchmod(tmp.fd(), mode) != 0) fail(path, errno);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(tmp.fd(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(path, errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(tmp.fd()) != 0) fail(path, errno);
  if (tmp.close() != 0) fail(path, errno);
  if (::rename(tmp.name().c_str(), path.c_str()) != 0) fail(path, errno);
  tmp.markRenamed();
}

}  // namespace tessaro
