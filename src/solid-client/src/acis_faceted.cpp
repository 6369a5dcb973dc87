// A solid's triangle mesh as a faceted ACIS body: planar faces with straight edges.
#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <functional>
#include <map>
#include <numeric>

#include "tessaro/base/i18n.h"
#include "tessaro/solid-client/acis.h"
#include "vec3.h"

namespace tessaro {

// Turns a triangle mesh into the text records of a faceted ACIS body. Data runs one way through
// facetedAcis: vertices are welded and placed, edges are counted for closure, coplanar triangles
// merge into faces, faces group into connected bodies, entities get record indices, and two
// writers fill the records at those indices. Numbering comes before writing because records point
// both forwards and backwards. The stages share vertex indices into one point list and use the
// undirected edge as the common key. Meshes that are empty, open or left with degenerate triangles
// end in AcisMeshError.
TESSARO_TRANSLATIONS(acisFaceted,
                     {
                         {"El sólido no tiene caras.", "The solid has no faces."},
                         {"La malla del sólido no está cerrada (una arista tiene {n} caras).",
                          "The solid's mesh is not closed (an edge has {n} faces)."},
                         {"La malla del sólido tiene triángulos degenerados.",
                          "The solid's mesh has degenerate triangles."},
                     });

namespace {

using namespace acis;

std::string satNumber(double v) {
  // Rounding residue such as -6e-17 is written as a plain 0, which also keeps "-0" out of the
  // text.
  if (std::abs(v) < 1e-15) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// The prefix counts bytes, not characters: "ACIS 7.00 NT" becomes "@12 ACIS 7.00 NT".
std::string satString(const std::string& s) {
  return "@" + std::to_string(s.size()) + " " + s;
}

std::string nowText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // UTC, so the text does not depend on the machine's time zone.
  gmtime_r(&now, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &tm);
  return buf;
}

using Edge = std::pair<int, int>;  // directed, vertex indices
// Puts the smaller index first, so 7→3 and 3→7 both give the key {3, 7} and the two sides of an
// edge meet in one map entry.
Edge undirected(int a, int b) {
  return a < b ? Edge{a, b} : Edge{b, a};
}

struct Face {
  std::vector<int> triangles;
  std::vector<std::vector<int>> loops;  // vertex indices, outer first
  // Unit length, and pointing to the side from which the outer loop runs counter-clockwise.
  V normal{};
};

// Boundary loops of a set of triangles; false when they do not make a clean planar face.
bool faceLoops(Face& face, const std::vector<std::array<int, 3>>& tris,
               const std::vector<int>& faceOf, const std::map<Edge, std::vector<int>>& edgeTris,
               const std::vector<V>& pts, int me) {
  // Successor map of the boundary: nextOf[a] = b when a→b is a directed side of one of this face's
  // triangles and no other triangle of the face shares it.
  std::map<int, int> nextOf;
  V sum{0, 0, 0};
  for (int t : face.triangles) {
    const auto& tr = tris[std::size_t(t)];
    // The cross product is as long as twice the triangle's area, so the sum weights each normal by
    // area and slivers hardly tilt the result.
    const V n = cross(sub(pts[std::size_t(tr[1])], pts[std::size_t(tr[0])]),
                      sub(pts[std::size_t(tr[2])], pts[std::size_t(tr[0])]));
    for (int k = 0; k < 3; ++k) sum[k] += n[std::size_t(k)];
    for (int k = 0; k < 3; ++k) {
      const int a = tr[std::size_t(k)], b = tr[std::size_t((k + 1) % 3)];
      // A side is interior when another triangle of the same face uses it. For a square cut into
      // (0,1,2) and (0,2,3), side 0-2 drops out and 0→1→2→3→0 remains.
      bool boundary = true;
      for (int o : edgeTris.at(undirected(a, b)))
        if (o != t && faceOf[std::size_t(o)] == me) boundary = false;
      if (!boundary) continue;
      // Loops that touch at a vertex cannot be told apart by a map with one successor per vertex,
      // so the face is refused and planarFaces falls back to its triangles.
      if (nextOf.count(a)) return false;  // a vertex starts two boundary edges
      nextOf[a] = b;
    }
  }
  const double nl = len(sum);
  // Written as a negated comparison so that a NaN length is refused too.
  if (!(nl > 0)) return false;
  face.normal = {sum[0] / nl, sum[1] / nl, sum[2] / nl};
  std::vector<std::pair<double, std::vector<int>>> loops;
  // Each pass walks one loop from the lowest vertex left and erases what it visits, so the walk
  // ends even when the chain is open.
  while (!nextOf.empty()) {
    std::vector<int> loop;
    int v = nextOf.begin()->first;
    while (nextOf.count(v)) {
      loop.push_back(v);
      const int n = nextOf[v];
      nextOf.erase(v);
      v = n;
    }
    // A walk that stops anywhere but at its first vertex is an open chain, not a loop.
    if (loop.size() < 3 || v != loop.front()) return false;
    // For a closed loop the cross products of consecutive points add up to twice its vector area,
    // wherever the origin is. A counter-clockwise unit square sums to (0,0,2), which gives +1
    // against normal (0,0,1); the same loop run clockwise gives -1.
    V area{0, 0, 0};
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const V c = cross(pts[std::size_t(loop[i])], pts[std::size_t(loop[(i + 1) % loop.size()])]);
      for (int k = 0; k < 3; ++k) area[std::size_t(k)] += c[std::size_t(k)];
    }
    loops.push_back({dot(area, face.normal) / 2, std::move(loop)});
  }
  // The loop of largest absolute area is the outer one. It must be positive and no other may be: a
  // 10 × 10 face with a 2 × 2 hole gives 100 and -4 and passes, while two positive loops are
  // refused.
  std::size_t outer = 0;
  for (std::size_t i = 1; i < loops.size(); ++i)
    if (std::abs(loops[i].first) > std::abs(loops[outer].first)) outer = i;
  if (!(loops[outer].first > 0)) return false;
  for (std::size_t i = 0; i < loops.size(); ++i)
    if (i != outer && loops[i].first > 0) return false;
  // The outer loop must come first: writeFaceRecords makes loops[0] the face's first loop and
  // takes the plane's root from it.
  face.loops.push_back(loops[outer].second);
  for (std::size_t i = 0; i < loops.size(); ++i)
    if (i != outer) face.loops.push_back(loops[i].second);
  return true;
}

using Triangle = std::array<int, 3>;

// The welded, placed points and the triangles that are not degenerate.
struct WeldedMesh {
  std::vector<V> pts;
  std::vector<Triangle> tris;
};

// 1. Weld, place, drop degenerate triangles.
WeldedMesh weldMesh(const FacetedMesh& mesh, const Matrix4& m) {
  const std::size_t nv = mesh.positions.size() / 3;
  V lo{0, 0, 0}, hi{0, 0, 0};
  for (std::size_t i = 0; i < nv; ++i)
    for (std::size_t k = 0; k < 3; ++k) {
      const double x = mesh.positions[i * 3 + k];
      lo[k] = i ? std::min(lo[k], x) : x;
      hi[k] = i ? std::max(hi[k], x) : x;
    }
  // Welding is measured in the mesh's own coordinates, before placing, so a scale in the matrix
  // does not change which points merge. With an extent of 100 the grid is 1e-4, and x = 25 and x =
  // 25.00003 both round to cell 250000. The fixed 1e-12 avoids dividing by zero when all points
  // coincide.
  const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  const double grid = extent > 0 ? 1e-6 * extent : 1e-12;
  std::map<std::array<long long, 3>, int> weld;
  std::vector<int> remap(nv);
  WeldedMesh out;
  std::vector<V>& pts = out.pts;
  for (std::size_t i = 0; i < nv; ++i) {
    const V p = {mesh.positions[i * 3], mesh.positions[i * 3 + 1], mesh.positions[i * 3 + 2]};
    const std::array<long long, 3> key = {std::llround(p[0] / grid), std::llround(p[1] / grid),
                                          std::llround(p[2] / grid)};
    // The first point in a cell stands for the later ones. The index is taken before push_back, so
    // it is the slot the new point is about to fill. The matrix is column-major, with the
    // translation in m[12] to m[14].
    const auto [it, fresh] = weld.emplace(key, int(pts.size()));
    if (fresh)
      pts.push_back({m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                     m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                     m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]});
    remap[i] = it->second;
  }
  // Determinant of the matrix without its translation. It is negative for a mirror, such as
  // diag(-1,1,1), which reverses the sense of every triangle; swapping two corners below turns the
  // normals back to the side they had.
  const double det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                     m[8] * (m[1] * m[6] - m[5] * m[2]);
  std::vector<Triangle>& tris = out.tris;
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    // at() throws std::out_of_range for an index beyond the vertex list instead of reading past
    // it.
    std::array<int, 3> t = {remap.at(mesh.indices[i]), remap.at(mesh.indices[i + 1]),
                            remap.at(mesh.indices[i + 2])};
    // A triangle with two corners welded together has collapsed to a segment. Its two remaining
    // sides are now the same edge, so the neighbours on either side meet there once it is dropped
    // and closure still holds.
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    if (det < 0) std::swap(t[1], t[2]);
    tris.push_back(t);
  }
  if (tris.empty()) throw AcisMeshError(t("El sólido no tiene caras."));
  return out;
}

