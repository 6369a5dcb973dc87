// The backup copy kept when a drawing is saved over an existing file.
#pragma once

#include <filesystem>

namespace tessaro::ui {

// The backup's path: the extension replaced by ".bak", or ".bak" added to a name without one.
std::filesystem::path backupPathFor(const std::filesystem::path& path);

// Copies an existing file to its backup path, replacing an older backup. False when there
// was no file to copy or the copy failed (the save goes on without a backup).
bool makeBackupCopy(const std::filesystem::path& path);

}  // namespace tessaro::ui
