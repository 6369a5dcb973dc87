// Chains of touching lines, arcs and open polylines (JOIN, and PEDIT's Juntar).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaro/core/entity.h"

namespace tessaro {
class CommandContext;
}

namespace tessaro::modify {

// A LINE, an ARC or an LWPOLYLINE: what a chain may start from.
bool isChainKind(const Entity& e);
// An entity request's check that the picked entity is of a chain kind (else `refusal`).
std::function<std::optional<std::string>(const Handle&)> chainKindCheck(CommandContext& ctx,
                                                                        std::string refusal);

// The vertices of a LINE (bulge 0), an ARC (its start with the bulge of its sweep, then its
// end) or an open LWPOLYLINE (the last bulge set to 0); none for anything else.
std::optional<std::vector<BulgePoint>> chainVertices(const Entity& e);

// The list run the other way: the order reversed and each bulge moved to the other end of
// its segment with its sign changed.
std::vector<BulgePoint> reversedChain(const std::vector<BulgePoint>& v);
// A polyline's vertices reversed: a closed one keeps its first vertex first.
std::vector<BulgePoint> reversedPolyline(const std::vector<BulgePoint>& v, bool closed);

struct JoinedChain {
  std::vector<BulgePoint> vertices;
  bool closed = false;
  std::vector<Handle> joined;  // the candidates taken into the chain, in order
};

// Builds the chain from `source`'s vertices: passes over the remaining candidates append or
// prepend (reversed when needed) every candidate whose ends meet the chain's (1e-6 in x and
// y), until a pass joins nothing. The chain is closed when it has more than two vertices and
// its ends meet (the repeated vertex dropped).
JoinedChain joinChain(std::vector<BulgePoint> source,
                      const std::vector<std::pair<Handle, std::vector<BulgePoint>>>& candidates);

// The chain is open, all straight, and every vertex lies within 1e-6 × max(1, the distance
// between its ends) of the line through them.
bool isStraightChain(const JoinedChain& chain);

}  // namespace tessaro::modify

namespace tessaro::modify {

// The lines, arcs and open polylines among `chosen` other than `source`, with their vertices.
std::vector<std::pair<Handle, std::vector<BulgePoint>>> joinCandidates(
    CommandContext& ctx, const std::vector<Handle>& chosen, const Handle& source);
// Replaces `source` by the chain (a LINE when `asLine` and it is straight, else a polyline of
// `width`) and removes the entities it took in, in one transaction `label`.
void writeChain(CommandContext& ctx, const Entity& source, const JoinedChain& chain, double width,
                bool asLine, std::string_view label);

}  // namespace tessaro::modify
