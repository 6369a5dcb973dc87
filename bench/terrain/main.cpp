// The TIN and 1-m contours of a generated survey of 1,000,000 points (by default), timed,
// and scipy's Delaunay triangulation of the same points for comparison.
//
//   bench_terrain [--points=N] [--threads=N] [--no-scipy]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tessaro/terrain/contour_lines.h"
#include "tessaro/terrain/tin.h"

using namespace tessaro;
using namespace tessaro::terrain;

namespace {

// Generates the points once, triangulates them, contours the resulting surface at 1 m steps and
// prints the counts with a separate wall-clock time for each stage. The clock starts after the
// points exist, so generating them is in neither time. The same array then goes as raw bytes
// through a temporary file to a Python process, whose one line of output comes back through a pipe
// to be set against the TIN time.
double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A rolling terrain of about 80 m relief over 1 km², sampled at random positions.
std::vector<Point3> survey(std::size_t n) {
  // The fixed seed makes runs with the same count work on the same points, so their times can be
  // compared.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(0, 1000);
  std::vector<Point3> pts(n);
  for (auto& p : pts) {
    const double x = u(rng), y = u(rng);
    // The waves add at most 35 either way and the slopes 0 to 50, so z stays between 565 and 685.
    const double z = 600 + 30 * std::sin(x / 130) * std::cos(y / 170) + 0.02 * x + 0.03 * y +
                     5 * std::sin(x / 23 + y / 31);
    p = {440000 + x, 4470000 + y, z};
  }
  return pts;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t n = 1000000;
  unsigned threads = 0;
  bool scipy = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--points=", 9) == 0) n = std::stoul(argv[i] + 9);
    if (std::strncmp(argv[i], "--threads=", 10) == 0) threads = std::stoul(argv[i] + 10);
    if (std::strcmp(argv[i], "--no-scipy") == 0) scipy = false;
  }
  const std::vector<Point3> pts = survey(n);

  auto t0 = std::chrono::steady_clock::now();
  const TinResult tin = triangulate(pts, {}, threads);
  const double tinTime = seconds(t0);

  t0 = std::chrono::steady_clock::now();
  const auto [zmin, zmax] = tin.surface.elevationRange();
  const std::vector<double> levels = contourLevels(zmin, zmax, 1);
  const std::vector<ContourLine> lines = traceContours(tin.surface, levels, threads);
  const double contourTime = seconds(t0);
  std::size_t vertices = 0;
  for (const auto& l : lines) vertices += l.points.size();

  std::printf(
      "points %zu: TIN %zu triangles in %.3f s; %zu levels, %zu contours (%zu vertices) "
      "in %.3f s (%s threads); total %.3f s\n",
      n, tin.surface.triangles.size(), tinTime, levels.size(), lines.size(), vertices, contourTime,
      threads ? std::to_string(threads).c_str() : "all", tinTime + contourTime);

  if (scipy && std::filesystem::exists("/usr/bin/python3")) {
    const auto file = std::filesystem::temp_directory_path() / "bench_terrain_points.npy.txt";
    {
      // The inner scope closes the stream, so the bytes are flushed before Python opens the file.
      // They are bare doubles without a header, three per point, which is what fromfile and
      // reshape(-1, 3) expect.
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(pts.data()),
                static_cast<std::streamsize>(pts.size() * sizeof(Point3)));
    }
    // Only the Delaunay call is between the two clock readings; starting Python, importing and
    // loading are left out.
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys, time, numpy; from scipy.spatial import Delaunay; "
        "p = numpy.fromfile(sys.argv[1]).reshape(-1, 3)[:, :2] - [440000, 4470000]; "
        "t = time.perf_counter(); d = Delaunay(p); "
        "print(len(d.simplices), time.perf_counter() - t)\" " +
        file.string();
    FILE* pipe = popen(cmd.c_str(), "r");
    char buf[128] = {};
    // If the script fails, for example without scipy, nothing arrives on its standard output and
    // the comparison is not printed.
    if (pipe && std::fgets(buf, sizeof buf, pipe)) {
      unsigned long count = 0;
      double time = 0;
      std::sscanf(buf, "%lu %lf", &count, &time);
      std::printf(
          "scipy.spatial.Delaunay: %lu triangles in %.3f s (the TIN took %.2f times as "
          "long)\n",
          count, time, tinTime / time);
    }
    // pclose waits for Python to end, so the file is removed only after its reader is done.
    if (pipe) pclose(pipe);
    std::filesystem::remove(file);
  }
  return 0;
}
