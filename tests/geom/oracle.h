/*
 * Parses the table afresh on each call and returns, in file order, the rows whose first word is
 * the tag, with the numbers before a "|" as inputs and those after it as outputs. A tag without
 * rows gives an empty list, as does a file that cannot be opened.
 */
#pragma once
// Reads the expected-value table written by tests/fixtures/geom/make_oracle.py.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessaro::geom::test {

struct OracleCase {
  std::vector<double> in, out;
};

inline std::vector<OracleCase> oracleCases(const std::string& tag) {
  std::ifstream file(std::string(TESSARO_SOURCE_DIR) + "/tests/fixtures/geom/geom_oracle.txt");
  std::vector<OracleCase> cases;
  std::string lineText;
  while (std::getline(file, lineText)) {
    std::istringstream in(lineText);
    std::string word;
    in >> word;
    if (word != tag) continue;
    OracleCase c;
    bool after = false;
    while (in >> word) {
      if (word == "|") {
        after = true;
        continue;
      }
      (after ? c.out : c.in).push_back(std::stod(word));
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

}  // namespace tessaro::geom::test
