/*
 * Helpers for exchanging geographic data with a drawing: choosing metre units, building labels and
 * layers, flattening arcs, asking for numbers, and reading files as text. The unit choice is made
 * in two steps, first a decision from the drawing's state and later its application inside the
 * caller's transaction. File input likewise separates fetching raw bytes from turning them into
 * UTF-8, so a caller can inspect the bytes in between. No state is kept between calls.
 */
#include "tessaro/commands/geo_drawing.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <numbers>

#include "tessaro/base/i18n.h"
#include "tessaro/core/units.h"
#include "tessaro/engine/numbers.h"

namespace tessaro {

TESSARO_TRANSLATIONS(geoDrawing, {
                                     {"No se ha podido leer {name}: {reason}",
                                      "Could not read {name}: {reason}"},
                                 });

// An empty, unmodified drawing can change units without rescaling anything, so it gets scale 1 and
// the switch flag. Any other drawing keeps its units and receives the matching scale. Decide
// before adding entities, since the first one changes the answer.
MetreUnits metreUnits(const Drawing& doc) {
  if (doc.entityCount() == 0 && !doc.modified()) return {1, true};
  return {unitsPerMetre(doc), false};
}

// With 25.4 millimetres per unit this gives about 39.37 units per metre; with 1000 it gives 1.
double unitsPerMetre(const Drawing& doc) {
  return 1000.0 / millimetresPerUnit(doc.header().insunits);
}

void applyMetreUnits(Transaction& tx, const MetreUnits& units) {
  // The header is written only when the value differs, so a drawing already in metres gets no
  // header change.
  if (units.switchToMetres && tx.doc().header().insunits != 6)
    tx.setHeader([](Header& h) { h.insunits = 6; });
}

// Only builds the entity; adding it to a transaction is left to the caller. An empty current text
// style falls back to Standard.
Text labelText(const Drawing& doc, Point2 p, std::string text, double height, int hAlign,
               int vAlign, double rot) {
  Text t;
  t.p = p;
  t.text = std::move(text);
  t.height = height;
  t.rot = rot;
  t.widthFactor = 1;
  t.oblique = 0;
  const std::string& style = doc.header().textstyle;
  t.style = Name(style.empty() ? std::string("Standard") : style);
  t.hAlign = hAlign;
  t.vAlign = vAlign;
  return t;
}

// An existing layer is left as it is, so aci applies only to a layer created here.
void ensureLayer(Transaction& tx, std::string_view name, int aci) {
  if (tx.doc().layer(name)) return;
  Layer l = newLayer(std::string(name));
  l.color = Color::aci(aci);
  tx.setLayer(std::move(l));
}

// Flattens arc segments so that no piece turns more than maxDegrees, except for the tiny rounding
// allowance below. maxDegrees must be above zero because it becomes a divisor. A closed result
// does not repeat its first point.
std::vector<Point2> bulgePoints(const std::vector<BulgePoint>& v, bool closed, double maxDegrees) {
  std::vector<Point2> out;
  const std::size_t n = v.size();
  if (n == 0) return out;
  const std::size_t segments = closed ? n : n - 1;
  out.push_back({v[0].x, v[0].y});
  for (std::size_t i = 0; i < segments; ++i) {
    const BulgePoint& a = v[i];
    const BulgePoint& b = v[(i + 1) % n];
    const Point2 pa{a.x, a.y}, pb{b.x, b.y};
    // Coincident ends are treated as straight, since a zero chord would be divided by below.
    if (a.bulge != 0 && !(pa == pb)) {
      // The arc from a to b: sweep 4·atan(bulge), centre on the chord's bisector.
      const double sweep = 4 * std::atan(a.bulge);
      const double chord = std::hypot(pb.x - pa.x, pb.y - pa.y);
      // Half the chord is r·sin(sweep/2). From (0, 0) to (2, 0) with bulge 1, the sweep is a half
      // turn, r is 1, d is 0 and the centre is (1, 0); the arc then runs below the chord.
      const double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
      const Point2 mid{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2};
      const double d = r * std::cos(std::fabs(sweep) / 2);
      // The centre is d to the left of a→b for a counter-clockwise arc (d < 0 past a half
      // turn), to the right for a clockwise one.
      const double ux = (pb.x - pa.x) / chord, uy = (pb.y - pa.y) / chord;
      const double side = a.bulge > 0 ? 1 : -1;
      const Point2 c{mid.x - uy * d * side, mid.y + ux * d * side};
      const double a0 = std::atan2(pa.y - c.y, pa.x - c.x);
      const double step = maxDegrees * std::numbers::pi / 180;
      // The small subtraction keeps rounding from adding a piece when the division should be
      // whole: 180 degrees in steps of 45 gives 4, not 5. The minimum of two puts at least one
      // point between the ends of even a shallow arc.
      const int pieces = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / step - 1e-9)));
      for (int k = 1; k < pieces; ++k) {
        const double t = a0 + sweep * k / pieces;
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
      }
    }
    if (!closed || i + 1 < segments) out.push_back(pb);
  }
  return out;
}

