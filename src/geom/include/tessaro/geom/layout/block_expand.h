// What an INSERT shows: its block's entities placed in world coordinates, inheriting the
// insert's properties, nested inserts expanded to depth 16, optionally clipped.
#pragma once

#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/geom/matrix2d.h"

namespace tessaro::layout {

inline constexpr int kMaxInsertDepth = 16;

// Translate by -base, scale by (sx, sy), rotate by rot, translate to p.
Matrix2D insertPlacement(const Insert& insert);
// The placement followed by the insert's OCS in-plane matrix when it has a non-world OCS.
Matrix2D insertMatrix(const Entity& insert);

// The block's displayed entities before placement: every entity except ATTDEFs, a constant
// visible ATTDEF as a TEXT of its default value, then the insert's visible ATTRIBs as TEXTs.
std::vector<Entity> blockDisplayedEntities(const Insert& insert);

struct ExpandOptions {
  bool clip = true;  // apply active clip boundaries (and append their frames)
};

// The expanded entities of an INSERT in world coordinates, with the insert's properties
// inherited (inheritFromInsert), handles "{insert}:{i}" (nested
// "{…}:{i}:{j}", clipped pieces "{…}~{n}", clip frames "{…}:clip").
std::vector<Entity> expandInsert(const Entity& insert, const ExpandOptions& options = {});
void appendExpandedInsert(std::vector<Entity>& out, const Entity& insert,
                          const ExpandOptions& options = {});

// A block entity placed by a matrix: exactly when the matrix is a similarity, otherwise by
// the non-uniform-scale fallbacks (texts re-measured, other curves as flattened open
// polylines). Nested INSERTs are not expanded here.
void appendPlaced(std::vector<Entity>& out, const Entity& e, const Matrix2D& m);

// For the 3D view: the MESH records of blocks (at any depth) that carry `model3d`, placed
// like the insert, instead of their 2D entities; other blocks show their 2D expansion
// without clipping.
std::vector<Entity> expandInsert3D(const Entity& insert);

}  // namespace tessaro::layout
