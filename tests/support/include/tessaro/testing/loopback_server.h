// A small HTTP/1.1 server on the loopback interface for tests of code that talks to outside
// services: it answers each request with what the test's handler returns (a recorded reply
// shape, an error status, a delay, or a connection closed without a reply) and keeps the
// requests it received.
//
//   testing::LoopbackServer server([](const testing::ServedRequest& r) {
//     return testing::ServedReply{200, {{"Content-Type", "text/xml"}}, "<ok/>"};
//   });
//   client->send({.url = server.url("/INSPIRE/wfsCP.aspx?REFCAT=...")});
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tessaro::testing {

struct ServedRequest {
  std::string method;
  std::string target;                                      // path and query, as sent
  std::string path;                                        // without the query
  std::vector<std::pair<std::string, std::string>> query;  // decoded
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string queryValue(const std::string& key) const;  // "" when absent (case-insensitive)
};

struct ServedReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  int delayMs = 0;     // before answering
  bool close = false;  // close the connection without answering
};

class LoopbackServer {
 public:
  using Handler = std::function<ServedReply(const ServedRequest&)>;
  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:{port}{path}".
  std::string url(const std::string& path = "/") const;
  std::vector<ServedRequest> requests() const;

 private:
  void serve();
  void answer(int fd);
  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::thread> workers_;
  mutable std::mutex mutex_;
  std::vector<ServedRequest> requests_;
};

}  // namespace tessaro::testing