// Shoelace sum, signed: positive for a counter-clockwise ring, negative for a clockwise one. The
// unit square taken counter-clockwise gives 2. The modulo closes the ring, so its first point need
// not be repeated.
double doubledRingArea(const std::vector<Point2>& ring) {
  double a = 0;
  for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
    const Point2& p = ring[i];
    const Point2& q = ring[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a;
}

// Accepts a decimal comma, so "3,5" is parsed as "3.5". Thousands separators are not removed:
// "1.234,5" reaches the parser as "1.234.5".
std::optional<double> parseDecimal(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == ',') c = '.';
  return parseNumber(s);
}

// Repeats the question until the answer is finite and accepted by valid; an empty valid accepts
// any finite number. The arguments are taken by value because the coroutine keeps them across
// suspensions.
Task<double> askNumber(CommandContext& ctx, std::string prompt, double defaultValue,
                       std::function<bool(double)> valid, std::string message) {
  const std::optional<std::string> shown = spanishNumber(defaultValue, 6);
  for (;;) {
    auto request = ctx.getText(prompt, shown);
    const std::optional<std::string> answer = co_await std::move(request);
    // Accepting the displayed text returns the default itself, not the text parsed back, which may
    // carry fewer digits.
    if (!answer || *answer == *shown) co_return defaultValue;
    const std::optional<double> v = parseDecimal(*answer);
    if (v && std::isfinite(*v) && (!valid || valid(*v))) co_return *v;
    ctx.log(message);
  }
}

namespace {

// The length of the UTF-8 sequence at `i`, or 0 when it is not a valid one.
std::size_t utf8Sequence(const std::string& s, std::size_t i) {
  // Bytes are read as unsigned because char may be signed, which would upset the shifts and
  // comparisons below.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and a sequence cut off by the end of
  // the string is refused before its bytes are read.
  if (n == 0 || (n > 1 && c < 0xC2) || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

// Windows-1252's characters 0x80–0x9F (the rest of the byte range is Latin-1).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Three bytes are enough here, since the caller passes only 16-bit table entries or single byte
// values.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

}  // namespace

// Encoding is decided sequence by sequence, so a text mixing both encodings still converts. Valid
// UTF-8 is copied unchanged and any other byte is read as Windows-1252. A lone 0xE9 followed by a
// space looks like a three-byte lead, fails the continuation test and comes out as 0xC3 0xA9.
std::string utf8Text(std::string bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    if (const std::size_t n = utf8Sequence(bytes, i)) {
      out.append(bytes, i, n);
      i += n;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(bytes[i++]);
    appendUtf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
  }
  return out;
}

std::string clockText(const char* format, bool utc) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (utc)
    gmtime_r(&now, &tm);
  else
    localtime_r(&now, &tm);
  char buf[64];
  // strftime returns 0 when the result does not fit in the buffer, and the text is then empty.
  const std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

// Both separators count on every platform. A path without one is returned whole, and a path ending
// in one gives an empty name.
std::string baseFileName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string readFileBytes(const std::string& path) {
  // Binary mode keeps line endings and encoding bytes exactly as stored.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw DocumentError(t("No se ha podido leer {name}: {reason}",
                          {{"name", baseFileName(path)}, {"reason", std::strerror(errno)}}));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end of the file is normal and does not set bad, which reports a read error
  // partway through.
  if (in.bad())
    throw DocumentError(t("No se ha podido leer {name}: {reason}",
                          {{"name", baseFileName(path)}, {"reason", std::strerror(errno)}}));
  return bytes;
}

}  // namespace tessaro
