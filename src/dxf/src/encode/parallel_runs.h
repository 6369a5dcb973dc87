// Work split into numbered runs and shared among a few threads.
#pragma once

#include <cstddef>
#include <functional>

namespace tessaro::dxfenc {

// The threads the writer works with: `requested` when it is above 0, else the machine's
// hardware threads, at least 1 and at most 8 (more bring little: the output is joined by one).
unsigned writerThreads(unsigned requested = 0);

// Calls work(run) once for every run 0..runs-1, on up to `threads` threads (the calling
// thread is one of them), handing the runs out in increasing order; returns when every call
// has returned. The first exception a call throws is rethrown here, after the others finish;
// runs not yet started then are skipped.
void forEachRun(size_t runs, unsigned threads, const std::function<void(size_t run)>& work);

}  // namespace tessaro::dxfenc
