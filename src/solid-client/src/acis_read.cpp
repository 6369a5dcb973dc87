// Reading ACIS data: SAT text and SAB bytes into records, and their fingerprint.
#include <cmath>
#include <cstring>
#include <sstream>

#include "tessaro/base/i18n.h"
#include "tessaro/solid-client/acis.h"

namespace tessaro {

// Turns ACIS models, given as SAT text lines or SAB bytes, into the same AcisData: a version and a
// list of records, each a type name with typed tokens. parseSat joins the lines, splits them into
// words and has closeRecord build a record at '#'; parseSab walks tagged values through SabReader
// and ends a record at tag 17. Both classify words with textToken, so literals inside SAB come out
// like SAT words. Record order matters, because pointer tokens refer to records by position.
// fingerprint and fingerprintsMatch reduce a model to its face count and point box and compare two
// of them within a tolerance.
TESSARO_TRANSLATIONS(acisRead,
                     {
                         {"Los datos ACIS binarios tienen un valor desconocido (0x{hex}).",
                          "The binary ACIS data has an unknown value (0x{hex})."},
                         {"Los datos ACIS binarios están incompletos.",
                          "The binary ACIS data is incomplete."},
                         {"Los datos ACIS binarios no terminan donde deben.",
                          "The binary ACIS data does not end where it should."},
                         {"Los datos ACIS binarios no tienen la firma de SAB.",
                          "The binary ACIS data does not have the SAB signature."},
                     });

namespace {

using Kind = AcisToken::Kind;

AcisToken token(Kind k) {
  AcisToken t;
  t.k = k;
  return t;
}

bool finiteNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char c = s[0];
  // strtod also accepts words such as "nan" and "infinity" and skips leading spaces, so the first
  // character is checked before it runs. "-inf" gets past this test and is refused by isfinite
  // below.
  if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.'))
    return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The whole word must be used up, so "1.5e3" is a number and "12abc" is not. An overflowing
  // "1e999" becomes infinite and is refused, which leaves it a string in textToken. out may be
  // written even when the result is false.
  return end == s.c_str() + s.size() && std::isfinite(out);
}

AcisToken textToken(const std::string& s) {
  if (s.size() > 1 && s[0] == '$') {
    char* end = nullptr;
    const long p = std::strtol(s.c_str() + 1, &end, 10);
    // "$-1" gives pointer -1. With anything after the digits, as in "$12x", the word drops through
    // and ends up as a string.
    if (*end == 0) {
      AcisToken t = token(Kind::Ptr);
      t.ptr = p;
      return t;
    }
  }
  if (s == "{") return token(Kind::Open);
  if (s == "}") return token(Kind::Close);
  double v;
  if (finiteNumber(s, v)) {
    AcisToken t = token(Kind::Num);
    t.num = v;
    return t;
  }
  AcisToken t = token(Kind::Str);
  t.str = s;
  return t;
}

// Recognises the record number that SAT may put before the type name: "-0" and "-12" pass, while
// "-" and "-1.5" do not.
bool isIndex(const std::string& s) {
  if (s.size() < 2 || s[0] != '-') return false;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

void closeRecord(AcisData& data, std::vector<std::string>& words, std::vector<bool>& quoted) {
  // Two '#' in a row, or the final call after a closed record, add nothing. An empty record here
  // would shift the positions that pointers count by.
  if (words.empty()) return;
  std::size_t first = 0;
  // The written index is dropped and not used; a record's number is its place in data.records. A
  // lone "-5" is kept as the type, so that the record still has one.
  if (!quoted[0] && isIndex(words[0]) && words.size() > 1) first = 1;
  AcisRecord r;
  r.type = words[first];
  for (std::size_t i = first + 1; i < words.size(); ++i) {
    // Counted strings skip textToken, otherwise a name such as "12" or "$3" would turn into a
    // number or a pointer.
    if (quoted[i]) {
      AcisToken t = token(Kind::Str);
      t.str = words[i];
      r.tokens.push_back(std::move(t));
    } else {
      r.tokens.push_back(textToken(words[i]));
    }
  }
  data.records.push_back(std::move(r));
  words.clear();
  quoted.clear();
}

}  // namespace

AcisData parseSat(const std::vector<std::string>& lines) {
  AcisData data;
  // atoi stops at the first non-digit, so "700 0 1 0" gives 700. A line without a leading number
  // gives 0 and is treated as the short header.
  if (!lines.empty()) data.version = std::atoi(lines[0].c_str());
  // The header is the version line, then (from ACIS 2.0, version 200, on) a product line and
  // a line of units and tolerances.
  const std::size_t first = data.version < 200 ? 1 : 3;
  std::string text;
  for (std::size_t i = first; i < lines.size(); ++i) {
    // The space keeps the last word of one line apart from the first of the next, and stands for
    // the line break inside a string that spans lines.
    if (i > first) text += ' ';
    text += lines[i];
  }
  std::vector<std::string> words;
  std::vector<bool> quoted;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= n) break;
    // A counted string may hold spaces or '#', so it is cut by length before words are split. For
    // "@5 a b c #" the length is 5 and the text taken is "a b c". A length past the end is clipped
    // to what is left, and digits without a space after them are read as a plain word.
    if (text[i] == '@' && i + 1 < n && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
      std::size_t j = i + 1;
      std::size_t len = 0;
      while (j < n && std::isdigit(static_cast<unsigned char>(text[j])))
        len = len * 10 + std::size_t(text[j++] - '0');
      if (j < n && text[j] == ' ') {
        ++j;
        words.push_back(text.substr(j, std::min(len, n - j)));
        quoted.push_back(true);
        i = std::min(n, j + len);
        continue;
      }
    }
    std::size_t j = i;
    while (j < n && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    const std::string w = text.substr(i, j - i);
    i = j;
    if (w == "End-of-ACIS-data" || w == "End-of-ASM-data") break;
    if (w == "#") {
      closeRecord(data, words, quoted);
      continue;
    }
    words.push_back(w);
    quoted.push_back(false);
  }
  // Keeps a last record that has no closing '#'.
  closeRecord(data, words, quoted);
  return data;
}

