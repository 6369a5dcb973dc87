// Reading the writer's output back as pairs and objects, for checks on exact group codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaro::write_pairs {

struct Pair {
  int code;
  std::string value;
  bool operator==(const Pair&) const = default;
};

struct Object {
  std::string type;
  std::vector<Pair> pairs;  // after the (0, type) pair

  // The values of every pair with the code, in order.
  std::vector<std::string> all(int code) const {
    std::vector<std::string> out;
    for (const Pair& p : pairs)
      if (p.code == code) out.push_back(p.value);
    return out;
  }
  bool has(int code) const { return !all(code).empty(); }
  std::string first(int code) const {
    for (const Pair& p : pairs)
      if (p.code == code) return p.value;
    return "<none>";
  }
};

inline std::vector<Pair> parsePairs(std::string_view text) {
  std::vector<Pair> out;
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  for (size_t i = 0; i + 1 < lines.size(); i += 2)
    out.push_back({std::stoi(lines[i]), lines[i + 1]});
  return out;
}

inline std::vector<Object> parseObjects(std::string_view text) {
  std::vector<Object> out;
  for (Pair& p : parsePairs(text)) {
    if (p.code == 0)
      out.push_back({p.value, {}});
    else if (!out.empty())
      out.back().pairs.push_back(std::move(p));
  }
  return out;
}

// The objects of one section ("ENTITIES", "OBJECTS", ...).
inline std::vector<Object> section(std::string_view text, std::string_view name) {
  std::vector<Object> out;
  bool in = false;
  for (Object& o : parseObjects(text)) {
    if (o.type == "SECTION") {
      in = o.first(2) == name;
      continue;
    }
    if (o.type == "ENDSEC") {
      in = false;
      continue;
    }
    if (in) out.push_back(std::move(o));
  }
  return out;
}

inline const Object* byHandle(const std::vector<Object>& objs, std::string_view handle) {
  for (const Object& o : objs)
    if (o.first(5) == handle) return &o;
  return nullptr;
}

// "" when the two texts are the same; otherwise where they first differ, with the object
// around it: "pair 812 (LAYER 1F): 5 2A / 5 3B".
inline std::string firstDifference(std::string_view a, std::string_view b) {
  if (a == b) return {};
  const std::vector<Pair> x = parsePairs(a), y = parsePairs(b);
  std::string type, handle;
  for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (x[i].code == 0) type = x[i].value, handle.clear();
    if (x[i].code == 5 && handle.empty()) handle = x[i].value;
    if (x[i] == y[i]) continue;
    return "pair " + std::to_string(i) + " (" + type + " " + handle +
           "): " + std::to_string(x[i].code) + " " + x[i].value + " / " +
           std::to_string(y[i].code) + " " + y[i].value;
  }
  return "the same pairs up to pair " + std::to_string(std::min(x.size(), y.size())) + " of " +
         std::to_string(x.size()) + " / " + std::to_string(y.size());
}

}  // namespace tessaro::write_pairs
