// Helpers of the commands that bring survey data and geodata into the drawing: metres as the
// drawing's unit, labels in the current text style, fixed layers, arcs as points, and the
// files such commands read.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/core/entity.h"
#include "tessaro/core/types.h"
#include "tessaro/engine/command_context.h"

namespace tessaro {

// How coordinates in metres enter the drawing. An empty drawing not yet modified switches to
// metres and takes them as they are; any other is scaled by its units per metre (1000 /
// millimetres per unit).
struct MetreUnits {
  double perMetre = 1;
  bool switchToMetres = false;
};
MetreUnits metreUnits(const Drawing& doc);
// Drawing units per metre of the drawing as it is (1000 / millimetres per unit).
double unitsPerMetre(const Drawing& doc);
// Sets the header's units to metres when `units` says so.
void applyMetreUnits(Transaction& tx, const MetreUnits& units);

// A TEXT in the drawing's current text style ("Standard" when unset), width factor 1 and no
// obliquing, at its alignment point `p` (hAlign 0 left, 1 centre; vAlign 0 baseline,
// 1 bottom, 2 middle, 3 top).
Text labelText(const Drawing& doc, Point2 p, std::string text, double height, int hAlign,
               int vAlign, double rot = 0);

// Creates the layer with its colour (ACI) when the drawing has none of that name.
void ensureLayer(Transaction& tx, std::string_view name, int aci);

// A polyline's vertices with each bulged segment replaced by points at most `maxDegrees`
// apart (at least two pieces per arc). A closed polyline's first point is not repeated.
std::vector<Point2> bulgePoints(const std::vector<BulgePoint>& vertices, bool closed,
                                double maxDegrees);
// Twice the signed plan area (positive when counter-clockwise).
double doubledRingArea(const std::vector<Point2>& ring);

// A number asked at a prompt: Enter takes `defaultValue` (shown with a decimal comma), a
// decimal comma is accepted, and a text that is not a number or a value `valid` refuses logs
// `message` and asks again.
Task<double> askNumber(CommandContext& ctx, std::string prompt, double defaultValue,
                       std::function<bool(double)> valid, std::string message);
// A number with a decimal comma or point; nothing for other texts.
std::optional<double> parseDecimal(std::string_view text);

// Text decoded as UTF-8: a leading byte-order mark dropped, invalid bytes read as Windows-1252.
std::string utf8Text(std::string bytes);

// The clock as `strftime` formats it, in UTC or local time ("%Y%m%d%H%M%S").
std::string clockText(const char* format, bool utc);

// The bytes of a file; throws DocumentError "No se ha podido leer {name}: {reason}" (the
// file name without its folder).
std::string readFileBytes(const std::string& path);
// The file name without its folder.
std::string baseFileName(std::string_view path);

}  // namespace tessaro
