/*
 * Finds the smallest closed face around a point in the linework of a set of entities, together
 * with the outlines of separate linework inside it. The entities become straight edges, the edges
 * are cut where they cross, the ends are welded into a graph, and the graph's faces are walked and
 * chosen by signed area. The order matters: the face walk sees only vertices, so a crossing that
 * was not cut first would be passed over. One tolerance serves both the cutting and the welding,
 * and no state is kept between calls.
 */
#include "tessaro/commands/contours.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "tessaro/geom/bounds.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/layout/polygon_clip.h"
#include "tessaro/geom/vec.h"

namespace tessaro {

using namespace geom;

namespace {

struct Edge {
  Point2 a, b;
};

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a type is added. A type that is not listed counts as linework.
bool entersContours(EntityType t) {
  switch (t) {
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::AttDef:
    case EntityType::Hatch:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::XLine:
    case EntityType::Point:
      return false;
    case EntityType::Line:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Ellipse:
    case EntityType::Insert:
    case EntityType::Spline:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
    case EntityType::Image:
    case EntityType::Viewport:
    case EntityType::Polyline3D:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
    case EntityType::Raw:
    case EntityType::Attrib:
      break;
  }
  return true;
}

// Null entries are skipped. Curves come in as the chords of their display polylines, so a contour
// around a circle is a polygon as fine as the display makes it.
std::vector<Edge> edgesOf(const std::vector<EntityPtr>& entities) {
  std::vector<Edge> edges;
  for (const auto& e : entities) {
    if (!e || !entersContours(e->type())) continue;
    for (const auto& line : displayPolylines(*e))
      for (std::size_t i = 1; i < line.size(); ++i) edges.push_back({line[i - 1], line[i]});
  }
  return edges;
}

// Every edge cut where it crosses another, found through a uniform grid of cells.
std::vector<Edge> splitAtCrossings(const std::vector<Edge>& edges, double tol) {
  Bounds box;
  for (const auto& e : edges) {
    extend(box, e.a);
    extend(box, e.b);
  }
  // About one cell per edge: 100 edges give a 10 by 10 grid. The cap of 256 per side bounds the
  // memory for large drawings.
  const int g = std::clamp(static_cast<int>(std::ceil(std::sqrt(double(edges.size())))), 1, 256);
  // The tiny floor keeps the cell formulas from dividing by zero when all edges lie on one
  // vertical or horizontal line.
  const double w = std::max(box.maxX - box.minX, 1e-300);
  const double h = std::max(box.maxY - box.minY, 1e-300);
  // A coordinate on the far border computes to g, one past the last cell, and the clamp brings it
  // back.
  auto cellX = [&](double x) { return std::clamp(int((x - box.minX) / w * g), 0, g - 1); };
  auto cellY = [&](double y) { return std::clamp(int((y - box.minY) / h * g), 0, g - 1); };
  std::vector<std::vector<std::size_t>> cells(std::size_t(g) * g);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const auto& e = edges[i];
    // An edge is entered in every cell its bounding box covers, not just those it passes through.
    // This is simpler and costs only some extra pair tests.
    const int x0 = cellX(std::min(e.a.x, e.b.x)), x1 = cellX(std::max(e.a.x, e.b.x));
    const int y0 = cellY(std::min(e.a.y, e.b.y)), y1 = cellY(std::max(e.a.y, e.b.y));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) cells[std::size_t(y) * g + x].push_back(i);
  }
  std::vector<std::vector<double>> cuts(edges.size());
  // Two long edges can share many cells. Without this set they would be tested, and cut, once for
  // each shared cell.
  std::set<std::pair<std::size_t, std::size_t>> tested;
  for (const auto& cell : cells) {
    for (std::size_t m = 0; m < cell.size(); ++m) {
      for (std::size_t n = m + 1; n < cell.size(); ++n) {
        const std::size_t i = std::min(cell[m], cell[n]), j = std::max(cell[m], cell[n]);
        if (!tested.insert({i, j}).second) continue;
        const Point2 d1 = edges[i].b - edges[i].a, d2 = edges[j].b - edges[j].a;
        const double den = cross(d1, d2);
        // Parallel edges and edges without length have no single crossing point, and dividing by
        // this value would be meaningless.
        if (std::fabs(den) < 1e-18) continue;
        const Point2 w0 = edges[j].a - edges[i].a;
        // t is the crossing's position along edge i and u along edge j, from 0 to 1. For
        // (0,0)-(4,0) and (1,-1)-(1,1), den is 8, t is 2/8 = 0.25 and u is 4/8 = 0.5.
        const double t = cross(w0, d2) / den, u = cross(w0, d1) / den;
        // The tolerance is a length, so it is divided by each edge's length to compare with t and
        // u. An edge that stops just short of another still cuts it, and the clamp below keeps the
        // cut within the edge.
        const double e1 = tol / std::max(length(d1), 1e-300);
        const double e2 = tol / std::max(length(d2), 1e-300);
        if (t < -e1 || t > 1 + e1 || u < -e2 || u > 1 + e2) continue;
        cuts[i].push_back(std::clamp(t, 0.0, 1.0));
        cuts[j].push_back(std::clamp(u, 0.0, 1.0));
      }
    }
  }
  std::vector<Edge> pieces;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    auto& c = cuts[i];
    // With the two ends added, consecutive parameters bound the pieces: a single cut at 0.25 gives
    // 0, 0.25, 1 and so two pieces, and an edge without cuts comes out whole.
    c.push_back(0);
    c.push_back(1);
    std::sort(c.begin(), c.end());
    c.erase(std::unique(c.begin(), c.end()), c.end());
    for (std::size_t k = 1; k < c.size(); ++k) {
      const Point2 a = lerp(edges[i].a, edges[i].b, c[k - 1]);
      const Point2 b = lerp(edges[i].a, edges[i].b, c[k]);
      if (distance(a, b) > tol) pieces.push_back({a, b});
    }
  }
  return pieces;
}

