/*
 * Writes and reads ZIP archives held entirely in memory. The writer emits each entry's local
 * header and data while collecting a matching central directory, which it appends with the end
 * record. The reader goes the other way: it finds the end record from the back, walks the central
 * directory and follows its offsets to the data, inflating through zlib where needed. Both rest on
 * the same little-endian helpers.
 */
#include "tessaro/zip/zip.h"

#include <zlib.h>

#include <array>
#include <ctime>

#include "tessaro/base/i18n.h"

namespace tessaro::zip {

TESSARO_TRANSLATIONS(zipArchive, {{"no es un ZIP", "not a ZIP file"}});

namespace {

const std::array<std::uint32_t, 256>& crcTable() {
  // Built once, on first use. Entry 128 shows the steps: seven shifts bring it to 1, and the
  // eighth yields 0xEDB88320.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// Low byte first, as ZIP requires; put32 builds on this, so 0x04034B50 comes out as the bytes 50
// 4B 03 04. Higher bits of a too large value are dropped.
void put16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// Reading past the end yields 0, so the parser can look up header fields before it has checked
// their range.
std::uint32_t get16(std::string_view b, std::size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t get32(std::string_view b, std::size_t at) {
  return get16(b, at) | (get16(b, at + 2) << 16);
}

// Raw DEFLATE (RFC 1951) data inflated; empty on damaged data.
std::string inflateRaw(std::string_view data) {
  z_stream z{};
  // Negative window bits tell zlib to expect raw DEFLATE without its own header and checksum,
  // which is how ZIP stores it.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return {};
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  char buf[65536];
  int rc = Z_OK;
  // Each turn yields at most one buffer: 150000 bytes arrive as 65536, 65536 and 18928. The end of
  // the stream changes rc and ends the loop.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  return out;
}

}  // namespace

std::uint32_t crc32(std::string_view bytes) {
  const auto& table = crcTable();
  // Starting from all ones makes leading zero bytes count. Empty input gives 0 after the final
  // inversion.
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string zipStore(const std::vector<Entry>& entries) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Seconds are halved to fit five bits: 13:45:30 becomes 26624 + 1440 + 15 = 28079.
  const std::uint32_t time = (local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec >> 1) & 0xFFFF;
  const std::uint32_t date =
      ((local.tm_year + 1900 - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday) & 0xFFFF;
  std::string out, central;
  for (const Entry& e : entries) {
    // Taken before the header is written, because the directory must point at it. After a first
    // entry with a 5-byte name and 3 bytes of data, the next offset is 30 + 5 + 3 = 38.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = crc32(e.bytes);
    const auto size = static_cast<std::uint32_t>(e.bytes.size());
    put32(out, 0x04034B50);
    put16(out, 20);
    put16(out, 0x0800);
    put16(out, 0);
    put16(out, time);
    put16(out, date);
    put32(out, crc);
    put32(out, size);
    put32(out, size);
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, 0);
    out += e.name;
    out += e.bytes;

    put32(central, 0x02014B50);
    put16(central, 20);
    put16(central, 20);
    put16(central, 0x0800);
    put16(central, 0);
    put16(central, time);
    put16(central, date);
    put32(central, crc);
    put32(central, size);
    put32(central, size);
    put16(central, static_cast<std::uint32_t>(e.name.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    central += e.name;
  }
  const auto centralOffset = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, centralOffset);
  put16(out, 0);
  return out;
}

std::map<std::string, std::string> unzip(std::string_view b) {
  if (b.size() < 22) throw ZipError(t("no es un ZIP"));
  std::size_t end = std::string_view::npos;
  // The end record is 22 bytes plus a comment of up to 65535, so the search covers the last 65557
  // bytes at most. With 100000 bytes it stops at 34443.
  const std::size_t lowest = b.size() > 65557 ? b.size() - 65557 : 0;
  for (std::size_t at = b.size() - 22;; --at) {
    if (get32(b, at) == 0x06054B50) {
      end = at;
      break;
    }
    // Tested before the decrement, which would wrap around at position 0.
    if (at == lowest) break;
  }
  if (end == std::string_view::npos) throw ZipError(t("no es un ZIP"));
  const std::uint32_t count = get16(b, end + 10);
  std::size_t at = get32(b, end + 16);
  std::map<std::string, std::string> out;
  for (std::uint32_t n = 0; n < count && at + 46 <= b.size() && get32(b, at) == 0x02014B50; ++n) {
    const std::uint32_t method = get16(b, at + 10);
    const std::uint32_t size = get32(b, at + 20);
    const std::uint32_t nameLen = get16(b, at + 28), extraLen = get16(b, at + 30),
                        commentLen = get16(b, at + 32);
    const std::uint32_t local = get32(b, at + 42);
    if (at + 46 + nameLen > b.size()) break;
    const std::string name(b.substr(at + 46, nameLen));
    // The name and extra lengths come from the local header, as its extra field can differ from
    // the one in the directory.
    const std::size_t data = std::size_t(local) + 30 + get16(b, local + 26) + get16(b, local + 28);
    // The first test keeps the subtraction from wrapping. An entry reaching past the end is
    // skipped and the walk goes on; a repeated name replaces the earlier entry.
    if (data <= b.size() && size <= b.size() - data) {
      const std::string_view bytes = b.substr(data, size);
      if (method == 0)
        out[name] = std::string(bytes);
      else if (method == 8)
        out[name] = inflateRaw(bytes);
    }
    at += 46 + nameLen + extraLen + commentLen;
  }
  return out;
}

}  // namespace tessaro::zip