// Both signatures are 15 bytes long. Shorter input compares as different and does not throw, so it
// can be passed in unchecked.
bool isSab(const std::string& bytes) {
  return bytes.compare(0, 15, "ACIS BinaryFile") == 0 ||
         bytes.compare(0, 15, "ASM BinaryFile4") == 0;
}

namespace {

// Cursor over the bytes, which it borrows and which must outlive it. seek does not check its
// target; take does the range check before handing out a pointer into the buffer.
class SabReader {
 public:
  explicit SabReader(const std::string& b) : b_(b) {}
  bool atEnd() const { return pos_ >= b_.size(); }
  std::size_t pos() const { return pos_; }
  void seek(std::size_t p) { pos_ = p; }
  const char* take(std::size_t n) {
    if (pos_ + n > b_.size()) throw AcisError(t("Los datos ACIS binarios están incompletos."));
    const char* p = b_.data() + pos_;
    pos_ += n;
    return p;
  }
  template <typename T>
  T le() {
    T v;
    // Copied with memcpy because values sit at any offset and may not be aligned for T.
    std::memcpy(&v, take(sizeof v), sizeof v);  // the files are little-endian, like this machine
    return v;
  }
  std::string str(std::size_t n) { return std::string(take(n), n); }

 private:
  const std::string& b_;
  std::size_t pos_ = 0;
};

}  // namespace

