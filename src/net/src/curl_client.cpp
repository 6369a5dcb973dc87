// The libcurl client: one multi handle, polled from the Scheduler while transfers run.
#include <curl/curl.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "tessaro/base/i18n.h"
#include "tessaro/base/scheduler.h"
#include "tessaro/net/http_client.h"

namespace tessaro::net {

// start() and finish() pass these same Spanish texts to t(), so a change of wording has to be made
// in both places.
TESSARO_TRANSLATIONS(
    netHttp,
    {
        {"sin conexión", "no connection"},
        {"la dirección {host} no está permitida", "the address {host} is not allowed"},
        {"la dirección no es http:// ni https://", "the address is neither http:// nor https://"},
        {"no se ha podido conectar con {host}", "could not connect to {host}"},
        {"el servicio no ha respondido a tiempo", "the service did not answer in time"},
        {"la petición se ha interrumpido", "the request was interrupted"},
        {"demasiadas redirecciones", "too many redirects"},
        {"error de red: {reason}", "network error: {reason}"},
    });

namespace {

// Delay between polls while transfers remain. The first poll after schedule() uses a delay of 0
// instead.
constexpr double kPollMs = 5;

struct GlobalInit {
  GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

std::string noProxyList() {
  std::string list = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"})
    if (const char* v = std::getenv(name); v && *v) {
      list += ",";
      list += v;
      break;
    }
  return list;
}

class CurlClient final : public HttpClient, public std::enable_shared_from_this<CurlClient> {
 public:
  CurlClient(Scheduler& scheduler, AllowList allowed)
      : scheduler_(scheduler), allowed_(std::move(allowed)) {
    // A function-local static, so libcurl's global setup runs once per process, before the first
    // multi handle is made.
    static GlobalInit init;
    multi_ = curl_multi_init();
  }
  ~CurlClient() override {
    if (timer_) scheduler_.cancel(*timer_);
    // libcurl wants each easy handle taken out of the multi handle before it is freed, and the
    // multi handle freed last.
    for (auto& [easy, t] : transfers_) {
      curl_multi_remove_handle(multi_, easy);
      cleanup(*t);
      curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi_);
  }

  // Does no network work itself: start() registers the transfer and a later poll() drives it. A
  // refused address is reported by rejecting the completion, not by throwing.
  Completion<HttpResponse> send(HttpRequest request) override {
    Completion<HttpResponse> done;
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->done = done;
    t->url = t->request.url;
    start(std::move(t));
    return done;
  }

  // Affects later start() calls, including the next redirect hop of a request already under way.
  void allowHost(std::string host) override { allowed_.allow(std::move(host)); }
  const AllowList& allowList() const override { return allowed_; }

 private:
  // One request across all its redirect hops. libcurl keeps raw pointers to this object, its error
  // buffer and the request body, so it lives on the heap and must not move or die while its easy
  // handle is in use.
  struct Transfer {
    HttpRequest request;
    Completion<HttpResponse> done;
    std::string url;  // of this hop
    int redirects = 0;
    HttpResponse response;
    curl_slist* headers = nullptr;
    bool stopped = false;  // the body callback said stop
    char error[CURL_ERROR_SIZE] = {};
  };

  // Only bodies with a status below 300 are streamed to onBody. Redirect and error bodies collect
  // in response.body, so a streaming caller can still read an error's text there.
  static std::size_t onData(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * n;
    if (t->request.onBody && t->response.status < 300) {
      if (!t->request.onBody(std::string_view(data, bytes))) {
        t->stopped = true;
        // A count other than the one received makes libcurl end the transfer with
        // CURLE_WRITE_ERROR; finish() uses stopped to tell this from a real write failure.
        return 0;
      }
    } else {
      t->response.body.append(data, bytes);
    }
    return bytes;
  }

  static std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t bytes = size * n;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // A status line opens a new header block. One transfer can bring several, such as an interim
    // 100 before the final 200, and only the last block's headers and status are kept.
    if (line.starts_with("HTTP/")) {
      t->response.headers.clear();
      const std::size_t sp = line.find(' ');
      if (sp != std::string_view::npos) t->response.status = std::atoi(line.data() + sp + 1);
    } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      t->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return bytes;
  }