// Both vectors are indexed by vertex number, and a link stands in the lists of both its ends. A
// pruned vertex keeps its point but has an empty list.
struct Graph {
  std::vector<Point2> points;
  std::vector<std::vector<int>> next;  // neighbours sorted by angle
};

Graph buildGraph(const std::vector<Edge>& pieces, double tol) {
  Graph g;
  std::map<std::pair<long long, long long>, int> ids;
  auto vertex = [&](Point2 p) {
    // Points that round to the same multiple of the tolerance become one vertex, which keeps the
    // first point's coordinates. With a tolerance of 0.01, x = 1.001 and x = 1.004 both give 100.
    const std::pair<long long, long long> key{std::llround(p.x / tol), std::llround(p.y / tol)};
    auto [it, added] = ids.emplace(key, int(g.points.size()));
    if (added) g.points.push_back(p);
    return it->second;
  };
  std::set<std::pair<int, int>> links;
  for (const auto& e : pieces) {
    const int a = vertex(e.a), b = vertex(e.b);
    // The smaller number goes first, so the same link drawn twice or in opposite directions is
    // stored once. A piece whose ends were welded together is dropped.
    if (a != b) links.insert({std::min(a, b), std::max(a, b)});
  }
  std::vector<std::set<int>> adj(g.points.size());
  for (auto [a, b] : links) {
    adj[a].insert(b);
    adj[b].insert(a);
  }
  // Dangling ends lead nowhere: prune them until none is left.
  std::vector<int> stack;
  for (std::size_t v = 0; v < adj.size(); ++v)
    if (adj[v].size() == 1) stack.push_back(int(v));
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    // The vertex may have lost its last neighbour since it was pushed: when a lone link is pruned
    // from one end, the other end is left with none.
    if (adj[v].size() != 1) continue;
    const int u = *adj[v].begin();
    adj[v].clear();
    adj[u].erase(v);
    if (adj[u].size() == 1) stack.push_back(u);
  }
  g.next.resize(adj.size());
  for (std::size_t v = 0; v < adj.size(); ++v) {
    g.next[v].assign(adj[v].begin(), adj[v].end());
    std::sort(g.next[v].begin(), g.next[v].end(), [&](int a, int b) {
      return angleTo(g.points[v], g.points[a]) < angleTo(g.points[v], g.points[b]);
    });
  }
  return g;
}

// The area is signed: positive for a face walked counter-clockwise, negative for the outer side of
// a connected piece. `piece` is the number connectedPieces gave to its vertices.
struct Face {
  std::vector<int> vertices;
  double area = 0;
  int piece = 0;
};