AcisData parseSab(const std::string& bytes) {
  if (!isSab(bytes)) throw AcisError(t("Los datos ACIS binarios no tienen la firma de SAB."));
  SabReader r(bytes);
  r.seek(15);
  AcisData data;
  data.version = r.le<std::int32_t>();
  // The version is the first 4 of the 16 bytes after the signature; the other 12 are skipped, so
  // tagged values start at offset 31.
  r.seek(15 + 16);
  AcisRecord rec;
  std::string name;
  bool named = false;
  auto push = [&](AcisToken t) { rec.tokens.push_back(std::move(t)); };
  for (;;) {
    if (r.atEnd()) throw AcisError(t("Los datos ACIS binarios no terminan donde deben."));
    const auto tag = std::uint8_t(*r.take(1));
    AcisToken tok;
    // The tag decides how many bytes follow, so an unknown tag cannot be skipped and has to throw.
    // Integers and floats of all widths are widened to double, which holds them exactly.
    switch (tag) {
      case 1:
      case 2:
        tok = token(Kind::Num), tok.num = r.le<std::int8_t>(), push(tok);
        break;
      case 3:
        tok = token(Kind::Num), tok.num = r.le<std::int16_t>(), push(tok);
        break;
      case 4:
      case 21:
      case 22:
        tok = token(Kind::Num), tok.num = r.le<std::int32_t>(), push(tok);
        break;
      case 5:
        tok = token(Kind::Num), tok.num = r.le<float>(), push(tok);
        break;
      case 6:
      case 23:
        tok = token(Kind::Num), tok.num = r.le<double>(), push(tok);
        break;
      case 7:
        tok = token(Kind::Str), tok.str = r.str(r.le<std::uint8_t>()), push(tok);
        break;
      case 8:
        tok = token(Kind::Str), tok.str = r.str(r.le<std::uint16_t>()), push(tok);
        break;
      case 9:
        tok = token(Kind::Str), tok.str = r.str(r.le<std::uint32_t>()), push(tok);
        break;
      case 18: {
        // A literal is SAT text standing for its tokens (some writers put a whole
        // transform's numbers and words in one).
        std::istringstream words(r.str(r.le<std::uint32_t>()));
        for (std::string w; words >> w;) push(textToken(w));
        break;
      }
      case 10:
      case 11:
        tok = token(Kind::Bool), tok.flag = tag == 10, push(tok);
        break;
      case 12:
        tok = token(Kind::Ptr), tok.ptr = r.le<std::int32_t>(), push(tok);
        break;
      case 13:
      case 14: {
        const std::string part = r.str(r.le<std::uint8_t>());
        if (named) {
          tok = token(Kind::Str), tok.str = part, push(tok);
          break;
        }
        if (name.empty()) rec.tokens.clear();  // values before a record's name: the header's
        // Type names arrive in parts: "plane" with tag 14 and "surface" with tag 13 give
        // "plane-surface". Tag 13 closes the name, and later parts in the same record become
        // string tokens.
        name += name.empty() ? part : "-" + part;
        if (tag == 13) named = true;
        // The end record is complete with its name; writers end the data there.
        if (named && name.rfind("End-of-", 0) == 0) return data;
        break;
      }
      case 15:
        push(token(Kind::Open));
        break;
      case 16:
        push(token(Kind::Close));
        break;
      case 17:
        rec.type = name;
        // Reached for an end record whose name was not closed by tag 13 and so did not return
        // above.
        if (rec.type.rfind("End-of-", 0) == 0) return data;
        data.records.push_back(std::move(rec));
        rec = AcisRecord();
        name.clear();
        named = false;
        break;
      case 19:
      case 20: {
        tok = token(Kind::Vec);
        for (double& v : tok.vec) v = r.le<double>();
        push(tok);
        break;
      }
      default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", tag);
        throw AcisError(t("Los datos ACIS binarios tienen un valor desconocido (0x{hex}).",
                          {{"hex", std::string(hex)}}));
      }
    }
  }
}

// Uses the raw point coordinates, without the body's transform. The box stays at its default when
// no point is usable.
AcisFingerprint fingerprint(const AcisData& data) {
  AcisFingerprint f;
  bool any = false;
  for (const AcisRecord& r : data.records) {
    if (r.type == "face") ++f.faces;
    if (r.type != "point") continue;
    std::vector<double> nums;
    for (const AcisToken& t : r.tokens) {
      if (t.k == Kind::Num) nums.push_back(t.num);
      if (t.k == Kind::Vec) nums.insert(nums.end(), t.vec.begin(), t.vec.end());
    }
    if (nums.size() < 3) continue;
    // The coordinates are the last three numbers, since others may come first: -1, 10, 20, 30
    // gives the point (10, 20, 30). Vector tokens were flattened above, so both formats meet here
    // in the same form.
    const double p[3] = {nums[nums.size() - 3], nums[nums.size() - 2], nums[nums.size() - 1]};
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
    for (int i = 0; i < 3; ++i) {
      f.min[i] = any ? std::min(f.min[i], p[i]) : p[i];
      f.max[i] = any ? std::max(f.max[i], p[i]) : p[i];
    }
    any = true;
  }
  return f;
}

bool fingerprintsMatch(const AcisFingerprint& a, const AcisFingerprint& b) {
  if (a.faces != b.faces) return false;
  double side = 1;
  for (int i = 0; i < 3; ++i) side = std::max({side, a.max[i] - a.min[i], b.max[i] - b.min[i]});
  // The tolerance grows with the longest box side of either model, taken as at least 1. A side of
  // 100 allows a difference of about 0.0001 in each bound.
  const double tol = 1e-6 * side + 1e-9;
  for (int i = 0; i < 3; ++i)
    if (std::abs(a.min[i] - b.min[i]) > tol || std::abs(a.max[i] - b.max[i]) > tol) return false;
  return true;
}

}  // namespace tessaro
