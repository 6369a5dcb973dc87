// dBASE III attribute files of shapefiles.
#include <charconv>
#include <cmath>
#include <ctime>
#include <set>

#include "binary.h"
#include "tessaro/core/text_case.h"
#include "tessaro/core/units.h"
#include "tessaro/gis/shapefile.h"
#include "tessaro/gis/text_encoding.h"

namespace tessaro::gis {

namespace {

using namespace binary;

// Zero bytes are dropped wherever they stand, before the ends are trimmed, so cells padded with
// zeros and cells padded with blanks read the same. Blanks inside the text stay.
std::string trimBlanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '\0') out.push_back(c);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t a = 0, b = out.size();
  while (a < b && blank(out[a])) ++a;
  while (b > a && blank(out[b - 1])) --b;
  return out.substr(a, b - a);
}

// Changes ASCII letters only, independent of the locale; enough for matching code page names.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// One column of the table, used in both directions. Its length is in bytes, not characters; the
// reader leaves decimals at 0 because it parses numbers from their text.
struct Field {
  std::string name;
  char type = 'C';
  std::size_t length = 0;
  int decimals = 0;
};

// Decimals a number is written with: its shortest form's, 8 in exponent form, at most 8.
int decimalsOf(double v) {
  if (!std::isfinite(v)) return 0;
  // Very large and very small magnitudes skip the fixed form; this also bounds the digits that buf
  // has to hold.
  if (v != 0 && (std::fabs(v) >= 1e21 || std::fabs(v) < 1e-6)) return 8;
  char buf[128];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t dot = s.find('.');
  if (dot == std::string_view::npos) return 0;
  // 12.5 is written "12.5": size 4, dot at 2, so 1 decimal.
  return std::min<int>(8, static_cast<int>(s.size() - dot - 1));
}

// A UTF-8 text cut to at most `bytes` bytes without splitting a character.
std::string cutUtf8(const std::string& s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  // s[n] is the first byte left out. While it is a continuation byte the cut would split a
  // character, so it moves back: "añ" (3 bytes) cut to 2 gives "a".
  std::size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

}  // namespace

// Each character that folding leaves outside A-Z, 0-9 and underscore becomes one underscore,
// however many bytes it has. Different keys can give the same name; writeDbf resolves that.
std::string dbfFieldName(std::string_view key) {
  const std::string folded = foldedUpper(key);
  std::string name;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto c = static_cast<unsigned char>(folded[i]);
    if ((c & 0xC0) == 0x80) continue;  // the rest of a character already replaced
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    name.push_back(keep ? static_cast<char>(c) : '_');
  }
  if (name.size() > 10) name.resize(10);
  return name.empty() ? "CAMPO" : name;
}

// Works in two passes, since the header must state each column's type and width before the first
// record: the first scans every record to settle the fields, the second writes header and cells.
// keys[i] and fields[i] describe the same column throughout, so both must grow together.
std::string writeDbf(const std::vector<const ObjectData*>& records) {
  // The keys in order of first appearance, and their fields.
  std::vector<std::string> keys;
  std::set<std::string> seenKeys;
  for (const ObjectData* r : records)
    for (const auto& [k, v] : *r)
      if (seenKeys.insert(k).second) keys.push_back(k);
  std::vector<Field> fields;
  std::set<std::string> names;
  for (const std::string& key : keys) {
    Field f;
    std::string name = dbfFieldName(key);
    // A taken name gets a number, with the base shortened to stay within 10 characters: a second
    // SUPERFICIE becomes SUPERFICI1, the next SUPERFICI2. The base is recomputed each turn so that
    // suffixes do not pile up.
    for (int n = 1; names.count(name); ++n) {
      const std::string suffix = std::to_string(n);
      std::string base = dbfFieldName(key);
      if (base.size() + suffix.size() > 10) base.resize(10 - suffix.size());
      name = base + suffix;
    }
    names.insert(name);
    f.name = name;
    // Both start true and are only cleared by a non-empty value of another type. Empty values have
    // no say, so they do not turn a numeric column into text.
    bool allBool = true, allNumber = true;
    std::size_t longest = 1;
    int decimals = 0;
    for (const ObjectData* r : records) {
      const DataValue* v = findProp(*r, key);
      if (isEmptyValue(v)) continue;
      if (!std::holds_alternative<bool>(*v)) allBool = false;
      if (const auto* d = std::get_if<double>(v))
        decimals = std::max(decimals, decimalsOf(*d));
      else
        allNumber = false;
      longest = std::max(longest, valueText(*v).size());
    }
    // Tested first, so a key whose values are all empty ends up as a logical column filled with
    // "?".
    if (allBool) {
      f.type = 'L';
      f.length = 1;
    } else if (allNumber) {
      f.type = 'N';
      f.decimals = decimals;
      f.length = decimals > 0 ? 19 : 18;
    } else {
      f.type = 'C';
      // The width is stored in a single byte of the descriptor, and longer texts are cut to it
      // when written.
      f.length = std::min<std::size_t>(254, longest);
    }
    fields.push_back(f);
  }

  std::string out;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  out.push_back(3);
  out.push_back(static_cast<char>(local.tm_year % 256));
  out.push_back(static_cast<char>(local.tm_mon + 1));
  out.push_back(static_cast<char>(local.tm_mday));
  putLe32(out, static_cast<std::uint32_t>(records.size()));
  // Starts at 1 for the flag byte that precedes the fields of each record.
  std::size_t recordLength = 1;
  for (const Field& f : fields) recordLength += f.length;
  // Header block, one 32-byte descriptor per field and the terminator: two fields give 97. Readers
  // find the first record by this number, so it must match the bytes written below.
  putLe16(out, static_cast<std::uint32_t>(32 + 32 * fields.size() + 1));
  putLe16(out, static_cast<std::uint32_t>(recordLength));
  // Twelve bytes are written so far; this fills the block to 32.
  out.append(20, '\0');
  for (const Field& f : fields) {
    std::string name = f.name;
    // Names take 11 bytes and have at most 10 characters, so at least one zero ends them.
    name.resize(11, '\0');
    out += name;
    out.push_back(f.type);
    out.append(4, '\0');
    out.push_back(static_cast<char>(f.length));
    out.push_back(static_cast<char>(f.decimals));
    // Completes the descriptor: 11 + 1 + 4 + 1 + 1 + 14 = 32 bytes.
    out.append(14, '\0');
  }
  out.push_back(0x0D);
  for (const ObjectData* r : records) {
    out.push_back(' ');
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const Field& f = fields[i];
      const DataValue* v = findProp(*r, keys[i]);
      std::string cell;
      if (f.type == 'N') {
        if (!isEmptyValue(v) && std::holds_alternative<double>(*v)) {
          cell = fixedText(std::get<double>(*v), f.decimals);
          // Numbers are right-aligned; the other types are padded on the right below.
          if (cell.size() < f.length) cell.insert(0, f.length - cell.size(), ' ');
        }
      } else if (f.type == 'L') {
        // The get cannot throw here: a column is logical only if each non-empty value is a bool.
        cell = isEmptyValue(v) ? "?" : std::get<bool>(*v) ? "T" : "F";
      } else if (!isEmptyValue(v)) {
        cell = cutUtf8(valueText(*v), f.length);
      }
      if (cell.size() > f.length) cell.resize(f.length);
      // Records have no separators, so every cell must fill its width exactly or all that follows
      // would shift.
      cell.resize(f.length, ' ');
      out += cell;
    }
  }
  out.push_back(0x1A);
  return out;
}