// Walks each link once in each direction, and each direction belongs to one face. A lone square
// thus gives two faces, its inside with positive area and its outside with the same area negative.
std::vector<Face> walkFaces(const Graph& g, const std::vector<int>& pieceOf) {
  std::vector<Face> faces;
  std::set<std::pair<int, int>> walked;
  for (std::size_t u0 = 0; u0 < g.next.size(); ++u0) {
    for (int v0 : g.next[u0]) {
      if (walked.count({int(u0), v0})) continue;
      Face f;
      int u = int(u0), v = v0;
      for (int steps = 0; steps < 1000000; ++steps) {
        walked.insert({u, v});
        f.vertices.push_back(u);
        const auto& around = g.next[v];
        const auto at = std::find(around.begin(), around.end(), u) - around.begin();
        // Takes the neighbour just before the one it came from in angle order, which keeps the
        // face on the left. On a unit square, arriving at (1,0) from (0,0), the neighbours are
        // (1,1) at 90° and (0,0) at 180°, so the walk turns to (1,1).
        const int w = around[(at + around.size() - 1) % around.size()];
        u = v;
        v = w;
        // The walk ends when the starting link comes round in the same direction. Comparing only
        // the vertex would stop too early where a face touches itself at a point.
        if (u == int(u0) && v == v0) break;
      }
      double twice = 0;
      for (std::size_t i = 0; i < f.vertices.size(); ++i) {
        const Point2 p = g.points[f.vertices[i]];
        const Point2 q = g.points[f.vertices[(i + 1) % f.vertices.size()]];
        twice += cross(p, q);
      }
      f.area = twice / 2;
      f.piece = pieceOf[u0];
      faces.push_back(std::move(f));
    }
  }
  return faces;
}

// Flood fill with an explicit stack, so large drawings do not deepen the call stack. Vertices
// without neighbours get a number of their own.
std::vector<int> connectedPieces(const Graph& g) {
  std::vector<int> piece(g.next.size(), -1);
  int count = 0;
  for (std::size_t s = 0; s < g.next.size(); ++s) {
    if (piece[s] >= 0) continue;
    std::vector<int> stack{int(s)};
    piece[s] = count;
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      for (int w : g.next[v])
        if (piece[w] < 0) {
          piece[w] = count;
          stack.push_back(w);
        }
    }
    ++count;
  }
  return piece;
}

std::vector<Point2> outline(const Graph& g, const Face& f) {
  std::vector<Point2> pts;
  for (int v : f.vertices) pts.push_back(g.points[v]);
  return pts;
}

std::vector<BulgePoint> loopOf(const std::vector<Point2>& pts) {
  std::vector<BulgePoint> loop;
  for (auto p : pts) loop.push_back({p.x, p.y, 0});
  return loop;
}

}  // namespace

std::optional<Contour> findContour(const std::vector<EntityPtr>& entities, Point2 p,
                                   std::optional<double> tol) {
  const std::vector<Edge> edges = edgesOf(entities);
  if (edges.empty()) return std::nullopt;
  if (!tol) {
    double big = 1;
    for (const auto& e : edges)
      big = std::max({big, std::fabs(e.a.x), std::fabs(e.a.y), std::fabs(e.b.x), std::fabs(e.b.y)});
    // The tolerance grows with the largest coordinate, because rounding errors do too: coordinates
    // up to 500000 give 0.05. It is never below 1e-7.
    tol = 1e-7 * big;
  }
  const Graph g = buildGraph(splitAtCrossings(edges, *tol), *tol);
  const std::vector<int> pieceOf = connectedPieces(g);
  const std::vector<Face> faces = walkFaces(g, pieceOf);
  const Face* outer = nullptr;
  std::vector<Point2> outerPts;
  for (const auto& f : faces) {
    // Only positive faces can be the contour, and a face no smaller than the best so far is
    // skipped before the costlier inside test.
    if (f.area <= 0 || (outer && f.area >= outer->area)) continue;
    auto pts = outline(g, f);
    if (!layout::insideBoundary(p, pts)) continue;
    outer = &f;
    outerPts = std::move(pts);
  }
  if (!outer) return std::nullopt;
  Contour result;
  result.loops.push_back(loopOf(outerPts));
  for (const auto& f : faces) {
    // Islands are the outer sides of other connected pieces; the contour's own piece is left out
    // because its negative face surrounds the contour itself. Pieces inside another island are
    // included as well.
    if (f.area >= 0 || f.piece == outer->piece) continue;
    // One vertex stands for the whole piece, since linework that crossed the contour would have
    // been joined to it.
    if (!layout::insideBoundary(g.points[f.vertices.front()], outerPts)) continue;
    result.loops.push_back(loopOf(outline(g, f)));
    ++result.islands;
  }
  return result;
}

}  // namespace tessaro
