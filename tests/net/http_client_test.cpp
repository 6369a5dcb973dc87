/*
 * Exercises the HTTP client against small servers on the loopback interface, plus the URL and
 * allow-list helpers on their own. A request returns a Completion, which a coroutine awaits while
 * the fixture keeps running due work on the scheduler the client was built with. The transfers
 * advance only while that loop is pumped, so a test that waits must go through pump(). Failures
 * come back as HttpError exceptions, and their kind is what the tests compare.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tessaro/base/scheduler.h"
#include "tessaro/net/http_client.h"
#include "tessaro/testing/loopback_server.h"

namespace tessaro::net {
namespace {

using testing::LoopbackServer;
using testing::ServedReply;
using testing::ServedRequest;

// Wraps a Completion in a Task so that fetch() can poll done() and take the result. The parameter
// is by value, so it lives in the coroutine frame across the suspension.
Task<HttpResponse> awaitReply(Completion<HttpResponse> c) {
  co_return co_await c;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // Sends the request and runs the loop until it settles (at most 10 s).
  HttpResponse fetch(HttpRequest r) {
    Task<HttpResponse> task = awaitReply(client->send(std::move(r)));
    task.start();
    pump([&] { return task.done(); });
    // A rejected completion throws its error from here, which is how failure() gets to catch it.
    return task.result();
  }
  // Returns quietly when the ten seconds run out, so a caller that depends on the condition has to
  // check it again.
  void pump(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
      clock.runDue();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  HttpErrorKind failure(HttpRequest r) {
    try {
      fetch(std::move(r));
    } catch (const HttpError& e) {
      EXPECT_FALSE(std::string(e.what()).empty());
      return e.kind();
    }
    // Reached only if the fetch succeeded. The value returned next is a filler; the test has
    // already failed, even where Failed was expected.
    ADD_FAILURE() << "no error";
    return HttpErrorKind::Failed;
  }

  // Declared before the client, which is built from it, so the scheduler is also destroyed after
  // the client.
  LoopScheduler clock;
  // Loopback servers are reached without being listed here; other hosts must match the list.
  std::shared_ptr<HttpClient> client = makeHttpClient(clock, AllowList{"ovc.catastro.meh.es"});
};

TEST(UrlTest, HostsLoopbackAndEncoding) {
  EXPECT_EQ(urlHost("https://OVC.Catastro.meh.es/INSPIRE?x=1"), "ovc.catastro.meh.es");
  EXPECT_EQ(urlHost("http://user@127.0.0.1:8080/a"), "127.0.0.1");
  EXPECT_EQ(urlHost("http://[::1]:99/"), "::1");
  EXPECT_EQ(urlHost("ftp://example.org/"), std::nullopt);
  EXPECT_TRUE(isLoopbackHost("127.0.0.1"));
  EXPECT_TRUE(isLoopbackHost("localhost"));
  // The whole host name must match; starting with a loopback address is not enough.
  EXPECT_FALSE(isLoopbackHost("127.0.0.1.example.org"));
  EXPECT_EQ(urlEncode("9872023 VH57"), "9872023%20VH57");
  const AllowList list{"www.ign.es", "*.example.org"};
  EXPECT_TRUE(list.allowsUrl("https://www.ign.es/wms-inspire/pnoa-ma?"));
  EXPECT_TRUE(list.allowsUrl("https://a.b.example.org/"));
  // The wildcard is matched at the end of the host, so a name that merely contains example.org is
  // refused.
  EXPECT_FALSE(list.allowsUrl("https://example.org.evil.com/"));
  EXPECT_FALSE(list.allowsUrl("https://ign.es/"));
}

TEST_F(HttpClientTest, GetWithHeadersAndPostWithBody) {
  LoopbackServer server([](const ServedRequest& r) {
    return ServedReply{
        200, {{"Content-Type", "text/plain"}}, r.method + " " + r.queryValue("a") + " " + r.body};
  });
  HttpRequest get{.url = server.url("/x?a=1%202")};
  get.headers = {{"X-Prueba", "sí"}};
  const HttpResponse r = fetch(get);
  EXPECT_EQ(r.status, 200);
  // The handler joins method, decoded query value and body with spaces; the empty body leaves the
  // trailing space.
  EXPECT_EQ(r.body, "GET 1 2 ");
  EXPECT_EQ(r.header("content-type"), "text/plain");
  const std::vector<ServedRequest> got = server.requests();
  EXPECT_EQ(got.at(0).path, "/x");
  bool sent = false;
  for (const auto& [k, v] : got.at(0).headers) sent |= k == "X-Prueba" && v == "sí";
  EXPECT_TRUE(sent);
  const HttpResponse p = fetch({.method = "POST", .url = server.url("/y"), .body = "{\"q\":1}"});
  // Two spaces, because this URL has no "a" value.
  EXPECT_EQ(p.body, "POST  {\"q\":1}");
}

TEST_F(HttpClientTest, ErrorStatusIsAReplyNotAnError) {
  LoopbackServer server([](const ServedRequest&) { return ServedReply{503, {}, "busy"}; });
  const HttpResponse r = fetch({.url = server.url("/")});
  EXPECT_EQ(r.status, 503);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.body, "busy");
}

TEST_F(HttpClientTest, RefusedHostsAndAddresses) {
  EXPECT_EQ(failure({.url = "https://example.org/"}), HttpErrorKind::NotAllowed);
  EXPECT_EQ(failure({.url = "file:///etc/passwd"}), HttpErrorKind::BadUrl);
  client->allowHost("example.org");
  EXPECT_TRUE(client->allowList().allowsUrl("https://example.org/"));
}

TEST_F(HttpClientTest, TimeOutConnectionRefusedAndClosedWithoutReply) {
  LoopbackServer slow([](const ServedRequest&) { return ServedReply{200, {}, "late", 3000}; });
  // The server holds its reply for 3000 ms, ten times the limit.
  EXPECT_EQ(failure({.url = slow.url("/"), .timeoutMs = 300}), HttpErrorKind::Timeout);
  int port;
  {
    LoopbackServer gone([](const ServedRequest&) { return ServedReply{}; });
    // The server is destroyed at the end of this block, leaving a port on which nothing listens.
    port = gone.port();
  }
  EXPECT_EQ(failure({.url = "http://127.0.0.1:" + std::to_string(port) + "/"}),
            HttpErrorKind::Connect);
  LoopbackServer rude([](const ServedRequest&) { return ServedReply{200, {}, "", 0, true}; });
  EXPECT_EQ(failure({.url = rude.url("/")}), HttpErrorKind::Failed);
}

TEST_F(HttpClientTest, RejectingTheCompletionAbortsTheRequest) {
  LoopbackServer slow([](const ServedRequest&) { return ServedReply{200, {}, "late", 2000}; });
  Completion<HttpResponse> c = client->send({.url = slow.url("/")});
  // Waits until the server has seen the request, so the rejection hits a transfer in flight.
  pump([&] { return !slow.requests().empty(); });
  c.reject(std::make_exception_ptr(std::runtime_error("cancelled")));
  // The next poll drops the transfer and polls no more.
  pump([&] { return clock.pending() == 0; });
  EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(HttpClientTest, StreamsTheBodyAndStopsWhenAsked) {
  const std::string big(200000, 'x');
  LoopbackServer server([&](const ServedRequest&) { return ServedReply{200, {}, big}; });
  std::size_t received = 0;
  HttpRequest r{.url = server.url("/")};
  r.onBody = [&](std::string_view piece) {
    received += piece.size();
    return true;
  };
  // With onBody set, the bytes go to the callback and the reply's own body stays empty.
  EXPECT_TRUE(fetch(r).body.empty());
  EXPECT_EQ(received, big.size());
  // Returning false from the callback ends the transfer as Cancelled.
  r.onBody = [](std::string_view) { return false; };
  EXPECT_EQ(failure(r), HttpErrorKind::Cancelled);
}

TEST_F(HttpClientTest, RedirectsOnlyToAllowedHosts) {
  LoopbackServer target([](const ServedRequest&) { return ServedReply{200, {}, "here"}; });
  LoopbackServer hop([&](const ServedRequest& r) {
    // The redirect target is checked too: the first host is allowed, yet this hop is refused.
    if (r.path == "/away") return ServedReply{302, {{"Location", "https://example.org/"}}, ""};
    return ServedReply{302, {{"Location", target.url("/final")}}, ""};
  });
  const HttpResponse r = fetch({.url = hop.url("/start")});
  EXPECT_EQ(r.body, "here");
  // The reply carries the address it finally came from, not the one requested.
  EXPECT_EQ(r.url, target.url("/final"));
  EXPECT_EQ(failure({.url = hop.url("/away")}), HttpErrorKind::NotAllowed);
}

}  // namespace
}  // namespace tessaro::net
