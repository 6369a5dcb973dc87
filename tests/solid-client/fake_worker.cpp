// A stand-in for the solid engine process that misbehaves on request, so that the
// client's handling of crashes, hangs and failures is tested against a real process.
// Whatever the method, the first argument says what to do:
//   echo   replies with the other arguments
//   refuse replies with an engine refusal (the second argument)
//   fail   replies with a failure that is not a refusal
//   crash  aborts the process
//   hang   never answers
//   close  closes its end of the connection and runs on without answering
#include <cstdlib>

#include <unistd.h>

#include "tessaro/solid-protocol/wire.h"

int main() {
  const int in = ::dup(0), out = ::dup(1);
  namespace wire = tessaro::wire;
  while (auto message = wire::readMessage(in)) {
    const wire::Request request = wire::requestFrom(*message);
    const std::string what = request.args.empty() ? "" : request.args[0].get<std::string>();
    wire::Json rest = wire::Json::array();
    for (std::size_t i = 1; i < request.args.size(); ++i) rest.push_back(request.args[i]);
    if (what == "crash") std::abort();
    if (what == "hang") {
      for (;;) ::pause();
    }
    if (what == "close") {
      for (int fd : {0, 1, in, out}) ::close(fd);
      for (;;) ::pause();
    }
    if (what == "refuse")
      wire::writeMessage(out, wire::errorReply(request.id, rest.at(0), true));
    else if (what == "fail")
      wire::writeMessage(out, wire::errorReply(request.id, "Standard_OutOfRange", false));
    else
      wire::writeMessage(out, wire::valueReply(request.id, rest));
  }
  return 0;
}
