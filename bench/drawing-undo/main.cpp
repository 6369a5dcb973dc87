// Adds 1,000,000 LINE records in one transaction, undoes and redoes it, and prints the time
// of each step and the resident memory per entity (drawing plus undo record).
//
//   bench_drawing_undo [count]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tessaro/core/drawing.h"

using namespace tessaro;

namespace {

// Runs three timed steps on one Drawing, a bulk add, its undo and its redo, and reads the
// process's resident size before the first and after each. The steps must stay in this order: undo
// and redo act on the transaction just made, and each memory figure is a difference from the same
// starting reading. A subscriber meanwhile sums the changes carried by the events.
long residentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  // statm counts in pages, so the second field times the page size gives bytes; if the file can't
  // be read the result is 0.
  return resident * sysconf(_SC_PAGESIZE);
}

template <class F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
  Drawing doc;
  std::size_t events = 0;
  auto unsubscribe = doc.subscribe([&](const DocEvent& e) { events += e.changes.size(); });

  const long before = residentBytes();
  const double add = seconds([&] {
    doc.transact("Líneas", [&](Transaction& tx) {
      for (long i = 0; i < count; ++i) {
        // Lays the lines out in rows of 1000: i = 2345 gives x = 345, y = 2.
        const double x = static_cast<double>(i % 1000), y = static_cast<double>(i / 1000);
        tx.add(Line{{x, y}, {x + 0.5, y + 0.5}});
      }
    });
  });
  const long afterAdd = residentBytes();
  const double undo = seconds([&] { doc.undo(); });
  const long afterUndo = residentBytes();
  const double redo = seconds([&] { doc.redo(); });
  const long afterRedo = residentBytes();

  const double n = static_cast<double>(count);
  std::printf("entities            %ld (drawing holds %zu)\n", count, doc.entityCount());
  std::printf("add (1 transaction) %.3f s\n", add);
  std::printf("undo                %.3f s\n", undo);
  std::printf("redo                %.3f s\n", redo);
  std::printf("resident per LINE   %.1f bytes after add, %.1f after undo, %.1f after redo\n",
              (afterAdd - before) / n, (afterUndo - before) / n, (afterRedo - before) / n);
  std::printf("changes delivered   %zu\n", events);
  unsubscribe();
  return 0;
}
