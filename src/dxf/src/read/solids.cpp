// 3DSOLID, REGION and BODY: the program's own exact B-rep (TSRO_BREP), or the ACIS data kept
// for the solid engine's converter.
#include <algorithm>
#include <cmath>
#include <limits>

#include "decode/util.h"
#include "read/state.h"
#include "tessaro/base/i18n.h"

namespace tessaro {

TESSARO_TRANSLATIONS(dxfReaderSolids, {
    {"{n} sólidos 3D o regiones de Tessaro se han modificado en otro programa: se conservan tal "
     "cual, pero ya no se pueden editar aquí.",
     "{n} Tessaro 3D solids or regions were changed in another program: they are kept as they "
     "are, but can no longer be edited here."},
});

namespace dxfread {

namespace {

struct Fingerprint {
  long long faces = 0;
  Point3 lo{0, 0, 0}, hi{0, 0, 0};
};

// Face count and the bounding box of the "point" records of SAT text.
Fingerprint satFingerprint(const std::vector<std::string>& lines) {
  Fingerprint f;
  std::string body;
  for (size_t i = 3; i < lines.size(); ++i) {
    body += lines[i];
    body += ' ';
  }
  bool any = false;
  double inf = std::numeric_limits<double>::infinity();
  Point3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
  std::vector<std::string> tokens;
  size_t i = 0;
  auto endRecord = [&]() {
    if (tokens.empty()) return;
    size_t t = 0;
    if (tokens[0].size() > 1 && tokens[0][0] == '-' &&
        std::all_of(tokens[0].begin() + 1, tokens[0].end(), [](char c) { return c >= '0' && c <= '9'; })) {
      t = 1;
    }
    const std::string type = t < tokens.size() ? tokens[t] : "";
    if (type == "face") ++f.faces;
    if (type == "point") {
      std::vector<double> nums;
      for (size_t k = t + 1; k < tokens.size(); ++k) {
        if (const auto v = parseDxfReal(tokens[k])) nums.push_back(*v);
      }
      if (nums.size() >= 3) {
        const Point3 p{nums[nums.size() - 3], nums[nums.size() - 2], nums[nums.size() - 1]};
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
          any = true;
          lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
          hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
      }
    }
    tokens.clear();
  };
  while (i < body.size()) {
    const char c = body[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '#') {
      endRecord();
      ++i;
      continue;
    }
    if (c == '@') {
      size_t j = i + 1;
      size_t len = 0;
      while (j < body.size() && body[j] >= '0' && body[j] <= '9' && len < 100000000) len = len * 10 + static_cast<size_t>(body[j++] - '0');
      if (j < body.size()) ++j;  // the blank after the length
      const size_t end = std::min(body.size(), j + len);
      tokens.push_back(body.substr(j, end - j));
      i = end;
      continue;
    }
    size_t j = i;
    while (j < body.size() && body[j] != ' ' && body[j] != '\t' && body[j] != '#') ++j;
    const std::string tok = body.substr(i, j - i);
    i = j;
    if (tok == "End-of-ACIS-data" || tok == "End-of-ASM-data") break;
    tokens.push_back(tok);
  }
  if (any) {
    f.lo = lo;
    f.hi = hi;
  }
  return f;
}

struct BrepRecord {
  long long faces = 0;
  Point3 lo, hi;
  Matrix4 m;
  Wire wire;
  std::string brep;
};

// The TSRO_BREP record, or nothing when it is unusable.
std::optional<BrepRecord> readBrep(const PairList& xs) {
  DxfPairs ps = afterMarker(xs, "AcDbXrecord");
  size_t i = 0;
  while (i < ps.size() && ps[i].code == 280) ++i;
  auto take = [&](int code, double& out) {
    if (i >= ps.size() || ps[i].code != code) return false;
    out = valueNumber(ps[i].value, std::nan(""));
    ++i;
    return true;
  };
  double v = 0;
  if (!take(70, v) || v != 1) return std::nullopt;
  BrepRecord r;
  double faces, x, y, z;
  if (!take(90, faces)) return std::nullopt;
  r.faces = static_cast<long long>(faces);
  if (!take(10, x) || !take(20, y) || !take(30, z)) return std::nullopt;
  r.lo = {x, y, z};
  if (!take(11, x) || !take(21, y) || !take(31, z)) return std::nullopt;
  r.hi = {x, y, z};
  for (int k = 0; k < 16; ++k) {
    if (!take(40, v)) return std::nullopt;
    r.m[k] = v;
  }
  double n = 0;
  if (!take(91, n) || n < 0) return std::nullopt;
  for (long long k = 0; k < static_cast<long long>(n); ++k) {
    double count = 0;
    if (!take(92, count) || count < 0) return std::nullopt;
    std::vector<double> line;
    for (long long j = 0; j < static_cast<long long>(count); ++j) {
      if (!take(10, x) || !take(20, y) || !take(30, z)) return std::nullopt;
      line.insert(line.end(), {x, y, z});
    }
    r.wire.push_back(std::move(line));
  }
  bool first = true;
  for (; i < ps.size(); ++i) {
    if (ps[i].code == 1) {
      if (!first) r.brep += '\n';
      r.brep += std::string(ps[i].raw);
      first = false;
    } else if (ps[i].code == 3) {
      r.brep += std::string(ps[i].raw);
    } else {
      return std::nullopt;
    }
  }
  return r;
}

bool fingerprintsMatch(const BrepRecord& r, const Fingerprint& f) {
  if (r.faces != f.faces) return false;
  const double side = std::max({1.0, f.hi.x - f.lo.x, f.hi.y - f.lo.y, f.hi.z - f.lo.z});
  const double tol = 1e-6 * side + 1e-9;
  return std::fabs(r.lo.x - f.lo.x) <= tol && std::fabs(r.lo.y - f.lo.y) <= tol &&
         std::fabs(r.lo.z - f.lo.z) <= tol && std::fabs(r.hi.x - f.hi.x) <= tol &&
         std::fabs(r.hi.y - f.hi.y) <= tol && std::fabs(r.hi.z - f.hi.z) <= tol;
}

}  // namespace

void resolveSolids(State& st) {
  if (st.solids.empty()) return;
  int changedElsewhere = 0;
  for (NotedSolid& s : st.solids) {
    if (s.block == -2) continue;
    Entity* target = nullptr;
    Entity copy;
    if (s.block == -1) {
      if (s.index >= st.entities.size()) continue;
      copy = *st.entities[s.index];
      target = &copy;
    } else {
      target = &st.blocks[static_cast<size_t>(s.block)].entities[s.index];
    }
    auto& preserved = s.block == -1 ? st.r.preserved : st.blocks[static_cast<size_t>(s.block)].preserved;
    auto& unsupported =
        s.block == -1 ? st.r.unsupported : st.blocks[static_cast<size_t>(s.block)].unsupported;
    bool resolved = false;
    if (s.dxfType != "BODY" && s.xdict) {
      std::optional<std::string> rec;
      if (auto d = st.dicts.find(*s.xdict); d != st.dicts.end()) {
        for (const auto& [name, h] : d->second) {
          if (name == "TSRO_BREP") rec = h;
        }
      }
      if (rec) {
        auto x = st.xrecords.find(*rec);
        if (x != st.xrecords.end()) {
          if (std::optional<BrepRecord> b = readBrep(x->second)) {
            const bool noText = s.acis.empty();
            const bool ok = b->faces == -1 ? noText : (!noText && fingerprintsMatch(*b, satFingerprint(s.acis)));
            if (ok) {
              SolidBody body;
              body.brep = std::move(b->brep);
              body.m = b->m;
              body.wire = std::move(b->wire);
              if (s.dxfType == "REGION") target->set(Region{body});
              else target->set(Solid3D{body});
              resolved = true;
            } else {
              ++changedElsewhere;
            }
          }
        }
      }
    }
    if (!resolved) {
      const auto sab = st.acds.find(target->handle.str());
      if (!s.acis.empty() || sab != st.acds.end()) {
        DxfAcisSolid a;
        a.handle = target->handle;
        a.dxfType = s.dxfType;
        a.sat = s.acis;
        if (sab != st.acds.end()) a.sab = sab->second;
        if (s.block == -1) st.r.acis.push_back(std::move(a));
      }
      if (s.pairsKept) {
        ++preserved[s.dxfType];
      } else {
        ++unsupported[s.dxfType];  // its empty RAW record is removed below
      }
    }
    if (s.block == -1) st.entities[s.index] = std::make_shared<const Entity>(std::move(copy));
  }
  // Drop the solids that could be neither resolved nor kept (left as empty RAW records).
  std::vector<EntityPtr> kept;
  std::vector<size_t> newIndex(st.entities.size(), SIZE_MAX);
  bool removed = false;
  for (size_t i = 0; i < st.entities.size(); ++i) {
    const Raw* raw = st.entities[i]->as<Raw>();
    if (raw && raw->pairs->empty() && !raw->children &&
        (raw->dxfType == "3DSOLID" || raw->dxfType == "REGION" || raw->dxfType == "BODY")) {
      removed = true;
      continue;
    }
    newIndex[i] = kept.size();
    kept.push_back(st.entities[i]);
  }
  for (BlockDef& b : st.blocks) {
    std::erase_if(b.entities, [](const Entity& e) {
      const Raw* raw = e.as<Raw>();
      return raw && raw->pairs->empty() &&
             (raw->dxfType == "3DSOLID" || raw->dxfType == "REGION" || raw->dxfType == "BODY");
    });
  }
  if (removed) {
    st.entities = std::move(kept);
    std::vector<std::pair<size_t, std::string>> owners;
    for (auto& [i, o] : st.paperOwners) {
      if (newIndex[i] != SIZE_MAX) owners.emplace_back(newIndex[i], std::move(o));
    }
    st.paperOwners = std::move(owners);
  }
  // Later steps no longer look at the noted solids.
  st.solids.clear();
  if (changedElsewhere > 0) {
    st.r.warnings.push_back(
        t("{n} sólidos 3D o regiones de Tessaro se han modificado en otro programa: se conservan "
          "tal cual, pero ya no se pueden editar aquí.",
          {{"n", changedElsewhere}}));
  }
}

}  // namespace dxfread
}  // namespace tessaro
