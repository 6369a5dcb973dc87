// ZIP containers: a writer of stored (uncompressed) entries and a reader of stored and
// DEFLATE entries, with the ZIP CRC-32.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::zip {

struct Entry {
  std::string name;  // "/"-separated path inside the archive
  std::string bytes;
};

// The ZIP/zlib CRC-32 (reflected polynomial 0xEDB88320).
std::uint32_t crc32(std::string_view bytes);

// The archive's bytes, entries stored in the given order, names flagged as UTF-8, dated now
// (local time).
std::string zipStore(const std::vector<Entry>& entries);

// Raised by unzip: "no es un ZIP".
class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The entries by name. Sizes come from the central directory; entries of other methods than
// stored and DEFLATE are left out; a broken directory ends the walk.
std::map<std::string, std::string> unzip(std::string_view bytes);

}  // namespace tessaro::zip
