/*
 * Turns group-code pairs into the numbers, colours, names, handles, planes and styles that the
 * entity decoders work with. Number readers take the first pair with a code and fall back to a
 * default, so damaged input yields usable values. readExtrusion comes first in plane handling; its
 * result then goes to elevationOcs for points stored in entity coordinates, or to planePoint and
 * pointOcs for world points. readCommon fills the fields shared by entities. Recent names are
 * cached per thread, so no locking is needed.
 */
#include "decode/util.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <limits>

#include "tessaro/dxf/codepage.h"
#include "tessaro/geom/ocs.h"

namespace tessaro::dxfdecode {

double normAngle(double a) {
  if (!std::isfinite(a)) return 0;
  double r = std::fmod(a, kTwoPi);
  // fmod keeps the sign of its argument, so negative results are shifted up. A tiny one such as
  // -1e-20 then rounds to exactly 2 pi, which the next test folds to 0.
  if (r < 0) r += kTwoPi;
  if (r >= kTwoPi) r = 0;
  return r;
}

double normSigned(double a) {
  double r = normAngle(a);
  if (r > kPi) r -= kTwoPi;
  return r;
}

Extrusion readExtrusion(DxfPairs pairs) {
  Extrusion ex;
  const Point3 n{pairNumber(pairs, 210, 0), pairNumber(pairs, 220, 0), pairNumber(pairs, 230, 1)};
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Written as a negated comparison so that a NaN length is caught as well as a zero one.
  if (!(len > 1e-300) || !std::isfinite(len)) return ex;  // a zero extrusion reads as +Z
  ex.n = n / len;
  ex.alongZ = std::fabs(n.x) <= 1e-12 && std::fabs(n.y) <= 1e-12;
  ex.mirrored = ex.alongZ && n.z < 0;
  // Snaps a nearly vertical normal to exactly +Z or -Z, dropping the x and y remainders.
  if (ex.alongZ) ex.n = {0, 0, n.z < 0 ? -1.0 : 1.0};
  return ex;
}

// No Ocs means the world plane at height 0. For a -Z normal the plane is restated with +Z:
// elevation 5 along -Z is world z -5. Callers must have reversed x themselves, as the text decoder
// does.
std::optional<Ocs> elevationOcs(const Extrusion& ex, double elevation) {
  if (ex.alongZ) {
    if (elevation == 0) return std::nullopt;
    return Ocs{{0, 0, 1}, ex.mirrored ? -elevation : elevation};
  }
  return Ocs{ex.n, elevation};
}

PlanePoint planePoint(const Extrusion& ex, Point3 w) {
  if (ex.alongZ) return {{w.x, w.y}, w.z};
  const Point3 o = geom::worldToOcs(ex.n, w);
  return {{o.x, o.y}, o.z};
}

// Along Z, planePoint hands over the world z unchanged, so unlike elevationOcs there is no sign to
// turn for a mirrored entity.
std::optional<Ocs> pointOcs(const Extrusion& ex, double z) {
  if (ex.alongZ) {
    if (z == 0) return std::nullopt;
    return Ocs{{0, 0, 1}, z};
  }
  return Ocs{ex.n, z};
}

long long toInt(double v) {
  if (!std::isfinite(v)) return 0;
  // 2^63 is exact as a double; everything strictly inside (-2^63, 2^63) truncates to a
  // long long.
  if (v >= 0x1p63) return std::numeric_limits<long long>::max();
  // The lower limit is one above the smallest long long, so the result can always be negated.
  if (v <= -0x1p63) return -std::numeric_limits<long long>::max();
  return static_cast<long long>(v);
}

// The integer parse goes first because a double cannot hold every integer beyond 2^53. NaN as the
// default tells unreadable text from a real 0: "1.9" gives 1, while unreadable text gives def.
long long valueInteger64(std::string_view value, long long def) {
  if (const std::optional<long long> v = parseDxfInt(value))
    return std::max(*v, -std::numeric_limits<long long>::max());
  const double real = valueNumber(value, std::numeric_limits<double>::quiet_NaN());
  return std::isnan(real) ? def : toInt(real);
}

int valueInteger(std::string_view value, int def) {
  constexpr long long kMax = std::numeric_limits<int>::max();
  // The clamp comes before the cast, so "3000000000" becomes 2147483647 instead of wrapping.
  return static_cast<int>(std::clamp(valueInteger64(value, def), -kMax, kMax));
}

int integer(DxfPairs pairs, int code, int def) {
  const DxfPairRef* p = findPair(pairs, code);
  return p ? valueInteger(p->value, def) : def;
}

long long integer64(DxfPairs pairs, int code, long long def) {
  const DxfPairRef* p = findPair(pairs, code);
  return p ? valueInteger64(p->value, def) : def;
}

Color readColor(DxfPairs pairs, int aciCode, int rgbCode) {
  // A true colour wins over the index when both are present; only its low 24 bits are used.
  if (const DxfPairRef* rgb = findPair(pairs, rgbCode)) {
    return Color::rgb(static_cast<std::uint32_t>(valueInteger64(rgb->value) & 0xFFFFFF));
  }
  const DxfPairRef* aci = findPair(pairs, aciCode);
  if (!aci) return Color::byLayer();
  // The sign is dropped, so -5 reads as 5. abs cannot overflow, since valueInteger never returns
  // the smallest int.
  const int i = std::abs(valueInteger(aci->value));
  if (i == 0) return Color::byBlock();
  if (i >= 256) return Color::byLayer();
  return Color::aci(static_cast<int>(i));
}

std::string upper(std::string_view s) {
  bool ascii = true;
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    std::string out(s);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
  }
  // Case mapping beyond ASCII can change the length, as sharp s becomes SS, so the result is built
  // anew and not in place.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  u.toUpper();
  std::string out;
  u.toUTF8String(out);
  return out;
}

