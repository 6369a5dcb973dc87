#pragma once
// Transforming entity records: by a 2D matrix (move, copy, rotate, scale, mirror, block
// placement) and by a 4x4 matrix (UCS conversion, 3D move and rotate). Both return a new
// record; the input is never changed.

#include "tessaro/core/entity.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/matrix4.h"

namespace tessaro::geom {

Entity transformEntity(const Entity& e, const Matrix2D& m);
Entity transformEntity(const Entity& e, const Matrix4& m);

// The record as seen in world coordinates when it was given in the UCS, and back.
Entity ucsToWorld(const Entity& e, const Ucs& ucs);
Entity worldToUcs(const Entity& e, const Ucs& ucs);

// The readable one of the angles a and a + pi: the one whose direction is nearer `previous`
// (a on a tie). Both normalised to [0, 2pi).
double readableAngle(double a, double previous);

}  // namespace tessaro::geom
