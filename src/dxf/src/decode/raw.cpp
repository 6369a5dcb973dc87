// Preserved (RAW) entities and the solids kept with their ACIS text.
#include "decode/kinds.h"
#include "tessaro/dxf/acis_cipher.h"

namespace tessaro {

using namespace dxfdecode;

namespace {

bool isSolidType(std::string_view t) {
  return t == "3DSOLID" || t == "REGION" || t == "BODY";
}

bool isHandleCode(int c) {
  return (c >= 320 && c <= 369) || (c >= 390 && c <= 399) || c == 480 || c == 481;
}

std::string_view trimmedValue(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  return v;
}

}  // namespace

// Keeps an object's own pairs for writing back, leaving out its handle, 102 groups, xdata and a
// few common codes. The result is nullopt when a live handle reference remains, when a solid has
// no code 1, or when pairs without subclass markers are of a type with no known class name.
std::optional<RawPairs> dxfRawPairs(const DxfObject& o) {
  const bool solid = isSolidType(o.type);
  RawPairs out;
  out.reserve(o.pairs.size());
  bool seenMarker = false, hasCode1 = false;
  bool inGroup = false;
  for (const DxfPairRef& p : o.pairs) {
    const int c = p.code;
    // Codes from 1000 up are xdata, which comes last in an object, so nothing after it is needed.
    if (c >= 1000) break;
    if (inGroup) {
      if (c == 102 && trimmedValue(p.value) == "}") inGroup = false;
      continue;
    }
    if (c == 102 && trimmedValue(p.value).starts_with("{")) {
      inGroup = true;
      continue;
    }
    if (c == 5) continue;
    if (c == 100) seenMarker = true;
    // Before the first 100 marker a 330 is the owner and is dropped; after it, the pair goes on to
    // the handle test below.
    if (c == 330 && !seenMarker) continue;
    // Must run before the handle test: 347, 348 and 390 fall in its ranges and would reject the
    // whole object.
    if (c == 284 || c == 347 || c == 348 || c == 390 || c == 440) continue;
    if (solid && c == 350) continue;
    if (c == 1) hasCode1 = true;
    if (isHandleCode(c)) {
      const std::string_view v = trimmedValue(p.value);
      // Blank and "0" point at nothing and may stay.
      if (!v.empty() && v != "0") return std::nullopt;
    }
    out.push_back({c, std::string(p.raw)});
  }
  if (solid && !hasCode1) return std::nullopt;
  if (!seenMarker) {
    const char* cls = nullptr;
    if (o.type == "3DFACE")
      cls = "AcDbFace";
    else if (o.type == "SOLID" || o.type == "TRACE")
      cls = "AcDbTrace";
    if (!cls) return std::nullopt;
    // Common codes move under AcDbEntity, the others under the class marker. A 3DFACE holding 8,
    // 10, 62 becomes 100, 8, 62, 100, 10.
    static const int kCommon[] = {6, 8, 48, 60, 62, 370, 420, 430};
    RawPairs full;
    full.push_back({100, "AcDbEntity"});
    for (int code : kCommon) {
      for (const RawPair& p : out) {
        if (p.code == code) full.push_back(p);
      }
    }
    full.push_back({100, cls});
    for (const RawPair& p : out) {
      bool common = false;
      for (int code : kCommon) common = common || p.code == code;
      if (!common) full.push_back(p);
    }
    return full;
  }
  return out;
}

namespace dxfdecode {

DxfDecoded decodeSolid(const DxfObject& o) {
  DxfDecoded d = preserved(o, o.type);
  if (d.kind != DxfDecodeKind::Preserved) {
    // Kept with empty pairs so that the solid can still be resolved from its records.
    Entity e;
    readCommon(o.pairs, e);
    Raw raw;
    raw.dxfType = o.type;
    e.set(std::move(raw));
    d.kind = DxfDecodeKind::Preserved;
    d.entity = std::move(e);
    d.countKey = o.type;
  }
  const DxfPairs geometry = afterMarker(o.pairs, "AcDbModelerGeometry");
  std::vector<std::string> lines;
  for (const DxfPairRef& p : geometry) {
    if (p.code == 1) {
      lines.push_back(decodeAcisText(p.raw));
    } else if (p.code == 3) {
      // A continuation with no line before it starts one, since back() on an empty vector is
      // undefined.
      if (lines.empty()) lines.emplace_back();
      lines.back() += decodeAcisText(p.raw);
    }
  }
  d.acis = std::move(lines);
  for (size_t i = 0; i + 1 < o.pairs.size(); ++i) {
    if (o.pairs[i].code == 102 && o.pairs[i].value == "{ACAD_XDICTIONARY" &&
        o.pairs[i + 1].code == 360) {
      d.xdict = upper(o.pairs[i + 1].value);
      break;
    }
  }
  return d;
}

}  // namespace dxfdecode
}  // namespace tessaro