  // Runs for the first address and again for every redirect, so each hop passes the scheme and
  // allow list checks before a handle is created.
  void start(std::unique_ptr<Transfer> t) {
    const auto host = urlHost(t->url);
    if (!host) {
      t->done.reject(std::make_exception_ptr(
          HttpError(HttpErrorKind::BadUrl, tessaro::t("la dirección no es http:// ni https://"))));
      return;
    }
    if (!allowed_.allowsHost(*host)) {
      t->done.reject(std::make_exception_ptr(
          HttpError(HttpErrorKind::NotAllowed,
                    tessaro::t("la dirección {host} no está permitida", {{"host", *host}}))));
      return;
    }
    CURL* easy = curl_easy_init();
    const HttpRequest& r = t->request;
    // Drops the status, headers and body left by the previous hop.
    t->response = HttpResponse{};
    curl_easy_setopt(easy, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Redirects are not followed by libcurl, which would skip the allow list; finish() follows
    // them through start().
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // Each hop gets a new easy handle, so the time limit starts again after a redirect.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutMs));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxyList().c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Tessaro/0.1");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlClient::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlClient::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    if (r.method == "POST" || !r.body.empty()) {
      // The explicit size lets the body contain zero bytes. CURLOPT_POSTFIELDS does not copy the
      // data, which stays in the Transfer.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
    }
    // Replaces only the verb: a PUT with a body is set up as a POST above and then renamed.
    if (r.method != "GET" && r.method != "POST")
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    for (const auto& [k, v] : r.headers)
      t->headers = curl_slist_append(t->headers, (k + ": " + v).c_str());
    if (t->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    curl_multi_add_handle(multi_, easy);
    transfers_.emplace(easy, std::move(t));
    schedule();
  }

  // libcurl does not copy the header list, so this may run only once the transfer is over or its
  // handle is out of the multi handle.
  static void cleanup(Transfer& t) {
    if (t.headers) curl_slist_free_all(t.headers);
    t.headers = nullptr;
  }

  // Queues a first poll unless one is pending. The weak pointer keeps a waiting timer from
  // prolonging the client's life.
  void schedule() {
    if (timer_ || transfers_.empty()) return;
    std::weak_ptr<CurlClient> self = weak_from_this();
    timer_ = scheduler_.after(0, [self] {
      if (auto s = self.lock()) s->poll();
    });
  }

  void poll() {
    timer_.reset();
    // Requests given up by their owner.
    for (auto it = transfers_.begin(); it != transfers_.end();) {
      // The owner may have settled the completion itself; dropping the transfer here ends its
      // network work before the next perform.
      if (it->second->done.settled()) {
        curl_multi_remove_handle(multi_, it->first);
        cleanup(*it->second);
        curl_easy_cleanup(it->first);
        it = transfers_.erase(it);
      } else {
        ++it;
      }
    }
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      CURL* easy = m->easy_handle;
      const CURLcode code = m->data.result;
      // Taken out of the map before finish() runs, because a redirect makes start() insert a new
      // entry. The message is invalid once its handle is removed, hence the copies of easy and
      // code above.
      auto node = transfers_.extract(easy);
      curl_multi_remove_handle(multi_, easy);
      if (node.empty()) {
        curl_easy_cleanup(easy);
        continue;
      }
      std::unique_ptr<Transfer> t = std::move(node.mapped());
      char* redirect = nullptr;
      if (code == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirect);
      // The redirect string belongs to the easy handle, so it is copied before
      // curl_easy_cleanup().
      const std::string next = redirect ? redirect : "";
      const std::string host = urlHost(t->url).value_or("");
      curl_easy_cleanup(easy);
      cleanup(*t);
      finish(std::move(t), code, next, host);
    }
    if (!transfers_.empty()) {
      std::weak_ptr<CurlClient> self = weak_from_this();
      timer_ = scheduler_.after(kPollMs, [self] {
        if (auto s = self.lock()) s->poll();
      });
    }
  }

  // Ends a hop by following a redirect, resolving or rejecting. Any HTTP status counts as an
  // answer, so a 404 or 500 resolves; rejection is for transport errors and too many redirects.
  void finish(std::unique_ptr<Transfer> t, CURLcode code, const std::string& redirect,
              const std::string& host) {
    if (t->done.settled()) return;
    if (code == CURLE_OK) {
      const int status = t->response.status;
      if (status >= 300 && status < 400 && !redirect.empty()) {
        // With maxRedirects at 2, the third redirect raises the count to 3 and is rejected; at 0
        // the first one is.
        if (++t->redirects > t->request.maxRedirects) {
          t->done.reject(std::make_exception_ptr(
              HttpError(HttpErrorKind::Failed, tessaro::t("demasiadas redirecciones"))));
          return;
        }
        t->url = redirect;
        start(std::move(t));
        return;
      }
      // The address of the last hop, which differs from request.url after a redirect.
      t->response.url = t->url;
      t->done.resolve(std::move(t->response));
      return;
    }
    HttpErrorKind kind = HttpErrorKind::Failed;
    std::string message;
    switch (code) {
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
        kind = HttpErrorKind::Offline;
        message = tessaro::t("sin conexión");
        break;
      case CURLE_COULDNT_CONNECT:
        kind = HttpErrorKind::Connect;
        message = tessaro::t("no se ha podido conectar con {host}", {{"host", host}});
        break;
      case CURLE_OPERATION_TIMEDOUT:
        kind = HttpErrorKind::Timeout;
        message = tessaro::t("el servicio no ha respondido a tiempo");
        break;
      case CURLE_WRITE_ERROR:
        if (t->stopped) {
          kind = HttpErrorKind::Cancelled;
          message = tessaro::t("la petición se ha interrumpido");
          break;
        }
        [[fallthrough]];
      default:
        message = tessaro::t(
            "error de red: {reason}",
            {{"reason", t->error[0] ? std::string(t->error) : curl_easy_strerror(code)}});
    }
    t->done.reject(std::make_exception_ptr(HttpError(kind, message)));
  }

  Scheduler& scheduler_;
  AllowList allowed_;
  CURLM* multi_ = nullptr;
  // Owns the Transfer but not the easy handle used as key, so whoever removes an entry must also
  // free the handle.
  std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
  std::optional<Scheduler::TimerId> timer_;
};

}  // namespace

// Shared ownership is required: without it weak_from_this() is empty and the timers would never
// reach poll().
std::shared_ptr<HttpClient> makeHttpClient(Scheduler& scheduler, AllowList allowed) {
  return std::make_shared<CurlClient>(scheduler, std::move(allowed));
}

}  // namespace tessaro::net
