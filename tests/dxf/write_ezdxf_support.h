// Reading files written by the writer back through an independent reader (ezdxf).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace tessaro::testing_ezdxf {

inline bool ezdxfAvailable(std::string* why) {
  if (!std::filesystem::exists("/usr/bin/python3")) {
    *why = "/usr/bin/python3 is missing: install python3 to check DXF output with ezdxf";
    return false;
  }
  // Static, so Python is started once per test process and later calls reuse the exit code.
  static const int rc = std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1");
  if (rc != 0) {
    *why = "ezdxf is missing: install python3-ezdxf to check DXF output with an outside reader";
    return false;
  }
  return true;
}

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body or in SetUp, not in a helper.
#define TESSARO_REQUIRE_EZDXF()                                                 \
  do {                                                                          \
    std::string why_;                                                           \
    if (!::tessaro::testing_ezdxf::ezdxfAvailable(&why_)) GTEST_SKIP() << why_; \
  } while (0)

// The process id in the name keeps test processes that run at the same time from overwriting each
// other's files.
inline std::filesystem::path tempDir() {
  auto dir =
      std::filesystem::temp_directory_path() / ("tessaro-dxfw-ezdxf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Writes the bytes to a temporary file, reads it with ezdxf (audit included) and returns the
// JSON summary of the checker script.
inline nlohmann::json readWithEzdxf(const std::string& bytes, const std::string& name) {
  auto dir = tempDir();
  auto file = dir / (name + ".dxf");
  auto json = dir / (name + ".json");
  writeBytes(file, bytes);
  // The paths stand between single quotes for the shell, so name must not contain one.
  std::string cmd = "/usr/bin/python3 '" TESSARO_SOURCE_DIR
                    "/tests/fixtures/dxf-write/ezdxf_dump.py' '" +
                    file.string() + "' > '" + json.string() + "' 2> '" + json.string() + ".err'";
  int rc = std::system(cmd.c_str());
  std::ifstream in(json);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (rc != 0) {
    std::ifstream err(json.string() + ".err");
    std::string e((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    ADD_FAILURE() << "ezdxf could not read " << file << ":\n" << e;
    // An empty object makes a caller's check for "entities" fail cleanly instead of reading
    // missing values.
    return nlohmann::json::object();
  }
  nlohmann::json result = nlohmann::json::parse(text);
  // The files stay on disk if the current test has already failed, so they can be inspected. A
  // check that fails after this call finds them removed.
  if (!::testing::Test::HasFailure()) {
    std::filesystem::remove(file);
    std::filesystem::remove(json);
    std::filesystem::remove(json.string() + ".err");
  }
  return result;
}

}  // namespace tessaro::testing_ezdxf
