// A selection of drawing objects read as a terrain surface: 3D faces give triangles
// directly; without any, the points with elevations (points, 3D polyline vertices, polylines
// at their elevation, line ends) are triangulated.
#pragma once

#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/terrain/surface.h"

namespace tessaro::terrain {

// The object's plane is the world XY plane or parallel to it (normal +Z within 1e-9).
bool liesLevel(const Entity& e);

// The points with elevation the objects give (no 3D faces involved).
std::vector<Point3> elevationPoints(const std::vector<EntityPtr>& objects);

// Throws DocumentError "Hacen falta al menos tres puntos con cota, o una malla (MALLATIN)."
// or "Los puntos están en línea: no forman una superficie.".
Surface readSurface(const std::vector<EntityPtr>& objects);

}  // namespace tessaro::terrain
