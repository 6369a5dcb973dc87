// Small shapes for the operation tests, built through the operations themselves.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tessaro/solid-worker/operations.h"

namespace tessaro::solid::testing {

// Arguments written as a braced list of one element may arrive as that element itself.
inline Json listOf(const Json& args) {
  return args.is_array() ? args : Json::array({args});
}

inline Json run(const std::string& method, const Json& args) {
  const std::optional<SolidMethod> m = methodNamed(method);
  if (!m) throw std::invalid_argument("no method " + method);
  return runOperation(*m, listOf(args));
}

inline std::string box(double dx, double dy, double dz) {
  return run("primitive", {{{"type", "box"}, {"dx", dx}, {"dy", dy}, {"dz", dz}}});
}

inline std::string cylinder(double r, double h) {
  return run("primitive", {{{"type", "cylinder"}, {"r", r}, {"h", h}}});
}

// A placement that only moves.
inline Json moved(double x, double y, double z) {
  return Json::array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}

inline Json placed(const std::string& brep, double x = 0, double y = 0, double z = 0) {
  return {{"brep", brep}, {"m", moved(x, y, z)}};
}

inline Json check(const std::string& brep) {
  return run("check", {brep});
}

// The refusal message of an operation, or "" when it did not refuse.
inline std::string refusal(const std::string& method, const Json& args) {
  try {
    run(method, listOf(args));
  } catch (const Refusal& e) {
    return e.what();
  }
  return "";
}

inline Json pt(double x, double y, double z) {
  return Json::array({x, y, z});
}

inline Json line(Json a, Json b) {
  return {{"type", "line"}, {"a", a}, {"b", b}};
}

// A closed rectangle in the XY plane at height z.
inline Json rectangle(double x0, double y0, double x1, double y1, double z = 0) {
  return Json::array({line(pt(x0, y0, z), pt(x1, y0, z)), line(pt(x1, y0, z), pt(x1, y1, z)),
                      line(pt(x1, y1, z), pt(x0, y1, z)), line(pt(x0, y1, z), pt(x0, y0, z))});
}

}  // namespace tessaro::solid::testing
