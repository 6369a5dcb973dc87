#pragma once
// User coordinate systems {origin, x, y}; z is x cross y.

#include <optional>

#include "tessaro/geom/matrix4.h"

namespace tessaro::geom {

inline const Ucs kWorldUcs{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// A UCS from an origin, an X direction and a hint in the XY plane (a direction, or a point
// minus the origin). None when X has no length or the hint is parallel to X.
std::optional<Ucs> makeUcs(Point3 origin, Point3 xDir, Point3 yHint);
// As makeUcs, with a point in the XY plane instead of a direction.
std::optional<Ucs> makeUcsFromPoints(Point3 origin, Point3 xPoint, Point3 xyPoint);
inline Point3 ucsZ(const Ucs& u) { return cross(u.x, u.y); }
// Columns X, Y, Z and the origin: UCS coordinates to world.
Matrix4 ucsMatrix(const Ucs& u);
// World to UCS coordinates.
Matrix4 ucsInverseMatrix(const Ucs& u);
Point3 toUcs(const Ucs& u, Point3 world);
Point3 fromUcs(const Ucs& u, Point3 local);
bool isWorldUcs(const Ucs& u);

}  // namespace tessaro::geom
