// tessaro-solid-worker: the solid engine process.
//
// Reads requests on standard input and writes replies on standard output (both the same
// socket when started by the program). Anything the kernel prints goes to standard error
// so that it never mixes with the replies.
//
// `tessaro-solid-worker --selftest FILE` runs the 3D self-test against a fresh copy of
// itself and writes the result to FILE.
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "tessaro/base/scheduler.h"
#include "tessaro/solid-client/client.h"
#include "tessaro/solid-client/selftest.h"
#include "tessaro/solid-worker/operations.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--selftest") == 0) {
    tessaro::LoopScheduler scheduler;
    configureSolidEngine(scheduler);  // the worker next to this executable: itself
    if (!tessaro::writeSolidSelfTest(scheduler, tessaro::solidWorkerPath(), argv[2])) {
      std::perror(argv[2]);
      return 1;
    }
    return 0;
  }
  const int in = ::dup(0);
  const int out = ::dup(1);
  ::dup2(2, 1);
  return tessaro::solid::serve(in, out);
}
