/*
 * Derives the name under which a drawing's previous version is kept.
 */
#include "backup_copy.h"

namespace tessaro::ui {

std::filesystem::path backupPathFor(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  backup.replace_extension(".bak");
  return backup;
}

}  // namespace tessaro::ui
