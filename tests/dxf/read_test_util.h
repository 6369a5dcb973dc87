// Small DXF texts for the reader tests, and the bytes of a file.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tessaro::dxftest {

using Pairs = std::vector<std::pair<int, std::string>>;

inline std::string text(const Pairs& pairs) {
  std::string s;
  for (const auto& [code, value] : pairs) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}

// A file with the given ENTITIES objects (and optional BLOCKS and OBJECTS sections).
inline std::string file(const Pairs& entities, const Pairs& blocks = {}, const Pairs& objects = {},
                        const Pairs& header = {}) {
  Pairs all;
  if (!header.empty()) {
    all.push_back({0, "SECTION"});
    all.push_back({2, "HEADER"});
    all.insert(all.end(), header.begin(), header.end());
    all.push_back({0, "ENDSEC"});
  }
  if (!blocks.empty()) {
    all.push_back({0, "SECTION"});
    all.push_back({2, "BLOCKS"});
    all.insert(all.end(), blocks.begin(), blocks.end());
    all.push_back({0, "ENDSEC"});
  }
  all.push_back({0, "SECTION"});
  all.push_back({2, "ENTITIES"});
  all.insert(all.end(), entities.begin(), entities.end());
  all.push_back({0, "ENDSEC"});
  if (!objects.empty()) {
    all.push_back({0, "SECTION"});
    all.push_back({2, "OBJECTS"});
    all.insert(all.end(), objects.begin(), objects.end());
    all.push_back({0, "ENDSEC"});
  }
  all.push_back({0, "EOF"});
  return text(all);
}

// The whole file as it is on disk (empty when it cannot be read).
inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace tessaro::dxftest
