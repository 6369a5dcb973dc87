// Writing DXF bytes to a file without ever leaving a half-written file behind.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace tessaro {

// A file could not be written; the message is "{path}: {system error text}".
class DxfFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `bytes` to a temporary file in the folder of `path`, flushes it to disk and renames
// it over `path`. When any step fails the temporary file is removed, an existing file at
// `path` is left untouched and DxfFileError is thrown. The new file gets the permissions of
// the file it replaces, or the usual ones for a new file.
void writeFileReplacing(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tessaro
