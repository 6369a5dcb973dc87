// HEADER and TABLES.
#include <algorithm>
#include <cmath>

#include "decode/util.h"
#include "read/state.h"

namespace tessaro::dxfread {

using dxfdecode::deg;
using dxfdecode::integer;
using dxfdecode::readColor;
using dxfdecode::integer64;
using dxfdecode::upper;

namespace {

// Turns the HEADER and TABLES sections into drawing settings and style records in the shared
// reading state. readHeader gathers the pairs that follow each variable name and stores the
// variables it knows. readTables pulls one object at a time into st.obj and hands its pairs to the
// reader for that type, which drops unusable records and appends the others. On the way, style and
// block-record handles are mapped to names, and the dimension styles, which refer to both, are
// converted only after the section has been read. Both section readers set st.eof when they meet
// EOF.
bool isCode9OrEnd(const DxfPairRef& p) { return p.code == 9 || p.code == 0; }

}  // namespace

std::optional<Handle> recordHandle(DxfPairs ps, int code) {
  const DxfPairRef* p = findPair(ps, code);
  if (!p) return std::nullopt;
  Handle h = dxfdecode::readHandle(p->value);
  // Zero names no object, and a handle that is not held as a number cannot take part in the
  // highest-handle count, so both read as no handle.
  if (!h.isNumber() || h.number() == 0) return std::nullopt;
  return h;
}

// Has a side effect on st.highestRecord. The layer, text style and linetype readers call it after
// their early returns, so a record they drop does not raise the maximum.
std::optional<Handle> keptHandle(State& st, DxfPairs ps, int code) {
  std::optional<Handle> h = recordHandle(ps, code);
  if (h) st.highestRecord = std::max(st.highestRecord, h->number());
  return h;
}

void readHeader(State& st) {
  Header& h = st.r.header;
  std::vector<DxfPairRef> values;
  while (!st.stream.done()) {
    const DxfPairRef& p = st.stream.peek();
    if (p.code == 0) {
      const bool endsec = upperAscii(trimView(p.value)) == "ENDSEC";
      const bool eof = upperAscii(trimView(p.value)) == "EOF";
      if (eof) st.eof = true;
      // Only the section's own end marker is consumed. Any other code 0 pair stays in the stream
      // for the caller.
      if (endsec || eof) st.stream.advance();
      return;
    }
    if (p.code != 9) {
      st.stream.advance();
      continue;
    }
    const std::string name = upperAscii(trimView(p.value));
    st.stream.advance();
    values.clear();
    // Stops in front of the next variable name or code 0 pair, so the outer loop sees that pair
    // itself.
    while (!st.stream.done() && !isCode9OrEnd(st.stream.peek())) {
      values.push_back(st.stream.peek());
      st.stream.advance();
    }
    const DxfPairs v(values);
    if (name == "$ACADVER") {
      st.r.version = pairString(v, 1);
    } else if (name == "$INSUNITS") {
      h.insunits = integer(v, 70);
    } else if (name == "$XCLIPFRAME") {
      const int f = hasCode(v, 280) ? integer(v, 280) : hasCode(v, 290) ? integer(v, 290) : 2;
      if (f == 0 || f == 1) h.xclipFrame = f;
    } else if (name == "$LUPREC") {
      // Precision is held to 0 to 8 places: 12 becomes 8, and a missing value becomes 4.
      h.luprec = std::clamp(integer(v, 70, 4), 0, 8);
    } else if (name == "$AUNITS") {
      h.aunits = integer(v, 70) == 1 ? 1 : 0;
    } else if (name == "$AUPREC") {
      h.auprec = std::clamp(integer(v, 70), 0, 8);
    } else if (name == "$DIMASSOC") {
      const int a = integer(v, 280, 2);
      if (a == 0 || a == 1) h.dimassoc = a;
    } else if (name == "$LTSCALE") {
      const double s = pairNumber(v, 40);
      h.ltscale = s == 0 ? 1 : s;
    } else if (name == "$CELTSCALE") {
      const double s = pairNumber(v, 40);
      h.celtscale = s == 0 ? 1 : s;
    } else if (name == "$TEXTSTYLE") {
      h.textstyle = pairString(v, 7, "Standard");
    } else if (name == "$DIMSTYLE") {
      h.dimstyle = pairString(v, 2, "Standard");
    } else if (name == "$CLAYER") {
      h.clayer = pairString(v, 8, "0");
    } else if (name == "$CELTYPE") {
      h.celtype = pairString(v, 6, "ByLayer");
    } else if (name == "$CECOLOR") {
      h.cecolor = readColor(v);
    } else if (name == "$CELWEIGHT") {
      h.celweight = integer(v, 370, -1);
    } else if (name == "$HANDSEED") {
      // The maximum means a repeated or unreadable seed can never lower one already read, since
      // hexNumber gives 0 for text that is not hexadecimal.
      st.handSeed = std::max(st.handSeed, hexNumber(pairString(v, 5)));
    }
  }
}

namespace {

void readLayer(State& st, DxfPairs ps) {
  std::string name = pairString(ps, 2);
  if (name.empty()) return;
  const int flags = integer(ps, 70);
  Layer l = newLayer(name);
  // Bit 16 marks a layer that comes from an external reference. Its name has the form
  // "plan|walls", which gives the xref "plan"; without the bar there is no reference to tie it to,
  // and the layer is dropped.
  if (flags & 16) {
    const size_t bar = name.find('|');
    if (bar == std::string::npos) return;
    l.xref = name.substr(0, bar);
  }
  if (hasCode(ps, 420)) {
    l.color = Color::rgb(static_cast<std::uint32_t>(integer64(ps, 420) & 0xFFFFFF));
  } else {
    // The sign of code 62 only says whether the layer is on, so -3 is colour 3 on a layer that is
    // off. Zero and numbers above 255 are not layer colours and become 7.
    int aci = std::abs(integer(ps, 62, 7));
    if (aci == 0 || aci > 255) aci = 7;
    l.color = Color::aci(aci);
  }
  l.on = pairNumber(ps, 62, 7) >= 0;
  l.frozen = (flags & 1) != 0;
  l.locked = (flags & 4) != 0;
  l.plot = !hasCode(ps, 290) || pairNumber(ps, 290) != 0;
  l.linetype = pairString(ps, 6, "Continuous");
  if (l.linetype.empty()) l.linetype = "Continuous";
  l.lineweight = integer(ps, 370, -3);
  l.handle = keptHandle(st, ps, 5);
  st.r.layers.push_back(std::make_shared<const Layer>(std::move(l)));
}

void readStyle(State& st, DxfPairs ps) {
  const std::string name = pairString(ps, 2);
  if (name.empty()) return;
  // Leaving before the handle is mapped also means that a dimension style pointing at a shape file
  // falls back to the standard text style.
  if (integer(ps, 70) & 1) return;  // shape file
  st.styleNames[upperAscii(trimView(pairString(ps, 5)))] = name;
  TextStyle s;
  s.name = name;
  s.font = pairString(ps, 3, "arial.ttf");
  if (s.font.empty()) s.font = "arial.ttf";
  const DxfPairs acad = dxfdecode::xdata(ps, "ACAD");
  if (const DxfPairRef* f = findPair(acad, 1000)) {
    const std::string family = valueString(f->value);
    if (!family.empty()) s.family = family;
  }
  s.height = pairNumber(ps, 40);
  s.widthFactor = pairNumber(ps, 41);
  if (s.widthFactor == 0) s.widthFactor = 1;
  s.oblique = deg(pairNumber(ps, 50));
  s.handle = keptHandle(st, ps, 5);
  st.r.textStyles.push_back(std::make_shared<const TextStyle>(std::move(s)));
}

void readLinetype(State& st, DxfPairs ps) {
  const std::string name = pairString(ps, 2);
  if (name.empty()) return;
  const std::string up = upper(name);
  // These two are the inherited linetypes, not patterns of their own, so they are not listed as
  // records.
  if (up == "BYLAYER" || up == "BYBLOCK") return;
  Linetype lt;
  lt.name = name;
  lt.description = pairString(ps, 3);
  for (const DxfPairRef& p : ps) {
    if (p.code == 49) lt.pattern.push_back(valueNumber(p.value));
  }
  lt.handle = keptHandle(st, ps, 5);
  st.r.linetypes.push_back(std::make_shared<const Linetype>(std::move(lt)));
}

void readView(State& st, DxfPairs ps) {
  const std::string name = pairString(ps, 2);
  const double h = pairNumber(ps, 40), w = pairNumber(ps, 41);
  // Written as negated comparisons so that NaN is rejected along with zero and negative sizes.
  if (name.empty() || !(h > 0) || !(w > 0)) return;
  nlohmann::json v = {{"name", name}, {"cx", pairNumber(ps, 10)}, {"cy", pairNumber(ps, 20)},
                      {"w", w}, {"h", h}};
  // Bit 1 marks a paper space view; other views get no layout key at all.
  if (integer(ps, 70) & 1) v["layout"] = "";
  if (!st.r.header.views) st.r.header.views = nlohmann::json::array();
  st.r.header.views->push_back(std::move(v));
}

nlohmann::json point3Json(Point3 p) { return {{"x", p.x}, {"y", p.y}, {"z", p.z}}; }

void readUcs(State& st, DxfPairs ps) {
  const std::string name = pairString(ps, 2);
  if (name.empty() || name[0] == '*') return;
  const Point3 o = dxfdecode::pt3(ps, 10), xa = dxfdecode::pt3(ps, 11), ya = dxfdecode::pt3(ps, 12);
  const double xl = std::sqrt(xa.x * xa.x + xa.y * xa.y + xa.z * xa.z);
  // A zero-length or non-finite axis cannot be normalised, so the whole record is dropped.
  if (!(xl > 1e-12) || !std::isfinite(xl)) return;
  const Point3 x = xa / xl;
  // Removes from the y axis its part along x, so the stored axes are perpendicular unit vectors.
  // With x = (1,0,0) and y = (1,1,0), d is 1 and the remainder is (0,1,0). Parallel axes leave
  // nothing, and the length test below rejects them.
  const double d = ya.x * x.x + ya.y * x.y + ya.z * x.z;
  const Point3 yo = ya - x * d;
  const double yl = std::sqrt(yo.x * yo.x + yo.y * yo.y + yo.z * yo.z);
  if (!(yl > 1e-12) || !std::isfinite(yl)) return;
  const Point3 y = yo / yl;
  if (!st.r.header.ucss) st.r.header.ucss = nlohmann::json::array();
  st.r.header.ucss->push_back(
      {{"name", name}, {"origin", point3Json(o)}, {"x", point3Json(x)}, {"y", point3Json(y)}});
}

void readVport(State& st, DxfPairs ps) {
  if (upper(pairString(ps, 2)) != "*ACTIVE") return;
  const double x1 = pairNumber(ps, 10), y1 = pairNumber(ps, 20), x2 = pairNumber(ps, 11, 1),
               y2 = pairNumber(ps, 21, 1), height = pairNumber(ps, 40, 1);
  // An empty or inverted screen rectangle is skipped. Several records may be named *ACTIVE, one
  // for each tile of the screen, and each is appended in file order.
  if (!(x2 > x1) || !(y2 > y1) || !(height > 0)) return;
  st.viewports.push_back({{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2},
                          {"cx", pairNumber(ps, 12)}, {"cy", pairNumber(ps, 22)},
                          {"height", height}, {"aspect", pairNumber(ps, 41, 1)}});
}

Color dimColor(DxfPairs ps, int code) {
  if (!hasCode(ps, code)) return Color::byBlock();
  const int v = integer(ps, code);
  if (v == 0) return Color::byBlock();
  // 256 and above mean by layer. A negative number is judged by its size: -5 gives colour 5, -300
  // gives by layer.
  if (v >= 256) return Color::byLayer();
  const int a = std::abs(v);
  if (a > 255) return Color::byLayer();
  return Color::aci(a);
}

// "Standard" as the file's style table spells it ("STANDARD" in many older files), so that a
// dimension style naming it by default names the same record as one that points to it.
std::string standardStyleName(const State& st) {
  // Depends on the text styles having been read already; the first match in file order wins.
  for (const TextStylePtr& s : st.r.textStyles)
    if (upper(s->name) == "STANDARD") return s->name;
  return "Standard";
}

DimStyle convertDimStyle(State& st, DxfPairs ps) {
  // Starts from a copy of the standard style, so most codes missing from the record keep its
  // values.
  DimStyle d = *standardDimStyle();
  d.name = pairString(ps, 2);
  // DIMSTYLE records carry their handle under 105, because code 5 can hold an arrow block name
  // there; 5 is used only when 105 is absent.
  d.handle = keptHandle(st, ps, hasCode(ps, 105) ? 105 : 5);
  const double scale = pairNumber(ps, 40, d.dimscale);
  d.dimscale = scale == 0 ? 1 : scale;
  d.dimasz = pairNumber(ps, 41, d.dimasz);
  d.dimexo = pairNumber(ps, 42, d.dimexo);
  d.dimexe = pairNumber(ps, 44, d.dimexe);
  const double txt = pairNumber(ps, 140, d.dimtxt);
  // A text height of zero is ignored and the standard height stays, whereas a zero scale or length
  // factor becomes 1.
  if (txt != 0) d.dimtxt = txt;
  // Only the distance is kept: -0.625 is stored as 0.625.
  d.dimgap = std::fabs(pairNumber(ps, 147, d.dimgap));
  d.dimdli = pairNumber(ps, 43, d.dimdli);
  const double lfac = pairNumber(ps, 144, d.dimlfac);
  d.dimlfac = lfac == 0 ? 1 : lfac;
  d.dimdec = std::clamp(integer(ps, 271, d.dimdec), 0, 8);
  d.dimpost = pairString(ps, 3);
  d.dimtad = integer(ps, 77, d.dimtad) != 0 ? 1 : 0;
  d.dimtih = integer(ps, 73, 1) != 0;
  d.dimtoh = integer(ps, 74, 1) != 0;
  d.dimclrd = dimColor(ps, 176);
  d.dimclre = dimColor(ps, 177);
  d.dimclrt = dimColor(ps, 178);
  d.dimtxsty = standardStyleName(st);
  // A handle that matches no text style read from the file leaves the standard name set above.
  if (const DxfPairRef* s = findPair(ps, 340)) {
    auto it = st.styleNames.find(upperAscii(trimView(s->value)));
    if (it != st.styleNames.end()) d.dimtxsty = it->second;
  }
  d.dimzin = integer(ps, 78, d.dimzin);
  d.dimaunit = integer(ps, 275, d.dimaunit);
  d.dimadec = integer(ps, 179, d.dimadec);
  // The separator is stored as a character number: 44 gives ",", and the default 46 gives ".".
  // Values outside 1 to 127 also give ".".
  const int sep = integer(ps, 278, 46);
  if (sep > 0 && sep < 0x80) d.dimdsep = std::string(1, static_cast<char>(sep));
  else d.dimdsep = ".";
  std::string arrow;
  if (const DxfPairRef* b = findPair(ps, 342)) {
    auto it = st.blockRecords.find(upperAscii(trimView(b->value)));
    if (it != st.blockRecords.end()) arrow = it->second;
  } else {
    // Code 5 may be a handle here instead of a block name. That does no harm, as hexadecimal
    // digits cannot spell any of the words searched for below.
    arrow = pairString(ps, 5);
  }
  const std::string a = upper(arrow);
  // A tick size above zero overrides whatever arrow block is named. Otherwise the name is matched
  // by substring, so "_ArchTick" gives oblique and "_DotSmall" gives dot; an empty or unknown name
  // ends as closed.
  if (pairNumber(ps, 142) > 0 || a.find("OBLIQUE") != std::string::npos ||
      a.find("ARCHTICK") != std::string::npos || a.find("INTEGRAL") != std::string::npos) {
    d.dimblk = "oblique";
  } else if (a.find("DOT") != std::string::npos) {
    d.dimblk = "dot";
  } else if (a.find("NONE") != std::string::npos) {
    d.dimblk = "none";
  } else {
    d.dimblk = "closed";
  }
  return d;
}

}  // namespace

void readTables(State& st) {
  // Pairs are copied because st.obj is reused for the next object. Conversion waits for the end of
  // the section, since a BLOCK_RECORD or STYLE may come after the DIMSTYLE that points to it.
  std::vector<PairList> dimstyles;
  while (!st.stream.done()) {
    st.stream.nextObject(st.obj);
    const std::string& t = st.obj.type;
    if (t == "EOF") st.eof = true;
    if (t == "ENDSEC" || t == "EOF") break;
    const DxfPairs ps = st.obj.pairs;
    if (t == "BLOCK_RECORD") {
      st.blockRecords[upperAscii(trimView(pairString(ps, 5)))] = pairString(ps, 2);
    } else if (t == "LAYER") {
      readLayer(st, ps);
    } else if (t == "STYLE") {
      readStyle(st, ps);
    } else if (t == "LTYPE") {
      readLinetype(st, ps);
    } else if (t == "VIEW") {
      readView(st, ps);
    } else if (t == "UCS") {
      readUcs(st, ps);
    } else if (t == "VPORT") {
      readVport(st, ps);
    } else if (t == "DIMSTYLE") {
      dimstyles.emplace_back(ps.begin(), ps.end());
    }
  }
  for (const PairList& ps : dimstyles) {
    DimStyle d = convertDimStyle(st, ps);
    if (d.name.empty()) continue;
    auto ptr = std::make_shared<const DimStyle>(std::move(d));
    // When names differ only in case, the later style wins the lookup, while the result list keeps
    // both.
    st.dimStyles[upper(ptr->name)] = ptr;
    st.r.dimStyles.push_back(ptr);
  }
  // Dimensions that name no style of the file take the standard one, with its text style
  // spelt as the file has it.
  if (const std::string name = standardStyleName(st);
      name != "Standard" && !st.dimStyles.count("STANDARD")) {
    // Added to the lookup map alone, so the result does not list a dimension style the file lacks.
    DimStyle d = *standardDimStyle();
    d.dimtxsty = name;
    st.dimStyles["STANDARD"] = std::make_shared<const DimStyle>(std::move(d));
  }
}

}  // namespace tessaro::dxfread
