// The value of a `%<prop handle property unit decimals>%` field placeholder for an entity.
#pragma once

#include <optional>
#include <string>

#include "tessaro/core/entity.h"
#include "tessaro/geom/layout/fields.h"

namespace tessaro::layout {

// `placeholder` is the parsed "prop" placeholder (arguments: handle, property, unit,
// decimals). Properties: area (closed shapes; unit "m2" gives square metres), longitud and
// perimetro (curves; unit "m" gives metres), radio and diametro (circles and arcs), bloque
// (an insert's block name), capa (the layer), and any key of the entity's property table.
// Numbers have `decimals` digits (default 2) and a decimal comma. None when the entity has
// no such property (the field then shows "####").
std::optional<std::string> fieldPropertyText(const Entity& e, const FieldPlaceholder& placeholder,
                                             std::optional<int> insunits);

}  // namespace tessaro::layout
