// The triangulation is CGAL's constrained Delaunay triangulation (exact predicates, points
// inserted along a Hilbert curve); duplicates within the extent's tolerance, the splitting of
// breaklines at points on them and the refusal of crossing pieces are done here, because
// the library knows only exact coincidence and would either throw on crossing constraints or
// insert their intersection points.
#include "tessaro/terrain/tin.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "parallel.h"

namespace tessaro::terrain {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<std::uint32_t, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<
    K, Tds, CGAL::No_constraint_intersection_requiring_constructions_tag>;
// Without breaklines the plain Delaunay triangulation does the same work faster.
using Dt = CGAL::Delaunay_triangulation_2<K, CGAL::Triangulation_data_structure_2<Vb>>;
using CgalPoint = K::Point_2;

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BoxPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<BoxPoint>;
using PieceEntry = std::pair<Box, std::uint32_t>;

// Points bucketed in a uniform grid of about one point per cell (compressed rows), with
// their coordinates stored in cell order so that neighbourhood scans stay in the cache.
class PointGrid {
 public:
  PointGrid(const std::vector<Point2>& pts, const Bounds& box) : box_(box) {
    const double w = std::max(box.maxX - box.minX, 1e-300);
    const double h = std::max(box.maxY - box.minY, 1e-300);
    const double side = std::sqrt(w * h / std::max<std::size_t>(1, pts.size()));
    nx_ = std::clamp(static_cast<long>(std::ceil(w / side)), 1L, 8192L);
    ny_ = std::clamp(static_cast<long>(std::ceil(h / side)), 1L, 8192L);
    cw_ = w / nx_;
    ch_ = h / ny_;
    const std::size_t cells = static_cast<std::size_t>(nx_ * ny_);
    start_.assign(cells + 1, 0);
    std::vector<std::uint32_t> cellOf(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      cellOf[i] = static_cast<std::uint32_t>(cell(col(pts[i].x), row(pts[i].y)));
      ++start_[cellOf[i] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    items_.resize(pts.size());
    at_.resize(pts.size());
    std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const std::uint32_t k = fill[cellOf[i]]++;
      items_[k] = std::uint32_t(i);
      at_[k] = pts[i];
    }
  }
  long columns() const { return nx_; }
  long rows() const { return ny_; }
  long col(double x) const {
    return std::clamp(static_cast<long>(std::floor((x - box_.minX) / cw_)), 0L, nx_ - 1);
  }
  long row(double y) const {
    return std::clamp(static_cast<long>(std::floor((y - box_.minY) / ch_)), 0L, ny_ - 1);
  }
  std::size_t cell(long i, long j) const { return static_cast<std::size_t>(j * nx_ + i); }
  // Calls fn(point index, position) for the points of one cell.
  template <class F>
  void forEachInCell(std::size_t c, F&& fn) const {
    for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) fn(items_[k], at_[k]);
  }
  // Calls fn(point index, position) for the points in the cells that meet the box.
  template <class F>
  void forEachIn(double minX, double minY, double maxX, double maxY, F&& fn) const {
    for (long j = row(minY); j <= row(maxY); ++j)
      for (long i = col(minX); i <= col(maxX); ++i) forEachInCell(cell(i, j), fn);
  }
  // Calls fn(point index, position) for the points near the segment (in the cells within
  // `pad` of it).
  template <class F>
  void forEachAlong(Point2 a, Point2 b, double pad, F&& fn) const {
    if (a.x > b.x) std::swap(a, b);
    const long i0 = col(a.x - pad), i1 = col(b.x + pad);
    for (long i = i0; i <= i1; ++i) {
      // The part of the segment within this column, padded.
      const double x0 = std::max(a.x, box_.minX + i * cw_ - pad);
      const double x1 = std::min(b.x, box_.minX + (i + 1) * cw_ + pad);
      double y0, y1;
      if (b.x == a.x) {
        y0 = std::min(a.y, b.y);
        y1 = std::max(a.y, b.y);
      } else {
        const double ya = a.y + (b.y - a.y) * (std::clamp(x0, a.x, b.x) - a.x) / (b.x - a.x);
        const double yb = a.y + (b.y - a.y) * (std::clamp(x1, a.x, b.x) - a.x) / (b.x - a.x);
        y0 = std::min(ya, yb);
        y1 = std::max(ya, yb);
      }
      for (long j = row(y0 - pad); j <= row(y1 + pad); ++j) forEachInCell(cell(i, j), fn);
    }
  }

