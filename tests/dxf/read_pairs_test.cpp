/*
 * Checks how DXF text is cut into pairs of group code and value, using strings in memory.
 * DxfPairStream gathers one object per nextObject call, and pairString, pairNumber and hasCode
 * then look codes up in its pairs. An unusable number yields the caller's default, while an
 * unreadable code line throws.
 */
#include <gtest/gtest.h>

#include <string>

#include "tessaro/core/document_error.h"
#include "tessaro/dxf/decode_pairs.h"

namespace tessaro {
namespace {

TEST(ReadPairs, SplitsLinesAndKeepsRawValues) {
  const std::string text = "  0\r\nline\r\n 10\n1.5  \n 1\n  text \n999\n";
  DxfPairStream s(text);
  DxfObject o;
  s.nextObject(o);
  EXPECT_EQ(o.type, "LINE");
  ASSERT_EQ(o.pairs.size(), 2u);  // the last unpaired line is ignored
  EXPECT_EQ(o.pairs[0].code, 10);
  EXPECT_EQ(o.pairs[0].value, "1.5");
  EXPECT_EQ(o.pairs[0].raw, "1.5  ");
  EXPECT_EQ(o.pairs[0].toPair().raw, std::optional<std::string>("1.5  "));
  // Only trailing blanks are cut from value; pairString drops the leading ones too.
  EXPECT_EQ(o.pairs[1].value, "  text");
  EXPECT_EQ(pairString(o.pairs, 1), "text");
  EXPECT_FALSE(o.pairs[1].toPair().raw.has_value() && o.pairs[1].toPair().raw->empty());
  EXPECT_TRUE(s.done());
}

TEST(ReadPairs, BadCodeLineNamesItsLine) {
  const std::string text = "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\nabc\nx\n";
  try {
    DxfPairStream s(text);
    DxfObject o;
    while (!s.done()) s.nextObject(o);
    FAIL() << "no error";
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(), "DXF no válido: se esperaba un código de grupo en la línea 7.");
  }
}

TEST(ReadPairs, FirstPairWins) {
  const std::string text = "  0\nX\n 40\n2\n 40\n3\n 41\nnan\n 42\n1e400\n 43\n+4\n";
  DxfPairStream s(text);
  DxfObject o;
  s.nextObject(o);
  EXPECT_EQ(pairNumber(o.pairs, 40), 2);
  EXPECT_EQ(pairNumber(o.pairs, 41, 7), 7);  // not finite: default
  EXPECT_EQ(pairNumber(o.pairs, 42, 7), 7);
  EXPECT_EQ(pairNumber(o.pairs, 43), 4);
  EXPECT_EQ(pairNumber(o.pairs, 44, 9), 9);
  EXPECT_FALSE(hasCode(o.pairs, 44));
}

}  // namespace
}  // namespace tessaro
