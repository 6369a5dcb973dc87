// Writing a long list of entities on several threads.
#pragma once

#include <span>

#include "encode/entity_encoder.h"

namespace tessaro::dxfenc {

// Writes the entities in order, each with its own handle, giving exactly the bytes, notes and
// sub-object handles of encodeEntity called on them one after another. Runs of a fixed number
// of entities are written on up to `threads` threads into buffers of their own and joined in
// order; each run's first sub-object handle is counted beforehand (poolHandlesTaken), so the
// output does not depend on the thread count. ctx.solidAcis is called by one thread at a time.
void encodeEntitiesInOrder(EncodeContext& ctx, std::span<const EntityPtr> entities,
                           unsigned threads);

}  // namespace tessaro::dxfenc
