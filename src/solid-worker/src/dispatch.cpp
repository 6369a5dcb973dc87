/*
 * Answers requests one at a time: each message is read, looked up in a table built at compile
 * time, run, and answered before the next is read. An exception from an operation becomes an error
 * reply and the loop goes on, while a broken stream ends it.
 */
#include <array>
#include <exception>
#include <stdexcept>
#include <utility>

#include <Standard_Failure.hxx>

#include "registry.h"
#include "tessaro/solid-protocol/wire.h"

namespace tessaro::solid {
namespace {

using Operation = Json (*)(const Json& args);

template <std::size_t... I>
constexpr std::array<Operation, kSolidMethodCount> operationTable(std::index_sequence<I...>) {
  return {&operation<SolidMethod(I)>...};
}

constexpr std::array<Operation, kSolidMethodCount> kOperations =
    operationTable(std::make_index_sequence<kSolidMethodCount>());

}  // namespace

Json runOperation(SolidMethod method, const Json& args) {
  // Arguments that are not a list become an empty one, so at() in an operation throws instead of
  // misreading them.
  return kOperations[std::size_t(method)](args.is_array() ? args : Json::array());
}

int serve(int in, int out) {
  for (;;) {
    std::optional<Json> message;
    try {
      message = wire::readMessage(in);
    } catch (const std::exception&) {
      return 2;
    }
    if (!message) return 0;
    const wire::Request request = wire::requestFrom(*message);
    Json reply;
    try {
      if (!request.method) throw std::invalid_argument("unknown operation " + request.name);
      reply = wire::valueReply(request.id, runOperation(*request.method, request.args));
    } catch (const Refusal& e) {
      // Must precede the std::exception handler, since Refusal derives from it and would lose its
      // engine flag.
      reply = wire::errorReply(request.id, e.what(), true);
    } catch (const Standard_Failure& e) {
      reply = wire::errorReply(
          request.id, std::string(e.DynamicType()->Name()) + ": " + e.GetMessageString(), false);
    } catch (const std::exception& e) {
      reply = wire::errorReply(request.id, e.what(), false);
    }
    try {
      wire::writeMessage(out, reply);
    } catch (const std::exception&) {
      return 2;
    }
  }
}

}  // namespace tessaro::solid