// 2. Closure: the triangles of each edge, at most two (one on a sheet's border).
std::map<Edge, std::vector<int>> edgeTriangles(const std::vector<Triangle>& tris, bool sheet) {
  std::map<Edge, std::vector<int>> edgeTris;
  for (std::size_t i = 0; i < tris.size(); ++i)
    for (int k = 0; k < 3; ++k)
      edgeTris[undirected(tris[i][std::size_t(k)], tris[i][std::size_t((k + 1) % 3)])].push_back(
          int(i));
  // The first offending edge in key order is the one reported, with its number of triangles.
  for (const auto& [e, list] : edgeTris)
    if (list.size() > 2 || (list.size() == 1 && !sheet))
      throw AcisMeshError(t("La malla del sólido no está cerrada (una arista tiene {n} caras).",
                            {{"n", int(list.size())}}));
  return edgeTris;
}

// Not normalized: the length is twice the area, which planarFaces uses to recognise degenerate
// triangles.
V triangleNormal(const std::vector<V>& pts, const Triangle& tr) {
  return cross(sub(pts[std::size_t(tr[1])], pts[std::size_t(tr[0])]),
               sub(pts[std::size_t(tr[2])], pts[std::size_t(tr[0])]));
}

// 3. Planar faces by flooding; a face that does not make clean loops falls back to its
// triangles.
std::vector<Face> planarFaces(const std::vector<V>& pts, const std::vector<Triangle>& tris,
                              std::map<Edge, std::vector<int>>& edgeTris) {
  // Reading pts[0] relies on weldMesh having thrown when no triangle was left. The 1e-300 below
  // keeps size above zero for the tolerances derived from it.
  V plo = pts[0], phi = pts[0];
  for (const V& p : pts)
    for (std::size_t k = 0; k < 3; ++k)
      plo[k] = std::min(plo[k], p[k]), phi[k] = std::max(phi[k], p[k]);
  const double size = std::max({phi[0] - plo[0], phi[1] - plo[1], phi[2] - plo[2], 1e-300});
  auto normalOf = [&](int t) { return triangleNormal(pts, tris[std::size_t(t)]); };
  std::vector<int> faceOf(tris.size(), -1);
  std::vector<Face> faces;
  for (std::size_t seed = 0; seed < tris.size(); ++seed) {
    if (faceOf[seed] >= 0) continue;
    const V sn = normalOf(int(seed));
    const double snl = len(sn);
    // A triangle this thin has no dependable normal, so it cannot define a plane. It stays at -1
    // and can still be absorbed by a neighbour's flood, earlier or later. For size 100 the limit
    // on the normal's length is 1e-10.
    if (snl < size * size * 1e-14) continue;
    const V unit = {sn[0] / snl, sn[1] / snl, sn[2] / snl};
    // Candidates are compared with the seed's plane, not with the neighbour they were reached
    // from; otherwise small angles would add up and a finely meshed curved surface could merge
    // into one plane.
    const V origin = pts[std::size_t(tris[seed][0])];
    const int me = int(faces.size());
    faces.push_back({});
    std::vector<int> stack{int(seed)};
    // Marked when pushed rather than when popped, so no triangle enters the stack twice.
    faceOf[seed] = me;
    while (!stack.empty()) {
      const int t = stack.back();
      stack.pop_back();
      faces[std::size_t(me)].triangles.push_back(t);
      for (int k = 0; k < 3; ++k) {
        const auto& tr = tris[std::size_t(t)];
        for (int o : edgeTris[undirected(tr[std::size_t(k)], tr[std::size_t((k + 1) % 3)])]) {
          if (faceOf[std::size_t(o)] >= 0) continue;
          const V n = normalOf(o);
          const double nl = len(n);
          const bool degenerate = nl < size * size * 1e-14;
          // dot(n, unit) is nl times the cosine of the angle, so the limit 1 - 1e-9 allows about
          // 4.5e-5 radians. Degenerate triangles skip this test and are judged by distance alone.
          if (!degenerate && dot(n, unit) < nl * (1 - 1e-9)) continue;
          bool onPlane = true;
          // All three corners must lie within size * 1e-6 of the seed's plane, 1e-4 for a size of
          // 100. This catches large triangles whose small tilt passes the angle test but carries a
          // far corner off the plane.
          for (int v : tris[std::size_t(o)])
            if (std::abs(dot(sub(pts[std::size_t(v)], origin), unit)) > size * 1e-6)
              onPlane = false;
          if (!onPlane) continue;
          faceOf[std::size_t(o)] = me;
          stack.push_back(o);
        }
      }
    }
  }
  // What is still unassigned is a degenerate triangle that no neighbouring plane took in. Leaving
  // it out would open the mesh, so the whole conversion fails.
  if (std::find(faceOf.begin(), faceOf.end(), -1) != faceOf.end())
    throw AcisMeshError(t("La malla del sólido tiene triángulos degenerados."));
  // Loops; a face that does not make clean loops falls back to its triangles.
  std::vector<Face> finalFaces;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    // A copy, because faceLoops may set the normal before it refuses the face.
    Face face = faces[f];
    if (faceLoops(face, tris, faceOf, edgeTris, pts, int(f))) {
      finalFaces.push_back(std::move(face));
      continue;
    }
    // Each triangle becomes a face with its own winding as the loop. Sides that were interior to
    // the refused face become real edges with a coedge from each neighbour, so closure is kept.
    for (int tIndex : faces[f].triangles) {
      Face single;
      single.triangles = {tIndex};
      const V n = normalOf(tIndex);
      const double nl = len(n);
      // An absorbed degenerate triangle may have a zero normal; the fixed direction avoids a
      // division by zero.
      single.normal = nl > 0 ? V{n[0] / nl, n[1] / nl, n[2] / nl} : V{0, 0, 1};
      const auto& tr = tris[std::size_t(tIndex)];
      single.loops = {{tr[0], tr[1], tr[2]}};
      finalFaces.push_back(std::move(single));
    }
  }
  return finalFaces;
}