DxfPairs xdata(DxfPairs pairs, std::string_view app) {
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].code == 1001 && pairs[i].value == app) {
      size_t e = i + 1;
      while (e < pairs.size() && pairs[e].code != 1001) ++e;
      // The span is a view into the caller's pairs and must not outlive them. Only the first
      // section of the application is found.
      return pairs.subspan(i + 1, e - i - 1);
    }
  }
  return {};
}

namespace {

// Layer and linetype names repeat across a drawing; keep the last few names made.
Name cachedName(std::string_view text) {
  thread_local std::string lastText[4];
  thread_local Name lastName[4];
  thread_local unsigned next = 0;
  for (int k = 0; k < 4; ++k) {
    if (lastText[k] == text) return lastName[k];
  }
  // Slots are replaced in turn, whether or not the old name was used lately. The mask keeps the
  // index in 0..3 even after the counter wraps.
  const unsigned slot = next++ & 3u;
  lastText[slot] = std::string(text);
  lastName[slot] = Name(text);
  return lastName[slot];
}

bool hasEscape(std::string_view s) { return s.find("\\U+") != std::string_view::npos; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

Name nameValue(const DxfPairRef* p, std::string_view def) {
  if (!p) return cachedName(def);
  const std::string_view v = trimmed(p->value);
  // Escaped names are decoded and made afresh; the cache is keyed by plain text only.
  if (hasEscape(v)) return Name(decodeUnicodeEscapes(v));
  return cachedName(v);
}

}  // namespace

// Up to 15 significant hex digits become a number, which fits 64 bits: "00A3" gives 163. Longer
// values, zero and text with other characters are kept as upper-cased text, and blank text gives
// an empty handle.
Handle readHandle(std::string_view text) {
  std::string_view v = trimmed(text);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  if (v.empty()) return {};
  std::uint64_t n = 0;
  size_t digits = 0;
  for (char c : v) {
    int h;
    if (c >= '0' && c <= '9') h = c - '0';
    else if (c >= 'a' && c <= 'f') h = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') h = c - 'A' + 10;
    else return Handle(upper(v));
    if (n == 0 && h == 0) continue;  // leading zeros
    if (++digits > 15) return Handle(upper(v));
    n = n * 16 + static_cast<std::uint64_t>(h);
  }
  if (n == 0) return Handle(upper(v));  // "0" is no ordinary handle
  return Handle::fromNumber(n);
}

void readCommon(DxfPairs pairs, Entity& e) {
  if (const DxfPairRef* h = findPair(pairs, 5)) {
    const std::string_view v = trimmed(h->value);
    // With code 5 missing or blank, the entity keeps the handle it came with.
    if (!v.empty()) e.handle = readHandle(v);
  }
  const DxfPairRef* layer = findPair(pairs, 8);
  e.layer = nameValue(layer, "0");
  if (e.layer.empty()) e.layer = Name("0");
  e.linetype = nameValue(findPair(pairs, 6), "ByLayer");
  // The two pseudo linetypes in the program's spelling, whatever case the file has them in.
  if (const std::string lt = upper(e.linetype.str()); lt == "BYLAYER")
    e.linetype = byLayerName();
  else if (lt == "BYBLOCK")
    e.linetype = Name("ByBlock");
  e.color = readColor(pairs);
  e.ltscale = pairNumber(pairs, 48, 1);
  if (const DxfPairRef* lw = findPair(pairs, 370)) {
    // The clamp also keeps the value within 16 bits before the cast.
    e.lineweight = static_cast<std::int16_t>(std::clamp(valueInteger(lw->value), -3, 211));
  }
  // The annotation scale is the 1040 directly after an "ANNO" string. The first such pair ends the
  // search, even if its value is not positive and is ignored.
  const DxfPairs tsro = xdata(pairs, "TSRO");
  for (size_t i = 0; i + 1 < tsro.size(); ++i) {
    if (tsro[i].code == 1000 && trimmed(tsro[i].value) == "ANNO" && tsro[i + 1].code == 1040) {
      const double s = valueNumber(tsro[i + 1].value);
      if (s > 0) e.setAnno(s);
      break;
    }
  }
}

Point2 pt2(DxfPairs pairs, int xCode, double dx, double dy) {
  // Coordinates are looked up separately by code, so y need not follow x, and each has its own
  // default.
  return {pairNumber(pairs, xCode, dx), pairNumber(pairs, xCode + 10, dy)};
}

Point3 pt3(DxfPairs pairs, int xCode, double dx, double dy, double dz) {
  return {pairNumber(pairs, xCode, dx), pairNumber(pairs, xCode + 10, dy),
          pairNumber(pairs, xCode + 20, dz)};
}

DimStylePtr findDimStyle(const DxfDecodeContext& ctx, std::string_view name) {
  DimStylePtr s = fileDimStyle(ctx, name);
  return s ? s : standardDimStyle();
}

DimStylePtr fileDimStyle(const DxfDecodeContext& ctx, std::string_view name) {
  if (ctx.dimStyles) {
    if (!name.empty()) {
      // Names are upper-cased for the lookup, so the map must hold upper-case keys.
      auto it = ctx.dimStyles->find(upper(name));
      if (it != ctx.dimStyles->end()) return it->second;
    }
    auto it = ctx.dimStyles->find("STANDARD");
    if (it != ctx.dimStyles->end()) return it->second;
  }
  return nullptr;
}

}  // namespace tessaro::dxfdecode