// Anything shorter than the fixed header gives no records rather than an error, and a truncated
// file gives the records that are complete.
DbfRecords readDbf(std::string_view b, const std::optional<std::string>& cpg) {
  DbfRecords result;
  if (b.size() < 32) return result;
  const std::uint32_t count = le32(b, 4);
  const std::uint32_t headerLength = le16(b, 8);
  const std::uint32_t recordLength = le16(b, 10);
  std::vector<Field> fields;
  // Descriptors end at the terminator byte, at the stated header length or at the end of the data,
  // whichever comes first.
  for (std::size_t at = 32; at + 32 <= b.size() && at < headerLength && b[at] != 0x0D; at += 32) {
    Field f;
    std::string_view raw = b.substr(at, 11);
    // find returns npos when the name fills all 11 bytes; min turns that into the full length.
    raw = raw.substr(0, std::min(raw.find('\0'), raw.size()));
    f.name = windows1252ToUtf8(raw);
    f.type = b[at + 11];
    f.length = static_cast<unsigned char>(b[at + 16]);
    fields.push_back(f);
  }
  // The encoding of the texts.
  bool utf8;
  const std::string code = cpg ? upper(*cpg) : "";
  if (code.find("UTF-8") != std::string::npos || code.find("UTF8") != std::string::npos) {
    utf8 = true;
  } else if (code.find("1252") != std::string::npos || code.find("LATIN") != std::string::npos ||
             code.find("8859-1") != std::string::npos || code.find("ANSI") != std::string::npos) {
    utf8 = false;
  } else {
    utf8 = true;
    // One record that is not valid UTF-8 decides for Windows-1252 in the whole file. Plain ASCII
    // is valid in both, so it leaves the guess at UTF-8.
    for (std::uint32_t i = 0; i < count && i < 200 && utf8; ++i) {
      const std::size_t at = headerLength + std::size_t(i) * recordLength;
      if (at + recordLength > b.size()) break;
      if (!isStrictUtf8(b.substr(at, recordLength))) utf8 = false;
    }
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = headerLength + std::size_t(i) * recordLength;
    // The record count comes from the header and may exceed what the data holds.
    if (at + recordLength > b.size()) break;
    ObjectData record;
    // Steps over the flag byte without reading it, so flagged records are returned too and
    // positions match the file's.
    std::size_t pos = at + 1;
    for (const Field& f : fields) {
      const std::string raw = trimBlanks(b.substr(pos, f.length));
      pos += f.length;
      if (f.type == 'N' || f.type == 'F') {
        double v = 0;
        std::string_view s = raw;
        // from_chars does not accept a leading plus sign.
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole cell must be a number: "12,5" stops at the comma and becomes null, as do blank
        // cells. The key is kept, so every record has the same fields.
        if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
          record.emplace_back(f.name, std::monostate{});
        else
          record.emplace_back(f.name, v);
      } else if (f.type == 'L') {
        const char c = raw.empty() ? '?' : raw[0];
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't')
          record.emplace_back(f.name, true);
        else if (c == 'N' || c == 'n' || c == 'F' || c == 'f')
          record.emplace_back(f.name, false);
        else
          record.emplace_back(f.name, std::monostate{});
      } else {
        // Every type not handled above is kept as text.
        record.emplace_back(f.name, utf8 ? raw : windows1252ToUtf8(raw));
      }
    }
    result.records.push_back(std::move(record));
  }
  return result;
}

}  // namespace tessaro::gis
