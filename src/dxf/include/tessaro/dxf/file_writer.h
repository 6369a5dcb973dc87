// Writing DXF bytes to a file without ever leaving a half-written file behind.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaro {

// A file could not be written; the message is "{path}: {system error text}".
class DxfFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FileReplaceOptions {
  // Keeps the version being replaced under this path: a hard link to it where the file
  // system allows one, else a copy, checked and flushed before it replaces an older backup.
  // Made only once the new bytes are safely on disk, and only when there is a file to keep.
  std::optional<std::filesystem::path> backup;
};

struct FileReplaceResult {
  bool backupMade = false;  // the previous version is at FileReplaceOptions::backup
  // Why the asked-for backup could not be made ("{path}: {reason}"); empty when it was made
  // or there was nothing to keep. The file itself was written all the same.
  std::string backupError;
};

// Writes `bytes` to a temporary file in the folder of `path`, flushes it to disk and renames
// it over `path`. A symbolic link at `path` is followed: its target is replaced (in the
// target's folder) and the link stays. When any step fails the temporary file is removed, an
// existing file is left untouched and DxfFileError is thrown. The new file gets the
// permissions of the file it replaces, or the usual ones for a new file.
//
// Temporary files are named ".{name}.tessaro-tmp-XXXXXX" and locked while they are written;
// one that a killed save left behind (no process holds its lock) is removed by the next
// write of the same file.
FileReplaceResult writeFileReplacing(const std::filesystem::path& path, std::string_view bytes,
                                     const FileReplaceOptions& options = {});

// The file a path names once its chain of symbolic links is followed (the path itself when
// it is no link; the last target when that does not exist yet).
std::filesystem::path fileBehindLinks(const std::filesystem::path& path);

}  // namespace tessaro
