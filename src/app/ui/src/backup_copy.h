// Where the backup of a drawing saved over an existing file goes.
#pragma once

#include <filesystem>

namespace tessaro::ui {

// The backup's path: the extension replaced by ".bak", or ".bak" added to a name without one.
// The save makes it (writeFileReplacing with a backup) once the new file is safely written.
std::filesystem::path backupPathFor(const std::filesystem::path& path);

}  // namespace tessaro::ui
