/*
 * Decides which hosts requests may reach, and provides text helpers for URLs and response headers.
 * allowsUrl() has urlHost() cut the host out of a URL, then allowsHost() compares it with the
 * loopback names and with hosts_. Entries are lowercased on insertion and hosts on lookup, so case
 * does not matter.
 */
#include <cctype>

#include "tessaro/net/http_client.h"

namespace tessaro::net {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The first match wins, ignoring case. A missing header and one with an empty value give the same
// result.
std::string HttpResponse::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (lower(k) == lower(name)) return v;
  return "";
}

AllowList::AllowList(std::initializer_list<std::string> hosts) {
  for (const auto& h : hosts) allow(h);
}

void AllowList::allow(std::string host) {
  if (!host.empty()) hosts_.insert(lower(host));
}

bool AllowList::allowsHost(std::string_view raw) const {
  const std::string host = lower(raw);
  if (host.empty()) return false;
  if (isLoopbackHost(host) || hosts_.count(host)) return true;
  // For the entry *.b.c the suffix compared is .b.c, so a.b.c passes while b.c and xb.c do not.
  for (const std::string& h : hosts_)
    if (h.starts_with("*.") && host.size() > h.size() - 1 &&
        host.ends_with(std::string_view(h).substr(1)))
      return true;
  return false;
}

bool AllowList::allowsUrl(std::string_view url) const {
  const auto host = urlHost(url);
  return host && allowsHost(*host);
}

std::optional<std::string> urlHost(std::string_view url) {
  const std::string l = lower(url.substr(0, 8));
  std::size_t start;
  if (l.starts_with("https://"))
    start = 8;
  else if (l.starts_with("http://"))
    start = 7;
  else
    return std::nullopt;
  std::string_view rest = url.substr(start);
  // Cut before the search for @, so that an @ in a path or query is not taken for the end of the
  // user info.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
    rest.remove_prefix(at + 1);
  // IPv6 hosts contain colons, so brackets are handled before the port is cut: [::1]:80 gives ::1.
  if (rest.starts_with("[")) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return lower(rest.substr(1, close - 1));
  }
  rest = rest.substr(0, rest.find(':'));
  if (rest.empty()) return std::nullopt;
  return lower(rest);
}

// Expects lowercase input, which allowsHost() supplies. Names such as 127.a.b.c fail on their
// letters.
bool isLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "::1") return true;
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.')
      ++dots;
    else if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
  }
  return dots == 3;
}

std::string urlEncode(std::string_view v) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep both hex indexes within 0 to 15: a slash, 0x2F, becomes %2F.
  for (unsigned char c : v) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace tessaro::net
