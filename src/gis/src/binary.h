// Little- and big-endian numbers in byte strings (shapefiles and dBASE files).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tessaro::gis::binary {

// Reads past the end give 0 instead of failing, so callers that must tell a missing field from a
// stored zero have to check the size themselves. The bytes 01 02 00 00 give 513.
inline std::uint32_t le32(std::string_view b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  std::uint32_t v = 0;
  // Without the unsigned char cast, bytes from 0x80 up could be sign-extended and overwrite the
  // higher bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
inline std::uint32_t be32(std::string_view b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
inline std::uint32_t le16(std::string_view b, std::size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
inline double leDouble(std::string_view b, std::size_t at) {
  if (at + 8 > b.size()) return 0;
  std::uint64_t v = 0;
  // The bits are gathered by shifting, then copied unchanged into the double, which avoids
  // aliasing trouble and unaligned reads.
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

inline void putLe32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void putBe32(std::string& out, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Keeps the low 16 bits only; the caller must make sure the value fits.
inline void putLe16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void putLeDouble(std::string& out, double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Overwrites four bytes already in the string, for values known only after later data is written.
// The string is not grown: at + 4 must not exceed its size.
inline void setBe32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
}

}  // namespace tessaro::gis::binary
