/*
 * Serves HTTP over a loopback socket with one accepting thread and one worker thread per
 * connection. The worker reads a single request, parses and records it, calls the test's handler
 * and sends the reply, then closes the connection. The list of requests is shared between threads
 * and guarded by the mutex, while the stop flag is polled in the waiting loops so that destruction
 * need not sit out a long delay. Since workers run side by side, a handler that touches shared
 * state must do its own locking.
 */
#include "tessaro/testing/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace tessaro::testing {

namespace {

std::string lowerText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Also turns '+' into a space, as in form-encoded queries: "a%20b+c" gives "a b c". A '%' without
// two hex digits after it is kept as it is.
std::string percentDecode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i] == '+' ? ' ' : s[i]);
    }
  }
  return out;
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

}  // namespace

// Returns the first match in the order sent, so a repeated key hides its later values, and an
// absent key looks the same as an empty one.
std::string ServedRequest::queryValue(const std::string& key) const {
  for (const auto& [k, v] : query)
    if (lowerText(k) == lowerText(key)) return v;
  return "";
}

LoopbackServer::LoopbackServer(Handler handler) : handler_(std::move(handler)) {
  listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listen_ < 0) throw std::runtime_error("socket");
  int one = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, so servers can run at the same time. getsockname
  // below reads back which one it was.
  addr.sin_port = 0;
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_, 16) != 0)
    throw std::runtime_error("bind");
  socklen_t len = sizeof addr;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, once the socket is listening and the port is known. A client may connect as soon
  // as the constructor returns, because the connection waits in the backlog until it is accepted.
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  stop_ = true;
  ::shutdown(listen_, SHUT_RDWR);
  ::close(listen_);
  // The accepting thread must be joined before the workers: it alone adds to workers_, so
  // afterwards the vector can be walked without a lock. A handler that blocks holds up the
  // destructor.
  thread_.join();
  for (auto& w : workers_) w.join();
}

std::string LoopbackServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<ServedRequest> LoopbackServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LoopbackServer::serve() {
  while (!stop_) {
    pollfd p{listen_, POLLIN, 0};
    // The 50 ms limit brings the loop back to test stop_ even when nobody connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(listen_, nullptr, nullptr);
    if (fd < 0) continue;
    workers_.emplace_back([this, fd] { answer(fd); });
  }
}

void LoopbackServer::answer(int fd) {
  std::string in;
  char buf[8192];
  std::size_t headerEnd = std::string::npos;
  std::size_t contentLength = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Reading ends with a complete request, a closed or failed connection, the 10 second limit or a
  // stop.
  while (std::chrono::steady_clock::now() < deadline && !stop_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, static_cast<std::size_t>(n));
    if (headerEnd == std::string::npos) {
      headerEnd = in.find("\r\n\r\n");
      if (headerEnd != std::string::npos) {
        const std::string head = lowerText(in.substr(0, headerEnd));
        const std::size_t cl = head.find("content-length:");
        // "content-length:" is 15 characters long, and stoul skips the blanks after it and stops
        // at the line's end. Without the header the length stays 0 and the request ends with its
        // blank line.
        if (cl != std::string::npos) contentLength = std::stoul(head.substr(cl + 15));
      }
    }
    if (headerEnd != std::string::npos && in.size() >= headerEnd + 4 + contentLength) break;
  }
  // Without a complete header block nothing is recorded and the handler is not called. A body cut
  // short does go on, with the bytes that arrived.
  if (headerEnd == std::string::npos) {
    ::close(fd);
    return;
  }
  ServedRequest r;
  {
    const std::string head = in.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // 4.
    const std::size_t a = first.find(' '), b = first.rfind(' ');
    r.method = first.substr(0, a);
    r.target = first.substr(a + 1, b - a - 1);
    const std::size_t q = r.target.find('?');
    r.path = r.target.substr(0, q);
    if (q != std::string::npos) {
      std::string_view query = std::string_view(r.target).substr(q + 1);
      while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const std::size_t eq = pair.find('=');
        // Decoding comes after splitting, so an encoded '&' or '=' stays inside its value. A key
        // without '=' gets an empty value.
        r.query.emplace_back(
            percentDecode(pair.substr(0, eq)),
            eq == std::string_view::npos ? "" : percentDecode(pair.substr(eq + 1)));
        // Needed before the next step: npos + 1 wraps to 0, which would remove nothing and loop
        // for ever.
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
      }
    }
    // lineEnd is the line break before the header to be read. The last header has none after it,
    // so next becomes npos, substr takes the rest and the loop ends.
    while (lineEnd != std::string::npos && lineEnd + 2 < head.size()) {
      const std::size_t next = head.find("\r\n", lineEnd + 2);
      const std::string line = head.substr(lineEnd + 2, next - lineEnd - 2);
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        r.headers.emplace_back(line.substr(0, colon), value);
      }
      lineEnd = next;
    }
    r.body = in.substr(headerEnd + 4, contentLength);
  }
  {
    // Recorded before the handler runs, so a client that has its reply will find the request in
    // requests(). The lock is released first, so the handler may call requests() itself.
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(r);
  }
  const ServedReply reply = handler_(r);
  // Sleeps in steps of 10 ms so that a stop cuts a long delay short.
  for (int waited = 0; waited < reply.delayMs && !stop_; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!reply.close && !stop_) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                      "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                      "\r\nConnection: close\r\n";
    for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
    out += "\r\n" + reply.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
      // hung up into an error here, not a SIGPIPE that would end the test program.
      const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
  }
  ::close(fd);
}

}  // namespace tessaro::testing
