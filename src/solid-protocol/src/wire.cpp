/*
 * Frames JSON messages as a length and a CBOR body, and moves them over a descriptor or out of a
 * byte buffer. The blocking pair loops until a whole message has passed, while Decoder gathers
 * whatever bytes arrive and hands out a message once it is complete. Both readers check the length
 * against kMaxMessage before relying on it. The envelope functions at the end build and read the
 * request and reply objects that travel inside.
 */
#include "tessaro/solid-protocol/wire.h"

#include <cerrno>
#include <stdexcept>

#include <sys/socket.h>
#include <unistd.h>

namespace tessaro::wire {

namespace {

// Needs four readable bytes and gives the same result on any host byte order: 2C 01 00 00 is 0x2C
// + 256 = 300. Each byte is widened before shifting, so the top one never reaches a sign bit.
std::uint32_t readLength(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// Reads exactly n bytes; false at a clean end of input before the first byte.
bool readAll(int fd, std::uint8_t* p, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, p + got, n - got);
    if (r == 0) {
      // Zero bytes at the very start is a normal end; after a partial read it means the message
      // was cut.
      if (got == 0) return false;
      throw std::runtime_error("message cut short");
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("read failed");
    }
    got += std::size_t(r);
  }
  return true;
}

}  // namespace

std::vector<std::uint8_t> encode(const Json& message) {
  std::vector<std::uint8_t> body = Json::to_cbor(message);
  std::vector<std::uint8_t> out(4 + body.size());
  const auto n = std::uint32_t(body.size());
  out[0] = std::uint8_t(n);
  out[1] = std::uint8_t(n >> 8);
  out[2] = std::uint8_t(n >> 16);
  out[3] = std::uint8_t(n >> 24);
  std::memcpy(out.data() + 4, body.data(), body.size());
  return out;
}

std::optional<Json> readMessage(int fd) {
  std::uint8_t head[4];
  if (!readAll(fd, head, 4)) return std::nullopt;
  const std::uint32_t n = readLength(head);
  if (n > kMaxMessage) throw std::runtime_error("message too long");
  std::vector<std::uint8_t> body(n);
  // The header promised a body, so even a clean end at this point is an error, unlike the end
  // before a header.
  if (n > 0 && !readAll(fd, body.data(), n)) throw std::runtime_error("message cut short");
  return Json::from_cbor(body);
}

void writeMessage(int fd, const Json& message) {
  const std::vector<std::uint8_t> bytes = encode(message);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    const ssize_t w = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    // send works only on sockets, so a pipe or a file falls back to write. If write fails too, w
    // is still negative and errno is now write's, which the check below handles.
    if (w < 0 && errno == ENOTSOCK) {
      const ssize_t v = ::write(fd, bytes.data() + sent, bytes.size() - sent);
      if (v >= 0) {
        sent += std::size_t(v);
        continue;
      }
    }
    if (w < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("write failed");
    }
    sent += std::size_t(w);
  }
}

void Decoder::feed(const std::uint8_t* data, std::size_t n) {
  // When everything has been consumed the buffer can be emptied without moving any bytes.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + n);
}

std::optional<Json> Decoder::next() {
  const std::size_t avail = buffer_.size() - start_;
  if (avail < 4) return std::nullopt;
  const std::uint32_t n = readLength(buffer_.data() + start_);
  if (n > kMaxMessage) throw std::runtime_error("message too long");
  // Nothing is consumed until the whole body is there, so the header is simply read again on the
  // next call.
  if (avail < 4 + std::size_t(n)) return std::nullopt;
  const auto first = buffer_.begin() + std::ptrdiff_t(start_ + 4);
  Json message = Json::from_cbor(first, first + n);
  start_ += 4 + n;
  // Consumed bytes are dropped only beyond 1 MiB and when they outweigh the rest, so each erase
  // moves fewer bytes than it frees.
  if (start_ > (1u << 20) && start_ * 2 > buffer_.size()) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start_));
    start_ = 0;
  }
  return message;
}

Json requestMessage(long id, SolidMethod method, Json args) {
  return {{"id", id}, {"method", methodName(method)}, {"args", std::move(args)}};
}

// An absent id reads as 0, and args that are not a list stay the empty list. The sent name is kept
// so that an error can quote it.
Request requestFrom(const Json& message) {
  Request r;
  r.id = message.value("id", 0L);
  r.name = message.value("method", std::string());
  r.method = methodNamed(r.name);
  if (const auto a = message.find("args"); a != message.end() && a->is_array()) r.args = *a;
  return r;
}

Json valueReply(long id, Json value) {
  return {{"id", id}, {"ok", true}, {"value", std::move(value)}};
}

Json errorReply(long id, const std::string& error, bool engine) {
  return {{"id", id}, {"ok", false}, {"error", error}, {"engine", engine}};
}

// An absent "ok" counts as failure, and an absent "engine" as a failure that is not a refusal.
Reply replyFrom(const Json& message) {
  Reply r;
  r.id = message.value("id", 0L);
  r.ok = message.value("ok", false);
  if (const auto v = message.find("value"); v != message.end()) r.value = *v;
  r.error = message.value("error", std::string());
  r.engine = message.value("engine", false);
  return r;
}

}  // namespace tessaro::wire
