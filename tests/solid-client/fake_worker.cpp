// A stand-in for the solid engine process that misbehaves on request, so that the
// client's handling of crashes, hangs and failures is tested against a real process.
//   echo   replies with its arguments
//   refuse replies with an engine refusal (the first argument)
//   fail   replies with a failure that is not a refusal
//   crash  aborts the process
//   hang   never answers
#include <cstdlib>

#include <unistd.h>

#include "tessaro/solid-client/wire.h"

int main() {
  const int in = ::dup(0), out = ::dup(1);
  using tessaro::wire::Json;
  while (auto request = tessaro::wire::readMessage(in)) {
    const std::string method = request->value("method", "");
    const Json args = request->value("args", Json::array());
    Json reply = {{"id", request->value("id", 0)}};
    if (method == "crash") std::abort();
    if (method == "hang") {
      for (;;) ::pause();
    }
    if (method == "refuse") {
      reply["ok"] = false;
      reply["engine"] = true;
      reply["error"] = args.at(0);
    } else if (method == "fail") {
      reply["ok"] = false;
      reply["engine"] = false;
      reply["error"] = "Standard_OutOfRange";
    } else {
      reply["ok"] = true;
      reply["value"] = args;
    }
    tessaro::wire::writeMessage(out, reply);
  }
  return 0;
}
