// Pieces shared by the entity encoders: the common part, OCS mapping, colours, xdata.
#pragma once

#include <string>
#include <string_view>

#include "encode/entity_encoder.h"

namespace tessaro::dxfenc {

// Whether the OCS of an entity is not the world plane (normal off +Z by more than 1e-12).
bool hasTiltedOcs(const Entity& e);
double elevationOf(const Entity& e);
// A planar point in world coordinates (DXF stores some entities' points that way).
Point3 worldPoint(const Entity& e, Point2 p);
// A planar direction in world coordinates (no translation).
Point3 worldDirection(const Entity& e, Point2 v);
// 210/220/230 when the OCS is tilted.
void writeExtrusion(DxfWriter& w, const Entity& e);

// 62 and, for RGB, 420 (R2000 only); nothing for ByLayer.
void writeColor(DxfWriter& w, Color c, Variant v);

// (0, type), 5, the extension dictionary, 330, 100 AcDbEntity and the common properties;
// release 12: (0, type), 8, 6, 62, 48.
void writeCommon(EncodeContext& ctx, const Entity& e, std::string_view type,
                 const std::string& handle, const std::string* xdict = nullptr);
// Only the property codes (67, 8, 6, colour, 370, 48).
void writeProperties(EncodeContext& ctx, const Entity& e);

// (1001 TSRO)(1000 ANNO)(1040 scale) for an annotative entity.
void writeAnnoXdata(DxfWriter& w, const Entity& e);

bool equalsNoCase(std::string_view a, std::string_view b);
double deg(double radians);

}  // namespace tessaro::dxfenc
