// Folders for the file writer tests: what a folder holds, and a folder on a second file
// system (where no hard link reaches).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace tessaro::dxftest {

// The names of the entries of a folder.
inline std::set<std::string> entryNames(const std::filesystem::path& folder) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out.insert(e.path().filename().string());
  return out;
}

// A new, empty folder `name` under /dev/shm when that is another file system than the one of
// `beside`; nullopt when there is none (the caller skips its test).
inline std::optional<std::filesystem::path> folderOnAnotherFileSystem(
    const std::filesystem::path& beside, const std::string& name) {
  struct stat here {
  }, there{};
  if (::stat("/dev/shm", &there) != 0 || ::stat(beside.c_str(), &here) != 0 ||
      here.st_dev == there.st_dev)
    return std::nullopt;
  const std::filesystem::path folder = std::filesystem::path("/dev/shm") / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace tessaro::dxftest
