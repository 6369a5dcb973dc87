/*
 * Runs a table of pattern and name pairs through wildcardMatch, then checks how wildcardListMatch
 * combines patterns separated by commas. Case is ignored in both.
 */
#include <gtest/gtest.h>

#include "tessaro/upkeep/wildcard.h"

namespace tessaro {
namespace {

TEST(Wildcard, Patterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "anything", true},       {"MUR*", "muros", true},
      {"MUR*", "xmuros", false},     {"?A", "ba", true},
      {"?A", "bba", false},          {"A#", "A1", true},
      {"A#", "AB", false},           {"@1", "x1", true},
      {"@1", "11", false},           {"A.B", "A-B", true},
      {"A.B", "AxB", false},         {"[AB]1", "b1", true},
      {"[~AB]1", "b1", false},       {"[~AB]1", "c1", true},
      {"[AB", "[AB", true},          {"`*", "*", true},
      {"`*", "x", false},            {"capa ñ", "CAPA Ñ", true},
      {"*-TEXTOS", "BIBLIOTECA-TEXTOS", true},
      {"a*b*c", "aXXbYYc", true},    {"a*b*c", "aXXbYY", false},
  };
  for (const Case& c : cases) {
    // The failing pair is printed, since all rows share this one line.
    EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

TEST(Wildcard, Lists) {
  // An empty list sets no condition, so it accepts the name.
  EXPECT_TRUE(wildcardListMatch("", "x"));
  EXPECT_TRUE(wildcardListMatch(" A* , B* ", "bx"));
  EXPECT_FALSE(wildcardListMatch("A*,B*", "cx"));
  // The name matches * but also the pattern after ~, and the exclusion wins.
  EXPECT_FALSE(wildcardListMatch("*,~TOPO-*", "topo-curvas"));
  EXPECT_TRUE(wildcardListMatch("~TOPO-*", "muros"));  // only exclusions
}

}  // namespace
}  // namespace tessaro
