// TEXT, ATTDEF, ATTRIB, MTEXT, LEADER, TOLERANCE.
#include "decode/kinds.h"

#include "tessaro/dxf/codepage.h"

namespace tessaro::dxfdecode {

namespace {

// Fills the fields shared by the three text kinds. vCode is 73 for TEXT but 74 for attributes,
// where 73 is the field length.
void readTextFields(DxfPairs all, int vCode, const Extrusion& ex, TextFields& t) {
  // Only the pairs before an embedded object (101) belong to the text.
  size_t end = 0;
  while (end < all.size() && all[end].code != 101) ++end;
  const DxfPairs pairs = all.first(end);
  const int h = integer(pairs, 72), v = integer(pairs, vCode);
  Point2 first = pt2(pairs, 10);
  const bool hasSecond = hasCode(pairs, 11);
  Point2 second = pt2(pairs, 11);
  double rot = deg(pairNumber(pairs, 50));
  // Seen from +Z, the plane of a -Z normal has its x axis reversed, so x changes sign and the
  // angle becomes pi - rot. That or half a turn more is taken, whichever is nearer the file's
  // angle: 30 degrees gives 150 (120 away) or 330 (60 away), so 330.
  if (ex.mirrored) {
    first.x = -first.x;
    second.x = -second.x;
    const double a = kPi - rot, b = kPi - rot + kPi;
    rot = std::fabs(normSigned(a - rot)) <= std::fabs(normSigned(b - rot)) ? a : b;
  }
  // Aligned (3) and fit (5) text runs between both points, and left baseline text sits on the
  // first. Other alignments are placed by the second point, if the file has one.
  const bool atFirst = h == 3 || h == 5 || (h == 0 && v == 0) || !hasSecond;
  t.p = atFirst ? first : second;
  if ((h == 3 || h == 5) && hasSecond) t.p2 = second;
  t.text = pairString(pairs, 1);
  t.height = pairNumber(pairs, 40);
  if (t.height == 0) t.height = 1;
  t.rot = rot;
  t.widthFactor = pairNumber(pairs, 41);
  if (t.widthFactor == 0) t.widthFactor = 1;
  t.oblique = deg(pairNumber(pairs, 51));
  const std::string style = pairString(pairs, 7, "Standard");
  t.style = Name(style.empty() ? std::string("Standard") : style);
  t.hAlign = h >= 0 && h <= 5 ? h : 0;
  t.vAlign = v >= 0 && v <= 3 ? v : 0;
}

}  // namespace

// Any kind other than Text and AttDef is read as an attribute, which returns early with its own
// result kind so the caller can tell it from a free-standing entity.
DxfDecoded decodeText(const DxfObject& o, EntityType kind) {
  const Extrusion ex = readExtrusion(o.pairs);
  Entity e;
  readCommon(o.pairs, e);
  if (kind == EntityType::Text) {
    Text t;
    readTextFields(o.pairs, 73, ex, t);
    e.set(std::move(t));
  } else if (kind == EntityType::AttDef) {
    AttDef a;
    readTextFields(o.pairs, 74, ex, a);
    a.tag = upper(pairString(o.pairs, 2));
    if (a.tag.empty()) return skipped();
    a.prompt = pairString(o.pairs, 3);
    a.flags = integer(o.pairs, 70) & 15;
    e.set(std::move(a));
  } else {
    Attrib a;
    readTextFields(o.pairs, 74, ex, a);
    a.tag = upper(pairString(o.pairs, 2));
    a.flags = integer(o.pairs, 70) & 15;
    if (a.tag.empty() || (a.flags & attflag::kConstant)) return skipped();
    e.set(std::move(a));
    // readCommon has set the handle from code 5; an attribute goes out without it.
    e.handle = Handle();
    e.setOcs(elevationOcs(ex, pairNumber(o.pairs, 30)));
    DxfDecoded d;
    d.kind = DxfDecodeKind::Attrib;
    d.entity = std::move(e);
    return d;
  }
  e.setOcs(elevationOcs(ex, pairNumber(o.pairs, 30)));
  return entity(std::move(e));
}

// The insertion point and direction are world coordinates, so they pass through planePoint, and
// the elevation it yields goes to pointOcs.
DxfDecoded decodeMText(const DxfObject& o) {
  const Extrusion ex = readExtrusion(o.pairs);
  MText m;
  const PlanePoint p = planePoint(ex, pt3(o.pairs, 10));
  m.p = p.p;
  std::string text;
  for (const DxfPairRef& q : o.pairs) {
    // Pieces keep their blanks: a cut may fall next to one.
    if (q.code == 3) text.append(q.raw);
  }
  if (const DxfPairRef* last = findPair(o.pairs, 1)) text.append(last->value);
  // Decoding waits until the pieces are joined, so that an escape cut between two of them is whole
  // again.
  m.text = decodeUnicodeEscapes(text);
  m.height = pairNumber(o.pairs, 40);
  if (m.height == 0) m.height = 1;
  m.width = std::max(0.0, pairNumber(o.pairs, 41));
  double rot;
  // A direction vector takes precedence over the angle in 50. The angle is measured in the entity
  // plane, so it needs the pi - rot turn when mirrored; a vector along Z is already in world axes.
  if (hasCode(o.pairs, 11)) {
    Point3 d = pt3(o.pairs, 11);
    if (!ex.alongZ) {
      const PlanePoint pd = planePoint(ex, d);
      d = {pd.p.x, pd.p.y, 0};
    }
    rot = std::atan2(d.y, d.x);
  } else {
    rot = pairNumber(o.pairs, 50);
    if (ex.mirrored) rot = kPi - rot;
  }
  if (ex.mirrored) {
    // The readable-angle rule: half a turn more when that brings the angle closer to 0.
    const double turned = rot + kPi;
    // A mirrored angle of 0 arrives here as pi; half a turn more is 2 pi, which normSigned sees as
    // 0, so the text ends up upright.
    if (std::fabs(normSigned(turned)) < std::fabs(normSigned(rot))) rot = turned;
  }
  m.rot = normAngle(rot);
  const int attach = integer(o.pairs, 71);
  m.attach = attach >= 1 && attach <= 9 ? attach : 1;
  const std::string style = pairString(o.pairs, 7, "Standard");
  m.style = Name(style.empty() ? std::string("Standard") : style);
  m.lineSpacing = pairNumber(o.pairs, 44);
  if (m.lineSpacing == 0) m.lineSpacing = 1;
  Entity e;
  readCommon(o.pairs, e);
  e.set(std::move(m));
  e.setOcs(pointOcs(ex, p.z));
  return entity(std::move(e));
}

DxfDecoded decodeLeader(const DxfObject& o, const DxfDecodeContext& ctx) {
  const Extrusion ex = readExtrusion(o.pairs);
  Leader l;
  std::optional<double> firstZ;
  // Code 10 repeats for each vertex, so the pairs are walked by hand. A 20 counts only directly
  // after its 10, and a 30 only directly after that 20; a missing coordinate is 0.
  for (size_t i = 0; i < o.pairs.size(); ++i) {
    if (o.pairs[i].code != 10) continue;
    Point3 w{valueNumber(o.pairs[i].value), 0, 0};
    if (i + 1 < o.pairs.size() && o.pairs[i + 1].code == 20) {
      w.y = valueNumber(o.pairs[i + 1].value);
      if (i + 2 < o.pairs.size() && o.pairs[i + 2].code == 30) w.z = valueNumber(o.pairs[i + 2].value);
    }
    const PlanePoint p = planePoint(ex, w);
    // One elevation serves the whole leader: that of its first vertex.
    if (!firstZ) firstZ = p.z;
    l.vertices.push_back(p.p);
  }
  if (l.vertices.size() < 2) return skipped();
  l.style = findDimStyle(ctx, pairString(o.pairs, 3));
  l.arrow = pairNumber(o.pairs, 71, 1) != 0;
  const std::string ann = upper(pairString(o.pairs, 340));
  if (!ann.empty() && ann != "0") l.annotation = readHandle(ann);
  Entity e;
  readCommon(o.pairs, e);
  e.set(std::move(l));
  e.setOcs(pointOcs(ex, firstZ.value_or(0)));
  return entity(std::move(e));
}

DxfDecoded decodeTolerance(const DxfObject& o, const DxfDecodeContext& ctx) {
  const std::string text = pairString(o.pairs, 1);
  if (text.empty()) return dropped(o.type);
  const Extrusion ex = readExtrusion(o.pairs);
  Tolerance t;
  t.text = text;
  const PlanePoint p = planePoint(ex, pt3(o.pairs, 10));
  t.p = p.p;
  // Without a direction the frame runs along world X.
  Point3 d = pt3(o.pairs, 11, 1, 0, 0);
  if (!ex.alongZ) {
    const PlanePoint pd = planePoint(ex, d);
    d = {pd.p.x, pd.p.y, 0};
  }
  t.rot = normAngle(std::atan2(d.y, d.x));
  // The lookup without the built-in fallback is used here, so a null result leaves the height of
  // 2.5 and the Standard text style in place.
  const DimStylePtr style = fileDimStyle(ctx, pairString(o.pairs, 3));
  t.height = 2.5;
  t.style = Name("Standard");
  if (style) {
    // The overall scale multiplies the text height: 0.18 at scale 10 gives 1.8. A scale of 0 or
    // less counts as 1.
    t.height = style->dimtxt * (style->dimscale > 0 ? style->dimscale : 1);
    t.style = Name(style->dimtxsty.empty() ? std::string("Standard") : style->dimtxsty);
  }
  Entity e;
  readCommon(o.pairs, e);
  e.set(std::move(t));
  e.setOcs(pointOcs(ex, p.z));
  return entity(std::move(e));
}

}  // namespace tessaro::dxfdecode
