// 3DSOLID, REGION and BODY: the program's own exact B-rep (TSRO_BREP), or the ACIS data kept
// for the solid engine's converter.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_set>

#include "decode/util.h"
#include "read/state.h"
#include "tessaro/base/i18n.h"
#include "tessaro/solid-client/acis.h"

namespace tessaro {

// Decides what becomes of each solid noted while reading. The program's own B-rep is used when its
// fingerprint still fits the solid's ACIS text; otherwise the ACIS data is turned into STEP and
// queued in the result for conversion, and a solid with neither stays as raw pairs or is dropped.
// resolveSolids works through the noted solids first and removes entities only afterwards, because
// the notes refer to entities by index. Problems are counted along the way and reported together
// at the end.
TESSARO_TRANSLATIONS(dxfReaderSolids, {
    {"{n} sólidos 3D o regiones de Tessaro se han modificado en otro programa: se conservan tal "
     "cual, pero ya no se pueden editar aquí.",
     "{n} Tessaro 3D solids or regions were changed in another program: they are kept as they "
     "are, but can no longer be edited here."},
    {"Un sólido 3D no se ha podido leer", "A 3D solid could not be read"},
    {"{n} sólidos 3D no se han podido leer", "{n} 3D solids could not be read"},
});

namespace dxfread {

namespace {

// A face count of -1 marks a record saved for a solid without ACIS text. `lo` and `hi` are the
// corners of the box compared by sameSolid.
struct BrepRecord {
  long long faces = 0;
  Point3 lo, hi;
  Matrix4 m;
  Wire wire;
  std::string brep;
};

// The TSRO_BREP record, or nothing when it is unusable.
std::optional<BrepRecord> readBrep(const PairList& xs) {
  // Reads strictly in sequence with one cursor: version, faces, box, matrix, wire, then text. A
  // pair out of place makes the whole record unusable.
  DxfPairs ps = afterMarker(xs, "AcDbXrecord");
  size_t i = 0;
  while (i < ps.size() && ps[i].code == 280) ++i;
  // Moves the cursor only when the code matches. A matching pair whose value does not parse still
  // succeeds and yields NaN.
  auto take = [&](int code, double& out) {
    if (i >= ps.size() || ps[i].code != code) return false;
    out = valueNumber(ps[i].value, std::nan(""));
    ++i;
    return true;
  };
  double v = 0;
  // A NaN version also differs from 1, so it is rejected here.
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
  // The count of polylines comes first, then for each one its own count of points.
  if (!take(91, n) || n < 0) return std::nullopt;
  for (long long k = 0; k < static_cast<long long>(n); ++k) {
    double count = 0;
    if (!take(92, count) || count < 0) return std::nullopt;
    std::vector<double> line;
    for (long long j = 0; j < static_cast<long long>(count); ++j) {
      if (!take(10, x) || !take(20, y) || !take(30, z)) return std::nullopt;
      // Points are stored flat, so a polyline of 2 points holds 6 numbers.
      line.insert(line.end(), {x, y, z});
    }
    r.wire.push_back(std::move(line));
  }
  bool first = true;
  for (; i < ps.size(); ++i) {
    // Code 1 starts a new line of the text and code 3 continues the current one: 1 "AB", 3 "CD", 1
    // "EF" gives "ABCD", a line break, "EF". The first code 1 adds no break, so the text does not
    // begin with an empty line.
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

// The record's fingerprint against the one of the ACIS text.
bool sameSolid(const BrepRecord& r, const std::vector<std::string>& acis) {
  // Shows whether another program has changed the solid since the record was written: face count
  // and box are compared with those of the ACIS text now in the file. Text that cannot be parsed
  // counts as changed.
  AcisFingerprint own;
  own.faces = static_cast<int>(r.faces);
  own.min = {r.lo.x, r.lo.y, r.lo.z};
  own.max = {r.hi.x, r.hi.y, r.hi.z};
  try {
    return fingerprintsMatch(own, fingerprint(parseSat(acis)));
  } catch (const AcisError&) {
    return false;
  }
}

}  // namespace

void resolveSolids(State& st) {
  if (st.solids.empty()) return;
  int changedElsewhere = 0, converting = 0;
  // Counted by message, so ten solids failing for the same reason give one warning.
  std::map<std::string, int> acisErrors;
  // The solids left for the open flow's conversion, by list (-1 the drawing's) and handle:
  // they stay, also with empty pairs, until it has tried them.
  std::map<int, std::unordered_set<Handle>> awaiting;
  for (NotedSolid& s : st.solids) {
    if (s.block == -2) continue;
    Entity* target = nullptr;
    Entity copy;
    if (s.block == -1) {
      if (s.index >= st.entities.size()) continue;
      // The drawing's entities are shared as const, so a copy is edited and put back at the end of
      // the loop. Entities of blocks are held by value and edited in place.
      copy = *st.entities[s.index];
      target = &copy;
    } else {
      target = &st.blocks[static_cast<size_t>(s.block)].entities[s.index];
    }
    auto& preserved = s.block == -1 ? st.r.preserved : st.blocks[static_cast<size_t>(s.block)].preserved;
    auto& unsupported =
        s.block == -1 ? st.r.unsupported : st.blocks[static_cast<size_t>(s.block)].unsupported;
    bool resolved = false;
    // A BODY never takes the B-rep path and goes straight to its ACIS data.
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
            // A record with -1 faces is valid only while the entity still has no ACIS text; text
            // that has turned up since means a change. With any other count there must be text and
            // it must match.
            const bool ok = b->faces == -1 ? noText : (!noText && sameSolid(*b, s.acis));
            if (ok) {
              SolidBody body;
              body.brep = std::move(b->brep);
              body.m = b->m;
              body.wire = std::move(b->wire);
              if (s.dxfType == "REGION") target->set(Region{body});
              else target->set(Solid3D{body});
              resolved = true;
            } else {
              // The solid stays unresolved, so it still goes through the ACIS conversion below. A
              // record that readBrep refuses is not counted as changed.
              ++changedElsewhere;
            }
          }
        }
      }
    }
    if (!resolved) {
      // ACIS data of another program: converted to STEP for the solid engine.
      const auto sab = st.acds.find(target->handle.str());
      bool converted = false;
      // The data may be text on the entity itself or binary data stored apart and found by handle.
      if (!s.acis.empty() || sab != st.acds.end()) {
        DxfAcisSolid a;
        if (s.block != -1) a.block = st.blocks[static_cast<size_t>(s.block)].name;
        a.handle = target->handle;
        a.dxfType = s.dxfType;
        a.sat = s.acis;
        if (sab != st.acds.end()) a.sab = sab->second;
        try {
          // Binary data is preferred when isSab recognises it; otherwise the text is parsed, even
          // if it is empty, and a failure is counted below.
          const AcisData data = sab != st.acds.end() && isSab(sab->second) ? parseSab(sab->second) : parseSat(s.acis);
          a.step = acisToStep(data, s.dxfType).step;
          converted = true;
        } catch (const AcisError& e) {
          ++acisErrors[e.what()];
        } catch (const std::exception& e) {
          ++acisErrors[e.what()];
        }
        if (converted) {
          // Protects the entity from the removal below, which would otherwise drop it when its raw
          // pairs are empty.
          awaiting[s.block].insert(a.handle);
          st.r.acis.push_back(std::move(a));
        }
      }
      if (converted) {
        ++converting;
      } else if (s.pairsKept) {
        ++preserved[s.dxfType];
      } else {
        ++unsupported[s.dxfType];  // its empty RAW record is removed below
      }
    }
    if (s.block == -1) st.entities[s.index] = std::make_shared<const Entity>(std::move(copy));
  }
  // Drop the solids that could be neither resolved nor kept (left as empty RAW records).
  std::vector<EntityPtr> kept;
  // Maps old positions to new ones, with SIZE_MAX for a removed entity.
  std::vector<size_t> newIndex(st.entities.size(), SIZE_MAX);
  bool removed = false;
  // Every condition must hold: a raw solid, region or body with no pairs and no children that is
  // not waiting for conversion. A resolved solid is no longer Raw, so it is kept.
  const auto dropped = [&](int list, const Entity& e) {
    const Raw* raw = e.as<Raw>();
    return raw && raw->pairs->empty() && !raw->children &&
           (raw->dxfType == "3DSOLID" || raw->dxfType == "REGION" || raw->dxfType == "BODY") &&
           !awaiting[list].contains(e.handle);
  };
  for (size_t i = 0; i < st.entities.size(); ++i) {
    if (dropped(-1, *st.entities[i])) {
      removed = true;
      continue;
    }
    newIndex[i] = kept.size();
    kept.push_back(st.entities[i]);
  }
  // No index map is needed for blocks, since paperOwners refers only to the drawing's list.
  for (size_t b = 0; b < st.blocks.size(); ++b)
    std::erase_if(st.blocks[b].entities,
                  [&](const Entity& e) { return dropped(static_cast<int>(b), e); });
  if (removed) {
    st.entities = std::move(kept);
    std::vector<std::pair<size_t, std::string>> owners;
    // Owners are stored by entity index and must follow the removal. If entity 1 of 0 to 3 goes,
    // the owners of 2 and 3 move to 1 and 2, and the owner of 1 is dropped.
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
  for (const auto& [message, n] : acisErrors) {
    const std::string what = n == 1 ? t("Un sólido 3D no se ha podido leer")
                                    : t("{n} sólidos 3D no se han podido leer", {{"n", n}});
    st.r.warnings.push_back(what + ": " + message);
  }
  // Set only when at least one solid was queued, so the field keeps its default otherwise.
  if (converting > 0) st.r.acisSolids = converting;
}

}  // namespace dxfread
}  // namespace tessaro
