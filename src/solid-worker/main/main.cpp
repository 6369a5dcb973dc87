// tessaro-solid-worker: the solid engine process.
//
// Reads requests on standard input and writes replies on standard output (both the same
// socket when started by the program). Anything the kernel prints goes to standard error
// so that it never mixes with the replies.
#include <unistd.h>

#include "tessaro/solid-worker/operations.h"

int main() {
  const int in = ::dup(0);
  const int out = ::dup(1);
  ::dup2(2, 1);
  return tessaro::solid::serve(in, out);
}
