/*
 * Checks how script text is cut into the answers a command would be given. nextToken gives one
 * answer at a time, an empty one standing for Enter, and nullopt at the end; restOfLine takes what
 * is left of a line as one answer.
 */
#include "tessaro/scripting/script_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaro {
namespace {

// The loop tests the optional, not the text, so empty tokens are collected too.
std::vector<std::string> allTokens(std::string text) {
  ScriptReader r(std::move(text));
  std::vector<std::string> out;
  while (auto t = r.nextToken()) out.push_back(*t);
  return out;
}

TEST(ScriptReader, SplitsTokensAndTurnsEmptyTokensIntoEnter) {
  struct Case {
    std::string text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"LINE 0,0 100,0\n\n", {"LINE", "0,0", "100,0", ""}},
      {"LINE 0,0 100,0\r\n\r\n", {"LINE", "0,0", "100,0", ""}},
      {"a  b", {"a", "", "b"}},
      {"a\tb\n", {"a", "b"}},
      {"foo\n", {"foo"}},
      {"foo", {"foo"}},
      {"", {}},
      {"\xEF\xBB\xBF" "CIRCULO 0,0 5\n", {"CIRCULO", "0,0", "5"}},
      {"; a comment\n  ;another\nZOOM E\n;end", {"ZOOM", "E"}},
      {"L 0,0\n; not a token\n5,5\n", {"L", "0,0", "5,5"}},
  };
  // In "a  b" the second space ends an empty token.
  for (const auto& c : cases) EXPECT_EQ(allTokens(c.text), c.tokens) << c.text;
}

TEST(ScriptReader, TextAnswersTakeTheRestOfTheLine) {
  ScriptReader r("TEXT 0,0 2.5 0 Hola mundo, otra vez\nLINE\n");
  EXPECT_EQ(r.nextToken(), "TEXT");
  EXPECT_EQ(r.nextToken(), "0,0");
  EXPECT_EQ(r.nextToken(), "2.5");
  EXPECT_EQ(r.nextToken(), "0");
  // Takes the line break too, so no Enter follows before LINE.
  EXPECT_EQ(r.restOfLine(), "Hola mundo, otra vez");
  EXPECT_EQ(r.nextToken(), "LINE");
  EXPECT_EQ(r.nextToken(), std::nullopt);
  r.restart();
  EXPECT_EQ(r.nextToken(), "TEXT");
}

}  // namespace
}  // namespace tessaro