// 4. Bodies: faces joined through shared edges, by the face that roots each body.
std::map<int, std::vector<int>> bodyComponents(const std::vector<Face>& finalFaces) {
  std::map<Edge, std::vector<std::pair<int, int>>>
      coedgesOf;  // undirected edge -> (face, directed start)
  std::vector<int> parent(finalFaces.size());
  std::iota(parent.begin(), parent.end(), 0);
  // Union-find lookup: follows parents to the root and points the visited faces straight at it,
  // which shortens later lookups. It is a std::function because it calls itself.
  std::function<int(int)> root = [&](int x) {
    return parent[std::size_t(x)] == x ? x : parent[std::size_t(x)] = root(parent[std::size_t(x)]);
  };
  for (std::size_t f = 0; f < finalFaces.size(); ++f)
    for (const auto& loop : finalFaces[f].loops)
      for (std::size_t i = 0; i < loop.size(); ++i) {
        auto& list = coedgesOf[undirected(loop[i], loop[(i + 1) % loop.size()])];
        // Faces that use the same edge end up under one root. If faces 0 and 1 share an edge and 1
        // and 2 share another, all three form one component, while a cube that touches none of
        // them keeps its own.
        for (const auto& [g, start] : list) parent[std::size_t(root(g))] = root(int(f));
        list.push_back({int(f), loop[i]});
        if (list.size() > 2)
          throw AcisMeshError(t("La malla del sólido no está cerrada (una arista tiene {n} caras).",
                                {{"n", int(list.size())}}));
      }
  // Keyed by root in an ordered map, so the components have a fixed order; writeFaceRecords relies
  // on it to match them with their lumps.
  std::map<int, std::vector<int>> components;
  for (std::size_t f = 0; f < finalFaces.size(); ++f) components[root(int(f))].push_back(int(f));
  return components;
}

