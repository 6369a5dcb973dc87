// Coordinates typed at point prompts.
//
//   x,y,z   x,y      a point (z = 0 when left out)
//   d<a     d<a,z    polar / cylindrical: distance d at a degrees in XY (height z)
//   d<a<b            spherical: d at a degrees in XY and b degrees above it
//   d                direct distance: d from the reference point towards the cursor
//   @...             relative to the last point;  #... absolute
//
// Blanks are ignored. Everything is in the coordinates of the current UCS.
#pragma once

#include <optional>
#include <string_view>

#include "tessaro/core/types.h"

namespace tessaro {

// `last` is the last point given (the origin of relative input; none = the origin), `base`
// the reference of a direct distance (none = `last`) and `cursor` its direction. Nothing when
// the text is none of the forms, or a direct distance has no reference or no cursor, or the
// cursor sits on the reference.
std::optional<Point3> parsePoint3(std::string_view text, std::optional<Point3> last = {},
                                  std::optional<Point3> base = {},
                                  std::optional<Point3> cursor = {});
// The same for 2D input.
std::optional<Point2> parsePoint(std::string_view text, std::optional<Point2> last = {},
                                 std::optional<Point2> base = {},
                                 std::optional<Point2> cursor = {});

}  // namespace tessaro
