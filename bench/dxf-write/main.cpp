// Writes a drawing of 200,000 mixed entities as DXF release 2000 and prints the speed, then
// times ezdxf reading and saving the same file.
//
//   bench_dxf_write [OUT.dxf] [COUNT] [--no-ezdxf] [--threads=N]
//   (default /tmp/tessaro-bench-200k.dxf, 200000, the writer's default thread count)
//
// The writer is timed on one thread and on the default number (the machine's hardware
// threads, at most 8) or on N; the load average is printed before and after, since the
// machine may be shared.
//
// The written file is left in place for the reader's benchmark.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "tessaro/dxf/encode.h"
#include "tessaro/dxf/file_writer.h"
#include "tessaro/dxf/writer.h"

using namespace tessaro;

namespace {

// Builds one drawing in memory and times turning it into DXF bytes, first on one thread and then
// on the chosen number. mixedDrawing fills the tables, one shared block and the entities;
// timeWriter repeats writeDxf and encodeDxfText and keeps the lowest times. main compares the two
// outputs, since the thread count must not change the file, and then times writing it to disk.
// ezdxf runs last because it needs that file in place.
BlockPtr benchBlock() {
  Block b;
  b.name = "SILLA";
  for (int i = 0; i < 4; ++i) {
    Entity e(Line{{0, double(i)}, {4, double(i)}, std::nullopt});
    e.handle = Handle::fromNumber(static_cast<std::uint64_t>(i + 1));
    b.entities.push_back(std::make_shared<const Entity>(std::move(e)));
  }
  return std::make_shared<const Block>(std::move(b));
}

// Fills the DrawingData directly, with no transaction, so layer names, handles and the handle seed
// have to be kept consistent here.
DrawingData mixedDrawing(int count) {
  DrawingData d;
  // Layer 0 comes first, then CAPA-0 to CAPA-7 with colours 1 to 8. The names given to the
  // entities further down must match these.
  d.layers = {std::make_shared<const Layer>(newLayer("0"))};
  for (int i = 0; i < 8; ++i) {
    Layer l = newLayer("CAPA-" + std::to_string(i));
    l.color = Color::aci(i + 1);
    d.layers.push_back(std::make_shared<const Layer>(std::move(l)));
  }
  d.linetypes = builtinLinetypes();
  d.textStyles = {standardTextStyle()};
  d.dimStyles = {iso25DimStyle()};
  // The block table and the inserts hold the same pointer, so each insert refers to the listed
  // block.
  BlockPtr block = benchBlock();
  d.blocks = {block};
  d.entities.reserve(static_cast<size_t>(count));
  // Starts above the handles 1 to 4 used inside the block, so the two ranges don't meet.
  std::uint64_t h = 0x100;
  const Name layers[] = {"CAPA-0", "CAPA-1", "CAPA-2", "CAPA-3",
                         "CAPA-4", "CAPA-5", "CAPA-6", "CAPA-7"};
  for (int i = 0; i < count; ++i) {
    // Gives coordinates with long fractions instead of round numbers: i = 2345 gives x = 345 *
    // 12.345678 = 4259.25891 and y = 2 * 7.654321 = 15.308642.
    const double x = (i % 1000) * 12.345678, y = (i / 1000) * 7.654321;
    Entity e;
    // Of every ten entities three are lines, and circle, arc, polyline, text, insert, mtext and
    // ellipse take one each.
    switch (i % 10) {
      case 0:
      case 1:
      case 2:
        e = Entity(Line{{x, y}, {x + 10.5 + i * 1e-4, y + 3.25}, std::nullopt});
        break;
      case 3:
        e = Entity(Circle{{x, y}, 2.5 + (i % 7) * 0.1});
        break;
      case 4:
        e = Entity(Arc{{x, y}, 3.75, 0.3 + (i % 5) * 0.2, 2.9});
        break;
      case 5: {
        LwPolyline p;
        // Six vertices in a zigzag, with a bulge on the third only.
        for (int k = 0; k < 6; ++k)
          p.vertices.push_back({x + k * 1.1, y + (k % 2) * 0.7, k == 2 ? 0.4 : 0});
        // i is 5, 15, 25 and so on here; 5 and 25 leave remainder 5 and close, 15 leaves 15 and
        // stays open, so every second polyline is closed.
        p.closed = i % 20 == 5;
        e = Entity(std::move(p));
        break;
      }
      case 6: {
        Text t;
        t.p = {x, y};
        t.text = "Texto " + std::to_string(i);
        t.height = 2.5;
        e = Entity(std::move(t));
        break;
      }
      case 7: {
        Insert ins;
        ins.block = block;
        ins.p = {x, y};
        // i % 10 is 7 in this case, so rot comes out as 0.7 for each insert.
        ins.rot = 0.1 * (i % 10);
        e = Entity(std::move(ins));
        break;
      }
      case 8: {
        MText m;
        m.p = {x, y};
        m.text = "Nota de obra\nLínea " + std::to_string(i);
        m.width = 40;
        e = Entity(std::move(m));
        break;
      }
      default: {
        Ellipse el;
        el.c = {x, y};
        el.major = {4, 1.5};
        el.ratio = 0.4;
        e = Entity(el);
        break;
      }
    }
    e.handle = Handle::fromNumber(h++);
    e.layer = layers[i % 8];
    if (i % 13 == 0) e.color = Color::rgb(0x336699);
    d.entities.push_back(std::make_shared<const Entity>(std::move(e)));
  }
  // h is now one past the last handle given out, so a handle taken from the seed can't repeat one.
  // For 200,000 entities it is 256 + 200000 = 200256.
  d.handleSeed = h;
  return d;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Processor time of the process (all its threads): on a loaded machine it stays nearer what
// an idle one shows than the wall clock does.
double cpuSeconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The best of five runs of writeDxf + encodeDxfText on `threads` threads (0: the default).
struct Timing {
  // Large starting values let the first run set each minimum. The four minima are kept separately
  // and may come from different runs, so write plus encode can be less than total.
  double total = 1e9, write = 1e9, encode = 1e9, cpu = 1e9;
  // Output of the last run, kept so that main can compare the two thread counts and write the
  // file.
  std::string bytes;
};

Timing timeWriter(const DrawingData& d, unsigned threads) {
  using clock = std::chrono::steady_clock;
  DxfWriteOptions options;
  options.threads = threads;
  Timing best;
  for (int run = 0; run < 5; ++run) {
    const double c0 = cpuSeconds();
    auto t0 = clock::now();
    std::string text = writeDxf(d, DxfVersion::R2000, options);
    auto t1 = clock::now();
    best.bytes = encodeDxfText(std::move(text));
    auto t2 = clock::now();
    best.cpu = std::min(best.cpu, cpuSeconds() - c0);
    best.total = std::min(best.total, seconds(t0, t2));
    best.write = std::min(best.write, seconds(t0, t1));
    best.encode = std::min(best.encode, seconds(t1, t2));
  }
  return best;
}

std::string loadAverage() {
  std::string text;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    char buf[128] = {};
    if (std::fgets(buf, sizeof buf, f)) text = buf;
    std::fclose(f);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.empty() ? "unknown" : text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "/tmp/tessaro-bench-200k.dxf";
  int count = 200000;
  bool ezdxf = true;
  unsigned requested = 0;
  // Counts the plain arguments: the first is the output path, and later ones set the count, the
  // last one winning.
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-ezdxf")
      ezdxf = false;
    else if (arg.rfind("--threads=", 0) == 0)
      requested = static_cast<unsigned>(std::atoi(arg.c_str() + 10));
    else if (positional++ == 0)
      out = arg;
    else
      count = std::atoi(arg.c_str());
  }
  DrawingData d = mixedDrawing(count);

  std::printf("entities: %d\n", count);
  std::printf("load average before: %s\n", loadAverage().c_str());
  const Timing one = timeWriter(d, 1);
  // With no option, or a value that atoi reads as 0, the writer's default is used.
  const unsigned threads = requested > 0 ? requested : defaultDxfWriterThreads();
  const Timing many = timeWriter(d, threads);
  const double mb = many.bytes.size() / 1e6;
  std::printf("file: %s (%.1f MB)\n", out.c_str(), mb);
  // The pairs hold references, so the Timing objects, each with a whole file in its string, aren't
  // copied for printing.
  for (const auto& [label, t] : {std::pair<std::string, const Timing&>{"1 thread", one},
                                 {std::to_string(threads) + " threads", many}}) {
    std::printf("writeDxf + encodeDxfText, %s: %.3f s (best of 5), %.0f MB/s\n", label.c_str(),
                t.total, mb / t.total);
    std::printf("  writeDxf %.3f s, encodeDxfText %.3f s, processor time %.3f s\n", t.write,
                t.encode, t.cpu);
  }
  if (one.bytes != many.bytes) std::printf("ERROR: the threaded output differs\n");
  std::printf("load average after: %s\n", loadAverage().c_str());
  // The comparison with ezdxf uses the second timing, writeDxf plus encodeDxfText, without the
  // disk write.
  const double best = many.total;
  auto t2 = std::chrono::steady_clock::now();
  writeFileReplacing(out, many.bytes);
  auto t3 = std::chrono::steady_clock::now();
  std::printf("file write (temporary file + fsync + rename): %.3f s\n", seconds(t2, t3));

  if (!ezdxf) return 0;
  const std::string copy = out + ".ezdxf.dxf";
  const std::string cmd =
      "/usr/bin/python3 '" TESSARO_BENCH_EZDXF_SCRIPT "' '" + out + "' '" + copy + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  // -1 means that no figure arrived. The script's output is scanned for lines such as "read 1.23"
  // and "save 4.56"; a line that fits neither pattern leaves both values as they were.
  double read = -1, save = -1;
  if (p) {
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
      std::sscanf(line, "read %lf", &read);
      std::sscanf(line, "save %lf", &save);
    }
    ::pclose(p);
  }
  // Runs whether or not the script worked; the result is ignored, so a copy that was never made
  // does no harm.
  std::remove(copy.c_str());
  if (save < 0) {
    std::printf("ezdxf: not available (/usr/bin/python3 with ezdxf is needed)\n");
    return 0;
  }
  std::printf("ezdxf readfile: %.3f s\n", read);
  std::printf("ezdxf saveas:   %.3f s, %.1f MB/s\n", save, mb / save);
  std::printf("writer vs ezdxf saveas: %.1fx faster\n", save / best);
  return 0;
}