 private:
  Bounds box_;
  long nx_ = 1, ny_ = 1;
  double cw_ = 1, ch_ = 1;
  std::vector<std::uint32_t> start_;
  std::vector<std::uint32_t> items_;
  std::vector<Point2> at_;
};

std::int64_t key6(double v) {
  return std::llround(v * 1e6);
}

struct KeyHash {
  std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& k) const {
    return std::hash<std::int64_t>()(k.first * 0x9E3779B97F4A7C15LL ^ k.second);
  }
};

// The position of (x, y) along a Hilbert curve over a 65536 × 65536 grid.
std::uint32_t hilbertIndex(std::uint32_t x, std::uint32_t y) {
  std::uint32_t d = 0;
  for (std::uint32_t s = 1u << 15; s > 0; s >>= 1) {
    const std::uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
    d += s * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = s - 1 - x;
        y = s - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return d;
}

// The points in the order of their Hilbert index over the box (ties in input order), so
// that consecutive points are close and each is located from the last one quickly.
std::vector<std::uint32_t> hilbertOrder(const std::vector<Point2>& pts, const Bounds& box,
                                        unsigned threads) {
  const double w = std::max(box.maxX - box.minX, 1e-300), h = std::max(box.maxY - box.minY, 1e-300);
  std::vector<std::uint64_t> keyed(pts.size());
  parallelFor((pts.size() + 65535) / 65536, threads, [&](std::size_t block) {
    const std::size_t end = std::min(pts.size(), (block + 1) * 65536);
    for (std::size_t i = block * 65536; i < end; ++i) {
      auto cell = [](double v) {
        return static_cast<std::uint32_t>(std::clamp(v * 65536.0, 0.0, 65535.0));
      };
      const std::uint32_t hx = cell((pts[i].x - box.minX) / w),
                          hy = cell((pts[i].y - box.minY) / h);
      keyed[i] = (static_cast<std::uint64_t>(hilbertIndex(hx, hy)) << 32) | i;
    }
  });
  // Sorted in runs on several threads, then merged.
  const std::size_t runs =
      std::min<std::size_t>(workerCount(threads), std::max<std::size_t>(1, pts.size() / 65536));
  std::vector<std::size_t> bounds(runs + 1);
  for (std::size_t r = 0; r <= runs; ++r) bounds[r] = pts.size() * r / runs;
  parallelFor(runs, threads, [&](std::size_t r) {
    std::sort(keyed.begin() + bounds[r], keyed.begin() + bounds[r + 1]);
  });
  for (std::size_t width = 1; width < runs; width *= 2)
    for (std::size_t r = 0; r + width < runs; r += 2 * width)
      std::inplace_merge(keyed.begin() + bounds[r], keyed.begin() + bounds[r + width],
                         keyed.begin() + bounds[std::min(runs, r + 2 * width)]);
  std::vector<std::uint32_t> order(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) order[i] = static_cast<std::uint32_t>(keyed[i]);
  return order;
}

// Inserts the sites in their order, each located from the vertex inserted before it.
template <class T>
std::vector<typename T::Vertex_handle> insertSites(T& tri, const std::vector<CgalPoint>& sites,
                                                   const std::vector<std::uint32_t>& order) {
  std::vector<typename T::Vertex_handle> vertexOf(sites.size());
  typename T::Face_handle hint;
  for (std::uint32_t i : order) {
    auto v = tri.insert(sites[i], hint);
    v->info() = i;
    vertexOf[i] = v;
    hint = v->face();
  }
  return vertexOf;
}

// The triangles of the triangulation whose doubled area exceeds `minArea`.
template <class T>
void collectTriangles(const T& tri, double minArea, std::vector<Triangle>& out) {
  out.reserve(2 * tri.number_of_vertices());
  for (auto f = tri.finite_faces_begin(); f != tri.finite_faces_end(); ++f) {
    const CgalPoint& a = f->vertex(0)->point();
    const CgalPoint& b = f->vertex(1)->point();
    const CgalPoint& c = f->vertex(2)->point();
    const double d2 = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    if (d2 <= minArea) continue;
    out.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
  }
}

bool properlyCross(const CgalPoint& a, const CgalPoint& b, const CgalPoint& c, const CgalPoint& d) {
  const auto o1 = CGAL::orientation(a, b, c), o2 = CGAL::orientation(a, b, d);
  const auto o3 = CGAL::orientation(c, d, a), o4 = CGAL::orientation(c, d, b);
  return o1 != CGAL::COLLINEAR && o2 != CGAL::COLLINEAR && o1 != o2 && o3 != CGAL::COLLINEAR &&
         o4 != CGAL::COLLINEAR && o3 != o4;
}

}  // namespace

