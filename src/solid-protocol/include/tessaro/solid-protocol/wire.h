// Messages between the program and the solid engine process.
//
// Each message is a 32-bit little-endian length followed by that many bytes of CBOR.
// Numeric arrays (meshes) travel as CBOR byte strings holding the raw little-endian
// values, so they cross without being turned into text.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaro/solid-protocol/methods.h"

namespace tessaro::wire {

using Json = nlohmann::json;

// Largest message accepted (a guard against a corrupt length).
inline constexpr std::uint32_t kMaxMessage = 1u << 30;

std::vector<std::uint8_t> encode(const Json& message);

// Blocking whole-message reading and writing on a file descriptor (the worker side).
// readMessage returns nullopt at end of input; both throw std::runtime_error on a broken
// stream.
std::optional<Json> readMessage(int fd);
void writeMessage(int fd, const Json& message);

// Incremental decoding of a byte stream (the program side, which never blocks).
class Decoder {
 public:
  void feed(const std::uint8_t* data, std::size_t n);
  // The next complete message, or nullopt when more bytes are needed.
  std::optional<Json> next();

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;
};

// The envelopes: a request {id, method, args} and its reply, {id, ok: true, value} or
// {id, ok: false, error, engine} (engine: the failure is the engine's refusal of the input,
// not a failure of the engine).
struct Request {
  long id = 0;
  std::string name;                   // the method as sent
  std::optional<SolidMethod> method;  // nothing when no method has that name
  Json args = Json::array();
};
Json requestMessage(long id, SolidMethod method, Json args);
Request requestFrom(const Json& message);

struct Reply {
  long id = 0;
  bool ok = false;
  Json value;
  std::string error;
  bool engine = false;
};
Json valueReply(long id, Json value);
Json errorReply(long id, const std::string& error, bool engine);
Reply replyFrom(const Json& message);

// Numeric arrays as CBOR byte strings.
template <typename T>
Json packArray(const std::vector<T>& values) {
  std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return Json::binary(std::move(bytes));
}

template <typename T>
std::vector<T> unpackArray(const Json& value) {
  const auto& bytes = value.get_binary();
  std::vector<T> out(bytes.size() / sizeof(T));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

}  // namespace tessaro::wire
