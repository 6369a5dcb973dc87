/*
 * Replaces a file by writing a temporary one in the same folder and renaming it over the target.
 * The temporary removes itself unless it is kept, so any throw before the rename cleans up.
 */
#include "settings/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace tessaro {

namespace {

// Reads errno, so it must directly follow the failing call.
[[noreturn]] void fail(const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), path.string());
}

class Temporary {
 public:
  explicit Temporary(const std::filesystem::path& target)
      : name_((target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string()) {
    // mkstemp writes the final name into name_, which the rename and the unlink use later.
    fd_ = ::mkstemp(name_.data());
    if (fd_ < 0) fail(target);
  }
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(name_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  bool close() {
    const int rc = ::close(fd_);
    // Cleared even on failure, so the destructor does not close it twice.
    fd_ = -1;
    return rc == 0;
  }
  void keep() { kept_ = true; }

 private:
  std::string name_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace

void replaceFile(const std::filesystem::path& path, std::string_view bytes) {
  Temporary tmp(path);
  // A write may be partial: 60 of 100 bytes leaves 40 for the next round.
  while (!bytes.empty()) {
    const ssize_t n = ::write(tmp.fd(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // Flushed before renaming, so the new name never precedes its content on disk.
  if (::fsync(tmp.fd()) != 0 || !tmp.close()) fail(path);
  if (::rename(tmp.name().c_str(), path.c_str()) != 0) fail(path);
  tmp.keep();
  // The rename itself reaches the disk with the folder.
  const std::string folder = path.parent_path().empty() ? "." : path.parent_path().string();
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace tessaro