struct FaceIds {
  int face, surface;
  std::vector<int> loops;
  // coedges[l][i] is the coedge that leaves vertex i of loop l; the writers depend on this
  // parallel layout.
  std::vector<std::vector<int>> coedges;
};

// The record index of every entity of the body (the body itself is record 0).
struct RecordIds {
  int next = 1;
  std::vector<std::pair<int, int>> lumpShell;
  std::vector<FaceIds> ids;
  std::map<Edge, int> edgeIds;
  std::map<Edge, std::pair<int, int>>
      edgeFirst;  // undirected -> directed (start, end) of its first coedge
  // One coedge for an edge on a sheet's border, otherwise two.
  std::map<Edge, std::vector<int>> edgeCoedges;
  std::map<int, int> vertexIds;
  std::map<int, int> vertexEdge;
};

// 5. Record indices: body; lump and shell per component; per face: face, surface, then per
// loop the loop and its coedges; per edge: edge and curve; per vertex: vertex and point.
RecordIds numberRecords(const std::map<int, std::vector<int>>& components,
                        const std::vector<Face>& finalFaces) {
  RecordIds r;
  // Ends as the total number of records. A cube of six square faces takes 1 for the body, 2 for
  // lump and shell, 6 × 7 for the faces, 12 × 2 for the edges and 8 × 2 for the vertices: 85, with
  // indices 0 to 84.
  int& next = r.next;
  std::vector<std::pair<int, int>>& lumpShell = r.lumpShell;
  for (std::size_t c = 0; c < components.size(); ++c)
    lumpShell.push_back({next, next + 1}), next += 2;
  std::vector<FaceIds>& ids = r.ids;
  ids.resize(finalFaces.size());
  for (std::size_t f = 0; f < finalFaces.size(); ++f) {
    ids[f].face = next++;
    ids[f].surface = next++;
    for (const auto& loop : finalFaces[f].loops) {
      ids[f].loops.push_back(next++);
      std::vector<int> co;
      for (std::size_t i = 0; i < loop.size(); ++i) co.push_back(next++);
      ids[f].coedges.push_back(std::move(co));
    }
  }
  std::map<Edge, int>& edgeIds = r.edgeIds;
  std::map<Edge, std::pair<int, int>>& edgeFirst = r.edgeFirst;
  std::map<Edge, std::vector<int>>& edgeCoedges = r.edgeCoedges;
  for (std::size_t f = 0; f < finalFaces.size(); ++f)
    for (std::size_t l = 0; l < finalFaces[f].loops.size(); ++l) {
      const auto& loop = finalFaces[f].loops[l];
      for (std::size_t i = 0; i < loop.size(); ++i) {
        const Edge e = undirected(loop[i], loop[(i + 1) % loop.size()]);
        if (!edgeIds.count(e)) {
          // Reserves two indices: the edge, and its curve at id + 1. Vertices and their points are
          // paired the same way, and writeEdgeAndVertexRecords counts on it.
          edgeIds[e] = next;
          next += 2;
          // The first coedge met sets the edge's own direction; the others are compared with it
          // when written.
          edgeFirst[e] = {loop[i], loop[(i + 1) % loop.size()]};
        }
        edgeCoedges[e].push_back(ids[f].coedges[l][i]);
      }
    }
  std::map<int, int>& vertexIds = r.vertexIds;
  std::map<int, int>& vertexEdge = r.vertexEdge;
  for (const auto& [e, first] : edgeFirst)
    for (int v : {first.first, first.second}) {
      // The first edge found at a vertex becomes the one its record points back to.
      if (!vertexIds.count(v)) {
        vertexIds[v] = next;
        next += 2;
        vertexEdge[v] = edgeIds[e];
      }
    }
  return r;
}