TinResult triangulate(const std::vector<Point3>& input, const std::vector<Segment3>& breaklines,
                      unsigned threads) {
  TinResult result;

  // Every point, the breakline vertices after the survey points (merged by plan position).
  std::vector<Point3> all = input;
  std::vector<std::array<std::uint32_t, 2>> segs;
  if (!breaklines.empty()) {
    std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::uint32_t, KeyHash> at;
    for (const Segment3& s : breaklines)
      for (const Point3& p : s) at.emplace(std::make_pair(key6(p.x), key6(p.y)), UINT32_MAX);
    for (std::uint32_t i = 0; i < all.size(); ++i) {
      auto it = at.find({key6(all[i].x), key6(all[i].y)});
      if (it != at.end() && it->second == UINT32_MAX) it->second = i;
    }
    auto indexOf = [&](const Point3& p) {
      std::uint32_t& slot = at[{key6(p.x), key6(p.y)}];
      if (slot == UINT32_MAX) {
        slot = static_cast<std::uint32_t>(all.size());
        all.push_back(p);
      }
      return slot;
    };
    for (const Segment3& s : breaklines) segs.push_back({indexOf(s[0]), indexOf(s[1])});
  }
  if (all.size() < 3) return result;

  Bounds box;
  std::vector<Point2> plan(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    plan[i] = {all[i].x, all[i].y};
    box.minX = std::min(box.minX, all[i].x);
    box.minY = std::min(box.minY, all[i].y);
    box.maxX = std::max(box.maxX, all[i].x);
    box.maxY = std::max(box.maxY, all[i].y);
  }
  double size = std::max(box.maxX - box.minX, box.maxY - box.minY);
  if (size == 0) size = 1;
  const double tol = 1e-6 * size;
  const Point2 centre{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2};

  // Duplicates: a point within the tolerance (in x and in y) of an earlier kept point. First
  // the points with any earlier point that near, on several threads, cell row by cell row;
  // then those few in their order, each against the earlier ones that were kept.
  const PointGrid grid(plan, box);
  std::vector<char> near(all.size(), 0);
  parallelFor(static_cast<std::size_t>(grid.rows()), threads, [&](std::size_t r) {
    const long j = static_cast<long>(r);
    for (long i = 0; i < grid.columns(); ++i)
      grid.forEachInCell(grid.cell(i, j), [&](std::uint32_t a, Point2 p) {
        grid.forEachIn(p.x - tol, p.y - tol, p.x + tol, p.y + tol, [&](std::uint32_t b, Point2 q) {
          if (b < a && std::fabs(q.x - p.x) <= tol && std::fabs(q.y - p.y) <= tol) near[a] = 1;
        });
      });
  });
  std::vector<std::uint32_t> rep(all.size());
  std::vector<char> kept(all.size(), 1);
  for (std::uint32_t i = 0; i < all.size(); ++i) {
    rep[i] = i;
    if (!near[i]) continue;
    const Point2 p = plan[i];
    grid.forEachIn(p.x - tol, p.y - tol, p.x + tol, p.y + tol, [&](std::uint32_t j, Point2 q) {
      if (j < i && kept[j] && j < rep[i] && std::fabs(q.x - p.x) <= tol &&
          std::fabs(q.y - p.y) <= tol)
        rep[i] = j;
    });
    if (rep[i] == i) continue;
    kept[i] = 0;
    if (i < input.size()) ++result.duplicates;
  }

  // The kept points, numbered in the output order.
  std::vector<std::uint32_t> outIndex(all.size(), UINT32_MAX);
  std::vector<CgalPoint> sites;
  std::vector<Point2> sitePlan;
  sites.reserve(all.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) {
    if (!kept[i]) continue;
    outIndex[i] = static_cast<std::uint32_t>(result.surface.points.size());
    result.surface.points.push_back(all[i]);
    sites.emplace_back(plan[i].x - centre.x, plan[i].y - centre.y);
    sitePlan.push_back(plan[i]);
  }
  if (sites.size() < 3) return result;
  const std::vector<std::uint32_t> order = hilbertOrder(sitePlan, box, threads);
  const double minArea = tol * tol;

  if (segs.empty()) {
    Dt dt;
    insertSites(dt, sites, order);
    if (dt.dimension() == 2) collectTriangles(dt, minArea, result.surface.triangles);
    return result;
  }
  Cdt cdt;
  const std::vector<Cdt::Vertex_handle> vertexOf = insertSites(cdt, sites, order);
  if (cdt.dimension() < 2) return result;

  {
    // Kept points by their original index, for the points lying on a segment.
    const double onLine = 1e-9 * size;
    bgi::rtree<PieceEntry, bgi::quadratic<16>> forced;
    std::vector<std::pair<CgalPoint, CgalPoint>> forcedPieces;
    for (const auto& s : segs) {
      const std::uint32_t a = rep[s[0]], b = rep[s[1]];
      if (a == b) continue;
      const Point2 pa = plan[a], pb = plan[b];
      const double dx = pb.x - pa.x, dy = pb.y - pa.y, len2 = dx * dx + dy * dy;
      const double len = std::sqrt(len2);
      std::vector<std::pair<double, std::uint32_t>> stops;
      grid.forEachAlong(pa, pb, onLine, [&](std::uint32_t j, Point2 q) {
        if (!kept[j] || j == a || j == b) return;
        const double t = ((q.x - pa.x) * dx + (q.y - pa.y) * dy) / len2;
        if (t <= 0 || t >= 1) return;
        const double dist = std::fabs((q.x - pa.x) * dy - (q.y - pa.y) * dx) / len;
        if (dist <= onLine) stops.emplace_back(t, j);
      });
      std::sort(stops.begin(), stops.end());
      stops.erase(std::unique(stops.begin(), stops.end(),
                              [](const auto& x, const auto& y) { return x.second == y.second; }),
                  stops.end());
      std::vector<std::uint32_t> chain{a};
      for (const auto& st : stops) chain.push_back(st.second);
      chain.push_back(b);
      for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
        auto va = vertexOf[outIndex[chain[k]]], vb = vertexOf[outIndex[chain[k + 1]]];
        const CgalPoint& p = va->point();
        const CgalPoint& q = vb->point();
        const Box pieceBox(BoxPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                           BoxPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y())));
        bool crosses = false;
        for (auto it = forced.qbegin(bgi::intersects(pieceBox)); it != forced.qend() && !crosses;
             ++it) {
          const auto& other = forcedPieces[it->second];
          crosses = properlyCross(p, q, other.first, other.second);
        }
        if (crosses) {
          ++result.failed;
          continue;
        }
        try {
          cdt.insert_constraint(va, vb);
        } catch (const Cdt::Intersection_of_constraints_exception&) {
          ++result.failed;
          continue;
        }
        forced.insert({pieceBox, static_cast<std::uint32_t>(forcedPieces.size())});
        forcedPieces.emplace_back(p, q);
        ++result.pieces;
      }
    }
  }

  collectTriangles(cdt, minArea, result.surface.triangles);
  return result;
}

}  // namespace tessaro::terrain
