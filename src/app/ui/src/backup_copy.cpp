#include "backup_copy.h"

#include <system_error>

namespace tessaro::ui {

std::filesystem::path backupPathFor(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  backup.replace_extension(".bak");
  return backup;
}

bool makeBackupCopy(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  return std::filesystem::copy_file(path, backupPathFor(path),
                                    std::filesystem::copy_options::overwrite_existing, error) &&
         !error;
}

}  // namespace tessaro::ui