// An index of -1 gives "$-1", the null reference that ends chains and marks absent partners.
std::string recordRef(int i) {
  return "$" + std::to_string(i);
}

const std::string kRecordLead = " $-1 -1 $-1";

// The body, lump, shell, face, surface, loop and coedge records.
void writeFaceRecords(std::vector<std::string>& records, RecordIds& r,
                      const std::map<int, std::vector<int>>& components,
                      const std::vector<Face>& finalFaces, const std::vector<V>& pts, bool sheet) {
  auto P = recordRef;
  const std::string& lead = kRecordLead;
  const auto& lumpShell = r.lumpShell;
  const auto& ids = r.ids;
  auto& edgeIds = r.edgeIds;
  auto& edgeFirst = r.edgeFirst;
  auto& edgeCoedges = r.edgeCoedges;
  records[0] = "body" + lead + " " + P(lumpShell.empty() ? -1 : lumpShell[0].first) + " $-1 $-1 #";
  // c runs in step with the map: the component at position c owns lumpShell[c]. Lumps form a
  // chain, each naming the next, and the last one names $-1.
  std::size_t c = 0;
  for (const auto& [rootFace, members] : components) {
    const auto [lump, shell] = lumpShell[c];
    const int nextLump = c + 1 < lumpShell.size() ? lumpShell[c + 1].first : -1;
    records[std::size_t(lump)] = "lump" + lead + " " + P(nextLump) + " " + P(shell) + " $0 #";
    records[std::size_t(shell)] = "shell" + lead + " $-1 $-1 " +
                                  P(ids[std::size_t(members[0])].face) + " $-1 " + P(lump) + " #";
    for (std::size_t k = 0; k < members.size(); ++k) {
      const int f = members[k];
      const FaceIds& fi = ids[std::size_t(f)];
      const Face& face = finalFaces[std::size_t(f)];
      // The faces of a component are chained in member order and the chain stops at its end, so it
      // never runs into another shell.
      const int nextFace = k + 1 < members.size() ? ids[std::size_t(members[k + 1])].face : -1;
      records[std::size_t(fi.face)] = "face" + lead + " " + P(nextFace) + " " + P(fi.loops[0]) +
                                      " " + P(shell) + " $-1 " + P(fi.surface) +
                                      (sheet ? " forward double out #" : " forward single #");
      // Plane: root at the first loop vertex, U along the first edge made perpendicular.
      const V& r0 = pts[std::size_t(face.loops[0][0])];
      V u = sub(pts[std::size_t(face.loops[0][1])], r0);
      // The normal is an average over merged triangles, so the first edge may lean slightly out of
      // the plane. Taking away its part along the normal makes U exactly perpendicular up to
      // rounding.
      const double along = dot(u, face.normal);
      u = {u[0] - along * face.normal[0], u[1] - along * face.normal[1],
           u[2] - along * face.normal[2]};
      const double ul = len(u);
      if (ul > 0) u = {u[0] / ul, u[1] / ul, u[2] / ul};
      records[std::size_t(fi.surface)] =
          "plane-surface" + lead + " " + satNumber(r0[0]) + " " + satNumber(r0[1]) + " " +
          satNumber(r0[2]) + " " + satNumber(face.normal[0]) + " " + satNumber(face.normal[1]) +
          " " + satNumber(face.normal[2]) + " " + satNumber(u[0]) + " " + satNumber(u[1]) + " " +
          satNumber(u[2]) + " forward_v I I I I #";
      for (std::size_t l = 0; l < face.loops.size(); ++l) {
        const auto& loop = face.loops[l];
        const auto& co = fi.coedges[l];
        const int nextLoop = l + 1 < face.loops.size() ? fi.loops[l + 1] : -1;
        records[std::size_t(fi.loops[l])] =
            "loop" + lead + " " + P(nextLoop) + " " + P(co[0]) + " " + P(fi.face) + " #";
        for (std::size_t i = 0; i < loop.size(); ++i) {
          const int a = loop[i], b = loop[(i + 1) % loop.size()];
          const Edge e = undirected(a, b);
          // Stays -1 on a sheet's border, where the edge has a single coedge.
          int partner = -1;
          for (int other : edgeCoedges[e])
            if (other != co[i]) partner = other;
          // If the edge was first met as 2→5, the coedge leaving 2 is forward and the one leaving
          // 5 is reversed.
          const bool forward = edgeFirst[e].first == a;
          // Next and previous wrap around the loop: with four coedges, the first has the second as
          // next and the fourth as previous. Adding the size before subtracting 1 keeps the
          // unsigned index from wrapping below zero.
          records[std::size_t(co[i])] =
              "coedge" + lead + " " + P(co[(i + 1) % co.size()]) + " " +
              P(co[(i + co.size() - 1) % co.size()]) + " " + P(partner) + " " + P(edgeIds[e]) +
              (forward ? " forward " : " reversed ") + P(fi.loops[l]) + " $-1 #";
        }
      }
    }
    ++c;
  }
}

