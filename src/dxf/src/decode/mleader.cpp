// MULTILEADER.
#include "decode/kinds.h"

namespace tessaro::dxfdecode {

namespace {

// Reads x at index i, which must be in range, then y and z only if they follow directly with codes
// c + 10 and c + 20. The run 10, 20, 30 gives all three; if y is missing, z is not looked for
// either and both stay 0.
Point3 point3At(DxfPairs ps, size_t i) {
  Point3 p{valueNumber(ps[i].value), 0, 0};
  const int c = ps[i].code;
  if (i + 1 < ps.size() && ps[i + 1].code == c + 10) {
    p.y = valueNumber(ps[i + 1].value);
    if (i + 2 < ps.size() && ps[i + 2].code == c + 20) p.z = valueNumber(ps[i + 2].value);
  }
  return p;
}

std::optional<Point3> firstPoint(DxfPairs ps, int code) {
  for (size_t i = 0; i < ps.size(); ++i) {
    if (ps[i].code == code) return point3At(ps, i);
  }
  return std::nullopt;
}

Point3 cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

DxfDecoded decodeMLeader(const DxfObject& o, const DxfDecodeContext& ctx) {
  const DxfPairs ps = o.pairs;
  // Both bounds start at the end of the pairs. A missing CONTEXT_DATA{ marker, or one with nothing
  // after it, therefore leads to a drop, while a missing closing brace lets the content run to the
  // end.
  size_t begin = ps.size(), end = ps.size();
  for (size_t i = 0; i < ps.size(); ++i) {
    if (ps[i].code == 300 && ps[i].value == "CONTEXT_DATA{") {
      begin = i + 1;
      break;
    }
  }
  if (begin >= ps.size()) return dropped(o.type);
  for (size_t i = begin; i < ps.size(); ++i) {
    if (ps[i].code == 301 && ps[i].value == "}") {
      end = i;
      break;
    }
  }
  const DxfPairs content = ps.subspan(begin, end - begin);
  // end + 1 steps over the closing brace. The clamp is needed when no brace was found, since end
  // is then already the size and subspan must not start past it.
  const DxfPairs after = ps.subspan(std::min(end + 1, ps.size()));
  size_t firstLeader = 0;
  while (firstLeader < content.size() && content[firstLeader].code != 302) ++firstLeader;
  // Holds only the pairs before the first leader block. Codes such as 10, 11 and 40 are used again
  // inside the leaders, so lookups for the text and context values must not reach them.
  const DxfPairs part = content.first(firstLeader);

  MLeader m;
  const bool withText = pairNumber(part, 290, 1) != 0;
  if (withText) m.text = pairString(part, 304);
  const bool hasText = withText && !m.text.empty();
  Point3 normal{0, 0, 1};
  // The text's own normal wins when there is text. Otherwise the plane comes from the context's x
  // and y axes, whose cross product points along +Z for (1,0,0) and (0,1,0).
  if (hasText && hasCode(part, 11)) {
    normal = *firstPoint(part, 11);
  } else if (auto ax = firstPoint(part, 111)) {
    if (auto ay = firstPoint(part, 112)) normal = cross(*ax, *ay);
  }
  const double nl = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  Extrusion ex;
  // A zero or non-finite normal cannot be normalised, so the default extrusion is kept.
  if (nl > 1e-300 && std::isfinite(nl)) {
    const Point3 n = normal / nl;
    // Normals within 1e-12 of the Z axis are snapped to exactly ±Z. For example (0, 0, -2)
    // normalises to (0, 0, -1), which sets both alongZ and mirrored.
    ex.alongZ = std::fabs(n.x) <= 1e-12 && std::fabs(n.y) <= 1e-12;
    ex.mirrored = ex.alongZ && n.z < 0;
    ex.n = ex.alongZ ? Point3{0, 0, n.z < 0 ? -1.0 : 1.0} : n;
  }
  Point3 textDir{1, 0, 0};
  if (hasText && hasCode(part, 13)) textDir = *firstPoint(part, 13);
  else if (auto ax = firstPoint(part, 111)) textDir = *ax;
  const Point2 dirInPlane = planePoint(ex, textDir).p;

  std::optional<Point3> landing;
  bool haveLanding = false;
  double landingZ = 0;
  for (size_t i = firstLeader; i < content.size(); ++i) {
    if (content[i].code != 302) continue;
    size_t j = i + 1;
    std::vector<std::vector<Point2>> lines;
    std::optional<Point3> ownLanding;
    std::optional<Point3> doglegDir;
    double doglegLen = 0;
    bool haveDogleg = false;
    // One leader block runs from code 302 to 303. Its nested lines must be consumed whole by the
    // inner loop, because code 10 is a line vertex there but the landing point out here.
    while (j < content.size() && content[j].code != 303) {
      if (content[j].code == 304 && content[j].value == "LEADER_LINE{") {
        std::vector<Point2> line;
        ++j;
        while (j < content.size() && content[j].code != 305) {
          if (content[j].code == 10) line.push_back(planePoint(ex, point3At(content, j)).p);
          ++j;
        }
        lines.push_back(std::move(line));
      } else if (content[j].code == 10 && !ownLanding) {
        ownLanding = point3At(content, j);
      } else if (content[j].code == 11 && !doglegDir) {
        doglegDir = point3At(content, j);
      } else if (content[j].code == 40 && !haveDogleg) {
        doglegLen = valueNumber(content[j].value);
        haveDogleg = true;
      }
      ++j;
    }
    i = j;
    // The first block with a landing point defines the landing, side and dogleg of the whole
    // record, and its lines are stored without that point. Lines of later blocks get their own
    // landing, or the shared one, appended as last vertex.
    if (ownLanding && !haveLanding) {
      haveLanding = true;
      const PlanePoint lp = planePoint(ex, *ownLanding);
      m.landing = lp.p;
      landingZ = lp.z;
      landing = ownLanding;
      if (doglegDir) {
        const Point2 d = planePoint(ex, *doglegDir).p;
        // The sign of the dot product tells whether the dogleg runs with or against the text
        // direction: (-1, 0) against (1, 0) gives -1, so side is -1. Perpendicular counts as 1.
        m.side = d.x * dirInPlane.x + d.y * dirInPlane.y < 0 ? -1 : 1;
      }
      m.dogleg = doglegLen;
      for (auto& l : lines) m.leaders.push_back(std::move(l));
    } else {
      const Point2 own = ownLanding ? planePoint(ex, *ownLanding).p : m.landing;
      for (auto& l : lines) {
        l.push_back(own);
        m.leaders.push_back(std::move(l));
      }
    }
  }
  // With no landing in any leader block, the context's point 10 is used, then its point 12.
  if (!haveLanding) {
    std::optional<Point3> fallback = firstPoint(part, 10);
    if (!fallback) fallback = firstPoint(part, 12);
    if (fallback) {
      haveLanding = true;
      const PlanePoint lp = planePoint(ex, *fallback);
      m.landing = lp.p;
      landingZ = lp.z;
    }
  }
  std::erase_if(m.leaders, [](const std::vector<Point2>& l) { return l.empty(); });
  if (!haveLanding || (m.leaders.empty() && !hasText)) return dropped(o.type);
  m.gap = pairNumber(ps, 145);
  m.height = pairNumber(part, 41);
  if (m.height == 0) m.height = 2.5;
  m.style = Name("Standard");
  if (hasCode(part, 140)) m.arrowSize = pairNumber(part, 140);
  else m.arrowSize = pairNumber(after, 42, 2.5);
  m.arrow = "closed";
  // The handle is upper-cased for the lookup, then the block name is compared in upper case. An
  // unknown handle or any other block leaves the arrow "closed".
  if (const DxfPairRef* a = findPair(after, 342)) {
    if (ctx.blockRecords) {
      auto it = ctx.blockRecords->find(upper(a->value));
      if (it != ctx.blockRecords->end()) {
        const std::string n = upper(it->second);
        if (n == "_DOT") m.arrow = "dot";
        else if (n == "_NONE") m.arrow = "none";
        else if (n == "_OBLIQUE" || n == "_ARCHTICK") m.arrow = "oblique";
      }
    }
  }
  if (!ex.mirrored) {
    const double h = std::atan2(dirInPlane.y, dirInPlane.x);
    if (std::fabs(h) > 1e-9) m.hdir = normSigned(h);
  }
  Entity e;
  readCommon(ps, e);
  e.set(std::move(m));
  // The stored points are 2D, so the landing's height above the plane travels in the entity's OCS.
  e.setOcs(pointOcs(ex, landingZ));
  return entity(std::move(e));
}

}  // namespace tessaro::dxfdecode
