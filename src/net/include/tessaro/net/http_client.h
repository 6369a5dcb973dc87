// HTTP requests to the program's outside services, through one interface that enforces the
// allow-list of hosts.
//
//   net::HttpRequest req{.url = "https://ovc.catastro.meh.es/INSPIRE/wfsCP.aspx?..."};
//   req.timeoutMs = 20000;
//   net::HttpResponse r = co_await ctx.wait(client.send(std::move(req)));
//
// Every request runs on the interface thread: the client drives its transfers from timers
// of the program's Scheduler, so results, body pieces and errors arrive there, in order,
// with no locks. A request whose Completion is rejected by someone else (a command's wait
// cancelled with Escape) is aborted at the next poll.
//
// Proxies come from the environment as usual for libcurl (http_proxy, https_proxy,
// all_proxy, no_proxy); loopback addresses never go through a proxy. Redirects are followed
// (at most `maxRedirects`) only to hosts the allow-list allows.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaro/base/task.h"

namespace tessaro {
class Scheduler;
}

namespace tessaro::net {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";  // or "POST", "PUT", "DELETE"…
  std::string url;
  HttpHeaders headers;
  std::string body;                 // sent when not empty (POST and PUT)
  double timeoutMs = 30000;         // the whole exchange
  double connectTimeoutMs = 10000;  // until connected
  // Receives the body piece by piece as it arrives (the response's body then stays empty);
  // returning false stops the transfer, which fails as cancelled.
  std::function<bool(std::string_view piece)> onBody;
  int maxRedirects = 5;
};

struct HttpResponse {
  int status = 0;
  HttpHeaders headers;  // of the last response, names as sent
  std::string body;
  std::string url;  // the address that answered (after redirects)
  // The first header of that name (case-insensitive), or "".
  std::string header(std::string_view name) const;
  bool ok() const { return status >= 200 && status < 300; }
};

enum class HttpErrorKind {
  NotAllowed,  // the host is not on the allow-list
  BadUrl,      // not an http:// or https:// address
  Offline,     // no network: the host name cannot be resolved
  Connect,     // the host did not accept the connection
  Timeout,
  Cancelled,  // stopped by the body callback
  Failed,     // anything else (TLS, a broken reply…)
};

// A request that got no HTTP reply. The message is a Spanish sentence fragment ("sin
// conexión", "el servicio no ha respondido a tiempo"…), ready to go into a message.
class HttpError : public std::runtime_error {
 public:
  HttpError(HttpErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}
  HttpErrorKind kind() const { return kind_; }

 private:
  HttpErrorKind kind_;
};

// The hosts requests may go to: loopback always, the program's services and the hosts the
// user configured. Names compare without case; "*.example.org" allows its subdomains.
class AllowList {
 public:
  AllowList() = default;
  AllowList(std::initializer_list<std::string> hosts);
  void allow(std::string host);
  bool allowsHost(std::string_view host) const;
  bool allowsUrl(std::string_view url) const;
  const std::set<std::string>& hosts() const { return hosts_; }

 private:
  std::set<std::string> hosts_;
};

// The host of an http:// or https:// address, lower-cased, without brackets or port; none
// for other addresses.
std::optional<std::string> urlHost(std::string_view url);
bool isLoopbackHost(std::string_view host);
// Percent-encoding of a query value (RFC 3986 unreserved characters kept).
std::string urlEncode(std::string_view value);

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts the request. The completion settles with the reply (whatever its status) or
  // rejects with HttpError; rejecting it from outside aborts the request.
  virtual Completion<HttpResponse> send(HttpRequest request) = 0;
  // Lets requests reach a host the user named (a map service's address typed at a prompt).
  virtual void allowHost(std::string host) = 0;
  virtual const AllowList& allowList() const = 0;
};

// The libcurl client, driven by `scheduler` (which must outlive it).
std::shared_ptr<HttpClient> makeHttpClient(Scheduler& scheduler, AllowList allowed);

}  // namespace tessaro::net
