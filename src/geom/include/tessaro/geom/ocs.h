#pragma once
// Object coordinate systems: the arbitrary-axis rule that gives a plane normal its X and Y
// axes, and the projections of a tilted plane onto world XY.

#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/matrix4.h"

namespace tessaro::geom {

struct Frame3 {
  Point3 x, y, z;
};

// X = unit(Wy x N) when |Nx| < 1/64 and |Ny| < 1/64, else unit(Wz x N); Y = N x X; Z = N.
Frame3 arbitraryAxis(Point3 normal);
// Maps OCS coordinates to world coordinates (columns X, Y, N; no translation).
Matrix4 ocsMatrix(Point3 normal);
// The plane drawn projected on world XY: OCS (x, y) at the elevation to world (x, y).
Matrix2D ocsPlaneMatrix(const Ocs& ocs);
// Whether the OCS is the world plane (+Z normal within 1e-12 in x and y, any elevation).
bool isWorldNormal(Point3 normal);
// An OCS with a +Z normal and elevation 0, which records never store.
bool isTrivialOcs(const Ocs& ocs);
Point3 ocsToWorld(const Ocs& ocs, Point2 p);
Point3 ocsToWorld(Point3 normal, Point3 p);
Point3 worldToOcs(Point3 normal, Point3 p);

}  // namespace tessaro::geom
