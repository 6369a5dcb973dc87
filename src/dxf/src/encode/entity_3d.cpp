// POLYLINE3D, MESH, SOLID3D, REGION and preserved (RAW) entities.
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "encode/acis_text.h"
#include "encode/entity_common.h"
#include "encode/entity_parts.h"
#include "tessaro/solid-client/acis.h"

namespace tessaro::dxfenc {

namespace {

// Closes a vertex sequence. In R2000 it takes a pool handle of its own, so it must be called after
// the vertices have taken theirs.
void writeSeqend(EncodeContext& ctx, const std::string& owner, std::string_view layer) {
  DxfWriter& w = *ctx.w;
  w.w(0, "SEQEND");
  if (ctx.variant == Variant::R2000) {
    w.w(5, ctx.pool->take());
    w.w(330, owner);
    w.w(100, "AcDbEntity");
  }
  w.w(8, layer);
}

// Determinant of the upper 3x3 part of a column-major matrix. Translation plays no part, and a
// negative result means that the matrix mirrors.
double determinant3(const Matrix4& m) {
  const auto& a = m.m;
  return a[0] * (a[5] * a[10] - a[9] * a[6]) - a[4] * (a[1] * a[10] - a[9] * a[2]) +
         a[8] * (a[1] * a[6] - a[5] * a[2]);
}

Point3 transform(const Matrix4& m, double x, double y, double z) {
  const auto& a = m.m;
  return {a[0] * x + a[4] * y + a[8] * z + a[12], a[1] * x + a[5] * y + a[9] * z + a[13],
          a[2] * x + a[6] * y + a[10] * z + a[14]};
}

using Key = std::tuple<long long, long long, long long>;
Key keyOf(double x, double y, double z) {
  auto q = [](double v) { return static_cast<long long>(std::llround(v * 1e6)); };
  return {q(x), q(y), q(z)};
}

}  // namespace

void encodePolyline3D(EncodeContext& ctx, const Entity& e, const Polyline3D& p,
                      const std::string& h) {
  DxfWriter& w = *ctx.w;
  const bool r2000 = ctx.variant == Variant::R2000;
  writeCommon(ctx, e, "POLYLINE", h);
  if (r2000) w.w(100, "AcDb3dPolyline");
  w.w(66, 1);
  w.point(10, 0, 0, 0);
  // 8 marks a 3D polyline and 1 closes it, so a closed one writes 9.
  w.w(70, 8 + (p.closed ? 1 : 0));
  // Extended data has to follow the ordinary codes of the POLYLINE and come before its first
  // VERTEX.
  if (r2000 && p.smooth.value_or(false)) {
    w.w(1001, "TSRO");
    w.w(1000, "SUAVE");
  }
  for (const Point3& v : p.vertices) {
    w.w(0, "VERTEX");
    if (r2000) {
      w.w(5, ctx.pool->take());
      w.w(330, h);
      w.w(100, "AcDbEntity");
    }
    w.w(8, e.layer.str());
    if (r2000) {
      w.w(100, "AcDbVertex");
      w.w(100, "AcDb3dPolylineVertex");
    }
    w.point(10, v.x, v.y, v.z);
    w.w(70, 32);
  }
  writeSeqend(ctx, h, e.layer.str());
}

// Splits the triangles into pieces that each fit one polyface mesh. A piece has its own vertex
// list, so a vertex used on both sides of a split is repeated in each. Positions stay
// untransformed here; encodeMesh applies the matrix.
std::vector<MeshChunk> meshChunks(const Mesh& m) {
  // Face records hold vertex numbers in 16-bit signed codes, and the sign is needed to hide edges,
  // so 32767 is the highest usable number.
  constexpr size_t kLimit = 32767;
  const auto& faces = m.faces.get();
  const size_t vertexCount = m.positions->size() / 3;
  // Feature edges as ordered key pairs.
  std::set<std::pair<Key, Key>> edges;
  for (const auto& line : m.wire.get())
    for (size_t i = 0; i + 5 < line.size(); i += 3) {
      // The smaller key goes first, so an edge is found whichever way a triangle runs along it. A
      // wire of three points (9 numbers) gives two edges, at i = 0 and i = 3.
      Key a = keyOf(line[i], line[i + 1], line[i + 2]);
      Key b = keyOf(line[i + 3], line[i + 4], line[i + 5]);
      edges.insert(a < b ? std::pair{a, b} : std::pair{b, a});
    }
  const auto& pos = m.positions.get();
  auto vertexKey = [&](int v) {
    size_t i = static_cast<size_t>(v) * 3;
    return keyOf(pos[i], pos[i + 1], pos[i + 2]);
  };
  auto isFeature = [&](int a, int b) {
    Key ka = vertexKey(a), kb = vertexKey(b);
    return edges.count(ka < kb ? std::pair{ka, kb} : std::pair{kb, ka}) > 0;
  };
  const bool mirrored = determinant3(m.m) < 0;
  std::vector<MeshChunk> chunks;
  MeshChunk cur;
  std::map<int, int> local;
  for (size_t f = 0; f + 2 < faces.size(); f += 3) {
    std::array<int, 3> tri = {faces[f], faces[f + 1], faces[f + 2]};
    bool bad = false;
    for (int v : tri)
      if (v < 0 || static_cast<size_t>(v) >= vertexCount) bad = true;
    // One index out of range drops the whole triangle; the others are still written.
    if (bad) continue;
    // A mirroring matrix reverses the winding, so two corners are swapped to keep the face
    // pointing the same way. This has to precede the visibility test, which follows the final
    // corner order.
    if (mirrored) std::swap(tri[1], tri[2]);
    size_t fresh = 0;
    for (int v : tri)
      if (!local.count(v)) ++fresh;
    // The chunk is closed before the triangle is added, so a triangle is never divided between
    // chunks. A new vertex repeated within one triangle is counted twice, which can only close the
    // chunk early.
    if (cur.vertices.size() + fresh > kLimit) {
      chunks.push_back(std::move(cur));
      cur = MeshChunk{};
      local.clear();
    }
    std::array<int, 3> idx{};
    for (int k = 0; k < 3; ++k) {
      // Numbers start at 1 because the sign carries visibility, and 0 could not be negated.
      auto [it, added] = local.emplace(tri[k], static_cast<int>(cur.vertices.size()) + 1);
      if (added) cur.vertices.push_back(tri[k]);
      idx[k] = it->second;
    }
    cur.faces.push_back(idx);
    cur.visible.push_back(
        {isFeature(tri[0], tri[1]), isFeature(tri[1], tri[2]), isFeature(tri[2], tri[0])});
  }
  // A mesh without usable triangles still yields one empty chunk, so encodeMesh writes an entity
  // under the given handle.
  if (!cur.faces.empty() || chunks.empty()) chunks.push_back(std::move(cur));
  return chunks;
}

void encodeMesh(EncodeContext& ctx, const Entity& e, const Mesh& m, const std::string& h) {
  DxfWriter& w = *ctx.w;
  const bool r2000 = ctx.variant == Variant::R2000;
  const auto& pos = m.positions.get();
  const std::vector<MeshChunk> chunks = meshChunks(m);
  for (size_t c = 0; c < chunks.size(); ++c) {
    const MeshChunk& chunk = chunks[c];
    // The first chunk keeps the entity's handle and later ones take theirs from the pool, before
    // their vertices do. The total taken must agree with poolHandlesTaken, or
    // encodeEntitiesInOrder has to write a multi-run list again on one thread.
    const std::string handle = c == 0 ? h : (r2000 ? ctx.pool->take() : std::string());
    writeCommon(ctx, e, "POLYLINE", handle);
    if (r2000) w.w(100, "AcDbPolyFaceMesh");
    w.w(66, 1);
    w.point(10, 0, 0, 0);
    w.w(70, 64);
    w.w(71, chunk.vertices.size());
    w.w(72, chunk.faces.size());
    for (int v : chunk.vertices) {
      size_t i = static_cast<size_t>(v) * 3;
      Point3 p = transform(m.m, pos[i], pos[i + 1], pos[i + 2]);
      w.w(0, "VERTEX");
      if (r2000) {
        w.w(5, ctx.pool->take());
        w.w(330, handle);
        w.w(100, "AcDbEntity");
      }
      w.w(8, e.layer.str());
      if (r2000) {
        w.w(100, "AcDbVertex");
        w.w(100, "AcDbPolyFaceMeshVertex");
      }
      w.point(10, p.x, p.y, p.z);
      // 192 is 128 + 64, a polyface vertex with a position; the face records below carry 128 alone
      // and a dummy point at the origin.
      w.w(70, 192);
    }
    for (size_t f = 0; f < chunk.faces.size(); ++f) {
      w.w(0, "VERTEX");
      if (r2000) {
        w.w(5, ctx.pool->take());
        w.w(330, handle);
        w.w(100, "AcDbEntity");
      }
      w.w(8, e.layer.str());
      if (r2000) w.w(100, "AcDbFaceRecord");
      w.point(10, 0, 0, 0);
      w.w(70, 128);
      for (int k = 0; k < 3; ++k) {
        int idx = chunk.faces[f][static_cast<size_t>(k)];
        // A negative number hides the edge that starts at that corner. Corners 1, 2, 3 with only
        // the second edge hidden give 71 = 1, 72 = -2, 73 = 3.
        w.w(71 + k, chunk.visible[f][static_cast<size_t>(k)] ? idx : -idx);
      }
    }
    writeSeqend(ctx, handle, e.layer.str());
  }
}

void encodeSolid(EncodeContext& ctx, const Entity& e, const SolidBody& s, bool region,
                 const std::string& h) {
  SolidNote note;
  note.entity = h;
  // Both handles are taken whether or not ACIS data turns up, so the number used does not depend
  // on the callback. ctx.pool must be set.
  note.dict = ctx.pool->take();
  note.record = ctx.pool->take();
  note.body = &s;
  writeCommon(ctx, e, region ? "REGION" : "3DSOLID", h, &note.dict);
  DxfWriter& w = *ctx.w;
  w.w(100, "AcDbModelerGeometry");
  w.w(70, 1);
  std::optional<std::vector<std::string>> sat;
  if (ctx.solidAcis) sat = ctx.solidAcis(s);
  if (sat) {
    // The fingerprint the reader compares with the ACIS it finds, to tell whether another
    // program changed the solid.
    try {
      AcisFingerprint fp = fingerprint(parseSat(*sat));
      note.faces = fp.faces;
      note.min = {fp.min[0], fp.min[1], fp.min[2]};
      note.max = {fp.max[0], fp.max[1], fp.max[2]};
    } catch (const AcisError&) {
      // Data that cannot be parsed is dropped and treated as if the callback had returned none, so
      // the entity goes out without ACIS lines.
      sat.reset();
    }
  }
  if (sat) {
    size_t chars = writeAcisLines(w, *sat);
    if (chars > 5000000) ++ctx.largeAcis;
  } else {
    ++ctx.missingAcis;
    // -1 marks a solid written without ACIS. The note is stored in either case, since its
    // dictionary handle is already in the entity.
    note.faces = -1;
  }
  ctx.solids.push_back(note);
}

void encodeRaw(EncodeContext& ctx, const Entity& e, const Raw& r, const std::string& h) {
  const auto& pairs = r.pairs.get();
  if (pairs.empty()) return;
  DxfWriter& w = *ctx.w;
  w.w(0, r.dxfType);
  w.w(5, h);
  w.w(330, ctx.owner);
  // The handle, the owner and the pointer groups ({ACAD_REACTORS, {ACAD_XDICTIONARY) are
  // the writer's: the objects they pointed to are not written again.
  auto writePairs = [&](const RawPairs& ps) {
    bool layerDone = false;
    bool inGroup = false;
    for (const RawPair& p : ps) {
      // A value starting with { opens a group and any other 102 value closes it. The 102 pairs
      // themselves are dropped along with what lies between them.
      if (p.code == 102) {
        inGroup = !p.value.empty() && p.value[0] == '{';
        continue;
      }
      if (inGroup || p.code == 5 || p.code == 330) continue;
      // Only the first 8 is replaced by the entity's current layer; later ones pass through as
      // stored. The flag is local to the call, so each child gets its own replacement.
      if (p.code == 8 && !layerDone) {
        w.w(8, e.layer.str());
        layerDone = true;
        continue;
      }
      w.w(p.code, p.value);
    }
  };
  writePairs(pairs);
  if (r.children) {
    for (const RawPairs& child : r.children->get()) {
      w.w(0, "VERTEX");
      w.w(5, ctx.pool->take());
      w.w(330, h);
      writePairs(child);
    }
    writeSeqend(ctx, h, e.layer.str());
  }
}

}  // namespace tessaro::dxfenc
