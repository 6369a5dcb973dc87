// The table of operations by name.
#pragma once

#include <map>
#include <string>

#include "tessaro/solid-worker/operations.h"

namespace tessaro::solid {

using Operation = Json (*)(const Json& args);
using OperationTable = std::map<std::string, Operation>;

// Each family of operations adds its entries.
void addPrimitiveOperations(OperationTable& table);
void addProfileOperations(OperationTable& table);
void addBooleanOperations(OperationTable& table);
void addBlendOperations(OperationTable& table);
void addFaceOperations(OperationTable& table);
void addQueryOperations(OperationTable& table);
void addMeshOperations(OperationTable& table);
void addSectionOperations(OperationTable& table);
void addExchangeOperations(OperationTable& table);

}  // namespace tessaro::solid
