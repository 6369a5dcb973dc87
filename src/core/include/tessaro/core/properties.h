// The editable-property catalogue: for each entity type an ordered list of property
// definitions that the properties palette, LIST and the assistant use to read and change
// entity fields. A table of accessors, so callers never switch on the type themselves.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessaro/core/entity.h"

namespace tessaro {

enum class PropertyKind : std::uint8_t { Length, Angle, Area, Number, Text, Bool };
std::string_view propertyKindName(PropertyKind k);  // "length", "angle", ...

// Numbers for length, angle (degrees), area and number kinds; texts; booleans.
using PropertyValue = std::variant<double, std::string, bool>;

struct PropertyDef {
  std::string_view key;
  std::string_view label;  // Spanish; show it through translate()
  PropertyKind kind;
  std::function<PropertyValue(const Entity&)> get;
  // Returns the new record, or nothing when the value is refused. Empty: read-only.
  std::function<std::optional<Entity>(const Entity&, const PropertyValue&)> set;
  bool readOnly() const { return !set; }
};

// The ordered catalogue of a type (annotation kinds end with the read-only "anno").
const std::vector<PropertyDef>& entityProperties(EntityType type);
const PropertyDef* findProperty(EntityType type, std::string_view key);

// The value of a property, or nothing when the type has no such property.
std::optional<PropertyValue> propertyValue(const Entity& e, std::string_view key);
// Runs the definition's set: the new record, or nothing (unknown or read-only property,
// refused value). Non-finite numbers are always refused.
std::optional<Entity> applyProperty(const Entity& e, std::string_view key,
                                    const PropertyValue& value);

// The value as shown in the palette: numbers in the short format (angles in degrees),
// booleans "Sí" / "No", texts as they are.
std::string propertyText(const PropertyValue& value);

}  // namespace tessaro