// The edge, curve, vertex and point records.
void writeEdgeAndVertexRecords(std::vector<std::string>& records, RecordIds& r,
                               const std::vector<V>& pts) {
  auto P = recordRef;
  const std::string& lead = kRecordLead;
  auto& edgeFirst = r.edgeFirst;
  auto& edgeCoedges = r.edgeCoedges;
  auto& vertexIds = r.vertexIds;
  auto& vertexEdge = r.vertexEdge;
  for (const auto& [e, id] : r.edgeIds) {
    // The direction fixed in numberRecords, not the sorted key, so start, end and curve agree with
    // the coedges' forward and reversed.
    const auto [a, b] = edgeFirst[e];
    const V pa = pts[std::size_t(a)], d = sub(pts[std::size_t(b)], pa);
    const double l = len(d);
    // The curve has a unit direction, so its parameter is a length and the edge runs from 0 to l.
    // From (0,0,0) to (30,40,0), l is 50 and the direction is (0.6, 0.8, 0).
    records[std::size_t(id)] = "edge" + lead + " " + P(vertexIds[a]) + " 0 " + P(vertexIds[b]) +
                               " " + satNumber(l) + " " + P(edgeCoedges[e][0]) + " " + P(id + 1) +
                               " forward @7 unknown #";
    records[std::size_t(id + 1)] = "straight-curve" + lead + " " + satNumber(pa[0]) + " " +
                                   satNumber(pa[1]) + " " + satNumber(pa[2]) + " " +
                                   satNumber(d[0] / l) + " " + satNumber(d[1] / l) + " " +
                                   satNumber(d[2] / l) + " I I #";
  }
  for (const auto& [v, id] : vertexIds) {
    const V& p = pts[std::size_t(v)];
    records[std::size_t(id)] = "vertex" + lead + " " + P(vertexEdge[v]) + " " + P(id + 1) + " #";
    records[std::size_t(id + 1)] = "point" + lead + " " + satNumber(p[0]) + " " + satNumber(p[1]) +
                                   " " + satNumber(p[2]) + " #";
  }
}

}  // namespace

