// Replacing a small file so that readers see either the old or the new content, never a
// mixture or an empty file.
#pragma once

#include <filesystem>
#include <string_view>

namespace tessaro {

// Writes `bytes` to a temporary file beside `path` (readable by the user only), flushes it
// to disk, renames it over `path` and flushes the folder. On failure the temporary file is
// removed, an existing file at `path` is left as it was, and std::system_error is thrown.
void replaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tessaro
