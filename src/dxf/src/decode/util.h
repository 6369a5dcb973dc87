// Helpers shared by the entity decoders.
#pragma once

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "tessaro/core/entity.h"
#include "tessaro/core/tables.h"
#include "tessaro/dxf/decode_entity.h"
#include "tessaro/dxf/decode_pairs.h"

namespace tessaro::dxfdecode {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

inline double deg(double d) { return d * kPi / 180.0; }
// Into [0, 2pi).
double normAngle(double a);
// Into (-pi, pi].
double normSigned(double a);

// The extrusion (210, 220, 230) and what it means for the entity.
struct Extrusion {
  Point3 n{0, 0, 1};
  bool alongZ = true;    // x and y within 1e-12 (normal +Z or -Z)
  bool mirrored = false; // along -Z
};
Extrusion readExtrusion(DxfPairs pairs);

// The elevation rule of OCS-coordinate kinds.
std::optional<Ocs> elevationOcs(const Extrusion& ex, double elevation);

// The point rule of world-coordinate kinds: (x, y) in the entity plane and the elevation.
struct PlanePoint {
  Point2 p;
  double z = 0;
};
PlanePoint planePoint(const Extrusion& ex, Point3 world);
std::optional<Ocs> pointOcs(const Extrusion& ex, double z);

// A handle value: upper-case hexadecimal without leading zeros (other texts upper-cased).
Handle readHandle(std::string_view text);

// Common fields (handle, layer, colour, linetype, ltscale, lineweight, anno).
void readCommon(DxfPairs pairs, Entity& e);
Color readColor(DxfPairs pairs, int aciCode = 62, int rgbCode = 420);

Point2 pt2(DxfPairs pairs, int xCode, double dx = 0, double dy = 0);
Point3 pt3(DxfPairs pairs, int xCode, double dx = 0, double dy = 0, double dz = 0);
// Integer values, the way every integer group code is read: a decimal integer, or else a
// real truncated toward zero (some writers put "1.0" where an integer belongs); `def` when
// the text is neither. Out-of-range values are clamped, to ±2147483647 for an int (so that
// its magnitude is an int too) and to ±9223372036854775807 for the 64-bit form.
int valueInteger(std::string_view value, int def = 0);
long long valueInteger64(std::string_view value, long long def = 0);
// The first pair with the code read as valueInteger does; `def` when absent.
int integer(DxfPairs pairs, int code, int def = 0);
long long integer64(DxfPairs pairs, int code, long long def = 0);
// A real that stands for an integer, truncated and clamped as valueInteger64 does (0 when
// not finite).
long long toInt(double v);
// Upper-cases ASCII letters and, through ICU, any other letter.
std::string upper(std::string_view s);

// The pairs of the xdata of application `app` (after its 1001, up to the next 1001).
DxfPairs xdata(DxfPairs pairs, std::string_view app);

// Dimension style lookup: by name (any case), else "STANDARD", else the built-in standard.
DimStylePtr findDimStyle(const DxfDecodeContext& ctx, std::string_view name);
// The same without the built-in fallback (nullptr).
DimStylePtr fileDimStyle(const DxfDecodeContext& ctx, std::string_view name);

}  // namespace tessaro::dxfdecode
