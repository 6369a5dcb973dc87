#include <exception>
#include <stdexcept>

#include <Standard_Failure.hxx>

#include "registry.h"
#include "tessaro/solid-client/wire.h"

namespace tessaro::solid {
namespace {

const OperationTable& operations() {
  static const OperationTable table = [] {
    OperationTable t;
    addPrimitiveOperations(t);
    addProfileOperations(t);
    addBooleanOperations(t);
    addBlendOperations(t);
    addFaceOperations(t);
    addQueryOperations(t);
    addMeshOperations(t);
    addSectionOperations(t);
    addExchangeOperations(t);
    return t;
  }();
  return table;
}

}  // namespace

Json runOperation(const std::string& method, const Json& args) {
  const auto it = operations().find(method);
  if (it == operations().end()) throw std::invalid_argument("unknown operation " + method);
  return it->second(args.is_array() ? args : Json::array());
}

int serve(int in, int out) {
  for (;;) {
    std::optional<Json> request;
    try {
      request = wire::readMessage(in);
    } catch (const std::exception&) {
      return 2;
    }
    if (!request) return 0;
    Json reply = {{"id", request->value("id", 0)}};
    try {
      reply["value"] =
          runOperation(request->value("method", ""), request->value("args", Json::array()));
      reply["ok"] = true;
    } catch (const Refusal& e) {
      reply["ok"] = false;
      reply["error"] = e.what();
      reply["engine"] = true;
    } catch (const Standard_Failure& e) {
      reply["ok"] = false;
      reply["error"] = std::string(e.DynamicType()->Name()) + ": " + e.GetMessageString();
      reply["engine"] = false;
    } catch (const std::exception& e) {
      reply["ok"] = false;
      reply["error"] = e.what();
      reply["engine"] = false;
    }
    try {
      wire::writeMessage(out, reply);
    } catch (const std::exception&) {
      return 2;
    }
  }
}

}  // namespace tessaro::solid
