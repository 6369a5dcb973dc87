#include "tessaro/dxf/file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

namespace tessaro {

namespace {

namespace fs = std::filesystem;

// What follows the file's name in the name of its temporary files, and the bytes of the
// name kept there (NAME_MAX is 255: the mark and the six random characters must fit).
constexpr std::string_view kTemporaryMark = ".tessaro-tmp-";
constexpr std::size_t kNameRoom = 200;
constexpr std::string_view kRandomLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string errorText(const fs::path& path, int err) {
  return path.string() + ": " + std::strerror(err);
}

[[noreturn]] void fail(const fs::path& path, int err) {
  throw DxfFileError(errorText(path, err));
}

// The start of the name of every temporary file of `name`: ".{name}.tessaro-tmp-", the name
// cut at a character boundary when it is long.
std::string temporaryPrefix(const std::string& name) {
  std::size_t keep = std::min(name.size(), kNameRoom);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep;
  return "." + name.substr(0, keep) + std::string(kTemporaryMark);
}

bool isTemporaryName(std::string_view entry, std::string_view prefix) {
  if (entry.size() != prefix.size() + 6 || !entry.starts_with(prefix)) return false;
  return std::all_of(entry.end() - 6, entry.end(),
                     [](char c) { return kRandomLetters.find(c) != std::string_view::npos; });
}

fs::path folderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// A name for a new temporary file of `file` (nothing is created).
fs::path randomTemporaryName(const fs::path& file) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string name = temporaryPrefix(file.filename().string());
  for (int i = 0; i < 6; ++i) name += kRandomLetters[random() % kRandomLetters.size()];
  return folderOf(file) / name;
}

// A temporary file beside `target`, created and locked at once: the lock tells the cleaner
// of a later write that a live process is still writing it. Removed when it goes unless it
// was renamed into place.
class TempFile {
 public:
  TempFile(const fs::path& target, const fs::path& reported) {
    for (int attempt = 0;; ++attempt) {
      std::string pattern =
          (folderOf(target) / temporaryPrefix(target.filename().string())).string();
      pattern += "XXXXXX";
      fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
      if (fd_ < 0) fail(reported, errno);
      name_ = std::move(pattern);
      // A cleaner may remove the file between its creation and the lock (it finds it
      // unlocked): the name is then gone and another file is made. A file system without
      // locks is written all the same; its temporary files are never taken for stale ones.
      int locked;
      do {
        locked = ::flock(fd_, LOCK_EX);
      } while (locked != 0 && errno == EINTR);
      struct stat st {};
      if (locked != 0 || (::fstat(fd_, &st) == 0 && st.st_nlink > 0)) return;
      ::close(fd_);
      fd_ = -1;
      if (attempt == 8) fail(reported, EAGAIN);
    }
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(name_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  // Its name is now the target's; closing it (at the end) gives the lock up.
  void markRenamed() { renamed_ = true; }

 private:
  std::string name_;
  int fd_ = -1;
  bool renamed_ = false;
};

// Writes all of `bytes`; the errno of the failure, or 0.
int writeAll(int fd, const char* p, std::size_t left) {
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Flushes the folder, so that a rename in it survives a crash of the system too.
void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Removes the temporary files of `file` that no live process is writing: those left by a
// save that was killed. A file whose lock is held, or that cannot be locked, stays.
void removeStaleTemporaries(const fs::path& file) {
  const std::string prefix = temporaryPrefix(file.filename().string());
  std::error_code error;
  fs::directory_iterator entries(folderOf(file), error);
  if (error) return;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!isTemporaryName(name, prefix)) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {
    }, named{};
    // Still the same file under that name once locked: a writer that renamed it into place
    // in the meantime has taken the name away.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(entry.path().c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
      ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

// Copies `from` to `to` through a temporary file: the copy is checked against the size of
// the original and flushed before it replaces `to`. "" or the reason it failed.
std::string copyChecked(const fs::path& from, const fs::path& to, mode_t mode) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errorText(from, errno);
  struct CloseIn {
    int fd;
    ~CloseIn() { ::close(fd); }
  } closeIn{in};
  struct stat st {};
  if (::fstat(in, &st) != 0) return errorText(from, errno);
  try {
    TempFile tmp(to, to);
    if (::fchmod(tmp.fd(), mode) != 0) return errorText(to, errno);
    static constexpr std::size_t kChunk = 1 << 20;
    std::string buffer(kChunk, '\0');
    off_t copied = 0;
    for (;;) {
      const ssize_t n = ::read(in, buffer.data(), kChunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errorText(from, errno);
      if (n == 0) break;
      if (const int err = writeAll(tmp.fd(), buffer.data(), static_cast<std::size_t>(n)))
        return errorText(to, err);
      copied += n;
    }
    if (copied != st.st_size) return errorText(to, EIO);  // the original changed meanwhile
    if (::fsync(tmp.fd()) != 0) return errorText(to, errno);
    if (::rename(tmp.name().c_str(), to.c_str()) != 0) return errorText(to, errno);
    tmp.markRenamed();
  } catch (const DxfFileError& e) {
    return e.what();
  }
  return "";
}

// Makes `backup` the file now at `current`: a hard link under a temporary name renamed over
// the old backup (no copy, no space, and an older backup stays whole until then), else a
// checked copy. "" or the reason it failed.
std::string keepPreviousVersion(const fs::path& current, const fs::path& backup, mode_t mode) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const fs::path link = randomTemporaryName(backup);
    if (::link(current.c_str(), link.c_str()) != 0) {
      if (errno == EEXIST) continue;  // the name is taken: another one
      break;                          // no hard links here (another file system, FAT, …)
    }
    if (::rename(link.c_str(), backup.c_str()) == 0) return "";
    const int err = errno;
    ::unlink(link.c_str());
    // A cleaner may have taken the link for a leftover (which costs nothing: the file
    // keeps its own name); anything else is a real failure.
    if (err != ENOENT) return errorText(backup, err);
  }
  return copyChecked(current, backup, mode);
}

}  // namespace

fs::path fileBehindLinks(const fs::path& path) {
  fs::path p = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(p, error)) || error) return p;
    const fs::path next = fs::read_symlink(p, error);
    if (error) fail(path, error.value());
    p = next.is_absolute() ? next : (folderOf(p) / next).lexically_normal();
  }
  fail(path, ELOOP);
}

FileReplaceResult writeFileReplacing(const fs::path& path, std::string_view bytes,
                                     const FileReplaceOptions& options) {
  const fs::path target = fileBehindLinks(path);
  FileReplaceResult result;
  TempFile tmp(target, path);
  struct stat old {};
  mode_t mode = 0666;
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (replacing) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  if (::fchmod(tmp.fd(), mode) != 0) fail(path, errno);
  if (const int err = writeAll(tmp.fd(), bytes.data(), bytes.size())) fail(path, err);
  if (::fsync(tmp.fd()) != 0) fail(path, errno);
  // The new bytes are safe: now the previous version may become the backup.
  if (options.backup && replacing && S_ISREG(old.st_mode)) {
    result.backupError = keepPreviousVersion(target, *options.backup, mode);
    result.backupMade = result.backupError.empty();
  }
  if (::rename(tmp.name().c_str(), target.c_str()) != 0) fail(path, errno);
  tmp.markRenamed();
  syncFolder(folderOf(target));
  removeStaleTemporaries(target);
  if (options.backup) removeStaleTemporaries(*options.backup);
  return result;
}

}  // namespace tessaro
