// Flattening and bounds of a million mixed curves (lines, circles, arcs, bulged polylines,
// ellipses, splines) at survey-sized coordinates. Run a Release build by hand:
//   bench_geom_curves [count]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/display.h"
#include "tessaro/geom/entity_bounds.h"

using namespace tessaro;

namespace {

// Generates a repeatable set of curves and times two operations on them, turning each into display
// polylines and computing its bounds. The first two timed loops cover the whole set, and the later
// ones repeat the work kind by kind. Those rely on makeCurves putting kind k at indices k, k + 6,
// k + 12 and so on, so its switch and the names in main must keep the same order.
std::vector<Entity> makeCurves(size_t count) {
  // The fixed seed gives the same curves on each run with the same standard library, so timings
  // can be compared.
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> u(0, 1);
  auto pt = [&] { return Point2{440000 + u(rng) * 5000, 4474000 + u(rng) * 5000}; };
  std::vector<Entity> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const Point2 p = pt();
    switch (i % 6) {
      case 0:
        out.emplace_back(Line{p, p + Point2{u(rng) * 50, u(rng) * 50}, std::nullopt});
        break;
      case 1:
        out.emplace_back(Circle{p, 0.5 + u(rng) * 20});
        break;
      case 2:
        // The two angles are drawn independently from 0 to 6, so the end may be smaller than the
        // start.
        out.emplace_back(Arc{p, 0.5 + u(rng) * 20, u(rng) * 6, u(rng) * 6});
        break;
      case 3: {
        LwPolyline pl;
        for (int k = 0; k < 6; ++k)
          pl.vertices.push_back({p.x + k * 3, p.y + (k % 2) * 2, k % 3 == 0 ? 0.4 : 0});
        // i is 3, 9, 15, 21 here; 3 and 15 leave remainder 3 and close, 9 and 21 leave 9 and stay
        // open.
        pl.closed = i % 12 == 3;
        out.emplace_back(std::move(pl));
        break;
      }
      case 4:
        // The major axis has x of at least 1, so it can't have zero length, and the ratio stays
        // between 0.2 and 1. The start parameter lies in 0 to 3 and the end in 3 to 6, so they
        // keep their order.
        out.emplace_back(Ellipse{p, {u(rng) * 10 + 1, u(rng) * 10}, 0.2 + u(rng) * 0.8,
                                 u(rng) * 3, 3 + u(rng) * 3});
        break;
      default: {
        Spline s;
        s.degree = 3;
        // Six control points of degree 3 need 6 + 3 + 1 = 10 knots. Four equal knots at each end
        // make the curve start and finish on its outer control points.
        s.knots = {0, 0, 0, 0, 0.3, 0.7, 1, 1, 1, 1};
        for (int k = 0; k < 6; ++k) s.ctrl.push_back({p.x + k * 4, p.y + u(rng) * 8});
        out.emplace_back(std::move(s));
      }
    }
  }
  return out;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const auto curves = makeCurves(count);

  auto t0 = std::chrono::steady_clock::now();
  size_t points = 0;
  // Kept outside the loop and cleared for each curve, so the outer vector's capacity is reused.
  std::vector<geom::Polyline> lines;
  for (const Entity& e : curves) {
    lines.clear();
    geom::appendDisplayPolylines(lines, e);
    for (const auto& l : lines) points += l.size();
  }
  const double flat = seconds(t0);

  t0 = std::chrono::steady_clock::now();
  Bounds all;
  for (const Entity& e : curves) {
    const Bounds b = geom::entityBounds(e);
    // Empty boxes are left out of the extent, and only x is merged because only x is printed.
    if (!b.empty()) {
      all.minX = std::min(all.minX, b.minX);
      all.maxX = std::max(all.maxX, b.maxX);
    }
  }
  const double bounds = seconds(t0);

  // Per kind, to see where the time goes.
  const char* kinds[6] = {"line", "circle", "arc", "polyline", "ellipse", "spline"};
  for (int k = 0; k < 6; ++k) {
    t0 = std::chrono::steady_clock::now();
    size_t n = 0;
    // n counts the curves of this kind and is the divisor for both the flattening and the bounds
    // figures.
    for (size_t i = k; i < curves.size(); i += 6, ++n) {
      lines.clear();
      geom::appendDisplayPolylines(lines, curves[i]);
    }
    const double f = seconds(t0);
    t0 = std::chrono::steady_clock::now();
    // The sum reaches the printf below, which keeps the bounds calls from being optimised away.
    double sink = 0;
    for (size_t i = k; i < curves.size(); i += 6) sink += geom::entityBounds(curves[i]).maxX;
    const double b = seconds(t0);
    std::printf("  %-9s flatten %6.1f ns/curve, bounds %6.1f ns/curve%s\n", kinds[k], f / n * 1e9,
                b / n * 1e9, sink == 0 ? " " : "");
  }
  std::printf("curves:      %zu (lines, circles, arcs, bulged polylines, ellipses, splines)\n",
              count);
  std::printf("flattening:  %.3f s, %.2f M curves/s, %.1f M points/s (%zu points)\n", flat,
              count / flat / 1e6, points / flat / 1e6, points);
  std::printf("bounds:      %.3f s, %.2f M curves/s (extent x %.1f .. %.1f)\n", bounds,
              count / bounds / 1e6, all.minX, all.maxX);
  return 0;
}