std::vector<std::string> facetedAcis(const FacetedMesh& mesh, const FacetedAcisOptions& options) {
  WeldedMesh welded = weldMesh(mesh, options.m);
  const std::vector<V>& pts = welded.pts;
  std::map<Edge, std::vector<int>> edgeTris = edgeTriangles(welded.tris, options.sheet);
  const std::vector<Face> finalFaces = planarFaces(pts, welded.tris, edgeTris);
  const std::map<int, std::vector<int>> components = bodyComponents(finalFaces);
  RecordIds ids = numberRecords(components, finalFaces);
  // One slot per index given out by numberRecords; the two writers fill different slots, so their
  // order does not matter.
  std::vector<std::string> records(static_cast<std::size_t>(ids.next));
  writeFaceRecords(records, ids, components, finalFaces, pts, options.sheet);
  writeEdgeAndVertexRecords(records, ids, pts);

  std::vector<std::string> lines;
  lines.push_back("700 0 1 0 ");
  // An empty date means the current time; a given date makes the output repeatable for the same
  // mesh and options.
  lines.push_back(satString(options.product) + " " + satString("ACIS 7.00 NT") + " " +
                  satString(options.date.empty() ? nowText() : options.date) + " ");
  lines.push_back("1 9.9999999999999995e-007 1e-010 ");
  // References are positions in this list, counted from the body at 0, so records must go out in
  // index order with nothing put between them.
  for (auto& r : records) lines.push_back(std::move(r));
  lines.push_back("End-of-ACIS-data ");
  return lines;
}

}  // namespace tessaro
