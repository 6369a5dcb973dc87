// Reading speed and memory of the DXF reader, against ezdxf's readfile of the same file.
//
//   bench_dxf_read [file.dxf]
//
// The default file is the 200,000-entity drawing written by the writer benchmark,
// /tmp/tessaro-bench-200k.dxf. When it is missing, a drawing of 200,000 simple entities
// (lines, circles, arcs, points, polylines) is written to /tmp/tessaro-bench-read-200k.dxf
// and read instead. Prints MB/s (decoding and reading, best of 5), bytes of heap per entity
// held by the result, and ezdxf's time when /usr/bin/python3 has ezdxf.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tessaro/dxf/codepage.h"
#include "tessaro/dxf/reader.h"

namespace {

// Times readDxfBytes on a file already in memory, so disk speed stays out of the figures, then
// measures the heap one result holds and has ezdxf read the same path for comparison. main picks
// the file, generating one only when no argument was given and the default is missing, and loads
// it whole. The timed rounds come first and the heap reading uses a separate read after them. The
// ezdxf step is last and can be turned off by an environment variable.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds the whole file as one string, with each entity first formatted into buf as pairs of group
// code and value lines, then writes it in one go.
void writeSynthetic(const std::string& path, int count) {
  std::string out = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
                    "  0\nSECTION\n  2\nENTITIES\n";
  char buf[512];
  for (int i = 0; i < count; ++i) {
    // The division is on integers, so each row holds 1000 entities: i = 2345 gives x = 345 * 1.25
    // = 431.25 and y = 2 * 2.5 = 5.
    const double x = (i % 1000) * 1.25, y = (i / 1000) * 2.5;
    // Handles start at 0x100 and rise by one, so no two entities share one and none meets the
    // owner handle 1F.
    const unsigned h = 0x100 + static_cast<unsigned>(i);
    const char* layer = (i % 3 == 0) ? "MUROS" : (i % 3 == 1 ? "0" : "COTAS");
    switch (i % 5) {
      case 0:
      case 1:
        std::snprintf(buf, sizeof buf,
                      "  0\nLINE\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n%s\n100\nAcDbLine\n"
                      " 10\n%.4f\n 20\n%.4f\n 30\n0.0\n 11\n%.4f\n 21\n%.4f\n 31\n0.0\n",
                      h, layer, x, y, x + 1.0, y + 0.5);
        break;
      case 2:
        std::snprintf(buf, sizeof buf,
                      "  0\nCIRCLE\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n%s\n 62\n1\n100\nAcDbCircle\n"
                      " 10\n%.4f\n 20\n%.4f\n 30\n0.0\n 40\n0.75\n",
                      h, layer, x, y);
        break;
      case 3:
        std::snprintf(buf, sizeof buf,
                      "  0\nARC\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n%s\n100\nAcDbCircle\n"
                      " 10\n%.4f\n 20\n%.4f\n 30\n0.0\n 40\n0.5\n100\nAcDbArc\n 50\n15.0\n 51\n200.0\n",
                      h, layer, x, y);
        break;
      // Group 90 announces three vertices and three 10/20 pairs follow. The 42 after the second
      // pair belongs to that vertex, so the second segment is the curved one.
      default:
        std::snprintf(buf, sizeof buf,
                      "  0\nLWPOLYLINE\n  5\n%X\n330\n1F\n100\nAcDbEntity\n  8\n%s\n100\nAcDbPolyline\n"
                      " 90\n3\n 70\n0\n 43\n0.0\n 10\n%.4f\n 20\n%.4f\n 10\n%.4f\n 20\n%.4f\n 42\n0.5\n"
                      " 10\n%.4f\n 20\n%.4f\n",
                      h, layer, x, y, x + 1, y, x + 1, y + 1);
        break;
    }
    out += buf;
  }
  out += "  0\nENDSEC\n  0\nEOF\n";
  std::ofstream(path, std::ios::binary) << out;
}

// Reads glibc's own count of bytes in allocated blocks, so memory already freed but still kept by
// the allocator doesn't count.
size_t heapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "/tmp/tessaro-bench-200k.dxf";
  // A path given on the command line is never swapped for another; if nothing can be read from it,
  // the empty check below ends the run.
  if (argc <= 1 && !std::filesystem::exists(path)) {
    path = "/tmp/tessaro-bench-read-200k.dxf";
    std::cout << "No /tmp/tessaro-bench-200k.dxf (run the writer benchmark); writing " << path << "\n";
    writeSynthetic(path, 200000);
  }
  const std::string bytes = slurp(path);
  if (bytes.empty()) {
    std::cerr << "Cannot read " << path << "\n";
    return 1;
  }
  const double mb = static_cast<double>(bytes.size()) / 1e6;
  // Wall time and this thread's processor time (steadier on a busy machine).
  auto cpuNow = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  };
  // These start far above a real reading so the first round replaces them; taking the minimum
  // drops rounds slowed by other work.
  double best = 1e30, bestCpu = 1e30;
  size_t entities = 0;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpuNow();
    // r lives until the end of the round, after both clocks have been read, so freeing the result
    // isn't timed.
    tessaro::DxfReadResult r = tessaro::readDxfBytes(bytes);
    bestCpu = std::min(bestCpu, cpuNow() - c0);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, s);
    entities = r.entities.size();
  }
  // Heap held by the result (the file bytes excluded).
  malloc_trim(0);
  // The results of the timed rounds are gone by now, and the file bytes are present in both
  // readings, so they cancel out in the difference.
  const size_t before = heapInUse();
  size_t held = 0;
  {
    tessaro::DxfReadResult r = tessaro::readDxfBytes(bytes);
    // Must be read while r is alive, since the closing brace frees what is being measured.
    held = heapInUse() - before;
    entities = r.entities.size();
  }
  std::printf("file %s: %.1f MB, %zu entities\n", path.c_str(), mb, entities);
  std::printf("read: %.3f s, %.0f MB/s (processor time %.3f s, %.0f MB/s), %.0f bytes of heap per entity\n",
              best, mb / best, bestCpu, mb / bestCpu,
              entities ? static_cast<double>(held) / static_cast<double>(entities) : 0.0);

  if (std::getenv("TESSARO_BENCH_NO_EZDXF")) return 0;
  // Python times readfile itself and prints only the seconds, so interpreter start-up and the
  // import aren't counted. Errors are discarded, so a failed import gives no line to read.
  const std::string cmd =
      "/usr/bin/python3 -c \"import sys,time,ezdxf; t=time.perf_counter(); ezdxf.readfile(sys.argv[1]); "
      "print(time.perf_counter()-t)\" '" + path + "' 2>/dev/null";
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char line[128] = {0};
    const bool got = std::fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    if (got) {
      const double ez = std::atof(line);
      std::printf("ezdxf readfile: %.3f s, %.1f MB/s; we are %.0fx faster\n", ez, mb / ez, ez / best);
    } else {
      std::printf("ezdxf not available\n");
    }
  }
  return 0;
}
